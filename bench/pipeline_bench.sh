#!/usr/bin/env bash
# Whole-process timing of simulated data sets: 100 genes in one deme, 100 independent
# DNA chromosomes of 10 kb, 1,000 simulations; project files off (-x) and on, with one
# and two threads.  Usage: bench/pipeline_bench.sh [path/to/orvenna]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/bench.par" <<'PAR'
//100 genes, 100 chromosomes of 10 kb
1
//size
20000
//sample
100
//growth
0
//matrices
0
//events
0
//chromosomes
100 0
//blocks
1
//block
DNA 10000 0 1e-8 0.33
PAR
cd "$work"
for output in "-x" ""; do
  for threads in 1 2; do
    start=$(date +%s.%N)
    "$bin" -i bench.par -n 1000 -r 1 -q -c "$threads" $output > /dev/null
    end=$(date +%s.%N)
    printf '%-14s -c %s : %6.2f s\n' "${output:-project files}" "$threads" "$(echo "$end - $start" | bc)"
    rm -rf bench
  done
done
