#!/usr/bin/env bash
# Generates the HTML API documentation of the eight libraries from their public headers, and the
# pages in docs/ beside it, with Doxygen (Debian package doxygen, installed by scripts/deps.sh).
#
# Usage: scripts/docs.sh [OUTPUT_DIR]     (default: build/docs)
# The pages are OUTPUT_DIR/html/index.html. Fails, printing the warnings, when Doxygen warns
# about anything: an undocumented export, a broken reference or a malformed comment.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
output="${1:-$root/build/docs}"
mkdir -p "$output"
output="$(cd "$output" && pwd)"

if ! command -v doxygen >/dev/null; then
  echo "docs.sh: doxygen not found (scripts/deps.sh installs it)" >&2
  exit 1
fi

version="$(sed -n 's/^project(vornquarn VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
rm -f "$output/warnings.log"
cd "$root"
VQ_DOCS_OUTPUT="$output" VQ_DOCS_VERSION="$version" doxygen docs/Doxyfile
if [ -s "$output/warnings.log" ]; then
  echo "docs.sh: Doxygen warnings:" >&2
  cat "$output/warnings.log" >&2
  exit 1
fi
echo "docs.sh: $output/html/index.html"
