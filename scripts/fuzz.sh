#!/usr/bin/env bash
# Builds the fuzzers (preset fuzz: clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each one for a bounded time, starting from its corpus in the repository:
#   vornfft_plan_fuzzer            fft/fuzz/corpus         plan constructors, then transforms
#   vuops_ops_fuzzer               lockfree/fuzz/corpus    stack and allocator operations
#   stacktrace_frame_list_fuzzer   stacktrace/fuzz/corpus  frame-list rendering
#   spectrum_wav_fuzzer            examples/spectrum/fuzz/corpus  the spectrum example's WAV reader
#
# Usage: scripts/fuzz.sh [--seconds N] [--merge] [FUZZER...]   (default: all, 60 s each)
#   --seconds N  run time of each fuzzer (VQ_FUZZ_SECONDS also sets it)
#   --merge      afterwards, add the new inputs that reach new code to the corpus in the
#                repository (minimised by libFuzzer's merge); commit them with the fix they
#                helped to find
# VQ_FUZZ_BUILD_DIR uses an existing build directory configured like the preset instead of
# build/fuzz. New inputs and crash reproducers go to <build>/fuzz-runs/<fuzzer>/; a crash stops
# the script with the reproducer's path. Replay one with: <build>/<path>/<fuzzer> <reproducer>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${VQ_FUZZ_SECONDS:-60}
merge=0
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; exit 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done

# name, path of the executable in the build directory, corpus in the repository
fuzzers=(
  "vornfft_plan_fuzzer fft/fuzz fft/fuzz/corpus"
  "vuops_ops_fuzzer lockfree/fuzz lockfree/fuzz/corpus"
  "stacktrace_frame_list_fuzzer stacktrace/fuzz stacktrace/fuzz/corpus"
  "spectrum_wav_fuzzer examples/spectrum/fuzz examples/spectrum/fuzz/corpus"
)

build=${VQ_FUZZ_BUILD_DIR:-build/fuzz}
if [ -z "${VQ_FUZZ_BUILD_DIR:-}" ]; then
  cmake --preset fuzz >/dev/null
fi
selected=()
for entry in "${fuzzers[@]}"; do
  read -r name _ _ <<<"$entry"
  if [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]]; then
    selected+=("$entry")
  fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzzer named ${chosen[*]}" >&2
  exit 2
fi
targets=()
for entry in "${selected[@]}"; do read -r name _ _ <<<"$entry"; targets+=("$name"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
summary=()
for entry in "${selected[@]}"; do
  read -r name directory corpus <<<"$entry"
  program="$build/$directory/$name"
  runs="$build/fuzz-runs/$name"
  mkdir -p "$runs/new" "$runs/artifacts"
  echo "=== $name: $seconds s from $corpus ==="
  start=$(date +%s)
  # New inputs go to the first directory; the corpus in the repository is only read.
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$runs/artifacts/" "$runs/new" "$corpus" >"$runs/log" 2>&1; then
    tail -n 60 "$runs/log"
    echo "=== $name FAILED: reproducer(s) in $runs/artifacts/: $(ls "$runs/artifacts")" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$runs/log" || true
  if [ "$merge" = 1 ]; then
    before=$(ls "$corpus" | wc -l)
    "$program" -merge=1 "$corpus" "$runs/new" >"$runs/merge.log" 2>&1
    echo "corpus $corpus: $before -> $(ls "$corpus" | wc -l) inputs"
  fi
  summary+=("$name: $(( $(date +%s) - start )) s")
done
echo "=== fuzzers passed: ${summary[*]} ==="
