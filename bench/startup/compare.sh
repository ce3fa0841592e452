#!/usr/bin/env bash
# Start-up of both windows beside the bare Qt review window, as a user meets them: mapped and
# painted on an X display, with a 64 KiB text. Alternates the programs round by round and
# prints the medians and their ratios to the bare window.
#   bench/startup/compare.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 15)
# Needs: libx11-dev libxdamage-dev xvfb qt6-base-dev (scripts/setup installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
rounds=${2:-15}
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

cc -O2 -o "$work/mapwait" "$here/mapwait.c" -lX11 -lXdamage
g++ -O2 -std=c++20 -fPIC -o "$work/bare-review" "$here/bare_review.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets)

# 64 KiB of English prose, and the same text as the pending packet the app loads at start.
python3 - "$work" <<'PY'
import json, os, sys, uuid
work = sys.argv[1]
line = "The quarterly figures were reviewed by the team before the handoff. "
text = (line * (65536 // len(line) + 1))[:65536]
open(os.path.join(work, "text64k.txt"), "w").write(text)
group = os.path.join(work, "state", "group.org.tarven.Tarven")
os.makedirs(group, mode=0o700)
with open(os.path.join(group, "pending-share.json"), "w") as f:
    json.dump({"id": str(uuid.uuid4()).upper(), "text": text, "createdAt": 788000000.0}, f)
os.chmod(os.path.join(group, "pending-share.json"), 0o600)
PY
mkdir -m 700 "$work/runtime"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done

run() {  # label title stdin program...
  local label=$1 title=$2 input=$3; shift 3
  "$work/mapwait" "$title" "$input" 30000 400 -- "$@" 2> /dev/null | sed "s/^/$label /" >> "$work/runs"
}
for _ in $(seq "$rounds"); do
  run bare PerfQtReview "$work/text64k.txt" "$work/bare-review"
  run share "Review handoff" "$work/text64k.txt" "$build/src/share/tarven-share"
  run bare PerfQtReview "$work/text64k.txt" "$work/bare-review"
  run app TARVEN - "$build/src/app/tarven"
done

python3 - "$work/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    label, *fields = line.split()
    values = dict(f.split("=") for f in fields)
    runs.setdefault(label, []).append(values)
def median(label, key):
    return statistics.median(float(v[key]) for v in runs[label])
print("%-6s %5s %10s %10s %10s" % ("window", "runs", "map ms", "paint ms", "peak MiB"))
for label in ("bare", "share", "app"):
    print("%-6s %5d %10.1f %10.1f %10.1f" % (label, len(runs[label]), median(label, "map_ms"),
          median(label, "paint_ms"), median(label, "hwm_kb") / 1024))
for label in ("share", "app"):
    print("%s / bare: map %.2fx, paint %.2fx, peak memory %+.1f MiB" % (
        label, median(label, "map_ms") / median("bare", "map_ms"),
        median(label, "paint_ms") / median("bare", "paint_ms"),
        (median(label, "hwm_kb") - median("bare", "hwm_kb")) / 1024))
PY
