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
# Usage: bench/estimation_quality.sh [path/to/orvenna] [data sets] [-n] [-L] [kind: 1 or 3]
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
