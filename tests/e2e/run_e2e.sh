#!/usr/bin/env bash
# Installs both programs into a scratch prefix and drives them as a person would, on a virtual
# display with the accessibility bus: run_e2e.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
mkdir -p "$work/bin" "$work/home" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
cp "$here/fake-xdg-open" "$work/bin/xdg-open"

export TARVEN_E2E_PREFIX="$work/prefix"
export TARVEN_E2E_WORK="$work"
export TARVEN_E2E_BROWSER_LOG="$work/browser.log"
export TARVEN_E2E_TEXTS="$here/../../src"
export TARVEN_E2E_IDENTITY="$build/identity.json"
export TARVEN_E2E_SCREENSHOTS="$build/screenshots"
mkdir -p "$TARVEN_E2E_SCREENSHOTS"
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
export PATH="$work/bin:$PATH"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x1400x24" \
  dbus-run-session -- /usr/bin/python3 "$here/handoff_e2e.py"
