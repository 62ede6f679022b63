#!/usr/bin/env bash
# The main job: builds the project and runs the spectrum example on its built-in signal.
# Extra arguments go to the spectrum program (for example a WAV file, or --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh host
cmake --preset default >/dev/null
cmake --build --preset default --target spectrum -j "$(nproc)"
exec build/default/examples/spectrum/spectrum "$@"
