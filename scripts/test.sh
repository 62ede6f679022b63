#!/usr/bin/env bash
# Builds every configuration and runs the whole test suite in each:
# the plain build, AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer.
# Usage: scripts/test.sh [preset...]   (default: default asan tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then presets=("$@"); else presets=(default asan tsan); fi

scripts/deps.sh host
jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  start=$(date +%s)
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  echo "=== $preset: $(( $(date +%s) - start )) s ==="
done
