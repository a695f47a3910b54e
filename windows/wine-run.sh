#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of its own, quietly:
#   windows/wine-run.sh PREFIX PROGRAM [ARG...]
# The prefix is made on first use, under a lock: a parallel build or test run
# may start several programs at once. The program's exit status is returned.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM [ARG...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
shift

export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts when the prefix is made, and no ALSA
# driver: without a sound card it fills the console of a program that looks
# for audio devices (Pd, even with -nosound).
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"

if [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
else
  wine=$(command -v wine64 || command -v wine)
fi

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
  ) 9>"$prefix.lock"
fi

exec "$wine" "$@"
