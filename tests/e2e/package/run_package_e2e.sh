#!/usr/bin/env bash
# The Debian package as installed on a machine: run_package_e2e.sh PACKAGE_BUILD_DIR
# Makes a new ordinary user, installs the package that scripts/package built there, and checks
# with that user's fresh profiles, on a virtual display, that /usr/bin/chromium and firefox-esr
# run the extension with no step of the user's and hand a selection to the sheet byte for byte;
# then purges the package and checks that the same profiles start without it. The user and the
# package are removed again, leaving the machine as it was. Needs root (through sudo otherwise).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
deb=$(ls "$build"/tarven_*.deb)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo bash "$0" "$@"
fi
if dpkg-query -W -f='${Status}' tarven 2> /dev/null | grep -q 'ok installed'; then
  echo "tarven is installed on this machine already; this run installs and purges its own, so"
  echo "remove it first (apt purge tarven)."
  exit 1
fi
for browser in /usr/bin/chromium /usr/bin/firefox-esr; do
  [ -x "$browser" ] || { echo "$browser is missing: run scripts/setup"; exit 1; }
done

user=tarven-newuser
work=$(mktemp -d /tmp/tarven-package-XXXXXX)
installed=0
cleanup() {
  # Whatever a failed run left running as that user was started by this run.
  for pid in $(pgrep -u "$user" 2> /dev/null); do kill -KILL "$pid" 2> /dev/null || true; done
  if id "$user" > /dev/null 2>&1; then userdel --force --remove "$user" 2> /dev/null || true; fi
  if [ "$installed" -eq 1 ] && dpkg-query -W tarven > /dev/null 2>&1; then
    dpkg --purge tarven > /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if id "$user" > /dev/null 2>&1; then  # left by an interrupted run
  userdel --remove "$user" 2> /dev/null || true
fi
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)

cp "$here/package_e2e.py" "$here/../e2e_support.py" "$here/../browser/devtools.py" \
  "$here/../browser/marionette.py" "$build/identity.json" \
  "$source_dir/src/browser/extension/chromium_id.txt" "$build/src/browser/tarven.xpi" "$work/"
for layer in core app share; do  # the programs' sentences, read by the shared support
  mkdir -p "$work/texts/$layer"
  cp "$source_dir/src/$layer/${layer}_texts.h" "$work/texts/$layer/"
done
mkdir -m 700 "$work/runtime"
chown -R "$user:" "$work"
chmod 755 "$work"

phase() {
  setpriv "--reuid=$user" "--regid=$user" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$home/.local/state" \
    TARVEN_E2E_WORK="$work" TARVEN_E2E_PREFIX=/usr TARVEN_E2E_BROWSER_LOG="$work/browser.log" \
    TARVEN_E2E_TEXTS="$work/texts" TARVEN_E2E_IDENTITY="$work/identity.json" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- /usr/bin/python3 "$work/package_e2e.py" "$1"
}
show_logs() {
  for log in "$work"/chromium-*.log "$work"/firefox-*.log; do
    [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  return 0
}

installed=1
dpkg -i "$deb" > /dev/null
echo "installed $(basename "$deb")"
for link in /usr/share/chromium/extensions/tarven \
            "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/review@tarven.org"; do
  [ -f "$link/manifest.json" ] || { echo "the package left no extension at $link"; exit 1; }
done

status=0
phase installed || status=$?
dpkg --purge tarven > /dev/null
installed=0
echo "purged tarven"
for left in /usr/share/webext/tarven-chromium /usr/share/chromium/extensions/tarven \
            "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/review@tarven.org"; do
  if [ -e "$left" ] || [ -L "$left" ]; then
    echo "FAIL the purge left $left"
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  phase purged || status=$?
fi
[ "$status" -eq 0 ] || show_logs
exit "$status"
