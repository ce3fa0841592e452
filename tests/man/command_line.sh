#!/usr/bin/env bash
# Options of both programs and the browser host, with no display at all:
# command_line.sh TARVEN TARVEN_SHARE TARVEN_BROWSER_HOST
set -uo pipefail
tarven=$1
share=$2
host=$3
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
for program in "$tarven" "$share" "$host"; do
  name=$(basename "$program")
  expect "$name --help" 0 "^Usage: $name " "" "$program" --help
  expect "$name --version" 0 "^$name [0-9]+\.[0-9]+\.[0-9]+$" "" "$program" --version
  expect "$name --bogus" 2 "^$" "$name: unrecognized option '--bogus'
Try '$name --help' for more information." "$program" --bogus
  expect "$name -x" 2 "^$" "$name: invalid option '-x'
Try '$name --help' for more information." "$program" -x
done
expect "the browser host alone" 2 "^$" "Usage: tarven-browser-host ORIGIN | MANIFEST ADD-ON-ID" \
  "$host"
expect "tarven with an argument" 2 "^$" "tarven: unexpected argument 'file.txt'
Try 'tarven --help' for more information." "$tarven" file.txt
expect "--help wins over what follows" 0 "^Usage: tarven-share" "" "$share" --help --bogus
usage="Usage: tarven-share [--selection | --unreadable-selection | --list-findings | FILE...]"
expect "--selection with a file" 2 "^$" "$usage" \
  env QT_QPA_PLATFORM=offscreen "$share" --selection notes.txt
expect "--unreadable-selection with --selection" 2 "^$" "$usage" \
  env QT_QPA_PLATFORM=offscreen "$share" --unreadable-selection --selection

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

# With no display to open (none named, one that is not there, a Wayland display that is not
# there, a platform that does not exist) each program says so in one line and exits 1, rather
# than aborting; Qt's own messages reach standard error only with TARVEN_DEBUG=1.
ulimit -c 0
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
for program in "$tarven" "$share"; do
  name=$(basename "$program")
  says="$name: no display could be reached to show its window; run it in a desktop session, or under xvfb-run."
  expect "$name with no display says so" 1 "^$" "$says" "$program" < /dev/null
  expect "$name with DISPLAY naming nothing says so" 1 "^$" "$says" \
    env DISPLAY=:64999 "$program" < /dev/null
  expect "$name with WAYLAND_DISPLAY naming nothing says so" 1 "^$" "$says" \
    env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tarven-none "$program" < /dev/null
  expect "$name keeps Qt's messages to itself" 1 "^$" "$says" \
    env QT_QPA_PLATFORM=bogus "$program" < /dev/null
  e=$(TARVEN_DEBUG=1 QT_QPA_PLATFORM=bogus "$program" < /dev/null 2>&1 > /dev/null)
  s=$?
  if grep -qF 'Could not find the Qt platform plugin "bogus"' <<< "$e" &&
     [ "$(tail -n 1 <<< "$e")" = "$says" ] && [ "$s" = 1 ]; then
    printf 'ok   %s with TARVEN_DEBUG=1 shows them\n' "$name"
  else
    printf 'FAIL %s with TARVEN_DEBUG=1: status %s, err %q\n' "$name" "$s" "$e"
    failures=$((failures + 1))
  fi
done

# A running TARVEN that holds its lock but never answers: a second start waits for its word,
# then says so and exits 1.
id=$("$tarven" --help | sed -n 's|^  \$XDG_RUNTIME_DIR/\(.*\)\.instance$|\1|p')
exec 9> "$runtime/$id.instance.lock"
flock -n 9
expect "a second start that is not answered" 1 "^$" \
  "tarven: the running TARVEN window did not answer." \
  env XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$tarven" 9>&-
exec 9>&-
exit $((failures > 0))
