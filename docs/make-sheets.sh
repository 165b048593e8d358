#!/bin/sh
# Makes docs/demo-sheets.png, the picture in the README's "Editing the game's tiles": the two
# tile sheets that shapesheet writes from the demo data, the PC-98 edition's (32 x 32 tiles)
# at twice and the DOS edition's (16 x 16 tiles) at four times their size, one above the other.
#
#   cmake -S . -B build && cmake --build build --target demo -j2
#   sh docs/make-sheets.sh [MAPS-FOLDER]
#
# MAPS-FOLDER is the folder the demo target wrote into (default build/demo-maps); the sheets
# are in its shapesheet/ folder. Needs ImageMagick's convert: /usr/bin/convert when present,
# else the one in PATH, or the program named by the CONVERT variable.
set -eu
cd "$(dirname "$0")/.."
sheets=${1:-build/demo-maps}/shapesheet
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi
"$CONVERT" \( "$sheets/egc-tiles.bmp" -scale 200% \) \( -size 1024x16 xc:white \) \
  \( "$sheets/ega-tiles.bmp" -scale 400% \) -append -strip docs/demo-sheets.png
echo "wrote docs/demo-sheets.png"
