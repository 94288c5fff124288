#!/usr/bin/env bash
# Genealogies per second of whole frequency-data runs (expected derived-allele spectra,
# -d) against scrm making the same genealogies (-L: TMRCA and tree length of each), in
# the same run: one deme of 10000 gene copies, and three demes of 10000 with migration
# 1e-4 per lineage per generation to each other deme, n sampled genes (spread over the
# demes).  orvenna runs on one and two threads; each figure is the median wall-clock
# time of REPS runs.
# Usage: bench/freq_data_bench.sh [path/to/orvenna] [genealogies] [reps]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
sims=${2:-100000}
reps=${3:-5}
source "$(dirname "$(realpath "$0")")/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The end of both models: no event, one chromosome of one frequency-data block.
events_and_block() {
  printf '%s\n' //events 0 //chromosomes "1 0" //blocks 1 //block "FREQ 1 0 1e-8"
}

# One deme: N = 10000 copies is 4 N0 = 2N generations for scrm (diploid N0 = N / 2).
one_deme() {
  local n=$1
  observed one "$n"
  cat > one.par <<PAR
//one deme
1
//size
10000
//sample
$n
//growth
0
//matrices
0
PAR
  events_and_block >> one.par
}

# Three demes, island migration: scrm's -I total rate M = 4 N0 m (demes - 1) = 4.
three_demes() {
  local a=$1 b=$2 c=$3
  observed three "$a" "$b" "$c"
  cat > three.par <<PAR
//three demes
3
//sizes
10000
10000
10000
//samples
$a
$b
$c
//growth
0
0
0
//matrices
1
//matrix 0
0 1e-4 1e-4
1e-4 0 1e-4
1e-4 1e-4 0
PAR
  events_and_block >> three.par
}

# Observed spectra the run reads before it starts (their values do not matter here):
# one file per pool of sizes "$@" and one per pair, named after the model.
observed() {
  local name=$1
  shift
  local sizes=("$@") i j r c
  for ((i = 0; i < ${#sizes[@]}; ++i)); do
    {
      echo "1 observations"
      for ((c = 0; c <= sizes[i]; ++c)); do printf 'd%d_%d\t' "$i" "$c"; done
      echo
      for ((c = 0; c <= sizes[i]; ++c)); do printf '%d\t' $((c == 0 ? 100000 : 10)); done
      echo
    } > "${name}_DAFpop$i.obs"
    for ((j = 0; j < i; ++j)); do
      {
        echo "1 observations"
        for ((c = 0; c <= sizes[j]; ++c)); do printf '\td%d_%d' "$j" "$c"; done
        echo
        for ((r = 0; r <= sizes[i]; ++r)); do
          printf 'd%d_%d' "$i" "$r"
          for ((c = 0; c <= sizes[j]; ++c)); do printf '\t%d' $((r + c == 0 ? 100000 : 1)); done
          echo
        done
      } > "${name}_jointDAFpop${i}_$j.obs"
    done
  done
}

printf '%-22s %9s %9s %9s %10s %10s %9s\n' model "orv -c1" "orv -c2" scrm \
  "scrm/orv1" "scrm/orv2" "c1/c2"
row() {
  local label=$1 par=$2 scrmArgs=$3
  local t1 t2 ts
  t1=$(median_time "$bin" -i "$par" -n "$sims" -d -q -c 1)
  t2=$(median_time "$bin" -i "$par" -n "$sims" -d -q -c 2)
  # shellcheck disable=SC2086
  ts=$(median_time scrm $scrmArgs -L -seed 7)
  printf '%-22s %8.3fs %8.3fs %8.3fs %9.1fx %9.1fx %8.2fx\n' "$label" "$t1" "$t2" "$ts" \
    "$(echo "$ts / $t1" | bc -l)" "$(echo "$ts / $t2" | bc -l)" "$(echo "$t1 / $t2" | bc -l)"
}
# The fixed cost of a run (start-up, logarithm tables, the generators of the batches).
one_deme 20
printf 'orvenna -n 1 (start-up only): %.3fs\n' "$(median_time "$bin" -i one.par -n 1 -d -q -c 1)"
for n in 20 100 200; do
  one_deme "$n"
  row "one deme, n = $n" one.par "$n $sims"
done
for split in "7 7 6" "34 33 33" "67 67 66"; do
  # shellcheck disable=SC2086
  three_demes $split
  set -- $split
  n=$(($1 + $2 + $3))
  row "three demes, n = $n" three.par "$n $sims -I 3 $split 4"
done
