#!/usr/bin/env bash
# install_uninstall.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
home=$(mktemp -d)
stage=$(mktemp -d)
trap 'rm -rf "$prefix" "$home" "$stage"' EXIT
export HOME=$home
unset XDG_CONFIG_HOME
cmake --install "$2" --prefix "$prefix" > /dev/null
installed=$(find "$prefix" -type f | wc -l)
[ "$installed" -ge 8 ] || { echo "only $installed files installed"; exit 1; }

# The browser host, and manifests that name it by its absolute installed path.
host="$prefix/libexec/tarven/tarven-browser-host"
[ -x "$host" ] || { echo "no browser host at $host"; exit 1; }
manifests="$prefix/share/tarven/native-messaging"
for browser in chromium firefox; do
  grep -qF "\"path\": \"$host\"," "$manifests/$browser/org.tarven.share.json" ||
    { echo "the $browser manifest does not name $host"; exit 1; }
done
grep -qF '"allowed_origins": ["chrome-extension://' "$manifests/chromium/org.tarven.share.json"
grep -qF '"allowed_extensions": ["review@tarven.org"]' "$manifests/firefox/org.tarven.share.json"
# Staged as a package stages it, the path is the final one, without the staging folder.
DESTDIR="$stage" cmake --install "$2" --prefix /usr > /dev/null
grep -qF '"path": "/usr/libexec/tarven/tarven-browser-host",' \
  "$stage/usr/share/tarven/native-messaging/firefox/org.tarven.share.json" ||
  { echo "a staged manifest names the wrong host"; exit 1; }

# The copies scripts/run places for the browsers go too; someone else's manifest stays.
mkdir -p "$home/.config/chromium/NativeMessagingHosts" "$home/.config/google-chrome/NativeMessagingHosts" \
  "$home/.mozilla/native-messaging-hosts"
cp "$manifests/chromium/org.tarven.share.json" "$home/.config/chromium/NativeMessagingHosts/"
cp "$manifests/firefox/org.tarven.share.json" "$home/.mozilla/native-messaging-hosts/"
sed 's|"path": "[^"]*"|"path": "/opt/other/tarven-browser-host"|' \
  "$manifests/chromium/org.tarven.share.json" \
  > "$home/.config/google-chrome/NativeMessagingHosts/org.tarven.share.json"

mkdir -p "$prefix/bin" && echo "someone else's" > "$prefix/bin/other-program"
TARVEN_PREFIX="$prefix" TARVEN_BUILD_DIR="$2" bash "$1/scripts/uninstall"
left=$(find "$prefix" -type f)
[ "$left" = "$prefix/bin/other-program" ] || { echo "left behind: $left"; exit 1; }
left=$(find "$home" -type f)
[ "$left" = "$home/.config/google-chrome/NativeMessagingHosts/org.tarven.share.json" ] ||
  { echo "browser manifests left or removed wrongly: $left"; exit 1; }
echo "installed $installed files, uninstalled all of them and the browsers' copies, and nothing else"
