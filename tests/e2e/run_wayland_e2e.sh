#!/usr/bin/env bash
# Both programs on a headless wlroots compositor (sway), natively on Wayland, driven through the
# accessibility tree: run_wayland_e2e.sh BUILD_DIR. sway refuses to run as root, so as root the
# run drops to a dedicated user with a private runtime directory of its own.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tarven-wayland-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
mkdir -p "$work/bin" "$work/home" "$work/state" "$work/runtime"
cp "$here/fake-xdg-open" "$work/bin/xdg-open"
cp "$here/handoff_wayland_e2e.py" "$here/e2e_support.py" "$build/identity.json" "$work/"
for layer in core app share; do  # the programs' sentences, read by the test
  mkdir -p "$work/texts/$layer"
  cp "$here/../../src/$layer/${layer}_texts.h" "$work/texts/$layer/"
done
# sway starts the test itself once it is ready, and is told to exit when the test is done.
cat > "$work/inside.sh" <<'INSIDE'
#!/bin/bash
status=0
/usr/bin/python3 "$TARVEN_E2E_WORK/handoff_wayland_e2e.py" > "$TARVEN_E2E_WORK/output" 2>&1 || status=$?
echo "$status" > "$TARVEN_E2E_WORK/status"
swaymsg exit > /dev/null
INSIDE
chmod 755 "$work/inside.sh"
printf 'output HEADLESS-1 resolution 1280x1024\nexec %s\n' "$work/inside.sh" > "$work/sway.conf"
chmod 700 "$work/runtime"

source "$here/ordinary_user.sh"

"${as_runner[@]}" env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" \
  XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  TARVEN_E2E_PREFIX="$work/prefix" TARVEN_E2E_WORK="$work" \
  TARVEN_E2E_BROWSER_LOG="$work/browser.log" TARVEN_E2E_TEXTS="$work/texts" \
  TARVEN_E2E_IDENTITY="$work/identity.json" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  dbus-run-session -- sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 || true
cat "$work/output" 2>/dev/null || true
[ -f "$work/status" ] || { echo "the compositor did not run the test"; tail -5 "$work/sway.log"; exit 1; }
exit "$(cat "$work/status")"
