#!/usr/bin/env bash
# Ends the Wine server and Wine's service processes (services.exe, winedevice.exe, plugplay.exe,
# svchost.exe, rpcss.exe, explorer.exe) that scripts/wine-run.sh started for a build directory's
# Wine prefix, and waits until they are gone. Without it they stay up until the server's idle
# timeout, outliving the test run that started them.
# Usage: scripts/wine-stop.sh BUILD_DIR...   (a directory without a Wine prefix is skipped)
# Exit status 1 when a process of a prefix is still running afterwards (it is listed).
set -uo pipefail

# Processes started for one prefix carry it in their environment.
processes_of() {
  local prefix=$1 environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}; pid=${pid%/environ}
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "WINEPREFIX=$prefix"; then
      printf '%s %s\n' "$pid" "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    fi
  done
}

status=0
for build_dir in "$@"; do
  [ -d "$build_dir/wine-prefix" ] || continue
  prefix=$(cd "$build_dir/wine-prefix" && pwd)
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
  left=""
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(processes_of "$prefix")
    [ -z "$left" ] && break
    sleep 1
  done
  if [ -n "$left" ]; then
    echo "wine-stop.sh: still running for $prefix:" >&2
    printf '%s\n' "$left" >&2
    status=1
  fi
done
exit $status
