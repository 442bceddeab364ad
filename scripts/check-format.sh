#!/bin/sh
# Fails, naming the files, when a C++ source of the project is not in the house style
# (.clang-format at the root).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
files=$(find decoder frontend exceptionhandler tests bench -name '*.cpp' -o -name '*.h' | sort)
status=0
for file in $files; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not in the house style: $file (clang-format -i $file)"
    status=1
  fi
done
exit $status
