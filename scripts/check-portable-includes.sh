#!/bin/sh
# Fails, naming file, line and header, when portable code includes a platform or toolkit header.
#
# Portable code is what sits at the top of decoder/, frontend/ and exceptionhandler/ (and their
# internal/ folders); each platform or toolkit has a subfolder of its own (decoder/posix/,
# frontend/qt/, frontend/win32/, frontend/com/, exceptionhandler/linux/, ...). A portable file may not include:
#   - a header of the operating system: Win32 (<windows.h>, <mmsystem.h>, <io.h>, ...), ALSA, or
#     POSIX beyond ISO C/C++ (<signal.h>, <unistd.h>, <sys/...>, <pthread.h>, <dlfcn.h>, ...);
#   - a Qt header (<QString>, <QtDBus/...>, ...);
#   - one of our own headers that lives only in a platform folder ("crash_signals.h", ...): that
#     is the same dependency one step removed.
# <getopt.h> is allowed: both C libraries we build with have getopt_long, which the engine's
# option reading uses.
#
# Usage: check-portable-includes.sh [ROOT]   (ROOT defaults to this repository)
set -e
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

portable_folders="decoder decoder/internal frontend exceptionhandler exceptionhandler/internal"
# Every other folder beneath the three is a platform's or a toolkit's (decoder/win32/,
# frontend/com/, frontend/qt/translations/, ...): found, not listed, so that a new one is covered
# the day it is made.
platform_folders=$(
  for top in decoder frontend exceptionhandler; do
    [ -d "$top" ] && find "$top" -mindepth 1 -type d
  done | sort |
    while read -r folder; do
      case " $portable_folders " in *" $folder "*) ;; *) echo "$folder" ;; esac
    done
)

# Our headers that exist only in a platform folder, one name a line.
platform_headers=$(
  for folder in $platform_folders; do
    [ -d "$folder" ] && find "$folder" -maxdepth 1 -name '*.h' -exec basename {} \;
  done | sort -u |
    while read -r name; do
      found=""
      for folder in $portable_folders; do [ -f "$folder/$name" ] && found=1; done
      [ -z "$found" ] && echo "$name"
    done
)

files=$(for folder in $portable_folders; do
  [ -d "$folder" ] && find "$folder" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \)
done | sort)

status=0
for file in $files; do
  # file:line:header for every system include, then every quoted one.
  report=$(awk -v file="$file" -v ours="$platform_headers" '
    BEGIN {
      n = split(ours, names, "\n")
      for (i = 1; i <= n; i++) if (names[i] != "") platform[names[i]] = 1
      system_pattern = "^(windows|win[a-z0-9_]*|mmsystem|mmreg|dbghelp|shellapi|shlobj|shlwapi|" \
        "objbase|ole2|oleauto|olectl|commctrl|commdlg|tchar|io|direct|process|conio|share|" \
        "crtdbg|psapi|tlhelp32|signal|unistd|pthread|dlfcn|fcntl|pwd|grp|dirent|poll|termios|" \
        "spawn|sched|semaphore|elf|link|ucontext|execinfo|stdio_ext|syslog|netdb|ifaddrs)\\.h$"
    }
    /^[ \t]*#[ \t]*include[ \t]*</ {
      header = $0
      sub(/^[^<]*</, "", header)
      sub(/>.*$/, "", header)
      lower = tolower(header)
      why = ""
      if (lower ~ system_pattern) why = "a system header of one platform"
      else if (header ~ /^(sys|arpa|netinet|linux|asm|alsa)\//) why = "a system header of one platform"
      else if (header ~ /^Q[A-Za-z]/) why = "a Qt header"
      if (why != "") printf "%s:%d: includes <%s>, %s\n", file, FNR, header, why
      next
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      header = $0
      sub(/^[^"]*"/, "", header)
      sub(/".*$/, "", header)
      if (header in platform)
        printf "%s:%d: includes \"%s\", a header of a platform folder\n", file, FNR, header
    }
  ' "$file")
  if [ -n "$report" ]; then
    echo "$report"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "Portable code reaches a platform only through an interface header of its own folder;"
  echo "put the platform's part in the platform's subfolder (see CONTRIBUTING.md)."
fi
exit $status
