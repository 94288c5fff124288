#!/usr/bin/env bash
# Threads on simulations of one recombining chromosome: wall-clock time of -c 2 against
# -c 1 on replicates of one parameter set, and peak memory.  Each simulation of one
# chromosome runs on one thread; with -c 2 two simulations are in flight at once, and
# their files are written in simulation order.  Both runs must leave the same files.
# The machine's load is printed beside the figures: the ratio means little when the
# cores are busy with other work.
#
# Model: one deme of 100 genes, a chromosome of 1 Mb, theta = 1000 and rho = 1000 in
# scrm's units (2 x 10000 gene copies x 5e-8 x 1e6), as in recombination_bench.sh.
#
# Usage: bench/threads_bench.sh [path/to/orvenna] [replicates] [runs]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/timing.sh"
bin=$(realpath "${1:-build/orvenna}")
replicates=${2:-8}
reps=${3:-3} # runs of each command, read by the timing helpers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > rec.par <<'PAR'
//one deme, 100 genes, one chromosome of 1 Mb
1
//size
10000
//sample
100
//growth
0
//matrices
0
//events
0
//chromosomes
1 0
//blocks
1
//block
DNA 1000000 5e-8 5e-8 0.33
PAR

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
load() { cut -d' ' -f1 /proc/loadavg; }

printf 'cores %s, load before %s\n' "$(nproc)" "$(load)"
printf '%-28s %10s %10s %8s %10s %10s\n' outputs "c1_s" "c2_s" "c1/c2" "c1_MB" "c2_MB"
for outputs in "-x -s0 -d" "-s0 -d -G -T"; do
  # shellcheck disable=SC2086
  args=(-i rec.par -n "$replicates" -r 1 -q $outputs)
  one=$(median_time "$bin" "${args[@]}" -c 1)
  two=$(median_time "$bin" "${args[@]}" -c 2)
  mem1=$(peak_mb "$bin" "${args[@]}" -c 1)
  mem2=$(peak_mb "$bin" "${args[@]}" -c 2)
  # The files of the two thread counts, compared once.
  for c in 1 2; do
    rm -rf rec seed.txt
    "$bin" "${args[@]}" -c "$c" > /dev/null 2>&1
    (cd rec && find . -type f | LC_ALL=C sort | while read -r f; do
      echo "$f $(grep -av -e '^done in .* secs$' "$f" | sha256sum)"
    done > "../files_$c.txt")
  done
  cmp -s files_1.txt files_2.txt || echo "files differ between -c 1 and -c 2 ($outputs)" >&2
  printf '%-28s %10.3f %10.3f %8s %10.1f %10.1f\n' "$outputs" "$one" "$two" \
    "$(ratio "$one" "$two")" "$mem1" "$mem2"
done
printf 'load after %s\n' "$(load)"
