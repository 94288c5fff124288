#!/usr/bin/env bash
# Whole runs of simulated data sets against scrm on equal models, in the same run, one
# thread each (orvenna -c 1 with OMP_NUM_THREADS=1, so the logarithm table is filled on
# one thread too): the median wall-clock time of REPS runs, scrm's time over orvenna's,
# orvenna's time per genealogy once its start-up is taken off, and its peak memory.
# Every chromosome is one DNA site (mutation rate 1e-7), so the runs time genealogies
# rather than output; orvenna writes no file (-x), scrm's text goes to /dev/null.
# scrm comes from the Debian package `scrm`, installed when missing.
# Usage: bench/scrm_bench.sh [path/to/orvenna] [reps]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
reps=${2:-5}
source "$(dirname "$(realpath "$0")")/timing.sh"
require_scrm
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_NUM_THREADS=1

# Units. orvenna's sizes count gene copies (haploid N); scrm's N0 is diploid, so a deme
# of N copies is N0 = N / 2 and scrm's time unit 4 N0 = 2N generations. With demes of
# N = 10000 (N0 = 5000):
#   theta = 4 N0 mu            = 4 x 5000 x 1e-7   = 0.002 per site
#   -I total rate M = 4 N0 m (demes - 1), m per lineage per generation to each other deme:
#     two demes, m = 5e-5      -> M = 4 x 5000 x 5e-5 x 1 = 1
#     ten demes, m = 5e-5      -> M = 4 x 5000 x 5e-5 x 9 = 9
#   -G alpha = -4 N0 r, r orvenna's growth per generation (negative: the deme grew):
#     r = -1e-4                -> alpha = 4 x 5000 x 1e-4 = 2
# The one-deme model has N = 20000 (N0 = 10000): theta = 4 x 10000 x 1e-7 = 0.004.

# model NAME DEMES SIZE SAMPLE MIGRATION GROWTH CHROMOSOMES: NAME.par, DEMES demes of SIZE
# copies with SAMPLE genes and growth GROWTH each, MIGRATION to each other deme.
model() {
  local name=$1 demes=$2 size=$3 sample=$4 migration=$5 growth=$6 chroms=$7 i j
  {
    echo "//$demes demes"
    echo "$demes"
    echo "//sizes"
    for ((i = 0; i < demes; ++i)); do echo "$size"; done
    echo "//samples"
    for ((i = 0; i < demes; ++i)); do echo "$sample"; done
    echo "//growth"
    for ((i = 0; i < demes; ++i)); do echo "$growth"; done
    if [[ $demes -gt 1 ]]; then
      printf '%s\n' //matrices 1 "//matrix 0"
      for ((i = 0; i < demes; ++i)); do
        for ((j = 0; j < demes; ++j)); do printf '%s ' "$([[ $i -eq $j ]] && echo 0 || echo "$migration")"; done
        echo
      done
    else
      printf '%s\n' //matrices 0
    fi
    printf '%s\n' //events 0 //chromosomes "$chroms 0" //blocks 1 //block "DNA 1 0 1e-7 0.33"
  } > "$name.par"
}

# One simulation of the model, no output file, one thread.
orvenna_run=("$bin" -n 1 -x -q -c 1 -r 7 -i)

echo "orvenna $bin, scrm $(command -v scrm), $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
model start 1 20000 100 0 0 1
printf '\n%-34s %9s %9s\n' "start-up (one chromosome)" time "peak MB"
for bits in 23 18; do
  time_of_start=$(median_time "${orvenna_run[@]}" start.par --logprecision "$bits")
  printf '%-34s %8.3fs %9.1f\n' "--logprecision $bits" "$time_of_start" \
    "$(peak_mb "${orvenna_run[@]}" start.par --logprecision "$bits")"
  declare "startup$bits=$time_of_start"
done

printf '\n%-34s %9s %9s %9s %10s %9s\n' model orvenna scrm scrm/orv "us/genealogy" "peak MB"
# row LABEL PAR CHROMOSOMES SCRM_ARGS [ORVENNA_ARGS...]: an empty SCRM_ARGS compares with
# scrm's time of the row before (the same model, orvenna run otherwise). The time per
# genealogy leaves out the start-up of a run at the same --logprecision.
scrm_time=
row() {
  local label=$1 par=$2 chroms=$3 scrmArgs=$4 to startup=$startup23
  [[ "${*:5}" == *"--logprecision 18"* ]] && startup=$startup18
  to=$(median_time "${orvenna_run[@]}" "$par" "${@:5}")
  # shellcheck disable=SC2086
  [[ -n $scrmArgs ]] && scrm_time=$(median_time scrm $scrmArgs -seed 7)
  printf '%-34s %8.3fs %8.3fs %8.1fx %10.2f %9.1f\n' "$label" "$to" "$scrm_time" \
    "$(echo "$scrm_time / $to" | bc -l)" "$(echo "($to - $startup) * 1000000 / $chroms" | bc -l)" \
    "$(peak_mb "${orvenna_run[@]}" "$par" "${@:5}")"
}
model one20k 1 20000 100 0 0 20000
row "one deme, 20,000 loci" one20k.par 20000 "100 20000 -t 0.004"
model one200k 1 20000 100 0 0 200000
row "one deme, 200,000 loci" one200k.par 200000 "100 200000 -t 0.004"
model two 2 10000 50 5e-5 0 20000
row "two demes, migration, 20,000 loci" two.par 20000 "100 20000 -t 0.002 -I 2 50 50 1"
row "  the same, --logprecision 18" two.par 20000 "" --logprecision 18
model ten 10 10000 10 5e-5 -1e-4 2000
row "ten demes, growth, 2,000 loci" ten.par 2000 \
  "100 2000 -t 0.002 -I 10 10 10 10 10 10 10 10 10 10 10 9 -G 2"
row "  the same, --logprecision 18" ten.par 2000 "" --logprecision 18

# A million loci: orvenna alone (scrm would take about 140 s a run at its pace above).
model one1m 1 20000 100 0 0 1000000
to=$(median_time "${orvenna_run[@]}" one1m.par)
printf '%-34s %8.3fs %9s %9s %10.2f %9.1f\n' "one deme, 1,000,000 loci" "$to" - - \
  "$(echo "($to - $startup23) * 1000000 / 1000000" | bc -l)" "$(peak_mb "${orvenna_run[@]}" one1m.par)"
