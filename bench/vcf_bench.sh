#!/usr/bin/env bash
# Speed of orvenna-sfs: sites per second converting a VCF of 1,000,000 sites and 100
# diploid samples in 3 demes (written by orvenna --vcf), plain and bgzipped, next to
# the time htslib alone takes to read the same file (bcftools view to /dev/null).
# Best of three runs each.  Needs bgzip and bcftools (Debian: tabix, bcftools).
#   bench/vcf_bench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
bin=$(realpath "$1")
models=$(dirname "$(realpath "$0")")/models  # before the cd below
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/orvenna_vcf_bench.XXXXXX")}
mkdir -p "$work"
cd "$work"

# Three demes of 10,000, samples of 68, 66 and 66 genes (34 + 33 + 33 individuals), 50
# chromosomes of 1 Mb: about 1.2 million polymorphic sites, of which -s keeps 1,000,000.
cp "$models/vcf_three_demes.par" bench3.par
vcf=bench3/bench3_1_1.vcf
if [[ ! -s $vcf ]]; then
  "$bin/orvenna" -i bench3.par -n 1 -s 1000000 -g --vcf -x -k 2000000 -r 11 -q >/dev/null
fi
[[ -s data.vcf.gz ]] || bgzip -c "$vcf" >data.vcf.gz
grep -m1 '^#CHROM' "$vcf" | tr '\t' '\n' | tail -n +10 |
  awk '{ split($1, p, "_"); sub("deme", "", p[1]); print $1 "\t" p[1] }' >pops.txt
sites=$(grep -vc '^#' "$vcf")

best_of_three() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    best=$(echo "$start $end $best" | awk '{ t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3 }')
  done
  echo "$best"
}

echo "sites: $sites, samples: $(wc -l <pops.txt), cores: $(nproc)"
printf '%-34s %10s %14s\n' "run" "seconds" "sites/s"
report() {
  printf '%-34s %10.2f %14.0f\n' "$1" "$2" "$(echo "$sites $2" | awk '{ print $1 / $2 }')"
}
for input in "$vcf" data.vcf.gz; do
  label=plain
  [[ $input == *.gz ]] && label=bgzipped
  read_alone=$(best_of_three bcftools view -Ou -o /dev/null "$input")
  report "htslib read alone ($label)" "$read_alone"
  convert=$(best_of_three "$bin/orvenna-sfs" --vcf "$input" --popmap pops.txt --out bench -d -m -q)
  report "orvenna-sfs -d -m ($label)" "$convert"
  convert_u=$(best_of_three "$bin/orvenna-sfs" --vcf "$input" --popmap pops.txt --out bench -d -m -u -q)
  report "orvenna-sfs -d -m -u ($label)" "$convert_u"
done
