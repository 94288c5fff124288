#!/usr/bin/env bash
# Coverage of the workflow's bootstrap intervals: TRUTHS data sets simulated from the
# one-deme, two-epoch model of workflow/example/ at known values (NPOP 20000, NANC 5000,
# TCHANGE 1000; 50 chromosomes of 20,000 sites recombining at 1e-8), each taken through
# the whole workflow (replicated estimations, bootstrap, intervals) on local cores.
# Prints, per parameter, how often the 95 % interval holds the truth, the mean relative
# bias of the estimates, and the CPU seconds of all jobs with the wall-clock time.
# Usage: bench/coverage_study.sh [path/to/orvenna] [truths] [replicates] [datasets]
#        [replicates per data set] [genealogies] [cycles] [cores]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
truths=${2:-20}
replicates=${3:-3}
datasets=${4:-30}
per_dataset=${5:-1}
genealogies=${6:-2000}
cycles=${7:-5}
cores=${8:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)

for t in $(seq 1 "$truths"); do
  mkdir -p "$work/t$t/data"
  cd "$work/t$t"
  cp "$root"/workflow/example/one_deme.tpl "$root"/workflow/example/one_deme.est .
  # The observed data: the template at the true values, as DNA of the layout.
  sed -e 's/^NPOP$/20000/' -e 's/^TCHANGE 0 0 0 RESIZE/1000 0 0 0 0.25/' -e 's/^1 0$/50 0/' \
    -e 's/^FREQ.*/DNA 20000 1e-8 2.5e-8 0.33/' one_deme.tpl >data/one_deme.par
  (cd data && "$bin" -i one_deme.par -n 1 -s 0 -d -I -x -r $((1000 + t)) -q >/dev/null)
  cp data/one_deme/one_deme_DAFpop0.obs .
  cat >study.yaml <<YAML
program: $bin
template: one_deme.tpl
estimation: one_deme.est
observed: [one_deme_DAFpop0.obs]
spectrum_options: "-d"
genealogies: $genealogies
cycles: $cycles
threads: 1
replicates: $replicates
bootstrap: {datasets: $datasets, replicates: $per_dataset, chromosomes: 50, length: 20000, recombination_rate: 1.0e-8}
seed: $((7000 + t))
resources: {mem_mb: 500, runtime: 60}
YAML
  snakemake -s "$root/workflow/Snakefile" --configfile study.yaml -j "$cores" -q >run.log 2>&1 || {
    cat run.log >&2
    exit 1
  }
done
end=$(date +%s)

python3 - "$work" "$truths" "$((end - start))" <<'PY'
import csv, glob, os, sys
work, truths, wall = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
truth = {"NPOP": 20000, "NANC": 5000, "TCHANGE": 1000}
covered = {p: 0 for p in truth}
bias = {p: 0.0 for p in truth}
width = {p: 0.0 for p in truth}
for t in range(1, truths + 1):
    with open(os.path.join(work, f"t{t}", "results", "intervals.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            p = row["parameter"]
            low, high = float(row["percentile_2.5"]), float(row["percentile_97.5"])
            covered[p] += low <= truth[p] <= high
            bias[p] += (float(row["estimate"]) - truth[p]) / truth[p] / truths
            width[p] += (high - low) / truth[p] / truths
cpu = 0.0
jobs = 0
for path in glob.glob(os.path.join(work, "**", "job.tsv"), recursive=True):
    with open(path) as f:
        cpu += float(list(csv.DictReader(f, delimiter="\t"))[0]["cpu_seconds"])
        jobs += 1
print("| parameter | truth | coverage of the 95 % interval | mean relative bias | mean interval width / truth |")
print("|---|---:|---:|---:|---:|")
for p in truth:
    print(f"| {p} | {truth[p]} | {covered[p]}/{truths} ({100 * covered[p] / truths:.0f} %) "
          f"| {100 * bias[p]:+.1f} % | {width[p]:.2f} |")
print(f"\n{jobs} program runs, {cpu:.0f} CPU seconds in the program; {wall} s wall-clock")
PY
