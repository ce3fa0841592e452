#!/usr/bin/env bash
# Options of both programs, with no display at all: command_line.sh TARVEN TARVEN_SHARE
set -uo pipefail
tarven=$1
share=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
expect() {  # description expected-status expected-stdout-pattern expected-stderr command...
  local what=$1 status=$2 out=$3 err=$4
  shift 4
  local o e s
  o=$("$@" 2> /tmp/cmdline-err.$$); s=$?; e=$(cat /tmp/cmdline-err.$$); rm -f /tmp/cmdline-err.$$
  if [ "$s" != "$status" ] || ! grep -qE -- "$out" <<< "$o" || [ "$e" != "$err" ]; then
    printf 'FAIL %s: status %s, out %q, err %q\n' "$what" "$s" "${o:0:80}" "$e"
    failures=$((failures + 1))
  else
    printf 'ok   %s\n' "$what"
  fi
}
for program in "$tarven" "$share"; do
  name=$(basename "$program")
  expect "$name --help" 0 "^Usage: $name " "" "$program" --help
  expect "$name --version" 0 "^$name [0-9]+\.[0-9]+\.[0-9]+$" "" "$program" --version
  expect "$name --bogus" 2 "^$" "$name: unrecognized option '--bogus'
Try '$name --help' for more information." "$program" --bogus
  expect "$name -x" 2 "^$" "$name: invalid option '-x'
Try '$name --help' for more information." "$program" -x
done
expect "tarven with an argument" 2 "^$" "tarven: unexpected argument 'file.txt'
Try 'tarven --help' for more information." "$tarven" file.txt
expect "--help wins over what follows" 0 "^Usage: tarven-share" "" "$share" --help --bogus
exit $((failures > 0))
