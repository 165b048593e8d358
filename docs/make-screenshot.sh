#!/bin/sh
# Makes docs/demo-continent.png, the picture at the top of the README: the first demo
# continent as dirmosaic draws it, cropped to the land and scaled to half size.
#
#   cmake -S . -B build/demo -DDEMO_OUTPUT_DIR="$PWD/demo-maps" && cmake --build build/demo --target demo -j2
#   sh docs/make-screenshot.sh [MAPS-FOLDER]
#
# MAPS-FOLDER is the folder the demo target wrote its maps into; without it, demo-maps (where
# the README's demo command above writes them) or else build/demo/demo-maps (the demo target's
# own folder when DEMO_OUTPUT_DIR is not given).
# Needs ImageMagick's convert: /usr/bin/convert when present, else the one in PATH, or the
# program named by the CONVERT variable.
set -eu
cd "$(dirname "$0")/.."
maps=${1:-}
if [ -z "$maps" ]; then
  if [ -d demo-maps/dirmosaic ]; then maps=demo-maps; else maps=build/demo/demo-maps; fi
fi
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi
"$CONVERT" "$maps/dirmosaic/ov.1.Lands_of_Maelis.bmp" -crop 1184x944+48+136 +repage \
  -scale 50% -strip docs/demo-continent.png
echo "wrote docs/demo-continent.png"
