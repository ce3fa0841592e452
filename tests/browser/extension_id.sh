#!/usr/bin/env bash
# extension_id.sh EXTENSION_DIR: the pinned Chromium ID is the one its public key gives (the
# first 128 bits of the key's SHA-256, each hex digit written a to p), and the extension's
# manifest carries that same key, so the host manifests allow the extension Chromium loads.
set -euo pipefail
dir=$1
key=$(cat "$dir/chromium_key.txt")
derived=$(base64 -d <<< "$key" | sha256sum | head -c 32 | tr 0-9a-f a-p)
pinned=$(cat "$dir/chromium_id.txt")
[ "$derived" = "$pinned" ] || { echo "the key gives $derived, but $pinned is pinned"; exit 1; }
if [ -f "$dir/manifest.json" ]; then
  grep -qF "\"key\": \"$key\"" "$dir/manifest.json" ||
    { echo "manifest.json does not carry the key of $pinned"; exit 1; }
fi
echo "the extension's ID is $pinned"
