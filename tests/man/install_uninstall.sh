#!/usr/bin/env bash
# install_uninstall.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$2" --prefix "$prefix" > /dev/null
installed=$(find "$prefix" -type f | wc -l)
[ "$installed" -ge 8 ] || { echo "only $installed files installed"; exit 1; }
mkdir -p "$prefix/bin" && echo "someone else's" > "$prefix/bin/other-program"
TARVEN_PREFIX="$prefix" TARVEN_BUILD_DIR="$2" bash "$1/scripts/uninstall"
left=$(find "$prefix" -type f)
[ "$left" = "$prefix/bin/other-program" ] || { echo "left behind: $left"; exit 1; }
echo "installed $installed files, uninstalled all of them, and nothing else"
