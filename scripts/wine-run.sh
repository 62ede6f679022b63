#!/usr/bin/env bash
# Runs a Windows program under Wine; CTest uses it as the emulator of the Windows build.
# Usage: scripts/wine-run.sh [--wine-arch ARCH] [--dll-dir DIR]... [--] PROGRAM.exe [ARGS...]
#
# - WINEDEBUG=-all silences Wine's own diagnostics, so the program's output is all there is.
# - The Wine prefix lives in the build directory that holds the program (the nearest parent
#   with a CMakeCache.txt), as <build>/wine-prefix; WINEPREFIX in the environment overrides
#   it. The first run creates it (about 10 s), under a lock, so parallel tests wait for it.
#   --wine-arch win32 makes it a 32-bit prefix (WINEARCH), for the 32-bit Windows build: a
#   plain 32-bit Windows rather than 32-bit programs on 64-bit Windows.
# - Wine's server and service processes stay up 30 s after the last program, so that
#   consecutive tests share them (about 1 s per test instead of 8).
# - The Windows search path (WINEPATH) holds every build directory that contains a DLL, and
#   each --dll-dir (the compiler's runtime DLLs), so programs find the DLLs they import.
# - The exit status is the program's.
set -euo pipefail

dll_dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wine-arch) export WINEARCH="$2"; shift 2 ;;
    --dll-dir) dll_dirs+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: wine-run.sh [--wine-arch ARCH] [--dll-dir DIR]... [--] PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
# Wine resolves a relative program path against its own idea of the current drive: hand it
# the absolute path.
program_dir=$(cd "$(dirname "$1")" && pwd)
program="$program_dir/$(basename "$1")"
shift

build_dir=$program_dir
while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do
  build_dir=$(dirname "$build_dir")
done
if [ -z "${WINEPREFIX:-}" ]; then
  if [ "$build_dir" != / ]; then
    export WINEPREFIX="$build_dir/wine-prefix"
  else
    export WINEPREFIX="${TMPDIR:-/tmp}/vq-wine-prefix-$(id -u)"
  fi
fi
export WINEDEBUG=-all
# No Mono or Gecko installers: the tests are console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The loader. Debian's `wine` starts Wine's 32-bit loader whenever wine32 is installed, and that
# one hands 64-bit programs on to the 64-bit loader; a host that cannot run 32-bit x86 programs
# fails at the first step. 64-bit prefixes therefore use the 64-bit loader directly.
loader=wine
if [ "${WINEARCH:-win64}" != win32 ] && [ -x /usr/lib/wine/wine64 ]; then
  loader=/usr/lib/wine/wine64
  export WINELOADER=$loader
fi

# Under a lock, so that parallel tests wait for it: the first run creates the prefix; then, if
# no Wine server runs for the prefix, start one that stays up 30 s after its last program
# (starting it and Wine's service processes costs seconds, and a test run starts dozens of
# programs), and start the service processes at once, with their output on /dev/null. Started
# later by the test program itself, they would inherit its output pipe and keep CTest waiting
# for the pipe to close until the server ends. (What is started here must not inherit the
# lock: 9>&-.)
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.vq-ready" ]; then
    "$loader" wineboot.exe --init >/dev/null 2>&1 </dev/null 9>&- || true
    wineserver --wait >/dev/null 2>&1 9>&- || true
    touch "$WINEPREFIX/.vq-ready"
  fi
  # Exit status 0: a new server was started (2: one runs already).
  if wineserver --persistent=30 >/dev/null 2>&1 </dev/null 9>&-; then
    "$loader" wineboot.exe >/dev/null 2>&1 </dev/null 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

to_windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

search=()
if [ "$build_dir" != / ]; then
  while IFS= read -r dir; do
    search+=("$(to_windows_path "$dir")")
  done < <(find "$build_dir" -path "$WINEPREFIX" -prune -o -name '*.dll' -printf '%h\n' | sort -u)
fi
for dir in "${dll_dirs[@]}"; do
  search+=("$(to_windows_path "$(cd "$dir" && pwd)")")
done
WINEPATH=$(IFS=';'; printf '%s' "${search[*]}")
export WINEPATH

exec "$loader" "$program" "$@"
