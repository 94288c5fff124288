#!/usr/bin/env bash
# make install's rules: every program lands in PREFIX/bin and runs from there.
#   install_prefix.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in orvenna orvenna-sfs; do
  test -x "$prefix/bin/$program" || { echo "$program not installed in $prefix/bin" >&2; exit 1; }
done
help=$("$prefix/bin/orvenna-sfs" -h)
grep -q "^Usage: orvenna-sfs" <<<"$help"
# orvenna -h prints its options and exits 1 without an input file.
help=$("$prefix/bin/orvenna" -h 2>&1 || true)
grep -q -- "--help" <<<"$help"
echo "installed and run from $prefix/bin: $(ls "$prefix/bin" | tr '\n' ' ')"
