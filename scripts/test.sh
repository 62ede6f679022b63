#!/usr/bin/env bash
# Builds every configuration and runs the whole test suite in each, on five targets:
#   host     Linux x86_64: the plain build (preset default), with the Debian packages of
#            scripts/package.sh, which its test debian_packages installs, uses and removes
#            again; its libraries are then compared with their ABI baselines in abi/
#            (scripts/abi_check.sh); AddressSanitizer + UndefinedBehaviorSanitizer (asan),
#            ThreadSanitizer (tsan), and the fuzzers, each for a bounded time (preset fuzz,
#            scripts/fuzz.sh; VQ_FUZZ_SECONDS, default 60)
#   arm      32-bit ARM Linux, cross-compiled, every test under qemu-arm (preset arm)
#   aarch64  64-bit ARM Linux, cross-compiled, every test under qemu-aarch64 (preset aarch64)
#   windows  Windows x86_64, cross-compiled with mingw-w64, every test under Wine
#            (preset windows; the first run creates a Wine prefix in build/windows, and the
#            Wine server and services it starts are ended once the preset's tests are done),
#            and the Windows archive made from that build and checked (test windows_archive)
#   windows32  Windows x86 (32-bit), the same under 32-bit Wine (preset windows32); on a host
#            that cannot run 32-bit x86 programs (32-bit Wine is one), only the build and the
#            tests that check its binaries without running them, with a warning
#
# Usage: scripts/test.sh [TARGET|PRESET]...   (default: all)
#   TARGET is host, arm, aarch64, windows, windows32 or all; PRESET is any test preset (default,
#   asan, tsan, arm, aarch64, windows, windows32) or fuzz. Examples: `scripts/test.sh arm`,
#   `scripts/test.sh host windows`, `scripts/test.sh default`.
# Installs the Debian packages that the chosen targets need (scripts/deps.sh), prints the
# time each preset takes, and stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=()
deps=(host)
for arg in "${@:-all}"; do
  case "$arg" in
    all) presets+=(default asan tsan fuzz arm aarch64 windows windows32)
         deps+=(arm aarch64 windows windows32) ;;
    host) presets+=(default asan tsan fuzz) ;;
    default|asan|tsan|fuzz) presets+=("$arg") ;;
    arm|aarch64|windows|windows32) presets+=("$arg"); deps+=("$arg") ;;
    *) echo "test.sh: unknown target or preset '$arg'" >&2; exit 2 ;;
  esac
done

scripts/deps.sh "${deps[@]}"
# A Windows preset's tests leave Wine's server and service processes running for its prefix
# (scripts/wine-run.sh keeps them up between tests): end them when the preset is done, and on
# any way out of this script.
used_build_dirs=()
trap '[ ${#used_build_dirs[@]} -eq 0 ] || scripts/wine-stop.sh "${used_build_dirs[@]}"' EXIT
jobs=$(nproc)
summary=()
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  start=$(date +%s)
  if [ "$preset" = fuzz ]; then
    scripts/fuzz.sh
  else
    used_build_dirs+=("build/$preset")
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    if [ "$preset" = default ]; then
      scripts/package.sh deb
    fi
    ctest_args=()
    if [ "$preset" = windows32 ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
      # 32-bit Wine is an i386 program, and some x86_64 hosts (virtual machines without the
      # kernel's 32-bit user mode) run none: there the tests that run a program under Wine are
      # left out, with a warning; the build and the checks that read its binaries still run.
      skipped=$(ctest --preset "$preset" -N -V |
                awk '/: Test command: /{wine = index($0, "wine-run.sh") > 0}
                     /^ *Test +#[0-9]+: /{if (wine) print $NF}')
      echo "test.sh: WARNING: this host cannot run 32-bit x86 programs, so 32-bit Wine cannot" \
           "start: $(wc -w <<<"$skipped") tests of preset $preset that run under Wine are skipped"
      ctest_args=(-E "^($(paste -sd'|' <<<"$skipped"))\$")
    fi
    ctest --preset "$preset" -j "$jobs" "${ctest_args[@]}"
    scripts/wine-stop.sh "build/$preset"
    if [ "$preset" = default ]; then
      scripts/abi_check.sh build/default
    fi
  fi
  seconds=$(( $(date +%s) - start ))
  echo "=== $preset: $seconds s ==="
  summary+=("$preset: $seconds s")
done
echo "=== all passed: ${summary[*]} ==="
