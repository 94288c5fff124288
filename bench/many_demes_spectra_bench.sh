#!/usr/bin/env bash
# Observed spectra of many demes: one simulation of one chromosome of 10,000 DNA sites
# (mutation rate 1e-8, about 2,600 polymorphic sites) sampled on 2 genes in each of
# DEMES islands (demes of 1000 copies, migration 1e-6 per generation to each other
# deme), one thread.  Prints the median CPU seconds (user + system) and the peak memory
# of the run without spectra (-s 0), with the derived-allele spectra (-d: one file per
# deme and per pair of demes, DEMES (DEMES - 1) / 2 joint spectra) and with both kinds
# (-d -m), the same with all pairs of a kind in one file (--pairsInOneFile), and the
# time of each run over the run without spectra.
# Usage: bench/many_demes_spectra_bench.sh [path/to/orvenna] [reps] [demes]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
reps=${2:-3}
demes=${3:-1000}
source "$(dirname "$(realpath "$0")")/timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cores=$(nproc)
export OMP_NUM_THREADS=1

awk -v n="$demes" 'BEGIN {
  print "//" n " islands"; print n; print "//sizes"
  for (i = 0; i < n; ++i) print 1000
  print "//samples"
  for (i = 0; i < n; ++i) print 2
  print "//growth"
  for (i = 0; i < n; ++i) print 0
  print "//migration matrices"; print 1; print "//matrix"
  for (i = 0; i < n; ++i) {
    for (j = 0; j < n; ++j) printf "%s%s", (j ? " " : ""), (i == j ? "0" : "1e-6")
    printf "\n"
  }
  print "//events"; print "0 historical events"
  print "//chromosomes"; print "1 0"; print "//blocks"; print 1
  print "//block"; print "DNA 10000 0 1e-8 0.33"
}' > islands.par

echo "orvenna $bin, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg), $demes demes"
# CPU seconds (user + system) of one run of the options given, into a fresh output folder
# (the run's own copy of the model, removed afterwards, outside the time measured).
fresh_cpu() {
  cp islands.par fresh.par
  /usr/bin/time -f '%U %S' -o "$PWD/.cpu_s" "$bin" -i fresh.par -n 1 -s 0 -x -q -c 1 -r 7 \
    --logprecision 18 "$@" > /dev/null 2>&1 || {
    echo "failed: $*" >&2
    exit 1
  }
  rm -rf fresh fresh.par
  tail -1 "$PWD/.cpu_s" | awk '{print $1 + $2}'
}

printf '%-22s %10s %10s %10s\n' run "CPU s" "peak MB" "ratio"
base=
for opts in "" "-d" "-d -m" "-d --pairsInOneFile" "-d -m --pairsInOneFile"; do
  times=()
  # shellcheck disable=SC2086
  for ((r = 0; r < reps; ++r)); do times+=("$(fresh_cpu $opts)"); done
  t=$(printf '%s\n' "${times[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  cp islands.par fresh.par
  # shellcheck disable=SC2086
  mb=$(peak_mb "$bin" -i fresh.par -n 1 -s 0 -x -q -c 1 -r 7 --logprecision 18 $opts)
  rm -rf fresh fresh.par
  [[ -n $base ]] || base=$t
  printf '%-22s %10.2f %10.1f %9.1fx\n' "-s 0 ${opts:-(no spectra)}" "$t" "$mb" \
    "$(echo "$t / $base" | bc -l)"
done
