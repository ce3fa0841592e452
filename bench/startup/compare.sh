#!/usr/bin/env bash
# Start-up of both windows beside the bare Qt review window, as a user meets them: mapped and
# painted on an X display. Two texts of 64 KiB: English prose in one line, where the bare
# window is itself slow to lay out, and ordinary English in lines of at most 72 characters.
# For each text it alternates the programs round by round and prints the medians, and each
# program's ratio to the bare window: the median of its ratios within each round (and, after
# it, the ratio of the medians).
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

# Each text as standard input, and the same text as the pending packet the app loads at start,
# in a state directory of its own. The app group is the one the build was configured with.
python3 - "$work" "$build/identity.json" <<'PY'
import json, os, sys, textwrap, uuid
work, identity = sys.argv[1], sys.argv[2]
with open(identity) as f:
    group = json.load(f)["appGroup"]
sentence = "The quarterly figures were reviewed by the team before the handoff. "
prose = (sentence * (65536 // len(sentence) + 1))[:65536]
lines = "\n".join(textwrap.wrap(prose * 2, 72))
texts = {"one-line": prose, "lines": lines[:65536].rstrip()}
for name, text in texts.items():
    open(os.path.join(work, name + ".txt"), "w").write(text)
    container = os.path.join(work, name, group)
    os.makedirs(container, mode=0o700)
    with open(os.path.join(container, "pending-share.json"), "w") as f:
        json.dump({"id": str(uuid.uuid4()).upper(), "text": text, "createdAt": 788000000.0}, f)
    os.chmod(os.path.join(container, "pending-share.json"), 0o600)
PY
mkdir -m 700 "$work/runtime"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done

run() {  # text label title stdin program...
  local text=$1 label=$2 title=$3 input=$4; shift 4
  XDG_STATE_HOME="$work/$text" "$work/mapwait" "$title" "$input" 30000 400 -- "$@" 2> /dev/null |
    sed "s/^/$text $label /" >> "$work/runs"
}
for text in one-line lines; do
  for _ in $(seq "$rounds"); do
    run "$text" bare PerfQtReview "$work/$text.txt" "$work/bare-review"
    run "$text" share "Review handoff" "$work/$text.txt" "$build/src/share/tarven-share"
    run "$text" bare PerfQtReview "$work/$text.txt" "$work/bare-review"
    run "$text" app TARVEN - "$build/src/app/tarven"
  done
done

python3 - "$work/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    text, label, *fields = line.split()
    values = dict(f.split("=") for f in fields)
    runs.setdefault((text, label), []).append(values)
def median(text, label, key):
    return statistics.median(float(v[key]) for v in runs[(text, label)])
def paired(text, label, key):
    """The median over rounds of a program's time to the bare window's in the same round: the
    machine's load drifts between rounds far more than within one."""
    bare = [float(v[key]) for v in runs[(text, "bare")]]
    own = [float(v[key]) for v in runs[(text, label)]]
    return statistics.median(t / ((bare[2 * i] + bare[2 * i + 1]) / 2) for i, t in enumerate(own))
for text in ("one-line", "lines"):
    print("text: 64 KiB of English, %s" % ("in one line" if text == "one-line" else "in lines"))
    print("  %-6s %5s %10s %10s %10s" % ("window", "runs", "map ms", "paint ms", "peak MiB"))
    for label in ("bare", "share", "app"):
        print("  %-6s %5d %10.1f %10.1f %10.1f" % (
            label, len(runs[(text, label)]), median(text, label, "map_ms"),
            median(text, label, "paint_ms"), median(text, label, "hwm_kb") / 1024))
    for label, program in (("share", "tarven-share"), ("app", "tarven")):
        print("  %s / bare: map %.2fx, paint %.2fx (of the medians %.2fx), peak memory %+.1f MiB"
              % (program, paired(text, label, "map_ms"), paired(text, label, "paint_ms"),
                 median(text, label, "paint_ms") / median(text, "bare", "paint_ms"),
                 (median(text, label, "hwm_kb") - median(text, "bare", "hwm_kb")) / 1024))
PY
