#!/usr/bin/env bash
# A parameter recovery by the maximisation (-M): observed derived-allele spectra of DNA
# simulated by orvenna itself (-s 0 -d -I: every site of many short chromosomes under the
# infinite-sites model), then the size NPOP of the first of two demes and their split
# time TDIV estimated back from a template whose priors are ten times wide.  Prints the
# estimates next to the true values, their likelihood and the wall-clock time of each
# estimation.
# Usage: bench/estimation_recovery.sh [path/to/orvenna] [genealogies per likelihood]
#        [cycles] [threads] [seeds...]
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
sims=${2:-20000}
cycles=${3:-10}
threads=${4:-1}
shift $(($# < 4 ? $# : 4))
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(5 6 7)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

npop=8000
tdiv=4000

# Two demes of 10 sampled genes each, the first of size $1, joined $2 generations ago;
# $3 chromosomes of block $4.
model() {
  cat <<PAR
//two demes
2
//sizes
$1
20000
//samples
10
10
//growth
0
0
//matrices
0
//events
1
$2 1 0 1 1 0 0
//chromosomes
$3 0
//blocks
1
//block
$4
PAR
}

mkdir data
model "$npop" "$tdiv" 5000 "DNA 100 0 1e-7 0.33" > data/model.par
(cd data && "$bin" -i model.par -n 1 -s 0 -d -I -x -r 11 -q > /dev/null)
model NPOP TDIV 1 "FREQ 1 0 1e-7" > model.tpl
cat > model.est <<EST
[PARAMETERS]
1 NPOP logunif 2500 25000 output
1 TDIV unif 1000 10000 output
EST
cp data/model/*.obs .
echo "truth: NPOP $npop TDIV $tdiv; $sims genealogies per likelihood, $cycles cycles, -c $threads"
printf 'seed\tNPOP\tTDIV\tMaxEstLhood\tMaxObsLhood\tseconds\n'
for seed in "${seeds[@]}"; do
  start=$(date +%s.%N)
  "$bin" -t model.tpl -e model.est -M -d -n "$sims" -L "$cycles" -c "$threads" -r "$seed" -q \
    > "run_$seed.log" 2>&1 || {
    echo "estimation with seed $seed failed:" >&2
    cat "run_$seed.log" >&2
    exit 1
  }
  end=$(date +%s.%N)
  printf '%s\t%s\t%.2f\n' "$seed" "$(sed -n 2p model/model.bestlhoods)" "$(echo "$end - $start" | bc)"
done
