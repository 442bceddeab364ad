#!/bin/sh
# With DbgHelp hidden from Wine, a fault writes no dump and ends the process as it does with it.
#   no_dbghelp.sh WINE_RUN ARCH PREFIX KEEPER CRASH_PROGRAM
set -e
wine_run="$1" arch="$2" prefix="$3" keeper="$4" program="$5"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
for mode in null-write bad-copy; do
  mkdir "$dir/with" "$dir/without"
  cp "$program" "$dir/with/crash_program.exe"
  cp "$program" "$dir/without/crash_program.exe"
  with=0 without=0
  (cd "$dir/with" && "$wine_run" "$arch" "$prefix" "$keeper" ./crash_program.exe $mode) >/dev/null 2>&1 || with=$?
  (cd "$dir/without" && WINEDLLOVERRIDES=dbghelp= "$wine_run" "$arch" "$prefix" "$keeper" ./crash_program.exe $mode) \
    >/dev/null 2>&1 || without=$?
  dumps_with=$(find "$dir/with" -name 'except*.dmp' | wc -l)
  dumps_without=$(find "$dir/without" -name 'except*.dmp' | wc -l)
  echo "$mode: status $with with DbgHelp ($dumps_with dump), $without without ($dumps_without dumps)"
  if [ "$with" -eq 0 ] || [ "$with" -ne "$without" ] || [ "$dumps_with" -ne 1 ] ||
    [ "$dumps_without" -ne 0 ]; then
    status=1
  fi
  rm -rf "$dir/with" "$dir/without"
done
exit $status
