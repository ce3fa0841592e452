#!/usr/bin/python3
"""Scores the findings detector on the labelled corpus of findings_corpus/.

Runs `PROGRAM --list-findings` on every sample (the text on standard input,
one JSON finding per output line), in parallel, and matches what it reports
against the labels. A high-confidence finding matches a label of the same
kind with exactly the same byte span; the only slack is whitespace at either
end of the reported span and, for a private key, a line break after its END
line (raw or escaped as backslash-n), since where a line "ends" is a matter
of convention and not of detection. An e-mail address or a phone number
matches a label of its kind that it overlaps: these are hints of possible
personal data, and whether a number's span takes in its "+", its
parentheses or an extension, or an address its "mailto:", changes nothing
for the person reading the mark, while a missed or invented one does. Each
label matches at most one finding. A finding inside an `ignore` zone of its
kind (something already in the Debian text that may or may not be a phone
number or an address) counts neither way; every other unmatched finding is
a false positive, reported with what it fell on (a hard negative, a label
of another kind, the background text).

Prints precision and recall per kind and precision overall. With --check it
exits 1 unless every high-confidence kind has recall >= 0.99, overall
precision is >= 0.95, card numbers and IBANs have precision 1.0, and every
sample ran. Without --corpus the corpus is generated into a temporary
directory (about 10 MB, a few seconds) and removed afterwards.

Usage: findings_score.py [PROGRAM] [--corpus DIR] [--check] [--jobs N] [--show N]
PROGRAM defaults to build/src/share/tarven-share.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))

sys.path.insert(0, os.path.join(HERE, "findings_corpus"))
from kinds import HIGH_KINDS, KINDS, POSSIBLE_KINDS  # noqa: E402

OVERLAP_KINDS = set(POSSIBLE_KINDS)

RECALL_BAR = 0.99
PRECISION_BAR = 0.95
EXACT_PRECISION_KINDS = ("card-number", "iban")
TIMEOUT_SECONDS = 30


def run_detector(program, path):
    """Returns (findings, error) for one sample."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        proc = subprocess.run([program, "--list-findings"], input=data, capture_output=True,
                              timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return [], "timed out after %d s" % TIMEOUT_SECONDS
    except OSError as e:
        return [], "could not run: %s" % e
    if proc.returncode != 0:
        return [], "exit %d: %s" % (proc.returncode, proc.stderr.decode(errors="replace").strip()[:200])
    findings = []
    for line in proc.stdout.decode(errors="replace").splitlines():
        if not line.strip():
            continue
        try:
            f = json.loads(line)
            findings.append({"kind": str(f["kind"]), "start": int(f["start"]), "end": int(f["end"]),
                             "confidence": str(f.get("confidence", ""))})
        except (ValueError, KeyError, TypeError):
            return [], "unreadable output line: %r" % line[:200]
    return findings, None


def trimmed(data, kind, start, end):
    """The reported span without the slack the matching rule allows."""
    start = max(0, min(start, len(data)))
    end = max(start, min(end, len(data)))
    while True:
        before = (start, end)
        while start < end and data[start] in b" \t\r\n":
            start += 1
        while end > start and data[end - 1] in b" \t\r\n":
            end -= 1
        if kind == "private-key" and data[start:end].endswith(b"\\n"):
            end -= 2
        if (start, end) == before:
            return start, end


def overlaps(a_start, a_end, b_start, b_end):
    return a_start < b_end and b_start < a_end


def score_sample(data, labels, found):
    """Matches one sample's findings to its labels. Returns (matched label
    indexes, list of (finding, verdict)) where verdict is "tp", "ignored" or
    the reason of a false positive."""
    matched = set()
    verdicts = []
    order = sorted(range(len(found)), key=lambda i: found[i]["kind"] in OVERLAP_KINDS)
    results = [None] * len(found)
    for i in order:
        f = found[i]
        kind = f["kind"]
        s, e = trimmed(data, kind, f["start"], f["end"])
        hit = None
        if kind in OVERLAP_KINDS:
            best = 0
            for j, lab in enumerate(labels["findings"]):
                if j in matched or lab["kind"] != kind:
                    continue
                common = min(e, lab["end"]) - max(s, lab["start"])
                if common > best:
                    best, hit = common, j
        else:
            for j, lab in enumerate(labels["findings"]):
                if j not in matched and lab["kind"] == kind and lab["start"] == s and lab["end"] == e:
                    hit = j
                    break
        if hit is not None:
            matched.add(hit)
            results[i] = "tp"
            continue
        if any(z["kind"] == kind and overlaps(s, e, z["start"], z["end"]) for z in labels["ignore"]):
            results[i] = "ignored"
            continue
        reason = "background text"
        for lab in labels["findings"]:
            if overlaps(s, e, lab["start"], lab["end"]):
                reason = ("span differs from the label" if lab["kind"] == kind
                          else "on a label of kind %s" % lab["kind"])
                break
        else:
            for neg in labels["negatives"]:
                if overlaps(s, e, neg["start"], neg["end"]):
                    reason = "on a hard negative: %s" % neg["what"]
                    break
        results[i] = reason
    for f, r in zip(found, results):
        verdicts.append((f, r))
    return matched, verdicts


def contract_notes(data, found):
    """What the output breaks of the command's contract, beyond right or wrong findings."""
    notes = []
    for a, b in zip(found, found[1:]):
        if (a["start"], a["end"], a["kind"]) > (b["start"], b["end"], b["kind"]):
            notes.append("findings not ordered by start, end, kind")
            break
    for a, b in zip(found, found[1:]):
        if overlaps(a["start"], a["end"], b["start"], b["end"]):
            notes.append("overlapping findings")
            break
    for f in found:
        want = "high" if f["kind"] in HIGH_KINDS else "possible" if f["kind"] in POSSIBLE_KINDS else None
        if want and f["confidence"] != want:
            notes.append("%s reported with confidence %r" % (f["kind"], f["confidence"]))
        if f["kind"] not in KINDS:
            notes.append("unknown kind %r" % f["kind"])
        if not 0 <= f["start"] < f["end"] <= len(data):
            notes.append("span outside the text or empty")
    return notes


def excerpt(data, start, end, width=50):
    text = data[max(0, start - width):start] + b"[[" + data[start:end] + b"]]" + data[end:end + width]
    s = text.decode("utf-8", errors="replace")
    return s.encode("unicode_escape").decode("ascii")[:400]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("program", nargs="?", default="build/src/share/tarven-share")
    ap.add_argument("--corpus", help="corpus directory; generated there when it holds none")
    ap.add_argument("--check", action="store_true", help="exit 1 when a quality bar fails")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--show", type=int, default=3, help="examples of misses and false positives per kind")
    args = ap.parse_args()

    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("%s is not an executable program" % args.program)

    temp = None
    corpus = args.corpus
    if corpus is None:
        temp = tempfile.mkdtemp(prefix="findings-corpus-")
        corpus = temp
    try:
        if not os.path.exists(os.path.join(corpus, "labels.jsonl")):
            t0 = time.monotonic()
            subprocess.run([sys.executable, os.path.join(HERE, "findings_corpus", "generate.py"), corpus,
                            "--jobs", str(args.jobs)], check=True)
            print("corpus generated in %.1f s\n" % (time.monotonic() - t0))
        return score(program, corpus, args)
    finally:
        if temp:
            shutil.rmtree(temp, ignore_errors=True)


def score(program, corpus, args):
    with open(os.path.join(corpus, "labels.jsonl")) as f:
        samples = [json.loads(line) for line in f]
    paths = [os.path.join(corpus, "samples", s["sample"]) for s in samples]
    # A program that lacks the option may open a window and wait; learn that
    # from one sample rather than from every one timing out.
    _, error = run_detector(program, min(paths, key=os.path.getsize))
    if error:
        print("%s --list-findings does not work: %s" % (program, error))
        return 1
    t0 = time.monotonic()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        outputs = list(pool.map(lambda p: run_detector(program, p), paths))
    elapsed = time.monotonic() - t0

    kinds = list(KINDS)
    stats = {k: {"labels": 0, "planted": 0, "tp": 0, "fn": 0, "fp": 0, "ignored": 0} for k in kinds}
    reasons = {}
    missed_where = {}
    misses = {k: [] for k in kinds}
    false = {}
    errors = []
    notes = {}
    for sample, path, (found, error) in zip(samples, paths, outputs):
        with open(path, "rb") as f:
            data = f.read()
        if error:
            errors.append((sample["sample"], error))
        for n in contract_notes(data, found):
            notes[n] = notes.get(n, 0) + 1
        matched, verdicts = score_sample(data, sample, found)
        for j, lab in enumerate(sample["findings"]):
            st = stats[lab["kind"]]
            st["labels"] += 1
            st["planted"] += lab["origin"] == "planted"
            if j in matched:
                st["tp"] += 1
            else:
                st["fn"] += 1
                where = lab.get("setting") or "Debian text"
                missed_where[(lab["kind"], where)] = missed_where.get((lab["kind"], where), 0) + 1
                misses[lab["kind"]].append((sample["sample"], excerpt(data, lab["start"], lab["end"])))
        for f, verdict in verdicts:
            if f["kind"] not in stats:
                kinds.append(f["kind"])
                stats[f["kind"]] = {"labels": 0, "planted": 0, "tp": 0, "fn": 0, "fp": 0, "ignored": 0}
                misses[f["kind"]] = []
            if verdict == "tp":
                continue
            if verdict == "ignored":
                stats[f["kind"]]["ignored"] += 1
                continue
            stats[f["kind"]]["fp"] += 1
            key = (f["kind"], verdict)
            reasons[key] = reasons.get(key, 0) + 1
            false.setdefault(f["kind"], []).append((sample["sample"], verdict, excerpt(data, f["start"], f["end"])))

    def ratio(a, b):
        return a / b if b else None

    def fmt(x):
        return "  n/a" if x is None else "%.3f" % x

    failures = []
    print("%d samples, %d bytes, scored in %.1f s with %d jobs" % (
        len(samples), sum(os.path.getsize(p) for p in paths), elapsed, args.jobs))
    print()
    print("%-18s %-8s %6s %7s %6s %6s %6s %9s %7s" % ("kind", "conf", "labels", "planted", "found", "missed",
                                                      "false", "precision", "recall"))
    total_tp = total_fp = 0
    for k in kinds:
        st = stats[k]
        precision = ratio(st["tp"], st["tp"] + st["fp"])
        recall = ratio(st["tp"], st["labels"])
        total_tp += st["tp"]
        total_fp += st["fp"]
        conf = "high" if k in HIGH_KINDS else "possible" if k in POSSIBLE_KINDS else "unknown"
        flag = ""
        if k in HIGH_KINDS and (recall is None or recall < RECALL_BAR):
            flag += "  recall < %.2f" % RECALL_BAR
            failures.append("%s recall %s" % (k, fmt(recall)))
        if k in EXACT_PRECISION_KINDS and st["fp"]:
            flag += "  precision < 1"
            failures.append("%s precision %s" % (k, fmt(precision)))
        if k not in KINDS:
            failures.append("unknown kind %s" % k)
        print("%-18s %-8s %6d %7d %6d %6d %6d %9s %7s%s" % (k, conf, st["labels"], st["planted"], st["tp"], st["fn"],
                                                           st["fp"], fmt(precision), fmt(recall), flag))
    overall = ratio(total_tp, total_tp + total_fp)
    print("%-18s %-8s %6d %7d %6d %6d %6d %9s" % ("overall", "", sum(s["labels"] for s in stats.values()),
                                                 sum(s["planted"] for s in stats.values()), total_tp,
                                                 sum(s["fn"] for s in stats.values()), total_fp, fmt(overall)))
    if overall is None or overall < PRECISION_BAR:
        failures.append("overall precision %s" % fmt(overall))
    ignored = sum(s["ignored"] for s in stats.values())
    if ignored:
        print("(%d findings fell on undecided phone numbers or addresses of the Debian text and were not counted)"
              % ignored)

    if missed_where:
        print("\nmisses by where the value was planted:")
        for (k, where), n in sorted(missed_where.items(), key=lambda x: (-x[1], x[0])):
            print("  %5d  %-18s %s" % (n, k, where))
    if reasons:
        print("\nfalse positives by what they fell on:")
        for (k, why), n in sorted(reasons.items(), key=lambda x: (-x[1], x[0])):
            print("  %5d  %-18s %s" % (n, k, why))
    if args.show:
        for k in kinds:
            for name, ex in misses[k][:args.show]:
                print("\nmissed %s in %s: %s" % (k, name, ex))
            for name, why, ex in false.get(k, [])[:args.show]:
                print("\nfalse %s in %s (%s): %s" % (k, name, why, ex))
    if notes:
        print("\noutput that breaks the command's contract (samples affected):")
        for n, count in sorted(notes.items()):
            print("  %5d  %s" % (count, n))
    if errors:
        print("\n%d samples failed to run, e.g. %s: %s" % (len(errors), errors[0][0], errors[0][1]))
        failures.append("%d samples failed to run" % len(errors))

    print()
    if failures:
        print("bars not met: " + "; ".join(failures))
    else:
        print("all bars met: recall >= %.2f per high-confidence kind, precision >= %.2f overall, "
              "1.0 for card numbers and IBANs" % (RECALL_BAR, PRECISION_BAR))
    return 1 if args.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
