#!/usr/bin/env bash
# The installed manual page says what the program's --help says now: every option and every
# line of the help text is in it. man_matches_help.sh PROGRAM PAGE.gz
set -euo pipefail
program=$1
page=$(zcat "$2" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\,//g' -e 's/\\\///g')
status=0
while IFS= read -r line; do
  words=$(printf '%s' "$line" | sed -e 's/^ *//' -e 's/  */ /g')
  [ -z "$words" ] && continue
  case "$line" in Usage:*) continue ;; [A-Z]*:) continue ;; esac  # headings become sections
  if ! printf '%s' "$page" | tr -s ' \n' '  ' | grep -qF -- "$(printf '%s' "$words" | tr -s ' ' ' ')"; then
    echo "not in the manual page: $words"
    status=1
  fi
done < <("$program" --help)
version=$("$program" --version)
printf '%s' "$page" | grep -qF -- "$version" || { echo "version missing: $version"; status=1; }
exit $status
