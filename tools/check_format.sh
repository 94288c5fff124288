#!/usr/bin/env bash
# Formatting check: fails, naming the files, when a tracked .h or .cpp file differs from
# what clang-format makes of it with the .clang-format at the root.
#   check_format.sh [FOLDER...]   the folders given are left out of the check
set -euo pipefail
cd "$(dirname "$0")/.."

skipped=("$@")
unformatted=0
while IFS= read -r -d '' file; do
  for folder in "${skipped[@]}"; do
    [[ "$file" == "${folder%/}/"* ]] && continue 2
  done
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file (clang-format -i $file)" >&2
    unformatted=1
  fi
done < <(git ls-files -z -- '*.h' '*.cpp')

if [[ $unformatted -ne 0 ]]; then
  echo "formatting check failed" >&2
  exit 1
fi
echo "formatting check: every checked .h and .cpp file is formatted${skipped[*]:+ (left out: ${skipped[*]})}"
