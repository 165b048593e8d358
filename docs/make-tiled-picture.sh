#!/bin/sh
# Makes docs/demo-tiled.png, the picture in the README's "Editing the continents in Tiled": the
# first continent of the demo data's DOS edition as Tiled draws it (tmxrasterizer) after an
# edit made in its .tmj file, a lava field painted into the land, which mapedit then imports
# into a copy of the demo data; half size.
#
#   cmake -S . -B build && cmake --build build --target demo -j2
#   sh docs/make-tiled-picture.sh [MAPS-FOLDER]
#
# MAPS-FOLDER is the folder the demo target wrote into (default build/demo-maps); the Tiled maps
# are in its mapedit/dos folder, and the demo data's copy in mapedit/data. Needs mapedit (in
# build/mapedit or named by the MAPEDIT variable), Tiled's tmxrasterizer and ImageMagick's
# convert (/usr/bin/convert when present, else the one in PATH, or CONVERT).
set -eu
cd "$(dirname "$0")/.."
maps=${1:-build/demo-maps}/mapedit
mapedit=${MAPEDIT:-build/mapedit/mapedit}
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp "$maps/data/MAP.BIN" "$maps/data/EGATILES.BIN" "$work/data/"
cp -r "$maps/dos" "$work/tiled"

# The edit: rows 30 to 37, columns 36 to 51 of the first map become lava (cell code 13, tile
# 16, tile number 17). mapedit writes one map row to a line.
map="$work/tiled/ov.1.Lands_of_Maelis.tmj"
awk 'BEGIN { row = -1 }
     /^    [0-9]/ { row++
       if (row >= 30 && row <= 37) {
         n = split($0, cells, ", ")
         line = "   "
         for (i = 1; i <= n; i++) {
           cell = cells[i]; sub(/^ +/, "", cell)
           last = (cell ~ /,$/); sub(/,$/, "", cell)
           if (i >= 37 && i <= 52) cell = 17
           line = line (i == 1 ? " " : ", ") cell
         }
         print line (last ? "," : ""); next
       } }
     { print }' "$map" >"$work/edited.tmj"
mv "$work/edited.tmj" "$map"

# The edited maps import into a copy of the demo data's MAP.BIN, as a user's would.
"$mapedit" import --overwrite --data "$work/data" "$work/tiled"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
  tmxrasterizer "$map" "$work/tiled.png"
"$CONVERT" "$work/tiled.png" -resize 50% -strip docs/demo-tiled.png
echo "wrote docs/demo-tiled.png"
