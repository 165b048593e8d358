#!/usr/bin/env bash
# Times fdmosaic and dirmosaic from end to end on the demo data, against a baseline that
# writes the same four output files with one cp over existing copies in another folder, and
# shows each tool's minor page faults and peak resident memory beside the bytes it must hold.
# Beside them it times mosaic_io_floor, which does only the memory and file work that a run
# cannot avoid (inputs read whole, four files written in the BMP writer's blocks of 128 KiB),
# and measures what one page fault costs on this machine with mosaic_page_fault_cost, when
# those are built.
#
# usage: bench/end_to_end.sh [--no-huge-pages] [BUILD-DIR [RUNS]]
#   --no-huge-pages  also run every program with large buffers on ordinary 4 KiB pages
#                    (MOSAIC_NO_HUGE_PAGES=1, which only a benchmark build's programs read),
#                    in the same rounds, side by side
#   BUILD-DIR        a build of the project (default: build/bench beside this folder's parent)
#   RUNS             timed runs of each tool and of its baseline after one warm-up (default 15)
# The programs are taken from BUILD-DIR unless FDMOSAIC, DIRMOSAIC, MAKE_DEMO_DATA, IO_FLOOR or
# PAGE_FAULT_COST name them.
#
# Each tool run, its baseline run and its floor run follow each other, so all meet the same
# machine load; the figure that counts is the median of the ratios tool / baseline of the pairs.
# Fault counts hardly vary between runs: they are the code's work, the cost of one fault is the
# machine's price for it.
# Each run sets its page mode in a subshell of its own, on purpose:
# shellcheck disable=SC2030,SC2031
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
modes=(huge)
if [[ ${1:-} == --no-huge-pages ]]; then
  modes+=(small)
  shift
fi
build=${1:-$here/../build/bench}
runs=${2:-15}
fdmosaic=${FDMOSAIC:-$build/fdmosaic/fdmosaic}
dirmosaic=${DIRMOSAIC:-$build/dirmosaic/dirmosaic}
make_demo_data=${MAKE_DEMO_DATA:-$build/demo/make_demo_data}
io_floor=${IO_FLOOR:-$build/bench/mosaic_io_floor}
fault_cost=${PAGE_FAULT_COST:-$build/bench/mosaic_page_fault_cost}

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
[[ -x $fault_cost ]] || fault_cost=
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

# The first argument of each of these is the page mode: huge, or small for large buffers on
# 4 KiB pages (cp takes no notice); the rest, if any, a command that runs the program.
declare -A no_huge_pages=([huge]=0 [small]=1)
run_fdmosaic() {
  (cd "$work/fd" && export MOSAIC_NO_HUGE_PAGES="${no_huge_pages[$1]}" &&
    exec "${@:2}" "$fdmosaic" --overwrite >/dev/null)
}
run_dirmosaic() {
  (cd "$work/dir" && export MOSAIC_NO_HUGE_PAGES="${no_huge_pages[$1]}" &&
    exec "${@:2}" "$dirmosaic" --overwrite data >/dev/null)
}
copy_fdmosaic() { (cd "$work" && exec "${@:2}" cp fd/ov.*.bmp fd-copy/); }
copy_dirmosaic() { (cd "$work" && exec "${@:2}" cp dir/ov.*.bmp dir-copy/); }
floor_fdmosaic() {
  (cd "$work/fd-floor" && export MOSAIC_NO_HUGE_PAGES="${no_huge_pages[$1]}" &&
    exec "${@:2}" "$io_floor" fdmosaic >/dev/null)
}
floor_dirmosaic() {
  (cd "$work/dir-floor" && export MOSAIC_NO_HUGE_PAGES="${no_huge_pages[$1]}" &&
    exec "${@:2}" "$io_floor" dirmosaic >/dev/null)
}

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

# Median of the numbers given as arguments or, without any, read one a line.
median() {
  if (($# > 0)); then
    printf '%s\n' "$@" | median
    return
  fi
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Minor page faults and peak resident memory (KiB) of a program's run in a page mode, as
# "faults rss": the run with the median faults of 3.
faults_and_rss() {
  local program=$1 mode=$2 i
  for ((i = 0; i < 3; i++)); do
    "$program" "$mode" /usr/bin/time -f '%R %M' -o "$work/time.txt"
    cat "$work/time.txt"
  done | sort -n | sed -n 2p
}

# Wall time of one page fault in microseconds, appended to fault_costs.
fault_costs=()
measure_fault() {
  [[ -z $fault_cost ]] || fault_costs+=("$("$fault_cost")")
}

declare -A page_label=([huge]="" [small]="4 KiB pages")

# Times runs rounds of (tool in each mode, baseline, floor in each mode, one page fault) after
# one warm-up round; prints the medians, and the page faults of each.
measure() {
  local name=$1 tool=$2 baseline=$3 floor=${4:-} us base_us i mode
  local -A tool_times=() floor_times=() ratios=()
  local -a base_times=()
  for mode in "${modes[@]}"; do
    "$tool" "$mode"
    [[ -z $floor ]] || "$floor" "$mode"
  done
  "$baseline" huge
  for ((i = 0; i < runs; i++)); do
    time_us base_us "$baseline" huge
    base_times+=("$base_us")
    for mode in "${modes[@]}"; do
      time_us us "$tool" "$mode"
      tool_times[$mode]+=" $us"
      ratios[$mode]+=" $(awk -v t="$us" -v b="$base_us" 'BEGIN { printf "%.4f", t / b }')"
      if [[ -n $floor ]]; then
        time_us us "$floor" "$mode"
        floor_times[$mode]+=" $us"
      fi
    done
    measure_fault
  done
  local base_median fault_us=0 base_faults
  base_median=$(printf '%s\n' "${base_times[@]}" | median)
  ((${#fault_costs[@]} == 0)) || fault_us=$(printf '%s\n' "${fault_costs[@]}" | median)
  read -r base_faults _ < <(faults_and_rss "$baseline" huge)
  for mode in "${modes[@]}"; do
    local tool_median ratio_median faults rss
    local -a list
    read -ra list <<<"${tool_times[$mode]}"
    tool_median=$(median "${list[@]}")
    read -ra list <<<"${ratios[$mode]}"
    ratio_median=$(median "${list[@]}")
    read -r faults rss < <(faults_and_rss "$tool" "$mode")
    peak_rss[$name.$mode]=$rss
    awk -v n="$name" -v p="${page_label[$mode]}" -v t="$tool_median" -v b="$base_median" \
      -v q="$ratio_median" -v f="$faults" -v c="$base_faults" -v u="$fault_us" \
      'BEGIN { printf "%-9s %-11s median %7.1f ms  cp %6.1f ms  ratio %.2f  faults %5d (cp %3d)  x fault %5.1f ms\n",
               n, p, t / 1000, b / 1000, q, f, c, f * u / 1000 }'
    if [[ -n $floor ]]; then
      local floor_median floor_faults
      read -ra list <<<"${floor_times[$mode]}"
      floor_median=$(median "${list[@]}")
      read -r floor_faults _ < <(faults_and_rss "$floor" "$mode")
      awk -v n="$name" -v p="${page_label[$mode]}" -v f="$floor_median" -v t="$tool_median" \
        -v b="$base_median" -v c="$floor_faults" -v u="$fault_us" \
        'BEGIN { printf "%-9s %-11s  floor %7.1f ms  floor / cp %.2f  tool / floor %.2f  faults %5d  x fault %5.1f ms\n",
                 n, p, f / 1000, f / b, t / f, c, c * u / 1000 }'
    fi
  done
}

# One memory line: the peak, the bytes the run must hold, and the limit of those plus 8 MiB.
report_memory() {
  local name=$1 mode=$2 held=$3 what=$4
  awk -v n="$name" -v p="${page_label[$mode]}" -v r="${peak_rss[$name.$mode]}" -v h="$held" \
    -v w="$what" \
    'BEGIN { limit = h / 1024 + 8192
             printf "%-9s %-11s peak RSS %6d KiB  held %6.0f KiB (%s)  limit %6.0f KiB  %s\n",
                    n, p, r, h / 1024, w, limit, (r <= limit) ? "within" : "OVER" }'
}

declare -A peak_rss=()
thp=$(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo "not offered")
echo "end to end on the demo data: $runs timed rounds after one warm-up, $(nproc) CPUs," \
  "transparent huge pages: $thp"
measure fdmosaic run_fdmosaic copy_fdmosaic ${io_floor:+floor_fdmosaic}
measure dirmosaic run_dirmosaic copy_dirmosaic ${io_floor:+floor_dirmosaic}
if [[ -n $fault_cost ]]; then
  awk -v u="$(printf '%s\n' "${fault_costs[@]}" | median)" -v n="${#fault_costs[@]}" \
    'BEGIN { printf "one page fault (first touch of a 4 KiB page): median %.2f us of %d measurements\n", u, n }'
fi

# The same bytes in every page mode, and the same as the copies taken between runs.
for mode in "${modes[@]}"; do
  for tool in fd dir; do
    "run_${tool}mosaic" "$mode"
    for file in "$work/$tool"/ov.*.bmp; do
      cmp -s "$file" "$work/$tool-copy/${file##*/}" ||
        echo "warning: $file changed between runs (${mode} pages)"
    done
  done
done

# fdmosaic holds a 2688 x 2496 canvas at one byte per pixel and loads the whole image (one
# at a time, twice); dirmosaic a 1344 x 1248 canvas and its two data files.
fd_canvas=$((2688 * 2496))
dir_canvas=$((1344 * 1248))
image=$(stat -c %s "$work/fd/OV_Orvane.fdi")
dir_files=$(($(stat -c %s "$work/dir/data/EGATILES.BIN") + $(stat -c %s "$work/dir/data/MAP.BIN")))
for mode in "${modes[@]}"; do
  report_memory fdmosaic "$mode" $((fd_canvas + image)) "canvas $fd_canvas + image $image"
done
for mode in "${modes[@]}"; do
  report_memory dirmosaic "$mode" $((dir_canvas + dir_files)) "canvas $dir_canvas + files $dir_files"
done
