#!/usr/bin/env bash
# Times fdmosaic and dirmosaic from end to end on the demo data, against a baseline that
# writes the same four output files with one cp over existing copies in another folder, and
# shows each tool's peak resident memory beside the bytes it must hold. Beside them it times
# mosaic_io_floor, which does only the memory and file work that a run cannot avoid (inputs
# read whole, a zero-filled canvas, four files written in one block each), when it is built.
#
# usage: bench/end_to_end.sh [BUILD-DIR [RUNS]]
#   BUILD-DIR  a build of the project (default: build/bench beside this folder's parent)
#   RUNS       timed runs of each tool and of its baseline after one warm-up (default 15)
# The programs are taken from BUILD-DIR unless FDMOSAIC, DIRMOSAIC, MAKE_DEMO_DATA or IO_FLOOR
# name them.
#
# Each tool run, its baseline run and its floor run follow each other, so all meet the same
# machine load; the figure that counts is the median of the ratios tool / baseline of the pairs.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench}
runs=${2:-15}
fdmosaic=${FDMOSAIC:-$build/fdmosaic/fdmosaic}
dirmosaic=${DIRMOSAIC:-$build/dirmosaic/dirmosaic}
make_demo_data=${MAKE_DEMO_DATA:-$build/demo/make_demo_data}
io_floor=${IO_FLOOR:-$build/bench/mosaic_io_floor}

for program in "$fdmosaic" "$dirmosaic" "$make_demo_data"; do
  if [[ ! -x $program ]]; then
    echo "error: '$program' is not built" >&2
    exit 1
  fi
done
# The tools run in folders of their own.
fdmosaic=$(realpath "$fdmosaic")
dirmosaic=$(realpath "$dirmosaic")
make_demo_data=$(realpath "$make_demo_data")
if [[ -x $io_floor ]]; then
  io_floor=$(realpath "$io_floor")
else
  io_floor=
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "error: /usr/bin/time is needed for the peak resident memory" >&2
  exit 1
fi
if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 1)); then
  echo "error: RUNS must be a positive number" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mosaic-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Each tool writes the same four file names into its current folder, so each gets its own
# copy of the demo data; the baselines copy into folders of their own.
for folder in fd dir fd-floor dir-floor; do
  "$make_demo_data" "$work/$folder" >/dev/null
done
mkdir "$work/fd-copy" "$work/dir-copy"

run_fdmosaic() { (cd "$work/fd" && exec "$fdmosaic" --overwrite >/dev/null); }
run_dirmosaic() { (cd "$work/dir" && exec "$dirmosaic" --overwrite data >/dev/null); }
copy_fdmosaic() { (cd "$work" && exec cp fd/ov.*.bmp fd-copy/); }
copy_dirmosaic() { (cd "$work" && exec cp dir/ov.*.bmp dir-copy/); }
floor_fdmosaic() { (cd "$work/fd-floor" && exec "$io_floor" fdmosaic >/dev/null); }
floor_dirmosaic() { (cd "$work/dir-floor" && exec "$io_floor" dirmosaic >/dev/null); }

# Wall time of a command in microseconds, into the variable named first.
time_us() {
  local -n result=$1
  shift
  local start=${EPOCHREALTIME/./}
  "$@"
  local end=${EPOCHREALTIME/./}
  # shellcheck disable=SC2034  # result names the caller's variable
  result=$((end - start))
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times runs rounds of (tool, baseline[, floor]) after one warm-up round; prints the medians.
measure() {
  local name=$1 tool=$2 baseline=$3 floor=${4:-} tool_us base_us floor_us i
  local -a tool_times=() base_times=() floor_times=() ratios=()
  "$tool"
  "$baseline"
  [[ -z $floor ]] || "$floor"
  for ((i = 0; i < runs; i++)); do
    time_us tool_us "$tool"
    time_us base_us "$baseline"
    tool_times+=("$tool_us")
    base_times+=("$base_us")
    ratios+=("$(awk -v t="$tool_us" -v b="$base_us" 'BEGIN { printf "%.4f", t / b }')")
    if [[ -n $floor ]]; then
      time_us floor_us "$floor"
      floor_times+=("$floor_us")
    fi
  done
  local tool_median base_median ratio_median
  tool_median=$(printf '%s\n' "${tool_times[@]}" | median)
  base_median=$(printf '%s\n' "${base_times[@]}" | median)
  ratio_median=$(printf '%s\n' "${ratios[@]}" | median)
  awk -v n="$name" -v r="$runs" -v t="$tool_median" -v b="$base_median" -v q="$ratio_median" \
    'BEGIN { printf "%-9s %3d runs  median %7.1f ms  baseline (cp) %7.1f ms  median ratio %.2f\n",
             n, r, t / 1000, b / 1000, q }'
  if [[ -n $floor ]]; then
    local floor_median
    floor_median=$(printf '%s\n' "${floor_times[@]}" | median)
    awk -v n="$name" -v f="$floor_median" -v t="$tool_median" -v b="$base_median" \
      'BEGIN { printf "%-9s           floor  %7.1f ms  floor / baseline %.2f  tool / floor %.2f\n",
               n, f / 1000, f / b, t / f }'
  fi
}

# Peak resident memory of one run, in KiB.
peak_rss_kib() {
  local folder=$1
  shift
  (cd "$folder" && /usr/bin/time -v "$@" 2>&1 >/dev/null) |
    awk -F': *' '/Maximum resident set size/ { print $2 }'
}

# One memory line: the peak, the bytes the run must hold, and the limit of those plus 8 MiB.
report_memory() {
  local name=$1 rss_kib=$2 held=$3 what=$4
  awk -v n="$name" -v r="$rss_kib" -v h="$held" -v w="$what" \
    'BEGIN { limit = h / 1024 + 8192
             printf "%-9s peak RSS %6d KiB  held %6.0f KiB (%s)  limit %6.0f KiB  %s\n",
                    n, r, h / 1024, w, limit, (r <= limit) ? "within" : "OVER" }'
}

echo "end to end on the demo data: $runs timed rounds after one warm-up, $(nproc) CPUs"
measure fdmosaic run_fdmosaic copy_fdmosaic ${io_floor:+floor_fdmosaic}
measure dirmosaic run_dirmosaic copy_dirmosaic ${io_floor:+floor_dirmosaic}

# The same bytes on every run, and the same as the copies.
for tool in fd dir; do
  for file in "$work/$tool"/ov.*.bmp; do
    cmp -s "$file" "$work/$tool-copy/${file##*/}" || echo "warning: $file changed between runs"
  done
done

# fdmosaic holds a 2688 x 2496 canvas at one byte per pixel and loads the whole image (one
# at a time, twice); dirmosaic a 1344 x 1248 canvas and its two data files.
fd_canvas=$((2688 * 2496))
dir_canvas=$((1344 * 1248))
image=$(stat -c %s "$work/fd/OV_Orvane.fdi")
dir_files=$(($(stat -c %s "$work/dir/data/EGATILES.BIN") + $(stat -c %s "$work/dir/data/MAP.BIN")))
report_memory fdmosaic "$(peak_rss_kib "$work/fd" "$fdmosaic" --overwrite)" \
  $((fd_canvas + image)) "canvas $fd_canvas + image $image"
report_memory dirmosaic "$(peak_rss_kib "$work/dir" "$dirmosaic" --overwrite data)" \
  $((dir_canvas + dir_files)) "canvas $dir_canvas + files $dir_files"
