#!/usr/bin/env bash
# Builds the libraries and writes their binary packages into build/packages/:
#   deb      Debian packages for this machine, per library lib<name><soversion> (the shared
#            library) and lib<name>-dev (headers, .so link, CMake package, pkg-config module),
#            made by CPack from the preset `package` (build/package, installed under /usr),
#            then checked with lintian, which must report no errors
#   windows  vornquarn-<version>-windows-x86_64.zip and vornquarn-<version>-windows-i686.zip
#            (64-bit and 32-bit x86): bin/ (the DLLs and the compiler's runtime DLLs they
#            need), lib/ (import libraries, CMake packages, pkg-config modules), include/ and
#            LICENSE, made from build/windows and build/windows32 (presets windows and
#            windows32; only the libraries are built here, whatever else those builds hold is
#            reused as it is)
#
# Usage: scripts/package.sh [deb|windows]...   (default: both)
# Installs the Debian packages it needs (scripts/deps.sh). Installing the .deb files:
#   dpkg -i build/packages/lib<name>0_*.deb build/packages/lib<name>-dev_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then kinds=("$@"); else kinds=(deb windows); fi
deps=(host packaging)
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb) ;;
    windows) deps+=(windows windows32) ;;
    *) echo "package.sh: unknown package kind '$kind'" >&2; exit 2 ;;
  esac
done
scripts/deps.sh "${deps[@]}"

out=build/packages
mkdir -p "$out"
jobs=$(nproc)

for kind in "${kinds[@]}"; do
  case "$kind" in
    deb)
      echo "=== Debian packages ==="
      cmake --preset package >/dev/null
      cmake --build --preset package -j "$jobs"
      rm -f "$out"/*.deb
      (cd build/package && cpack -G DEB -B "$PWD/../packages/cpack")
      mv "$out"/cpack/*.deb "$out"/
      rm -rf "$out/cpack"
      # lintian prints its warnings and fails on errors (--no-cfg: no user settings).
      if ! lintian --no-cfg "$out"/*.deb; then
        echo "package.sh: lintian reports errors in the Debian packages" >&2
        exit 1
      fi
      ls "$out"/*.deb
      ;;
    windows)
      for preset in windows windows32; do
        echo "=== Windows archive ($preset) ==="
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$jobs" --target vq_libraries
        cmake -DBUILD_DIR="build/$preset" -DOUTPUT_DIR="$out" -P packaging/windows_archive.cmake
      done
      rm -rf "$out"/*.stage
      ;;
  esac
done
