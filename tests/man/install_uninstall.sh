#!/usr/bin/env bash
# install_uninstall.sh SOURCE_DIR BUILD_DIR
# An install into one prefix, moved elsewhere, still starts its own sheet from the browser host;
# its entries and manifests name the prefix it was installed into; scripts/browser-hosts sets up
# only the browsers found; scripts/uninstall, with no build tree, takes all of it away again,
# folders included, and nothing else.
set -euo pipefail
source_dir=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
first="$scratch/first prefix"   # a space, as in a user's folder name
moved="$scratch/moved"
home="$scratch/home"
stage="$scratch/stage"
mkdir -p "$home"
export HOME=$home
unset XDG_CONFIG_HOME
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$first" > /dev/null
installed=$(find "$first" -type f | wc -l)
[ "$installed" -ge 12 ] || fail "only $installed files installed"

# The host manifests and both desktop entries name the programs of the prefix installed into,
# not the one the build was configured with.
host="$first/libexec/tarven/tarven-browser-host"
[ -x "$host" ] || fail "no browser host at $host"
manifests="$first/share/tarven/native-messaging"
for browser in chromium firefox; do
  grep -qF "\"path\": \"$host\"," "$manifests/$browser/org.tarven.share.json" ||
    fail "the $browser manifest does not name $host"
done
grep -qF '"allowed_origins": ["chrome-extension://' "$manifests/chromium/org.tarven.share.json"
grep -qF '"allowed_extensions": ["review@tarven.org"]' "$manifests/firefox/org.tarven.share.json"
entries="$first/share/applications"
[ "$(grep -h '^Exec=' "$entries"/*.desktop | LC_ALL=C sort -u)" = \
  "$(printf 'Exec="%s"\nExec="%s" --selection' "$first/bin/tarven" "$first/bin/tarven-share")" ] ||
  fail "the desktop entries start other programs: $(grep -h '^Exec=' "$entries"/*.desktop)"
# Staged as a package stages it, the paths are the final ones, without the staging folder.
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
grep -qF '"path": "/usr/libexec/tarven/tarven-browser-host",' \
  "$stage/usr/share/tarven/native-messaging/firefox/org.tarven.share.json" ||
  fail "a staged manifest names the wrong host"
grep -qx 'Exec=/usr/bin/tarven' "$stage/usr/share/applications/org.tarven.Tarven.desktop" ||
  fail "a staged desktop entry names the wrong program"

# Each browser has a manifest without the other's keys, and Firefox's add-on file holds the
# folder's contents at its top.
extension="$first/share/tarven/browser"
python3 - "$extension" << 'EOF'
import json, sys, zipfile
root = sys.argv[1]
chromium = json.load(open(root + "/chromium/manifest.json"))
firefox = json.load(open(root + "/firefox/manifest.json"))
assert chromium["background"] == {"service_worker": "background.js"}, chromium["background"]
assert "browser_specific_settings" not in chromium and "key" in chromium
assert firefox["background"] == {"scripts": ["background.js"]}, firefox["background"]
assert "key" not in firefox and firefox["browser_specific_settings"]["gecko"]["id"]
names = sorted(zipfile.ZipFile(root + "/tarven.xpi").namelist())
assert names == ["background.js", "manifest.json"], names
EOF
cmp -s "$extension/chromium/background.js" "$extension/firefox/background.js" ||
  fail "the browsers were given different code"

# Moved whole, the tree's host starts the tarven-share beside it; with none there, it refuses
# with the sheet's path and the system's reason, as for any sheet that cannot start.
mv "$first" "$moved"
host="$moved/libexec/tarven/tarven-browser-host"
printf '#!/bin/sh\ncat > "%s"\n' "$scratch/received" > "$moved/bin/tarven-share"
ask_host() {  # a message as Chromium sends it; prints the reply
  python3 - "$host" << 'EOF'
import json, struct, subprocess, sys
message = json.dumps({"text": "moved tree\tnaïve"}).encode()
reply = subprocess.run([sys.argv[1], "chrome-extension://cldkiepfifalkinhodpankehkjjcfdnp/"],
                       input=struct.pack("=I", len(message)) + message, capture_output=True)
print(reply.stdout[4:].decode(), reply.returncode)
EOF
}
[ "$(ask_host)" = '{"ok":true} 0' ] || fail "the moved host did not start its sheet: $(ask_host)"
for _ in $(seq 200); do  # the sheet runs detached from the host: wait for what it received
  [ "$(cat "$scratch/received" 2> /dev/null)" = $'moved tree\tnaïve' ] && break
  sleep 0.05
done
[ "$(cat "$scratch/received")" = $'moved tree\tnaïve' ] ||
  fail "the moved tree's sheet did not receive the text"
rm "$moved/bin/tarven-share"
expected="{\"ok\":false,\"error\":\"The review sheet could not be started from $moved/bin/tarven-share: No such file or directory.\"} 1"
[ "$(ask_host)" = "$expected" ] || fail "without a sheet the host replied: $(ask_host)"
touch "$moved/bin/tarven-share"
mv "$moved" "$first"

# Only the browsers on this PATH are set up: here Chromium and Firefox ESR, not Google Chrome.
bin="$scratch/bin"
mkdir "$bin"
for dir in /usr/bin /bin; do
  for program in "$dir"/*; do
    case ${program##*/} in chromium* | google-chrome* | firefox*) continue ;; esac
    [ -e "$bin/${program##*/}" ] || ln -s "$program" "$bin/${program##*/}"
  done
done
printf '#!/bin/sh\n' > "$bin/chromium"
cp "$bin/chromium" "$bin/firefox-esr"
chmod +x "$bin/chromium" "$bin/firefox-esr"
# Someone else's host manifest for Chromium was there before; Firefox's folder was not.
mkdir -p "$home/.config/chromium/NativeMessagingHosts"
echo "someone else's" > "$home/.config/chromium/NativeMessagingHosts/org.other.json"
summary=$(PATH="$bin" bash "$source_dir/scripts/browser-hosts" "$first")
for line in "  host manifest for Chromium: $home/.config/chromium/NativeMessagingHosts/org.tarven.share.json" \
            "  host manifest for Firefox ESR: $home/.mozilla/native-messaging-hosts/org.tarven.share.json" \
            "Still to do in Chromium, once:" "Still to do in Firefox ESR, once:" \
            "  2. Press Load unpacked, type $first/share/tarven/browser/chromium" \
            "     $first/share/tarven/browser/tarven.xpi and press Add."; do
  grep -qxF -- "$line" <<< "$summary" || fail "the summary lacks \"$line\": $summary"
done
! grep -q "Google Chrome" <<< "$summary" || fail "the summary names Google Chrome: $summary"
[ ! -e "$home/.config/google-chrome" ] || fail "a folder was made for Google Chrome"
cmp -s "$manifests/firefox/org.tarven.share.json" "$home/.mozilla/native-messaging-hosts/org.tarven.share.json" ||
  fail "Firefox's copy is not the install's manifest"

# Uninstall needs no build tree and removes exactly what was installed and placed, and the
# folders that left empty; a file of someone else's in the prefix stays, and so does a
# manifest that replaced ours.
mkdir -p "$first/bin" && echo "someone else's" > "$first/bin/other-program"
echo "someone else's" > "$home/.config/chromium/NativeMessagingHosts/org.tarven.share.json"
output=$(cd / && TARVEN_PREFIX="$first" PATH="$bin" bash "$source_dir/scripts/uninstall")
left=$(cd "$first" && find . -mindepth 1 | sort)
[ "$left" = $'./bin\n./bin/other-program' ] || fail "left behind in the prefix: $left"
left=$(cd "$home" && find . -mindepth 1 | sort)
[ "$left" = "$(printf './.config\n./.config/chromium\n./.config/chromium/NativeMessagingHosts\n%s\n%s' \
  ./.config/chromium/NativeMessagingHosts/org.other.json \
  ./.config/chromium/NativeMessagingHosts/org.tarven.share.json)" ] ||
  fail "browser folders left or removed wrongly: $left"
for line in "TARVEN uninstalled from $first ($((installed + 1)) files, 20 folders)." \
            "In Chromium, remove the extension in chrome://extensions: TARVEN, Remove." \
            "In Firefox, remove the add-on in about:addons: TARVEN, the … menu, Remove."; do
  grep -qxF -- "$line" <<< "$output" || fail "uninstall did not say \"$line\": $output"
done
# With nothing installed, it says so and removes nothing.
rm "$first/bin/other-program"
if message=$(TARVEN_PREFIX="$first" bash "$source_dir/scripts/uninstall" 2>&1); then
  fail "uninstall of nothing succeeded"
fi
[ "$message" = "uninstall: no TARVEN install was found in $first ($first/share/tarven/installed-files is missing); nothing removed." ] ||
  fail "uninstall of nothing said: $message"
echo "installed $installed files, moved them, and uninstalled all of them, their folders and the browsers' copies, and nothing else"
