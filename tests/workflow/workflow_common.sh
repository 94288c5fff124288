# Shared by the workflow tests: a scratch folder holding the example model and a tiny
# configuration (few genealogies, two replicates, two bootstrap data sets), and the
# checks of the tables a finished estimation workflow leaves.
# Sourced with $bin (the program) set; defines $work, $snakefile, write_config, check_*.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
snakefile=$root/workflow/Snakefile

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

require_snakemake() {
  if ! command -v snakemake >/dev/null; then
    echo "SKIP: snakemake is not installed (apt-get install snakemake; make packages does it as root)"
    exit 77
  fi
}

# A scratch folder under $1 (a build folder) with the example model's files.
make_work() {
  work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/workflow_test.XXXXXX")
  cp "$root"/workflow/example/one_deme* "$work"/
}

# The tiny configuration, with the program $1; extra YAML lines on stdin are appended.
write_config() {
  cat >"$work/tiny.yaml" <<YAML
program: $1
template: one_deme.tpl
estimation: one_deme.est
observed: [one_deme_DAFpop0.obs]
spectrum_options: "-d"
genealogies: 200
cycles: 2
threads: 1
replicates: 2
bootstrap: {datasets: 2, replicates: 2, chromosomes: 10, length: 5000, recombination_rate: 1.0e-8}
seed: 4242
resources: {mem_mb: 200, runtime: 10}
simulate: {template: one_deme_sim.tpl, estimation: one_deme.est, simulations: 7, jobs: 3, spectrum_options: "-d -I"}
YAML
}

# The tables of a finished run: replicates best first, the best replicate's files,
# one bootstrap line per data set, an interval per parameter, distinct seeds, and the
# report with every figure (the spectrum, the search's two, the model, the bootstrap).
check_results() {
  local table=$work/results/replicates.tsv
  [[ -s $table ]] || fail "no results/replicates.tsv"
  [[ $(tail -n +2 "$table" | wc -l) -eq 2 ]] || fail "replicates.tsv has not 2 replicates"
  python3 - "$work" <<'PY' || fail "result tables"
import csv, glob, os, sys
work = sys.argv[1]
def table(path):
    with open(os.path.join(work, path)) as f:
        return list(csv.DictReader(f, delimiter="\t"))
reps = table("results/replicates.tsv")
lhoods = [float(r["MaxEstLhood"]) for r in reps]
assert lhoods == sorted(lhoods, reverse=True), f"not best first: {lhoods}"
assert all(float(r["cpu_seconds"]) >= 0 for r in reps)
best = table("results/best/one_deme.bestlhoods")[0]
assert float(best["MaxEstLhood"]) == lhoods[0], "results/best is not the best replicate"
for name in ("one_deme.pv", "one_deme_maxL.par", "one_deme_DAFpop0.txt"):
    assert os.path.isfile(os.path.join(work, "results/best", name)), f"results/best lacks {name}"
assert len(table("results/bootstrap.tsv")) == 2
report = open(os.path.join(work, "results/report.html")).read()
assert "Missing or unreadable" not in report and report.count("<img") == 5, "results/report.html"
rows = table("results/intervals.tsv")
assert [r["parameter"] for r in rows] == ["NPOP", "NANC", "TCHANGE"], rows
for r in rows:
    low, mean, high = (float(r[k]) for k in ("percentile_2.5", "bootstrap_mean", "percentile_97.5"))
    assert low <= mean <= high and float(r["bootstrap_sd"]) >= 0, r
seeds = []
for path in glob.glob(os.path.join(work, "**", "job.tsv"), recursive=True):
    with open(path) as f:
        seeds.append(list(csv.DictReader(f, delimiter="\t"))[0]["seed"])
# 2 replicates, 2 data sets, 2 x 2 bootstrap replicates
assert len(seeds) == 8 and len(set(seeds)) == 8, f"seeds not distinct: {sorted(seeds)}"
PY
}
