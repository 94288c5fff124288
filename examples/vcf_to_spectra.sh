#!/usr/bin/env bash
# Worked example: from a VCF and a population map to observed spectra, and from those
# to the estimation of a template's parameters.  Runs in a scratch folder:
#   examples/vcf_to_spectra.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-build}")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvenna_vcf_example.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here"/vcf/* "$work"/
cd "$work"

# 1. Observed spectra: derived alleles (the ancestral allele is the INFO field AA) of
# the demes "north" (deme 0) and "south" (deme 1).  The VCF lists the polymorphic sites
# alone; the other 199,523 sites of the 200,000 sequenced were monomorphic.
"$bin/orvenna-sfs" --vcf sample_data.vcf --popmap sample_data.popmap --out two_demes_freq \
  -d --monomorphic 199523
test -s two_demes_freq_DAFpop0.obs && test -s two_demes_freq_jointDAFpop1_0.obs

# 2. Estimation of the template's parameters from those spectra, which the run finds
# in the current folder under the template's name.
"$bin/orvenna" -t two_demes_freq.tpl -e two_demes_freq.est -M -d -n 2000 -L 3 -r 7 -q
cat two_demes_freq/two_demes_freq.bestlhoods
