#!/usr/bin/env bash
# The estimation workflow through SLURM: the tiny configuration run with
# `--profile workflow/profiles/slurm` on the one-node cluster of tools/local_slurm.sh
# (started here when it is not running, and then stopped here).  Checks the tables, that
# every job ran under SLURM (its SLURM job id recorded, one SLURM log per job) and that
# the seeds are distinct.  Skipped (status 77) when SLURM cannot be had: not root and
# no local cluster running, or the packages missing.
# Usage: tests/workflow/workflow_slurm.sh path/to/orvenna [scratch parent folder]
set -euo pipefail
bin=$(realpath "$1")
source "$(dirname "$0")/workflow_common.sh"
require_snakemake
for tool in sbatch munged slurmctld slurmd; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (apt-get install slurm-wlm munge; make packages does it as root)"
    exit 77
  fi
done

local_slurm=$root/tools/local_slurm.sh
started=0
if ! "$local_slurm" status >/dev/null 2>&1; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: no local SLURM running and not root to start one (tools/local_slurm.sh start)"
    exit 77
  fi
  "$local_slurm" start
  started=1
fi
export SLURM_CONF=${ORV_SLURM_DIR:-/tmp/orvenna-slurm}/slurm.conf

make_work "${2:-}"
cleanup() {
  cd / && rm -rf "$work"
  if [[ $started -eq 1 ]]; then "$local_slurm" stop; fi
}
trap cleanup EXIT
cd "$work"
write_config "$bin"

snakemake -s "$snakefile" --configfile tiny.yaml --profile "$root/workflow/profiles/slurm" \
  --latency-wait 10 >slurm.log 2>&1 || {
  cat slurm.log >&2
  for log in logs/slurm/*.log; do
    echo "== $log" >&2
    cat "$log" >&2
  done
  fail "the workflow failed under SLURM"
}
check_results

# Every job but the local `all` went through sbatch: 2 estimations, collect, 2 data
# sets, 4 bootstrap estimations, 2 bests, intervals.
jobs=$(grep -c "Submitted job .* with external jobid" slurm.log || true)
[[ $jobs -eq 12 ]] || fail "$jobs jobs submitted to SLURM, not 12"
[[ $(ls logs/slurm/*.log | wc -l) -eq 12 ]] || fail "not one SLURM log per job"
while read -r table; do
  id=$(tail -1 "$table" | cut -f4)
  [[ -n $id ]] || fail "$table: the job did not run under SLURM"
  grep -q "external jobid '$id'" slurm.log || fail "$table: SLURM job $id was not submitted by the workflow"
done < <(find . -name job.tsv)
echo "workflow under SLURM: 3 passed, 0 failed"
