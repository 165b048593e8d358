#!/bin/sh
# Makes docs/demo-sheets.png, the picture in the README's "Editing the game's tiles": the two
# tile sheets that shapesheet writes from the demo data, the PC-98 edition's (32 x 32 tiles)
# at twice and the DOS edition's (16 x 16 tiles) at four times their size, one above the other.
#
#   cmake -S . -B build/demo -DDEMO_OUTPUT_DIR="$PWD/demo-maps" && cmake --build build/demo --target demo -j2
#   sh docs/make-sheets.sh [MAPS-FOLDER]
#
# MAPS-FOLDER is the folder the demo target wrote into; without it, demo-maps (where the
# README's demo command above writes) or else build/demo/demo-maps (the demo target's own
# folder when DEMO_OUTPUT_DIR is not given). The sheets are in its shapesheet/ folder.
# Needs ImageMagick's convert: /usr/bin/convert when present, else the one in PATH, or the
# program named by the CONVERT variable.
set -eu
cd "$(dirname "$0")/.."
maps=${1:-}
if [ -z "$maps" ]; then
  if [ -d demo-maps/shapesheet ]; then maps=demo-maps; else maps=build/demo/demo-maps; fi
fi
sheets=$maps/shapesheet
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi
"$CONVERT" \( "$sheets/egc-tiles.bmp" -scale 200% \) \( -size 1024x16 xc:white \) \
  \( "$sheets/ega-tiles.bmp" -scale 400% \) -append -strip docs/demo-sheets.png
echo "wrote docs/demo-sheets.png"
