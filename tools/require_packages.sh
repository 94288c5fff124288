#!/usr/bin/env bash
# Checks that the Debian packages the build and the test command need are installed.
# Run as root it installs the missing ones (apt-get update first); otherwise it names
# them with the one command that installs them, and fails.
set -euo pipefail

packages=(g++ cmake libgtest-dev clang libomp-14-dev clang-format scrm libhts-dev libyaml-cpp-dev)
# The estimation report (tools/orvenna-report) and the browser its test opens it in.
packages+=(python3-matplotlib python3-numpy chromium)
# The workflow's engine and the one-node SLURM its tests run on, installed without
# their recommended packages (snakemake recommends cloud and bioinformatics libraries
# the workflow does not use).
workflow_packages=(snakemake slurm-wlm munge)

if ! command -v dpkg-query >/dev/null; then
  echo "require_packages: not a Debian system, assuming ${packages[*]} (or equivalents) are there" >&2
  exit 0
fi

# The packages of the list $1.. that are not installed.
missing_of() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_workflow < <(missing_of "${workflow_packages[@]}")
[[ ${#missing[@]} -eq 0 && ${#missing_workflow[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing missing Debian packages: ${missing[*]} ${missing_workflow[*]}"
  apt-get update
  if [[ ${#missing[@]} -gt 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
  if [[ ${#missing_workflow[@]} -gt 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing_workflow[@]}"
  fi
else
  all=("${missing[@]}" "${missing_workflow[@]}")
  echo "Missing Debian packages: ${all[*]}" >&2
  echo "Install them with: sudo sh -c 'apt-get update && apt-get install -y ${all[*]}'" >&2
  exit 1
fi
