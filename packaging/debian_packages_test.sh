#!/usr/bin/env bash
# The Debian package test: installs the packages that scripts/package.sh made on this machine
# with dpkg, builds the consumer programs against /usr (find_package, pkg-config), runs them,
# and removes the packages again, also when a step fails. Needs root and dpkg; prints
# "skipped: <reason>" and succeeds where it cannot run.
#
# Usage: debian_packages_test.sh PACKAGES_DIR VERSION SETTINGS WORK_DIR
#   PACKAGES_DIR  holds the .deb files (scripts/package.sh writes build/packages)
#   VERSION       the Debian version the packages must have (a stale build fails)
#   SETTINGS      compilers and flags for the consumer builds (packaging/consume.cmake)
#   WORK_DIR      scratch directory for the consumer builds
#
# Development packages that conflict (the two stack-trace variants install the same header)
# are installed in turn: first every development package that conflicts with none installed
# before it, then each remaining one in place of those it conflicts with. At the end only the
# runtime packages stay a moment, to show that the programs run with them alone.
set -euo pipefail
packages_dir=$1 version=$2 settings=$3 work_dir=$4
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "installing packages needs root"
command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null || skip "no dpkg on this machine"
shopt -s nullglob
debs=("$packages_dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || skip "no .deb files in $packages_dir (scripts/package.sh makes them)"

field() { dpkg-deb -f "$1" "$2"; }
runtime=() dev=()
for deb in "${debs[@]}"; do
  v=$(field "$deb" Version)
  [ "$v" = "$version" ] || { echo "$deb has version $v, expected $version: run scripts/package.sh" >&2; exit 1; }
  case "$(field "$deb" Package)" in
    *-dev) dev+=("$deb") ;;
    *) runtime+=("$deb") ;;
  esac
done

# Every package carries the MIT licence in Debian's machine-readable copyright format: the
# format line, "License: MIT" for all files, and the licence paragraph holding the permission
# notice of LICENSE word for word.
notice=$(sed -n '/^Permission is hereby granted/,$p' "$here/../LICENSE")
for deb in "${debs[@]}"; do
  name=$(field "$deb" Package)
  copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$name/copyright")
  head -n 1 <<<"$copyright" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
    [ "$(sed -n '/^Files: \*$/,/^$/p' <<<"$copyright" | grep -xF "License: MIT")" = "License: MIT" ] &&
    [ "$(sed -n '/^License: MIT$/,$p' <<<"$copyright" | sed '1,/^$/d' | sed '1d; s/^ //; s/^\.$//')" = "$notice" ] || {
      echo "$deb: its copyright file is not the MIT licence in the machine-readable format:" >&2
      echo "$copyright" >&2
      exit 1
    }
done

# dpkg holds one lock, which other installations on the machine take too: wait for it.
dpkg_locked() {
  local out
  for _ in $(seq 180); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    if grep -q "lock" <<<"$out"; then sleep 5; continue; fi
    echo "$out" >&2
    return 1
  done
  echo "dpkg $*: the dpkg lock stayed taken" >&2
  return 1
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The machine must be as it was afterwards: refuse to start when one of the packages, or a
# file of theirs, is there already.
names=()
for deb in "${debs[@]}"; do
  name=$(field "$deb" Package)
  names+=("$name")
  if installed "$name"; then
    echo "$name is installed already: remove it first (dpkg -r $name)" >&2
    exit 1
  fi
  while read -r path; do
    if [ -e "/$path" ] && [ ! -d "/$path" ]; then
      echo "/$path exists already and would be replaced by $name" >&2
      exit 1
    fi
  done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||')
done

cleanup() {
  local status=$? left=()
  for name in "${names[@]}"; do
    if installed "$name"; then left+=("$name"); fi
  done
  if [ ${#left[@]} -gt 0 ]; then
    echo "removing ${left[*]}"
    dpkg_locked --purge "${left[@]}" >/dev/null || status=1
  fi
  for name in "${names[@]}"; do
    if dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -qv "not-installed"; then
      echo "$name is still known to dpkg after the test" >&2
      status=1
    fi
  done
  exit $status
}
trap cleanup EXIT

# The CMake package that a development package installs: usr/lib/<triplet>/cmake/<name>/.
cmake_package() {
  dpkg-deb -c "$1" | sed -n 's|.*\./usr/lib/\([^/]*/\)\{0,1\}cmake/\([^/]*\)/\2-config\.cmake$|\2|p'
}
names_in() {  # names_in <deb> <field>: the package names of a relation field, one a line
  field "$1" "$2" | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$' || true
}
conflicts() {  # conflicts <deb> <package name>: one declares a conflict with the other
  local a=$(field "$1" Package) b=$2
  names_in "$1" Conflicts | grep -qxF -- "$b" && return 0
  for other in "${dev[@]}"; do
    if [ "$(field "$other" Package)" = "$b" ] && names_in "$other" Conflicts | grep -qxF -- "$a"; then
      return 0
    fi
  done
  return 1
}

echo "installing the runtime packages"
dpkg_locked -i "${runtime[@]}"
libdir=$(dpkg-deb -c "${runtime[0]}" | sed -n 's|.*\./\(usr/lib/[^/]*\)/lib[^/]*\.so\..*|\1|p' | head -n 1)

round=0
pending=("${dev[@]}")
active=()  # installed development packages: "<deb>"
while [ ${#pending[@]} -gt 0 ]; do
  round=$((round + 1))
  chosen=() later=()
  for deb in "${pending[@]}"; do
    clash=no
    for c in "${chosen[@]}"; do
      if conflicts "$deb" "$(field "$c" Package)"; then clash=yes; fi
    done
    if [ $clash = yes ]; then later+=("$deb"); else chosen+=("$deb"); fi
  done
  # Out with the installed ones that conflict with this round's.
  keep=() remove=()
  for deb in "${active[@]}"; do
    clash=no
    for c in "${chosen[@]}"; do
      if conflicts "$c" "$(field "$deb" Package)"; then clash=yes; fi
    done
    if [ $clash = yes ]; then remove+=("$(field "$deb" Package)"); else keep+=("$deb"); fi
  done
  if [ ${#remove[@]} -gt 0 ]; then
    echo "round $round: removing ${remove[*]}"
    dpkg_locked -r "${remove[@]}"
  fi
  echo "round $round: installing $(for c in "${chosen[@]}"; do field "$c" Package; done | xargs)"
  dpkg_locked -i "${chosen[@]}"
  active=("${keep[@]}" "${chosen[@]}")
  libraries=$(for deb in "${active[@]}"; do cmake_package "$deb"; done | sort | paste -sd';')
  cmake -DSETTINGS="$settings" -DWORK_DIR="$work_dir/round$round" -DLIBRARIES="$libraries" \
        -DPREFIX_LIBDIR="/$libdir" -DLOADED_LIBDIR_REGEX="(/usr)?/${libdir#usr/}" \
        -P "$here/consume_installed.cmake"
  pending=("${later[@]}")
done

# The runtime packages alone run what was built.
dpkg_locked -r $(for deb in "${active[@]}"; do field "$deb" Package; done)
for program in "$work_dir/round$round"/find_package/*; do
  if [ -f "$program" ] && [ -x "$program" ]; then
    "$program" >/dev/null || { echo "$program fails with the runtime packages alone" >&2; exit 1; }
    echo "$(basename "$program") runs with the runtime packages alone"
  fi
done
echo "Debian packages: installed, used and removed"
