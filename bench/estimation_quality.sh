#!/usr/bin/env bash
# The quality of the estimates against an exact reference: data sets of known truth
# simulated by orvenna (one deme of 20 genes, 10^6 sites under the infinite-sites model),
# the exact maximum-likelihood estimate (bench/estimation_quality.py: exact expected
# spectra and a standard optimiser), and the estimates of the default search and of
# --classic-search.  Per data set: the log10 likelihood the estimate loses against the
# exact maximum (both scored exactly), its relative error to the truth and to the exact
# estimate, and the CPU time of the run (user + system).
#   one parameter: a constant size N (truth 10000, prior 1000 .. 100000)
#   three parameters: N0, N1 and T of two epochs (truth 5000, 20000, 2000)
#   kind 2: two demes of 10 genes split TDIV generations ago and exchanging migrants at
#   rate MIG since, both of size NPOP (truth 10000, 4000, 0.0002): no exact reference, so
#   one data set estimated with five seeds, each estimate (and the truth) scored by one
#   run of 200,000 genealogies; per seed the estimate, its likelihoods, the scored one,
#   how far that lies below the best of the five, and the CPU time.
# Usage: bench/estimation_quality.sh [path/to/orvenna] [data sets] [-n] [-L] [kind: 1, 2 or 3]
#   (kind 2 reads "data sets" as the number of seeds)
set -euo pipefail
bin=$(realpath "${1:-build/orvenna}")
sets=${2:-10}
sims=${3:-10000}
cycles=${4:-5}
kind=${5:-1}
# numpy and scipy of Debian (python3-numpy, python3-scipy) live with the system Python.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
helper=$(cd "$(dirname "$0")" && pwd)/estimation_quality.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mu=1e-7

# One deme of 20 genes of size $1 (then $3 from $2 generations back when given);
# 10000 chromosomes of block $4.
model() {
  local events="0"
  [ -n "$3" ] && events=$'1\n'"$2 0 0 0 $3 0 0"
  cat <<PAR
//one deme
1
//size
$1
//sample
20
//growth
0
//matrices
0
//events
$events
//chromosomes
$5 0
//blocks
1
//block
$4
PAR
}

if [ "$kind" = 1 ]; then
  truth=(10000)
  model NPOP "" "" "FREQ 1 0 $mu" 1 > model.tpl
  printf '[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n' > model.est
else
  truth=(5000 20000 2000)
  # The event resizes the deme relative to its size before: N1 / N0.
  model N0 TEPOCH RATIO "FREQ 1 0 $mu" 1 > model.tpl
  printf '[PARAMETERS]\n1 N0 logunif 500 50000 output\n1 N1 logunif 2000 200000 output\n1 TEPOCH logunif 100 20000 output\n[COMPLEX PARAMETERS]\n0 RATIO = N1/N0 hide\n' > model.est
fi

if [ "$kind" = 2 ]; then
  # Two demes of 10 genes, sizes $1, migration rate $2 each way since the split at $3;
  # $5 chromosomes of block $4.
  demes() {
    printf '//two demes\n2\n//sizes\n%s\n%s\n//samples\n10\n10\n//growth\n0\n0\n' "$1" "$1"
    printf '//matrices\n1\n//matrix\n0 %s\n%s 0\n//events\n1\n%s 1 0 1 1 0 0\n' "$2" "$2" "$3"
    printf '//chromosomes\n%s 0\n//blocks\n1\n//block\n%s\n' "$5" "$4"
  }
  truth=(10000 0.0002 4000)
  demes NPOP MIG TDIV "FREQ 1 0 $mu" 1 > model.tpl
  printf '[PARAMETERS]\n1 NPOP logunif 1000 100000 output\n0 MIG logunif 1e-5 1e-2 output\n1 TDIV logunif 500 50000 output\n' > model.est
  mkdir -p data
  demes "${truth[@]}" "DNA 100 0 $mu 0.33" 10000 > data/data.par
  (cd data && "$bin" -i data.par -n 1 -s 0 -d -I -x -r 301 -q > /dev/null)
  obs=data/data/data_jointDAFpop1_0.obs
  # The log10 likelihood of a parameter file's model from 200,000 genealogies.
  score() {
    local dir=$1
    (cd "$dir" && cp "../$obs" model_maxL_jointDAFpop1_0.obs &&
      "$bin" -i model_maxL.par -n 200000 -d -r 9 -q -c 1 > /dev/null &&
      tail -1 model_maxL/model_maxL.lhoods | awk '{print $NF}')
  }
  mkdir -p truth
  sed "s/NPOP/${truth[0]}/g;s/MIG/${truth[1]}/g;s/TDIV/${truth[2]}/g" model.tpl > truth/model_maxL.par
  echo "kind 2, one data set, $sets seeds, -n $sims -L $cycles, $(nproc) cores"
  echo "truth NPOP/MIG/TDIV ${truth[*]}: scored $(score truth)"
  printf '%-4s %-26s %12s %12s %12s %12s %8s %7s\n' seed estimate MaxEstLhood independent scored \
    belowBest "" cpu_s
  rows=()
  for r in $(seq 1 "$sets"); do
    dir="seed$r"
    mkdir -p "$dir"
    cp model.tpl model.est "$dir/"
    cp "$obs" "$dir/model_jointDAFpop1_0.obs"
    (cd "$dir" && /usr/bin/time -o cpu.txt -f '%U %S' "$bin" -t model.tpl -e model.est -M -d \
       -n "$sims" -L "$cycles" -r "$((400 + r))" -q -c 1 > /dev/null)
    cp "$dir/model/model_maxL.par" "$dir/"
    read -r -a est <<< "$(sed -n 2p "$dir/model/model.bestlhoods")"
    rows+=("$r ${est[0]}/${est[1]}/${est[2]} ${est[3]} ${est[5]} $(score "$dir") \
$(awk '{print $1 + $2}' "$dir/cpu.txt")")
  done
  printf '%s\n' "${rows[@]}" | awk '{ line[NR] = $0; s[NR] = $5; if (NR == 1 || $5 > best) best = $5 }
    END { for (i = 1; i <= NR; ++i) { split(line[i], f, " ");
      printf "%-4s %-26s %12s %12s %12s %12.3f %8s %7s\n", f[1], f[2], f[3], f[4], f[5], best - s[i], "", f[6] } }'
  exit 0
fi

echo "kind $kind, $sets data sets, -n $sims -L $cycles, $(nproc) cores"
printf '%-4s %-9s %-28s %-28s %8s %8s %8s %7s\n' set search exact estimate lost relTruth relExact cpu_s
for d in $(seq 1 "$sets"); do
  mkdir -p "data$d"
  if [ "$kind" = 1 ]; then
    model "${truth[0]}" "" "" "DNA 100 0 $mu 0.33" 10000 > "data$d/data.par"
  else
    model "${truth[0]}" "${truth[2]}" "$($py -c "print(${truth[1]}/${truth[0]})")" \
      "DNA 100 0 $mu 0.33" 10000 > "data$d/data.par"
  fi
  (cd "data$d" && "$bin" -i data.par -n 1 -s 0 -d -I -x -r "$((100 + d))" -q > /dev/null)
  obs="data$d/data/data_DAFpop0.obs"
  if [ "$kind" = 1 ]; then
    read -r -a exact <<< "$($py "$helper" mle1 "$obs" $mu 1000 100000)"
  else
    read -r -a exact <<< "$($py "$helper" mle3 "$obs" $mu "${truth[@]}")"
  fi
  for search in default classic; do
    dir="run${d}_$search"
    mkdir -p "$dir"
    cp model.tpl model.est "$dir/"
    cp "$obs" "$dir/model_DAFpop0.obs"
    extra=()
    [ "$search" = classic ] && extra=(--classic-search)
    (cd "$dir" && /usr/bin/time -o cpu.txt -f '%U %S' "$bin" -t model.tpl -e model.est -M -d \
       -n "$sims" -L "$cycles" -r "$((200 + d))" -q -c 1 "${extra[@]}" > /dev/null)
    cpu=$(awk '{print $1 + $2}' "$dir/cpu.txt")
    read -r -a est <<< "$(sed -n 2p "$dir/model/model.bestlhoods")"
    if [ "$kind" = 1 ]; then
      values=("${est[0]}")
      score=$($py "$helper" score "$obs" $mu "${est[0]}")
      exactValues=("${exact[0]}")
      exactLhood=${exact[1]}
    else
      values=("${est[0]}" "${est[1]}" "${est[2]}")
      score=$($py "$helper" score "$obs" $mu "${est[0]}" "${est[2]}" "${est[1]}")
      exactValues=("${exact[0]}" "${exact[1]}" "${exact[2]}")
      exactLhood=${exact[3]}
    fi
    $py - "$d" "$search" "$exactLhood" "$score" "$cpu" "${#values[@]}" "${values[@]}" \
      "${exactValues[@]}" "${truth[@]}" <<'PY'
import sys
d, search, exact_l, score, cpu, k = sys.argv[1:7]
k = int(k)
vals = [float(x) for x in sys.argv[7:7 + k]]
exact = [float(x) for x in sys.argv[7 + k:7 + 2 * k]]
truth = [float(x) for x in sys.argv[7 + 2 * k:7 + 3 * k]]
rt = " ".join(f"{100 * (v - t) / t:+.1f}%" for v, t in zip(vals, truth))
re = " ".join(f"{100 * (v - e) / e:+.1f}%" for v, e in zip(vals, exact))
fmt = lambda xs: "/".join(f"{x:.0f}" for x in xs)
print(f"{d:<4} {search:<9} {fmt(exact):<28} {fmt(vals):<28} {float(exact_l) - float(score):8.3f} "
      f"{rt:>8} {re:>8} {float(cpu):7.1f}")
PY
  done
done
