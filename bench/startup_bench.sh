#!/usr/bin/env bash
# Start-up of a run: one genealogy of 100 genes in one deme (one DNA site, no output
# file, one thread), orvenna at --logprecision 23 and 18 against scrm on the same
# model, REPS rounds of interleaved runs (each round runs every program once, so that
# the load of the machine falls on all of them alike). Prints per program the median
# wall-clock time, the median CPU time (perf's task-clock when perf can count it,
# otherwise user + system from /usr/bin/time) and the largest peak resident memory.
# A second binary (BASE) is timed in the same rounds when given.
# Usage: bench/startup_bench.sh [path/to/orvenna] [reps] [path/to/base/orvenna]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
reps=${2:-31}
base=${3:+$(realpath "$3")}
source "$(dirname "$(realpath "$0")")/timing.sh"
require_scrm
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_NUM_THREADS=1
# N = 20000 copies (scrm's N0 = 10000), theta = 4 N0 mu = 4 x 10000 x 1e-7 = 0.004.
printf '%s\n' "//one deme" 1 //size 20000 //sample 100 //growth 0 //matrices 0 //events 0 \
  //chromosomes "1 0" //blocks 1 //block "DNA 1 0 1e-7 0.33" > start.par

labels=("orvenna --logprecision 23" "orvenna --logprecision 18" "scrm 100 1 -t 0.004")
commands=("$bin -n 1 -x -q -c 1 -r 7 -i start.par --logprecision 23"
  "$bin -n 1 -x -q -c 1 -r 7 -i start.par --logprecision 18"
  "scrm 100 1 -t 0.004 -seed 7")
if [[ -n $base ]]; then
  labels+=("base --logprecision 23" "base --logprecision 18")
  commands+=("$base -n 1 -x -q -c 1 -r 7 -i start.par --logprecision 23"
    "$base -n 1 -x -q -c 1 -r 7 -i start.par --logprecision 18")
fi
use_perf=0
perf stat -e task-clock -x, -o "$work/.perf" true 2> /dev/null && use_perf=1

# One round of a program: its wall-clock time alone, then its CPU time (perf's
# task-clock when perf can count it, otherwise user + system from /usr/bin/time) and
# its peak resident memory: "wall_ms cpu_ms peak_kb" on a line of file $2.
measure() {
  local command=$1 out=$2 start end cpu
  start=$(date +%s%N)
  $command > /dev/null 2>&1
  end=$(date +%s%N)
  if [[ $use_perf -eq 1 ]]; then
    perf stat -e task-clock -x, -o "$work/.perf" $command > /dev/null 2>&1
    cpu=$(awk -F, '/task-clock/ {print $1}' "$work/.perf")
  fi
  /usr/bin/time -f '%M %U %S' -o "$work/.time" $command > /dev/null 2>&1
  [[ $use_perf -eq 1 ]] || cpu=$(tail -1 "$work/.time" | awk '{print ($2 + $3) * 1000}')
  echo "$(((end - start) / 1000)) $cpu $(tail -1 "$work/.time" | awk '{print $1}')" >> "$out"
}

for ((r = 0; r < reps; ++r)); do
  # shellcheck disable=SC2086
  for k in "${!commands[@]}"; do measure "${commands[$k]}" "$work/run$k"; done
done

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "orvenna $bin, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg), $reps rounds," \
  "CPU from $([[ $use_perf -eq 1 ]] && echo "perf task-clock" || echo "/usr/bin/time")"
printf '%-28s %10s %10s %10s\n' program "wall ms" "CPU ms" "peak MB"
for k in "${!commands[@]}"; do
  wall=$(awk '{print $1 / 1000}' "$work/run$k" | median)
  cpu=$(awk '{print $2}' "$work/run$k" | median)
  peak=$(awk '{print $3}' "$work/run$k" | sort -g | tail -1)
  printf '%-28s %10.1f %10.2f %10.1f\n' "${labels[$k]}" "$wall" "$cpu" "$(echo "$peak / 1024" | bc -l)"
done
