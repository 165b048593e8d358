#!/usr/bin/env bash
# Times mapedit's export and import of the demo data against fdmosaic drawing the four maps of
# the same demo image, each pair of runs one after the other so that both meet the same load.
# Export writes the tile sheet, the tileset and the four Tiled maps; import reads the four maps
# back and saves the whole image. The figure that counts is the median of the ratios
# mapedit / fdmosaic of the pairs: below 1, mapedit is the faster.
#
# usage: bench/mapedit.sh [BUILD-DIR [RUNS]]
#   BUILD-DIR  a build of the project (default: build/bench beside this folder's parent)
#   RUNS       timed pairs of each kind after one warm-up (default 15)
# The programs are taken from BUILD-DIR unless FDMOSAIC, MAPEDIT or MAKE_DEMO_DATA name them.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench}
runs=${2:-15}
fdmosaic=${FDMOSAIC:-$build/fdmosaic/fdmosaic}
mapedit=${MAPEDIT:-$build/mapedit/mapedit}
make_demo_data=${MAKE_DEMO_DATA:-$build/demo/make_demo_data}
for program in "$fdmosaic" "$mapedit" "$make_demo_data"; do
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

printf 'runs: %d pairs each, demo data, %s\n' "$runs" "$(nproc) cores"
printf '%-30s %12s %18s\n' "program" "median (s)" "median / fdmosaic"
printf '%-30s %12s %18s\n' "fdmosaic, four maps" "$(printf '%s\n' "${fd_times[@]}" | median)" "1"
printf '%-30s %12s %18s\n' "mapedit export" "$(printf '%s\n' "${export_times[@]}" | median)" \
  "$(printf '%s\n' "${export_ratios[@]}" | median)"
printf '%-30s %12s %18s\n' "mapedit import" "$(printf '%s\n' "${import_times[@]}" | median)" \
  "$(printf '%s\n' "${import_ratios[@]}" | median)"
