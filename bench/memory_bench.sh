#!/usr/bin/env bash
# Peak memory of whole runs against the number of loci, the number of batches and
# the outputs asked for, next to scrm's on the same genealogies: unlinked loci of 1,000
# DNA sites sampled on 100 genes of one deme (theta = 10 per locus, scrm 100 LOCI -t 10),
# and the VCF of 50 chromosomes of 1 Mb on 200 genes in 3 demes (the model of
# vcf_bench.sh, about 1.2 million polymorphic sites, -s keeping 1,000,000).  CPU time
# (user + system) and peak resident memory of one run each, -c 1 unless said.
# Usage: bench/memory_bench.sh [path/to/orvenna] [reps]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
models=$(dirname "$(realpath "$0")")/models  # before the cd below
reps=${2:-1}
source "$(dirname "$(realpath "$0")")/timing.sh"
cores=$(nproc)  # before OMP_NUM_THREADS, which nproc honours
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_NUM_THREADS=1

# LOCI unlinked loci of 1,000 sites, one deme of 20,000 copies (theta = 2N mu x 1,000 =
# 4 x 10,000 x 2.5e-7 x 1,000 = 10 in scrm's units, N0 = 10,000).
loci_model() {
  printf '%s\n' "//one deme" 1 //sizes 20000 //samples 100 //growth 0 //matrices 0 //events 0 \
    //chromosomes "$1 0" //blocks 1 //block "DNA 1000 0 2.5e-7 0.33" > "loci$1.par"
}

row() {
  local label=$1
  shift
  printf '%-46s %9.2fs %9.1f MB\n' "$label" "$(median_resource '%U %S' "$@")" "$(peak_mb "$@")"
}

echo "orvenna $bin, scrm $(command -v scrm || echo none), $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-46s %10s %12s\n' run CPU "peak RSS"
for loci in 2000 20000; do
  loci_model "$loci"
  row "$loci loci, no file (-x)" "$bin" -i "loci$loci.par" -n 1 -x -q -c 1 -r 7
  row "$loci loci, project file" "$bin" -i "loci$loci.par" -n 1 -q -c 1 -r 7
  row "$loci loci, spectra (-s 0 -d -m -x)" "$bin" -i "loci$loci.par" -n 1 -s 0 -d -m -x -q -c 1 -r 7
  row "$loci loci, --vcf -x" "$bin" -i "loci$loci.par" -n 1 --vcf -x -q -c 1 -r 7
  command -v scrm > /dev/null && row "$loci loci, scrm" scrm 100 "$loci" -t 10 -seed 7
done
for batches in 1 12 48; do
  row "20000 loci, --vcf -x, -B $batches -c 2" "$bin" -i loci20000.par -n 1 --vcf -x -q -c 2 \
    -B "$batches" -r 7
done

cp "$models/vcf_three_demes.par" bench3.par
row "VCF of 1,000,000 sites, -c 1" "$bin" -i bench3.par -n 1 -s 1000000 -g --vcf -x -k 2000000 \
  -r 11 -q -c 1
row "VCF of 1,000,000 sites, -c 2" "$bin" -i bench3.par -n 1 -s 1000000 -g --vcf -x -k 2000000 \
  -r 11 -q -c 2
