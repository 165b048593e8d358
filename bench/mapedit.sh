#!/usr/bin/env bash
# Times mapedit's export and import of the demo data against fdmosaic drawing the four maps of
# the same demo image, each pair of runs one after the other so that both meet the same load.
# Export writes the tile sheet, the tileset and the four Tiled maps; import reads the four maps
# back and saves the whole image. The figure that counts is the median of the ratios
# mapedit / fdmosaic of the pairs: below 1, mapedit is the faster.
#
# Then an import of one edited cell into the demo volume as a D88 file (tracks interleaved and
# in reverse order), paired with the same import into its FDI image: the D88 file is opened by
# its sector records, flattened, and its changed sector written back in place. The figure is
# the median of the ratios D88 / FDI of the pairs; each run starts from a fresh copy of the
# image, made outside the timing.
#
# usage: bench/mapedit.sh [BUILD-DIR [RUNS]]
#   BUILD-DIR  a build of the project (default: build/bench beside this folder's parent)
#   RUNS       timed pairs of each kind after one warm-up (default 15)
# The programs are taken from BUILD-DIR unless FDMOSAIC, MAPEDIT, MAKE_DEMO_DATA or
# MAKE_DEMO_D88 name them.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench}
runs=${2:-15}
fdmosaic=${FDMOSAIC:-$build/fdmosaic/fdmosaic}
mapedit=${MAPEDIT:-$build/mapedit/mapedit}
make_demo_data=${MAKE_DEMO_DATA:-$build/demo/make_demo_data}
make_demo_d88=${MAKE_DEMO_D88:-$build/bench/make_demo_d88}
for program in "$fdmosaic" "$mapedit" "$make_demo_data" "$make_demo_d88"; do
  if [[ ! -x $program ]]; then
    echo "error: '$program' is not built" >&2
    exit 1
  fi
done
fdmosaic=$(realpath "$fdmosaic")
mapedit=$(realpath "$mapedit")
if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 1)); then
  echo "error: RUNS must be a positive number" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mosaic-mapedit.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$make_demo_data" "$work/data" >/dev/null
image="$work/data/OV_Orvane.fdi"
mkdir "$work/maps"
cp "$image" "$work/import.fdi"
"$make_demo_d88" "$work/demo.d88" >/dev/null

# Seconds of one run of a command, to the microsecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "scale=6; ($end - $start) / 1000000000" | bc
}
draw() { (cd "$work/maps" && "$fdmosaic" --overwrite -d "$image"); }
export_maps() { "$mapedit" export --overwrite -d "$image" "$work/tiled"; }
import_maps() { "$mapedit" import --overwrite -d "$work/import.fdi" "$work/tiled"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm-up: the page cache holds every input, and the Tiled files exist for import.
draw >/dev/null
export_maps >/dev/null
import_maps >/dev/null
declare -a fd_times export_times import_times export_ratios import_ratios
for ((i = 0; i < runs; i++)); do
  f=$(seconds draw)
  e=$(seconds export_maps)
  m=$(seconds import_maps)
  fd_times+=("$f")
  export_times+=("$e")
  import_times+=("$m")
  export_ratios+=("$(echo "scale=4; $e / $f" | bc)")
  import_ratios+=("$(echo "scale=4; $m / $f" | bc)")
done
cmp -s "$work/import.fdi" "$image" || { echo "error: import changed the demo image" >&2; exit 1; }

# One cell of the first continent given another code's tile: the first tile number of its
# layer (export writes a map row to a line) becomes 3, or 2 where it was 3.
cp -r "$work/tiled" "$work/edited"
first_map=$(ls "$work/edited"/ov.1.*.tmj)
sed -E -i '/"data": \[/{n; s/^( *)3,/\12,/; t; s/^( *)[0-9]+,/\13,/}' "$first_map"
import_edit() { cp "$2" "$work/$1"; seconds "$mapedit" import --overwrite -d "$work/$1" "$work/edited"; }
import_edit edit.fdi "$image" >/dev/null
import_edit edit.d88 "$work/demo.d88" >/dev/null
declare -a fdi_edit_times d88_edit_times d88_ratios
for ((i = 0; i < runs; i++)); do
  f=$(import_edit edit.fdi "$image")
  d=$(import_edit edit.d88 "$work/demo.d88")
  fdi_edit_times+=("$f")
  d88_edit_times+=("$d")
  d88_ratios+=("$(echo "scale=4; $d / $f" | bc)")
done
# The edit went into both, and only into the sectors' data: the D88 file keeps its size.
if cmp -s "$work/edit.fdi" "$image" || cmp -s "$work/edit.d88" "$work/demo.d88" ||
  [[ $(stat -c %s "$work/edit.d88") != $(stat -c %s "$work/demo.d88") ]]; then
  echo "error: the edited import did not write both images" >&2
  exit 1
fi

printf 'runs: %d pairs each, demo data, %s\n' "$runs" "$(nproc) cores"
printf '%-30s %12s %18s\n' "program" "median (s)" "median / fdmosaic"
printf '%-30s %12s %18s\n' "fdmosaic, four maps" "$(printf '%s\n' "${fd_times[@]}" | median)" "1"
printf '%-30s %12s %18s\n' "mapedit export" "$(printf '%s\n' "${export_times[@]}" | median)" \
  "$(printf '%s\n' "${export_ratios[@]}" | median)"
printf '%-30s %12s %18s\n' "mapedit import" "$(printf '%s\n' "${import_times[@]}" | median)" \
  "$(printf '%s\n' "${import_ratios[@]}" | median)"
printf '\n%-30s %12s %18s\n' "import of one edited cell" "median (s)" "median / FDI"
printf '%-30s %12s %18s\n' "into the FDI image" "$(printf '%s\n' "${fdi_edit_times[@]}" | median)" "1"
printf '%-30s %12s %18s\n' "into the D88 image" "$(printf '%s\n' "${d88_edit_times[@]}" | median)" \
  "$(printf '%s\n' "${d88_ratios[@]}" | median)"
