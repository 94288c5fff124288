#!/usr/bin/env bash
# The estimation workflow on local cores: configurations refused before any job, a
# run whose one job is killed (nothing collected, the log named), its rerun resuming
# from the finished jobs, the tables of the finished run, and the simulation entry point.
# Usage: tests/workflow/workflow_local.sh path/to/orvenna [scratch parent folder]
set -euo pipefail
bin=$(realpath "$1")
source "$(dirname "$0")/workflow_common.sh"
require_snakemake
make_work "${2:-}"
trap 'rm -rf "$work"' EXIT
cd "$work"

run_workflow() {
  snakemake -s "$snakefile" --configfile tiny.yaml -j 2 "$@"
}

# 1. Refused configurations: each names its key, and no job ran.
write_config "$bin"
cp tiny.yaml good.yaml
refused() {
  local key=$1 edit=$2
  python3 - "$edit" <<'PY'
import sys
text = open("good.yaml").read()
old, new = sys.argv[1].split(" => ")
assert old in text, old
open("tiny.yaml", "w").write(text.replace(old, new))
PY
  if run_workflow >refused.log 2>&1; then
    fail "configuration accepted: $edit"
  fi
  grep -q "Configuration refused: .*'$key'" refused.log || {
    cat refused.log >&2
    fail "refusal of '$edit' does not name '$key'"
  }
  [[ ! -e replicates && ! -e logs ]] || fail "a job ran although the configuration was refused ($edit)"
}
refused template "template: one_deme.tpl => template: missing.tpl"
refused observed "observed: [one_deme_DAFpop0.obs] => observed: [one_deme_DAFpop1.obs]"
# The estimation with minor-allele spectra too would read one_deme_MAFpop0.obs.
refused observed 'spectrum_options: "-d" => spectrum_options: "-d -m"'
refused replicates "replicates: 2 => replicates: 0"
refused bootstrap.datasets "datasets: 2 => datasets: 0"
refused seed "seed: 4242 => seed: 0"
refused seed "seed: 4242 => seed: 2147483648"
refused program "program: $bin => program: $work/no_such_program"
cp good.yaml tiny.yaml

# 2. A job killed by a signal: the run fails naming its log, nothing is collected.
# The program is reached through a wrapper that kills itself the first time it runs
# for the second replicate.
cat >killing_orvenna <<SH
#!/usr/bin/env bash
if [[ \$PWD == */replicates/rep2 && ! -e $work/killed_once ]]; then
  touch $work/killed_once
  kill -9 \$\$
fi
exec "$bin" "\$@"
SH
chmod +x killing_orvenna
write_config "$work/killing_orvenna"
if run_workflow --keep-going >first.log 2>&1; then
  fail "the run with a killed job succeeded"
fi
grep -q "see logs/estimate/rep2.log" first.log || {
  cat first.log >&2
  fail "the failed job does not name its log"
}
[[ ! -e results/replicates.tsv ]] || fail "replicates were collected although one failed"
[[ ! -e replicates/rep2/job.tsv ]] || fail "the killed replicate left a result"
[[ -s replicates/rep1/job.tsv ]] || fail "the first replicate did not finish"
first_done=$(stat -c %Y.%N replicates/rep1/job.tsv)
first_seed=$(tail -1 replicates/rep1/job.tsv | cut -f1)

# 3. The rerun resumes: the finished replicate is not run again.
sleep 1
run_workflow >second.log 2>&1 || {
  cat second.log >&2
  fail "the rerun failed"
}
[[ $(stat -c %Y.%N replicates/rep1/job.tsv) == "$first_done" ]] || fail "the rerun ran replicate 1 again"
grep -Eq "^estimate +1 " second.log || {
  cat second.log >&2
  fail "the rerun did not run exactly the one missing estimation"
}
[[ $(tail -1 replicates/rep1/job.tsv | cut -f1) == "$first_seed" ]] || fail "seed changed"
check_results

# 4. The simulation entry point: 7 simulations in 3 jobs, concatenated in job order.
run_workflow simulate >simulate.log 2>&1 || {
  cat simulate.log >&2
  fail "the simulation run failed"
}
[[ $(head -1 results/simulate/one_deme_sim_DAFpop0.obs | cut -d' ' -f1) == 7 ]] ||
  fail "the concatenated spectrum does not announce 7 observations"
[[ $(tail -n +3 results/simulate/one_deme_sim_DAFpop0.obs | wc -l) -eq 7 ]] ||
  fail "the concatenated spectrum does not hold 7 observations"
[[ $(tail -n +2 results/simulate/one_deme_sim.params | wc -l) -eq 7 ]] ||
  fail "the concatenated parameter table does not hold 7 draws"
expected=$( (for j in 1 2 3; do tail -n +2 simulate/job$j/one_deme_sim.params; done) | md5sum)
[[ $(tail -n +2 results/simulate/one_deme_sim.params | md5sum) == "$expected" ]] ||
  fail "the parameter tables are not concatenated in job order"
echo "workflow on local cores: 4 passed, 0 failed"
