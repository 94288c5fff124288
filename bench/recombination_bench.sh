#!/usr/bin/env bash
# Recombining chromosomes against scrm, in one run: one chromosome of 1 Mb sampled on
# 100 genes of one deme, then the same model as the recombination rate doubles; with
# SIZES (and RHOS) set, a table of sample sizes and rates against scrm's SMC' mode.
#
# Units.  Orvenna's deme size is a number of gene copies (2N for diploids); scrm's
# rates are scaled by 4N of diploids, that is by 2 x (number of gene copies):
#   theta = 2 x 10000 x 5e-8 x 1e6 = 1000 (-t 1000)
#   rho   = 2 x 10000 x r    x 1e6 (-r rho 1000000), so r = 5e-8 gives rho = 1000.
# scrm runs in its SMC' mode (-l 0) and with its exact algorithm (-l -1); Orvenna
# simulates the exact recombining coalescent with its replay of the first genealogy.
#
# Usage: bench/recombination_bench.sh [path/to/orvenna] [replicates] [runs]
#        SIZES="100 1000" RHOS="100 1000 10000" bench/recombination_bench.sh [orvenna] ...
# Prints user seconds per replicate (median of the runs) and the ratios to scrm.  The
# table of SIZES x RHOS (CPU seconds, user + system) runs Orvenna and scrm -l 0 in turn (interleaved) and adds each
# one's peak memory; each case there runs max(1, replicates x 100 / n) replicates.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/timing.sh"
bin=$(realpath "${1:-build/orvenna}")
replicates=${2:-20}
reps=${3:-3} # runs of each command, read by the timing helpers
command -v scrm > /dev/null || "$here/../tools/require_packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

write_model() { # $1: recombination rate per site and generation, $2: sample size
  cat > "rec.par" <<PAR
//one deme, ${2:-100} genes, one chromosome of 1 Mb
1
//size
10000
//sample
${2:-100}
//growth
0
//matrices
0
//events
0
//chromosomes
1 0
//blocks
1
//block
DNA 1000000 $1 5e-8 0.33
PAR
}

per_rep() { awk -v t="$1" -v n="$replicates" 'BEGIN { printf "%.4f", t / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

if [[ -n ${SIZES:-} ]]; then
  printf '%-6s %-6s %5s %12s %12s %8s %9s %9s\n' n rho reps orvenna scrm_l0 "l0/orv" \
    orv_MB scrm_MB
  for n in $SIZES; do
    for rho in ${RHOS:-100 1000 10000}; do
      r=$(awk -v rho="$rho" 'BEGIN { printf "%g", rho * 5e-8 / 1000 }')
      write_model "$r" "$n"
      k=$((replicates * 100 / n))
      ((k >= 1)) || k=1
      orv_cmd=("$bin" -i rec.par -n "$k" -r 1 -q -x -c 1 -s 0 -d)
      smc_cmd=(scrm "$n" "$k" -t 1000 -r "$rho" 1000000 -l 0 -seed 1)
      orv_t=() smc_t=()
      for ((run = 0; run < reps; ++run)); do # interleaved
        orv_t+=("$(reps=1 median_cpu "${orv_cmd[@]}")")
        smc_t+=("$(reps=1 median_cpu "${smc_cmd[@]}")")
        rm -rf rec
      done
      orv=$(printf '%s\n' "${orv_t[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
      smc=$(printf '%s\n' "${smc_t[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
      orv_mb=$(peak_mb "${orv_cmd[@]}")
      smc_mb=$(peak_mb "${smc_cmd[@]}")
      rm -rf rec
      printf '%-6s %-6s %5s %12s %12s %8s %9.1f %9.1f\n' "$n" "$rho" "$k" \
        "$(replicates=$k per_rep "$orv")" "$(replicates=$k per_rep "$smc")" \
        "$(ratio "$smc" "$orv")" "$orv_mb" "$smc_mb"
    done
  done
  exit 0
fi

printf '%-6s %-6s %12s %12s %12s %9s %9s\n' rho r orvenna scrm_l0 scrm_exact \
  "l0/orv" "exact/orv"
for rho in 500 1000 2000 4000; do
  r=$(awk -v rho="$rho" 'BEGIN { printf "%g", rho * 5e-8 / 1000 }')
  write_model "$r"
  orv=$(median_user "$bin" -i rec.par -n "$replicates" -r 1 -q -x -c 1 -s 0 -d)
  smc=$(median_user scrm 100 "$replicates" -t 1000 -r "$rho" 1000000 -l 0 -seed 1)
  if ((rho <= 1000)); then
    # The exact algorithm's cost grows much faster than rho: timed up to rho = 1000.
    exact=$(median_user scrm 100 "$replicates" -t 1000 -r "$rho" 1000000 -l -1 -seed 1)
    exact_rep=$(per_rep "$exact") exact_ratio=$(ratio "$exact" "$orv")
  else
    exact_rep=- exact_ratio=-
  fi
  printf '%-6s %-6s %12s %12s %12s %9s %9s\n' "$rho" "$r" "$(per_rep "$orv")" \
    "$(per_rep "$smc")" "$exact_rep" "$(ratio "$smc" "$orv")" "$exact_ratio"
  rm -rf rec
done
