#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the examples need.
# Usage: scripts/deps.sh [host|arm|windows|all]...   (default: host)
# Runs `apt-get update` once, and only when a package is missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev)
for target in "${@:-host}"; do
  case "$target" in
    host) ;;
    arm) packages+=(g++-arm-linux-gnueabihf qemu-user) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64) ;;
    all) packages+=(g++-arm-linux-gnueabihf qemu-user g++-mingw-w64-x86-64-posix wine wine64) ;;
    *) echo "deps.sh: unknown target '$target'" >&2; exit 1 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
