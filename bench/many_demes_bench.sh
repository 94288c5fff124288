#!/usr/bin/env bash
# Whole runs of models with many demes: wall-clock time (median of REPS runs) and peak
# resident memory of one simulation of one short chromosome, four genes sampled in deme
# 0 and none elsewhere, so that the run is the reading of the model, the
# building of the demes and their migration lists, and little simulation.  Three kinds
# of model: no migration matrix; a full island matrix (every rate 1e-7 per generation);
# a full matrix with a different rate for every pair (rates 1e-7 x (1 + (i + j) mod 97
# / 100): rows must be sorted and their order stored).  The parameter files are made
# with awk; 10,000 demes make a 500 MB file, and the run writes the model's echo (about
# 11 bytes a rate) into its .simparam file.
# Usage: bench/many_demes_bench.sh [path/to/orvenna] [reps] [deme counts...]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
reps=${2:-3}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000 3000 10000)
source "$(dirname "$(realpath "$0")")/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# model NAME DEMES KIND (none | island | distinct)
model() {
  awk -v n="$2" -v kind="$3" 'BEGIN {
    print "//" n " demes"; print n; print "//sizes"
    for (i = 0; i < n; ++i) print 1000
    print "//samples"
    for (i = 0; i < n; ++i) print (i == 0 ? 4 : 0)
    print "//growth"
    for (i = 0; i < n; ++i) print 0
    print "//migration matrices"; print (kind == "none" ? 0 : 1)
    if (kind != "none") {
      print "//matrix"
      for (i = 0; i < n; ++i) {
        for (j = 0; j < n; ++j) {
          if (i == j) v = "0"
          else if (kind == "island") v = "1e-7"
          else v = sprintf("%.6g", 1e-7 * (1 + ((i + j) % 97) / 100))
          printf "%s%s", (j ? " " : ""), v
        }
        printf "\n"
      }
    }
    print "//events"; print "0 historical events"
    print "//chromosomes"; print "1 0"; print "//blocks"; print 1
    print "//block"; print "DNA 100 0 1e-7 0.33"
  }' > "$1.par"
}

printf '%-9s %-9s %10s %10s %12s\n' demes matrix "file MB" "time s" "peak MB"
for n in "${counts[@]}"; do
  for kind in none island distinct; do
    model "m$n$kind" "$n" "$kind"
    run=("$bin" -i "m$n$kind.par" -n 1 -x -q -c 1 --logprecision 18)
    size=$(echo "$(stat -c %s "m$n$kind.par") / 1048576" | bc -l)
    t=$(median_time "${run[@]}")
    mb=$(peak_mb "${run[@]}")
    printf '%-9s %-9s %10.1f %10.2f %12.1f\n' "$n" "$kind" "$size" "$t" "$mb"
    rm -rf "m$n$kind.par" "m$n$kind"
  done
done
