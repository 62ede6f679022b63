#!/usr/bin/env bash
# Compares the ABI of each library in a build with its baseline in abi/, using libabigail's tools
# (Debian: abigail-tools): abidw describes a library (exported symbols, and from its debug info
# the types of its public headers), abidiff compares two descriptions. A changed signature or
# public type, a removed or an added exported symbol fails the check.
#
# Usage: scripts/abi_check.sh [--record] [BUILD_DIR]      (BUILD_DIR: build/default by default)
#   The build must carry debug info (the default preset's RelWithDebInfo does).
#   --record  rewrites the baselines from BUILD_DIR. Use it after an intended change of an
#             interface, and commit abi/ together with that change:
#               cmake --preset default && cmake --build --preset default
#               scripts/abi_check.sh --record && git add abi/
# A library that the build does not contain (its subsystem left out) is reported and skipped;
# so is a library without a baseline, which --record then adds.
set -euo pipefail
cd "$(dirname "$0")/.."

record=0
build=build/default
for arg in "$@"; do
  case "$arg" in
    --record) record=1 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    -*) echo "abi_check.sh: unknown option '$arg'" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
for tool in abidw abidiff; do
  if ! command -v "$tool" >/dev/null; then
    echo "abi_check.sh: $tool not found (install abigail-tools: scripts/deps.sh)" >&2
    exit 2
  fi
done

# library, subsystem folder (its build directory and its public headers under include/)
libraries=(
  "vornfft-double fft"
  "quarn_stacktrace_basic stacktrace"
  "quarn_stacktrace_noop stacktrace"
  "quarn_context context"
  "vuops lockfree"
  "quarn_system placeholders"
  "quarn_date_time placeholders"
  "hxtba alloc_thrower"
)

# Only the types declared in the public headers count; no paths or source positions are
# recorded, so that the baselines do not depend on where the tree was built.
describe() {
  abidw --headers-dir "$2/include" --drop-private-types --no-corpus-path --no-comp-dir-path \
        --no-show-locs --out-file "$3" "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p abi
failed=()
checked=0
for entry in "${libraries[@]}"; do
  read -r name subsystem <<<"$entry"
  library="$build/$subsystem/lib$name.so"
  baseline="abi/$name.abi"
  if [ ! -e "$library" ]; then
    echo "skipped: $name (no $library in this build)"
    continue
  fi
  if [ "$record" = 1 ]; then
    describe "$library" "$subsystem" "$baseline"
    echo "recorded: $baseline"
    continue
  fi
  if [ ! -f "$baseline" ]; then
    echo "skipped: $name has no baseline (record one: scripts/abi_check.sh --record)"
    continue
  fi
  describe "$library" "$subsystem" "$work/$name.abi"
  if abidiff --no-show-locs "$baseline" "$work/$name.abi" >"$work/$name.diff" 2>&1; then
    echo "same ABI: $name"
    checked=$((checked + 1))
  else
    echo "ABI CHANGED: $name (baseline $baseline)"
    sed 's/^/  /' "$work/$name.diff"
    failed+=("$name")
  fi
done

if [ "$record" = 1 ]; then
  exit 0
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "abi_check.sh: the ABI of ${failed[*]} differs from abi/. If the change is intended," \
       "re-record the baselines (scripts/abi_check.sh --record) and commit abi/ with it." >&2
  exit 1
fi
echo "abi_check.sh: $checked libraries match their baselines"
