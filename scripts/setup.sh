#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Without the right to install, says what is missing and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libgtest-dev libbenchmark-dev
  libsndfile1-dev libcairo2-dev libsamplerate0-dev libcli11-dev nlohmann-json3-dev
  puredata-core puredata-dev pd-deken tcl zip unzip
  clang-22 libclang-rt-22-dev llvm-22
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
