#!/bin/sh
# Tells whether this machine runs 32-bit x86 programs, by running one: a 96-byte i386 ELF that
# only calls exit(42). Some kernels run 64-bit user code only (execve of an i386 program fails
# with "Exec format error"), and then 32-bit Wine cannot run either.
# Prints "yes" or "no: <why>" and exits 0 for yes, 1 for no.
# VELTRANE_I386=no forces the answer "no" (to try the 64-bit-only path on any machine).
if [ "${VELTRANE_I386:-}" = no ]; then
  echo "no: VELTRANE_I386=no is set"
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# ELF header, one PT_LOAD program header, then: mov eax,1; mov ebx,42; int 0x80.
printf '\177\105\114\106\001\001\001\000\000\000\000\000\000\000\000\000'\
'\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000'\
'\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000'\
'\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010'\
'\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000'\
'\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' >"$dir/probe"
chmod +x "$dir/probe"
# A subshell, so that a kernel message about the refused program stays in our capture.
why=$( ("$dir/probe") 2>&1 )
status=$?
if [ "$status" -eq 42 ]; then
  echo yes
  exit 0
fi
why=$(printf '%s' "$why" | sed -e 's/^.*probe: //' | head -n 1)
echo "no: this kernel does not run 32-bit programs (${why:-exit status $status})"
exit 1
