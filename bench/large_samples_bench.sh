#!/usr/bin/env bash
# Large samples against scrm: unlinked one-site loci sampled on n = 100, 1,000 and
# 10,000 genes of one deme of 20,000 copies (scrm: N0 = 10,000, theta = 4 N0 mu = 0.004
# per locus), one thread each.  Prints, per n, the median CPU seconds (user + system)
# of REPS runs of orvenna and of scrm, the CPU per coalescence (n - 1 per genealogy,
# orvenna's start-up taken off, from its run of one locus), scrm's time per genealogy
# over orvenna's, and orvenna's peak memory with the default 12 batches and with one
# batch (-B 1): the memory of a run must not grow with the number of batches.
# scrm's exact algorithm grows about as n^2 here, so it runs fewer genealogies
# (at n = 10,000 about 2 s each).
# Usage: bench/large_samples_bench.sh [path/to/orvenna] [reps]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
reps=${2:-3}
here=$(dirname "$(realpath "$0")")
source "$here/timing.sh"
command -v scrm > /dev/null || "$here/../tools/require_packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cores=$(nproc)
export OMP_NUM_THREADS=1

# model NAME SAMPLE LOCI
model() {
  printf '%s\n' "//one deme of 20000 copies" 1 //size 20000 //sample "$2" //growth 0 \
    //matrices 0 //events 0 //chromosomes "$3 0" //blocks 1 //block "DNA 1 0 1e-7 0.33" > "$1.par"
}

echo "orvenna $bin, scrm $(command -v scrm), $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-7s %7s %10s %7s %10s %12s %12s %9s %10s %10s\n' n loci "orv s" "scrm n" "scrm s" \
  "orv ns/coal" "scrm ns/coal" "scrm/orv" "peak MB" "-B 1 MB"
for sizes in "100 100000 5000" "1000 10000 200" "10000 400 2"; do
  read -r n loci scrmLoci <<< "$sizes"
  model start "$n" 1
  model run "$n" "$loci"
  run=("$bin" -n 1 -x -q -c 1 -r 7 --logprecision 18 -i)
  t0=$(median_cpu "${run[@]}" start.par)
  t=$(median_cpu "${run[@]}" run.par)
  ts=$(median_cpu scrm "$n" "$scrmLoci" -t 0.004 -seed 7)
  perOrv=$(echo "($t - $t0) * 1000000000 / ($loci * ($n - 1))" | bc -l)
  perScrm=$(echo "$ts * 1000000000 / ($scrmLoci * ($n - 1))" | bc -l)
  printf '%-7s %7s %10.3f %7s %10.3f %12.0f %12.0f %8.0fx %10.1f %10.1f\n' "$n" "$loci" "$t" \
    "$scrmLoci" "$ts" "$perOrv" "$perScrm" "$(echo "$perScrm / $perOrv" | bc -l)" \
    "$(peak_mb "${run[@]}" run.par)" "$(peak_mb "${run[@]}" run.par -B 1)"
done
