#!/usr/bin/env bash
# Golden runs: every case of cases.txt runs the real program with a fixed seed in a
# fresh folder, and the SHA-256 of every file it writes is compared with hashes.txt.
# A change of any output then shows here and must be deliberate:
#   golden_runs.sh BINARY            compare (exit 1 on any difference)
#   golden_runs.sh BINARY --update   rewrite hashes.txt from this binary
set -euo pipefail
binary=$(realpath "$1")
mode=${2:-compare}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orvenna_golden.XXXXXX")
trap 'rm -rf "$work"' EXIT

actual="$work/hashes.txt"
: >"$actual"
while read -r name model args; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  dir="$work/$name"
  mkdir -p "$dir"
  # A template (.tpl) runs with -t, next to its estimation and definition files; a model
  # runs next to the observed spectra named after it (frequency data).
  input=-i
  companions=("$here/models/$model")
  if [[ "$model" == *.tpl ]]; then
    input=-t
    companions=("$here/models/${model%.tpl}".*)
  fi
  shopt -s nullglob
  companions+=("$here/models/${model%.*}"_*.obs)
  shopt -u nullglob
  cp "${companions[@]}" "$dir/"
  # shellcheck disable=SC2086
  if ! (cd "$dir" && "$binary" "$input" "$model" $args >console.txt 2>&1); then
    echo "golden case $name failed:" >&2
    tail -20 "$dir/console.txt" >&2
    exit 1
  fi
  rm "$dir/console.txt"
  for f in "${companions[@]}"; do rm "$dir/$(basename "$f")"; done
  (cd "$dir" && find . -type f | LC_ALL=C sort | while read -r f; do
     # The run's duration (simulation-conditions file) and start time (MRCA report)
     # are left out.
     echo "$name ${f#./} $(grep -av -e '^done in .* secs$' -e '^orvenna started on ' "$f" | sha256sum | cut -d' ' -f1)"
   done) >>"$actual"
done <"$here/cases.txt"

if [[ "$mode" == "--update" ]]; then
  cp "$actual" "$here/hashes.txt"
  echo "hashes.txt rewritten ($(wc -l <"$actual") files)"
  exit 0
fi
if diff -u "$here/hashes.txt" "$actual"; then
  echo "golden runs: $(wc -l <"$actual") files identical"
else
  echo "golden runs differ from hashes.txt (lines - expected, + this build)" >&2
  exit 1
fi
