#!/usr/bin/env bash
# Checks that the Debian packages the build and the test command need are installed.
# Run as root it installs the missing ones (apt-get update first); otherwise it names
# them with the one command that installs them, and fails.
set -euo pipefail

packages=(g++ cmake libgtest-dev clang libomp-14-dev clang-format scrm libhts-dev)

if ! command -v dpkg-query >/dev/null; then
  echo "require_packages: not a Debian system, assuming ${packages[*]} (or equivalents) are there" >&2
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo sh -c 'apt-get update && apt-get install -y ${missing[*]}'" >&2
  exit 1
fi
