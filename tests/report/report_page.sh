#!/usr/bin/env bash
# The report of a small two-deme estimation (spectra from the worked example's VCF, a
# short search), with the workflow tables of tests/report/results, opened in headless
# Chromium: no console error, every figure decoded, every section there.  The page and
# its screenshot stay in BUILD_DIR/report_page/ as the test's artefacts.
# Usage: tests/report/report_page.sh BIN_DIR BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(realpath "$1")
work=$(realpath "$2")/report_page
rm -rf "$work"
mkdir -p "$work"
cp "$root"/examples/vcf/* "$work"/
cd "$work"

"$bin/orvenna-sfs" --vcf sample_data.vcf --popmap sample_data.popmap --out two_demes_freq \
  -d --monomorphic 199523 >sfs.log
"$bin/orvenna" -t two_demes_freq.tpl -e two_demes_freq.est -M -d -n 300 -L 2 -r 7 -q >run.log
/usr/bin/python3 "$root/tools/orvenna-report" two_demes_freq --results "$here/results" \
  -o report.html 2>report.err
if [[ -s report.err ]]; then
  cat report.err >&2
  echo "FAIL: the report of a complete run names missing files" >&2
  exit 1
fi

# Two demes, one pair, the likelihood and the parameters over the search, the model,
# the bootstrap histograms.
/usr/bin/python3 "$here/check_page.py" report.html report.png --figures 7 \
  --heading Result --heading "One-deme spectra (DAF)" --heading "Joint spectra (DAF)" \
  --heading Search --heading Model --heading Replicates --heading Bootstrap
