#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the examples need.
# Usage: scripts/deps.sh [host|arm|aarch64|windows|windows32|packaging|all]...   (default: host)
#   host     native compiler, CMake, GoogleTest (also its source, /usr/src/googletest, which
#            the cross builds compile), Google Benchmark, FFTW (test oracle and benchmark rival),
#            clang with its libFuzzer and sanitizer runtimes (the fuzzers), libabigail's tools
#            (the ABI check), Doxygen (the API documentation, scripts/docs.sh)
#   arm      the 32-bit ARM cross compiler and binutils, and qemu-user to run its programs
#   aarch64  the 64-bit ARM cross compiler and binutils, and qemu-user to run its programs
#   windows  the mingw-w64 cross compiler (posix threads) and binutils, and Wine (64-bit)
#   windows32  the same for Windows x86 (32-bit), and 32-bit Wine (wine32), which needs the
#            i386 architecture: added to dpkg first when missing
#   packaging  the Debian packaging tools that CPack and scripts/package.sh use: dpkg-dev
#            (dpkg-shlibdeps), file, and lintian, which checks the packages
# Runs `apt-get update` once, and only when a package is missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev
          clang libclang-rt-14-dev abigail-tools doxygen)
arm=(g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf qemu-user)
aarch64=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user)
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
windows32=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386)
packaging=(dpkg-dev file lintian)
for target in "${@:-host}"; do
  case "$target" in
    host) ;;
    arm) packages+=("${arm[@]}") ;;
    aarch64) packages+=("${aarch64[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    windows32) packages+=("${windows32[@]}") ;;
    packaging) packages+=("${packaging[@]}") ;;
    all) packages+=("${arm[@]}" "${aarch64[@]}" "${windows[@]}" "${windows32[@]}" "${packaging[@]}") ;;
    *) echo "deps.sh: unknown target '$target'" >&2; exit 1 ;;
  esac
done

# wine32 is an i386 package: dpkg must know the architecture before apt-get can find it.
for p in "${packages[@]}"; do
  if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    break
  fi
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
fi
