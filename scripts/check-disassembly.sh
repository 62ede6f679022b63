#!/usr/bin/env bash
# Checks the machine code of one function of a built library.
# Usage: scripts/check-disassembly.sh OBJDUMP LIBRARY FUNCTION INSTRUCTION...
#
# Disassembles LIBRARY with OBJDUMP and collects the code of FUNCTION together with every
# function of the library that it calls or branches to, transitively. Fails unless each
# INSTRUCTION (an extended regular expression matched against "mnemonic operands", for
# example 'ldrexd' or 'dmb[[:space:]]+ish') occurs in that code, and fails if the code calls
# out of the library (through the PLT of an ELF library, or through the import table of a DLL,
# which objdump shows as an indirect call, or as a stub that jumps through a fixed address):
# the function must do its work with its own instructions, with no help from a runtime helper
# or a lock.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: check-disassembly.sh OBJDUMP LIBRARY FUNCTION INSTRUCTION..." >&2
  exit 2
fi
objdump=$1 library=$2 function=$3
shift 3

listing=$("$objdump" -d --no-show-raw-insn "$library")

# Prints the body of one function: "mnemonic operands" per line.
body_of() {
  awk -v name="$1" '
    $0 ~ "^[0-9a-f]+ <" name ">:$" { inside = 1; next }
    inside && /^$/ { exit }
    inside { sub(/^[ \t]*[0-9a-f]+:[ \t]*/, ""); print }
  ' <<<"$listing"
}

code=""
todo=("$function")
seen=" "
while [ ${#todo[@]} -gt 0 ]; do
  name=${todo[0]}
  todo=("${todo[@]:1}")
  case "$seen" in *" $name "*) continue ;; esac
  seen+="$name "
  body=$(body_of "$name")
  if [ -z "$body" ]; then
    echo "FAIL: no code for $name in $library" >&2
    exit 1
  fi
  code+="$body"$'\n'
  # Branches and calls to another symbol appear as "<name>"; targets inside a function
  # appear as "<name+0x..>". Address computations (AArch64 adrp/adr) name the page they
  # point into, often as "<symbol-0x..>" or a data symbol: they are no branches.
  while IFS= read -r callee; do
    [ -n "$callee" ] && todo+=("$callee")
  done < <(grep -vE '^adrp?[[:space:]]' <<<"$body" | grep -oE '<[^>+-]+>' | tr -d '<>' |
           grep -v '@plt$' | sort -u || true)
done

status=0
echo "Code of $function and its callees:${seen% }"
if grep -E '<[^>]*@plt>|(^|[[:space:]])call[lq]?[[:space:]]+\*|(^|[[:space:]])jmp[lq]?[[:space:]]+\*0x[0-9a-f]+$' <<<"$code"; then
  echo "FAIL: $function calls out of $library (lines above)" >&2
  status=1
fi
for instruction in "$@"; do
  if grep -qE "(^|[[:space:]])$instruction([[:space:]]|$)" <<<"$code"; then
    echo "found: $instruction"
  else
    echo "FAIL: no '$instruction' in $function" >&2
    status=1
  fi
done
exit $status
