#!/usr/bin/env bash
# The browser extension and its native host with the packaged Chromium and Firefox ESR, on a
# virtual display with the accessibility bus:
#   run_browser_e2e.sh BUILD_DIR HOST SHARE_LINK MISSING_SHARE_HOST MISSING_SHARE [chromium|firefox]
# HOST is a native host built to start SHARE_LINK, which the run points at its own installed
# tarven-share; it takes the installed host's place. MISSING_SHARE_HOST is one that starts MISSING_SHARE, which does not exist. Chromium refuses to run as
# root with its sandbox, so as root the run drops to a dedicated ordinary user.
set -euo pipefail
build=$(cd "$1" && pwd)
host=$2
share_link=$3
missing_share_host=$4
missing_share=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tarven-browser-XXXXXX)
link_dir=$(dirname "$share_link")
rm -rf "$link_dir"  # left by an interrupted run; refused if another user made it
mkdir -m 755 "$link_dir"
trap 'rm -rf "$work" "$link_dir"' EXIT

for browser in /usr/lib/chromium/chromium /usr/bin/firefox-esr; do
  [ -x "$browser" ] || { echo "$browser is missing: run scripts/setup"; exit 1; }
done
cmake --install "$build" --prefix "$work/prefix" > /dev/null
cp "$host" "$work/prefix/libexec/tarven/tarven-browser-host"
ln -s "$work/prefix/bin/tarven-share" "$share_link"
cp "$missing_share_host" "$work/missing-share-host"
mkdir -p "$work/home" "$work/state" "$work/runtime" "$build/screenshots"
chmod 700 "$work/runtime"
cp "$here"/*.py "$here/../e2e_support.py" "$build/identity.json" "$work/"
for layer in core app share browser; do  # the programs' sentences, read by the shared support
  mkdir -p "$work/texts/$layer"
  cp "$here/../../../src/$layer/${layer}_texts.h" "$work/texts/$layer/"
done

source "$here/../ordinary_user.sh"
mkdir -p "$work/screenshots"
chown "$runner:" "$work/screenshots"

status=0
"${as_runner[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 \
  XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" \
  TARVEN_E2E_PREFIX="$work/prefix" TARVEN_E2E_WORK="$work" \
  TARVEN_E2E_BROWSER_LOG="$work/browser.log" TARVEN_E2E_TEXTS="$work/texts" \
  TARVEN_E2E_IDENTITY="$work/identity.json" \
  TARVEN_E2E_SCREENSHOTS="$work/screenshots" TARVEN_E2E_MISSING_SHARE="$missing_share" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- /usr/bin/python3 "$work/browser_e2e.py" "$@" || status=$?
cp "$work"/screenshots/*.png "$build/screenshots/" 2> /dev/null || true
if [ "$status" -ne 0 ]; then
  for log in chromium.log firefox.log; do
    [ -f "$work/$log" ] && { echo "--- $log"; tail -n 20 "$work/$log"; }
  done
fi
exit "$status"
