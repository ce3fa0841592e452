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
usage="Usage: tarven-share [--selection | --list-findings | FILE...]"
expect "--selection with a file" 2 "^$" "$usage" \
  env QT_QPA_PLATFORM=offscreen "$share" --selection notes.txt

# --list-findings reads standard input as the sheet does, with no display and no window; what
# the sheet would refuse, it refuses in the sheet's words.
expect "--list-findings on plain words" 0 "^$" "" \
  bash -c 'printf "plain words, nothing secret\n" | "$0" --list-findings' "$share"
expect "--list-findings on an empty pipe" 0 "^$" "" \
  bash -c 'printf "" | "$0" --list-findings' "$share"
expect "--list-findings on a NUL" 1 "^$" \
  "Only nonempty UTF-8 plain text up to 64 KiB is accepted. Files, URLs and other attachments are not read." \
  bash -c 'printf "a\0b" | "$0" --list-findings' "$share"
expect "--list-findings on 64 KiB and a byte" 1 "^$" \
  "Only nonempty UTF-8 plain text up to 64 KiB is accepted. Files, URLs and other attachments are not read." \
  bash -c 'head -c 65537 /dev/zero | tr "\0" a | "$0" --list-findings' "$share"
expect "--list-findings with nothing piped" 1 "^$" \
  "No selected plain text was supplied. Close this sheet and share text only." \
  "$share" --list-findings < /dev/null
expect "--list-findings with --selection" 2 "^$" "$usage" "$share" --list-findings --selection
expect "--list-findings with a file" 2 "^$" "$usage" "$share" --list-findings notes.txt

# Qt's own messages reach standard error only with TARVEN_DEBUG=1. A platform plugin that does
# not exist makes Qt warn, then abort before any window.
ulimit -c 0
for program in "$tarven" "$share"; do
  name=$(basename "$program")
  expect "$name keeps Qt's messages to itself" 134 "^$" "" \
    env QT_QPA_PLATFORM=bogus "$program" < /dev/null
  e=$(TARVEN_DEBUG=1 QT_QPA_PLATFORM=bogus "$program" < /dev/null 2>&1 > /dev/null)
  if grep -qF 'Could not find the Qt platform plugin "bogus"' <<< "$e"; then
    printf 'ok   %s with TARVEN_DEBUG=1 shows them\n' "$name"
  else
    printf 'FAIL %s with TARVEN_DEBUG=1: err %q\n' "$name" "$e"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
