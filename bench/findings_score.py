#!/usr/bin/python3
"""Scores the findings detector on the labelled corpus of findings_corpus/.

Runs `PROGRAM --list-findings` on every sample (the text on standard input,
one JSON finding per output line), in parallel, and matches what it reports
against the labels. A high-confidence finding matches a label of the same
kind with exactly the same byte span; the only slack is whitespace at either
end of the reported span, for a private key a line break after its END line
(raw or escaped as backslash-n), since where a line "ends" is a matter of
convention and not of detection, and the other ends or kinds a label names
itself (a PuTTY key may end at its last private line or at its MAC line; a
provider's token given to a `password` or `token` key may be reported under
either kind). An e-mail address, a phone number or an identity number
matches a label of its kind that it overlaps: these are hints of possible
personal data, and whether a number's span takes in its "+", its
parentheses or an extension, or an address its "mailto:", changes nothing
for the person reading the mark, while a missed or invented one does; an
address written with non-ASCII letters must in addition be covered whole,
which is scored on its own. Each label matches at most one finding. A
finding inside an `ignore` zone of its kind (something already in the Debian
text that may or may not be a phone number or an address) counts neither
way; every other unmatched finding is a false positive, reported with what
it fell on (a hard negative, a label of another kind, the background text).

Bars. Each kind the scorer knew first (high confidence) keeps recall >= 0.99,
card numbers and IBANs precision 1.0, and overall precision is >= 0.97. The
kinds added since (password, secret, aws-secret-access-key,
azure-storage-key, auth-header, slack-webhook) need recall and precision
>= 0.95 each; national-id recall >= 0.95 for every scheme and precision
>= 0.97. Card numbers and IBANs grouped with U+00A0, U+202F, U+2009 or U+2007
need recall >= 0.99, phone numbers in every format and grouping >= 0.95,
addresses with non-ASCII letters must be found whole in >= 99 % of cases,
and the named false alarms (a social security number as a phone number, an
order number in an address's path as a card, ISO 6709 coordinates as phone
numbers, providers' published test cards as cards) must draw no finding.

A bar holds once the detector has what it measures, so that the scorer can
run while the detector grows: a new kind is present when `PROGRAM --help`
lists it (a line that starts with its identifier) or when the detector
reports it anywhere in the corpus (or when --kinds names it); a new form of
a kind there was (a separator, a phone format, non-ASCII addresses, a token
before x-oauth-basic, PuTTY keys) once the detector finds one value of it
rightly. The negatives that belong to something pending (the placeholders of
`password`, the false alarms, which belong with `national-id`) and findings
on the labels of what is pending count neither way until then. Everything
pending is listed as "not implemented"; with --require-all it fails --check.

Where the output gives a finding's "line" and "column", they must point at
its start (1-based, the column counted in code points), or --check fails.

Before scoring, the labels themselves are scored as a perfect detector's
output: labels that overlap, or a bar no detector could meet, fail the run.

Prints precision and recall per kind, per national-id scheme and per new
form, and the false alarms. With --check it exits 1 when a bar that holds is
not met or a sample failed to run. Without --corpus the corpus is generated
into a temporary directory (about 13 MB, a few seconds) and removed
afterwards.

Usage: findings_score.py [PROGRAM] [--corpus DIR] [--check] [--require-all]
                         [--kinds K,...] [--jobs N] [--show N]
PROGRAM defaults to build/src/share/tarven-share.
"""

import argparse
import contextlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))

sys.path.insert(0, os.path.join(HERE, "findings_corpus"))
from kinds import HIGH_KINDS, KINDS, NEW_KINDS, POSSIBLE_KINDS  # noqa: E402

OVERLAP_KINDS = set(POSSIBLE_KINDS)
FIRST_HIGH_KINDS = [k for k in HIGH_KINDS if k not in NEW_KINDS]

RECALL_BAR = 0.99
NEW_KIND_BAR = 0.95
NATIONAL_ID_RECALL_BAR = 0.95
NATIONAL_ID_PRECISION_BAR = 0.97
SEPARATOR_RECALL_BAR = 0.99
PHONE_RECALL_BAR = 0.95
WHOLE_EMAIL_BAR = 0.99
PRECISION_BAR = 0.97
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
                             "confidence": str(f.get("confidence", "")),
                             "line": f.get("line"), "column": f.get("column")})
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


def gate_key(label):
    """The name of what a label of a new form waits for, its facet and form; None for a label
    of a form there was."""
    facet = label.get("facet")
    return "%s:%s" % (facet, label.get("setting", "")) if facet else None


def core(data, start, end):
    """The span of a label from its first letter or digit to its last: what a finding must
    cover for the value to count as found whole."""
    text = data[start:end].decode(errors="replace")
    first = next((i for i, c in enumerate(text) if c.isalnum()), 0)
    last = next((i for i in range(len(text), 0, -1) if text[i - 1].isalnum()), len(text))
    return start + len(text[:first].encode()), start + len(text[:last].encode())


def match_sample(data, labels, found):
    """Matches one sample's findings to its labels. Returns (matched: label index -> finding
    index, whole: label indexes covered whole, unmatched: [(finding index, span)])."""
    lab = labels["findings"]
    matched = {}
    whole = set()
    unmatched = []
    order = sorted(range(len(found)), key=lambda i: found[i]["kind"] in OVERLAP_KINDS)
    for i in order:
        f = found[i]
        kind = f["kind"]
        s, e = trimmed(data, kind, f["start"], f["end"])
        hit = None
        if kind in OVERLAP_KINDS:
            best = 0
            for j, la in enumerate(lab):
                if j in matched or la["kind"] != kind:
                    continue
                common = min(e, la["end"]) - max(s, la["start"])
                if common > best:
                    best, hit = common, j
            if hit is not None:
                cs, ce = core(data, lab[hit]["start"], lab[hit]["end"])
                if s <= cs and e >= ce:
                    whole.add(hit)
        else:
            for j, la in enumerate(lab):
                if (j not in matched and (la["kind"] == kind or kind in la.get("alt", ())) and la["start"] == s
                        and (la["end"] == e or e in la.get("ends", ()))):
                    hit = j
                    break
        if hit is None:
            unmatched.append((i, s, e))
        else:
            matched[hit] = i
    return matched, whole, unmatched


def listed_kinds(program):
    """The kinds `program --help` lists, each on a line of its own that starts with its
    identifier; none when the text lists fewer than three of the first kinds, as a text
    that names a kind in passing does."""
    try:
        out = subprocess.run([program, "--help"], capture_output=True, timeout=10,
                             stdin=subprocess.DEVNULL).stdout.decode(errors="replace")
    except (OSError, subprocess.TimeoutExpired):
        return set()
    listed = set()
    for line in out.splitlines():
        m = re.match(r"\s*[`\"']?([a-z0-9]+(?:-[a-z0-9]+)*)[`\"']?(?:[\s:,]|$)", line)
        if m and m.group(1) in KINDS:
            listed.add(m.group(1))
    return listed if len(listed & set(FIRST_HIGH_KINDS)) >= 3 else set()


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
        elif f.get("line") is not None and (f["line"], f.get("column")) != line_column(data, f["start"]):
            notes.append(LINE_COLUMN_NOTE)
    return notes


LINE_COLUMN_NOTE = "line and column do not point at the start (1-based, the column in code points)"


def line_column(data, offset):
    """The 1-based line and code-point column of a byte offset."""
    line_start = data.rfind(b"\n", 0, offset) + 1
    return data.count(b"\n", 0, offset) + 1, len(data[line_start:offset].decode(errors="replace")) + 1


def excerpt(data, start, end, width=50):
    text = data[max(0, start - width):start] + b"[[" + data[start:end] + b"]]" + data[end:end + width]
    s = text.decode("utf-8", errors="replace")
    return s.encode("unicode_escape").decode("ascii")[:400]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("program", nargs="?", default="build/src/share/tarven-share")
    ap.add_argument("--corpus", help="corpus directory; generated there when it holds none")
    ap.add_argument("--check", action="store_true", help="exit 1 when a quality bar that holds fails")
    ap.add_argument("--require-all", action="store_true",
                    help="with --check, also fail on every kind, form or false alarm still pending")
    ap.add_argument("--kinds", default="", help="comma-separated new kinds to hold to their bars even when the "
                                                "detector neither lists nor reports them")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--show", type=int, default=3, help="examples of misses and false positives per kind")
    args = ap.parse_args()

    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("%s is not an executable program" % args.program)
    unknown = [k for k in args.kinds.split(",") if k and k not in KINDS]
    if unknown:
        sys.exit("unknown kind: %s" % ", ".join(unknown))

    temp = None
    corpus = args.corpus
    if corpus is None:
        temp = tempfile.mkdtemp(prefix="findings-corpus-")
        corpus = temp
    try:
        if not os.path.exists(os.path.join(corpus, "labels.jsonl")):
            t0 = time.monotonic()
            subprocess.run([sys.executable, os.path.join(HERE, "findings_corpus", "generate.py"), corpus,
                            "--jobs", str(args.jobs)], check=True, stdout=subprocess.DEVNULL)
            print("corpus generated in %.1f s" % (time.monotonic() - t0))
        return score(program, corpus, args)
    finally:
        if temp:
            shutil.rmtree(temp, ignore_errors=True)


def ratio(a, b):
    return a / b if b else None


def fmt(x):
    return "  n/a" if x is None else "%.3f" % x


class Tally:
    def __init__(self):
        self.labels = self.planted = self.tp = self.fn = self.fp = self.ignored = 0
        self.pending_labels = self.pending_tp = self.pending_fp = 0

    @property
    def precision(self):
        return ratio(self.tp, self.tp + self.fp)

    @property
    def recall(self):
        return ratio(self.tp, self.labels)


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

    # The labels themselves, reported as a perfect detector would, must meet every bar: a
    # corpus whose labels overlap or contradict a negative would fail any detector.
    oracle = [([{"kind": f["kind"], "start": f["start"], "end": f["end"],
                 "confidence": "high" if f["kind"] in HIGH_KINDS else "possible"}
                for f in sorted(s["findings"], key=lambda f: (f["start"], f["end"], f["kind"]))], None)
              for s in samples]
    quiet = argparse.Namespace(**dict(vars(args), check=True, require_all=True, show=0))
    with contextlib.redirect_stdout(io.StringIO()) as out:
        broken = evaluate(samples, paths, oracle, set(KINDS), 0.0, quiet)
    for sample in samples:
        spans = sorted((f["start"], f["end"]) for f in sample["findings"])
        if any(b[0] < a[1] for a, b in zip(spans, spans[1:])):
            broken = True
            out.write("\nlabels overlap in %s" % sample["sample"])
    if broken:
        print("the corpus fails its own bars when its labels are reported as found:")
        print("\n".join([line for line in out.getvalue().splitlines() if line][-2:]))
        return 1
    return evaluate(samples, paths, outputs, listed_kinds(program), elapsed, args)


def evaluate(samples, paths, outputs, listed, elapsed, args):
    """Prints the figures of one detector's outputs and returns the exit status."""
    # First pass: match, and learn what the detector has.
    runs = []
    reported = set()
    right_forms = set()
    for sample, path, (found, error) in zip(samples, paths, outputs):
        with open(path, "rb") as f:
            data = f.read()
        matched, whole, unmatched = match_sample(data, sample, found)
        for f in found:
            reported.add(f["kind"])
        for j in matched:
            lab = sample["findings"][j]
            key = gate_key(lab)
            if key and (lab["kind"] not in OVERLAP_KINDS or j in whole):
                right_forms.add(key)
        runs.append((sample, data, found, error, matched, whole, unmatched))
    forced = {k for k in args.kinds.split(",") if k}
    present = set(KINDS) - set(NEW_KINDS) | ((listed | reported | forced) & set(NEW_KINDS))
    all_forms = {gate_key(lab) for s in samples for lab in s["findings"]} - {None}

    def label_pending(lab):
        key = gate_key(lab)
        return lab["kind"] not in present or (key is not None and key not in right_forms)

    def gate_open(gate):
        if not gate:
            return True
        if gate.startswith("facet:"):
            return gate[len("facet:"):] in right_forms
        return gate in present

    # Second pass: count.
    kinds = list(KINDS)
    stats = {k: Tally() for k in kinds}
    schemes = {}
    forms = {}
    alarms = {}
    reasons = {}
    missed_where = {}
    misses = {k: [] for k in kinds}
    false = {}
    errors = []
    notes = {}
    for sample, data, found, error, matched, whole, unmatched in runs:
        if error:
            errors.append((sample["sample"], error))
        for n in set(contract_notes(data, found)):
            notes[n] = notes.get(n, 0) + 1
        labels = sample["findings"]
        for j, lab in enumerate(labels):
            st = stats[lab["kind"]]
            pending = label_pending(lab)
            key = gate_key(lab)
            if key:
                fo = forms.setdefault((lab["kind"], key), {"labels": 0, "tp": 0, "whole": 0})
                fo["labels"] += 1
                fo["tp"] += j in matched
                fo["whole"] += j in whole
            if lab.get("scheme"):
                sc = schemes.setdefault(lab["scheme"], Tally())
                sc.labels += 1
                sc.tp += j in matched
            if pending:
                st.pending_labels += 1
                st.pending_tp += j in matched
                continue
            st.labels += 1
            st.planted += lab["origin"] == "planted"
            if j in matched:
                st.tp += 1
            else:
                st.fn += 1
                where = lab.get("setting") or "Debian text"
                missed_where[(lab["kind"], where)] = missed_where.get((lab["kind"], where), 0) + 1
                misses[lab["kind"]].append((sample["sample"], excerpt(data, lab["start"], lab["end"])))
        for i, s, e in unmatched:
            f = found[i]
            kind = f["kind"]
            if kind not in stats:
                kinds.append(kind)
                stats[kind] = Tally()
                misses[kind] = []
            if any(z["kind"] == kind and overlaps(s, e, z["start"], z["end"]) for z in sample["ignore"]):
                stats[kind].ignored += 1
                continue
            on_labels = [lab for lab in labels if overlaps(s, e, lab["start"], lab["end"])]
            on_negatives = [n for n in sample["negatives"] if overlaps(s, e, n["start"], n["end"])]
            pending = False
            for lab in on_labels:
                if lab.get("alarm"):
                    al = alarms.setdefault(lab["alarm"], {"cases": 0, "hits": 0, "gate": "national-id"})
                    al["hits"] += 1
                if label_pending(lab) or (lab.get("alarm") and not gate_open("national-id")):
                    pending = True
            for n in on_negatives:
                if n.get("alarm"):
                    al = alarms.setdefault(n["alarm"], {"cases": 0, "hits": 0, "gate": n.get("gate")})
                    al["hits"] += 1
                if not gate_open(n.get("gate")):
                    pending = True
            if pending:
                stats[kind].pending_fp += 1
                continue
            reason = "background text"
            if on_labels:
                lab = on_labels[0]
                reason = ("span differs from the label" if lab["kind"] == kind else "on a label of kind %s" % lab["kind"])
            elif on_negatives:
                reason = "on a hard negative: %s" % on_negatives[0]["what"]
                if kind == "national-id" and on_negatives[0].get("scheme"):
                    schemes.setdefault(on_negatives[0]["scheme"], Tally()).fp += 1
            stats[kind].fp += 1
            key = (kind, reason)
            reasons[key] = reasons.get(key, 0) + 1
            false.setdefault(kind, []).append((sample["sample"], reason, excerpt(data, s, e)))
        for lab in labels:
            if lab.get("alarm"):
                alarms.setdefault(lab["alarm"], {"cases": 0, "hits": 0, "gate": "national-id"})["cases"] += 1
        for n in sample["negatives"]:
            if n.get("alarm"):
                alarms.setdefault(n["alarm"], {"cases": 0, "hits": 0, "gate": n.get("gate")})["cases"] += 1

    failures = []
    pending_items = []
    print("%d samples, %d bytes, scored in %.1f s with %d jobs" % (
        len(samples), sum(os.path.getsize(p) for p in paths), elapsed, args.jobs))
    print("new kinds the detector lists in --help: %s; reports: %s" % (
        ", ".join(sorted(listed & set(NEW_KINDS))) or "none",
        ", ".join(sorted(reported & set(NEW_KINDS))) or "none"))
    print()
    print("%-21s %-8s %6s %7s %6s %6s %6s %9s %7s" % ("kind", "conf", "labels", "planted", "found", "missed",
                                                      "false", "precision", "recall"))
    total_tp = total_fp = 0
    for k in kinds:
        st = stats[k]
        conf = "high" if k in HIGH_KINDS else "possible" if k in POSSIBLE_KINDS else "unknown"
        if k in NEW_KINDS and k not in present:
            pending_items.append("kind %s" % k)
            print("%-21s %-8s %6d %7s %6d %6s %6s %9s %7s  not implemented (%d of them found as planted)"
                  % (k, conf, st.pending_labels, "", st.pending_tp, "", "", "", "", st.pending_tp))
            continue
        total_tp += st.tp
        total_fp += st.fp
        flag = ""
        if k in FIRST_HIGH_KINDS and (st.recall is None or st.recall < RECALL_BAR):
            flag += "  recall < %.2f" % RECALL_BAR
            failures.append("%s recall %s" % (k, fmt(st.recall)))
        if k in NEW_KINDS and k in HIGH_KINDS:
            for what, x in (("recall", st.recall), ("precision", st.precision)):
                if x is None or x < NEW_KIND_BAR:
                    flag += "  %s < %.2f" % (what, NEW_KIND_BAR)
                    failures.append("%s %s %s" % (k, what, fmt(x)))
        if k == "national-id" and (st.precision is None or st.precision < NATIONAL_ID_PRECISION_BAR):
            flag += "  precision < %.2f" % NATIONAL_ID_PRECISION_BAR
            failures.append("national-id precision %s" % fmt(st.precision))
        if k == "phone" and (st.recall is None or st.recall < PHONE_RECALL_BAR):
            flag += "  recall < %.2f" % PHONE_RECALL_BAR
            failures.append("phone recall %s" % fmt(st.recall))
        if k in EXACT_PRECISION_KINDS and st.fp:
            flag += "  precision < 1"
            failures.append("%s precision %s" % (k, fmt(st.precision)))
        if k not in KINDS:
            failures.append("unknown kind %s" % k)
        print("%-21s %-8s %6d %7d %6d %6d %6d %9s %7s%s" % (k, conf, st.labels, st.planted, st.tp, st.fn, st.fp,
                                                           fmt(st.precision), fmt(st.recall), flag))
    overall = ratio(total_tp, total_tp + total_fp)
    print("%-21s %-8s %6d %7d %6d %6d %6d %9s" % (
        "overall", "", sum(s.labels for s in stats.values()), sum(s.planted for s in stats.values()), total_tp,
        sum(s.fn for s in stats.values()), total_fp, fmt(overall)))
    if overall is None or overall < PRECISION_BAR:
        failures.append("overall precision %s" % fmt(overall))
    ignored = sum(s.ignored for s in stats.values())
    if ignored:
        print("(%d findings fell on undecided phone numbers or addresses of the Debian text and were not counted)"
              % ignored)
    pending_fp = sum(s.pending_fp for s in stats.values())
    if pending_fp:
        print("(%d findings fell on the labels or negatives of what is still pending and were not counted)"
              % pending_fp)

    print("\nnational-id by scheme (findings carry no scheme: a false one is put to the scheme of the "
          "look-alike it fell on)")
    print("  %-21s %6s %6s %9s %7s" % ("scheme", "labels", "found", "false", "recall"))
    for name in sorted(schemes):
        sc = schemes[name]
        flag = ""
        if "national-id" in present and (sc.recall is None or sc.recall < NATIONAL_ID_RECALL_BAR):
            flag = "  recall < %.2f" % NATIONAL_ID_RECALL_BAR
            failures.append("national-id %s recall %s" % (name, fmt(sc.recall)))
        print("  %-21s %6d %6d %9d %7s%s" % (name, sc.labels, sc.tp, sc.fp, fmt(sc.recall), flag))

    print("\nnew forms of the kinds there were (a form is held to its bar once one value of it is found rightly)")
    print("  %-10s %-32s %6s %6s %7s %7s" % ("kind", "form", "labels", "found", "recall", "whole"))
    by_bar = {}
    for (kind, key) in sorted(forms):
        fo = forms[(kind, key)]
        active = key in right_forms
        if not active:
            pending_items.append("%s %s" % (kind, key))
        r = ratio(fo["tp"], fo["labels"])
        w = ratio(fo["whole"], fo["labels"])
        print("  %-10s %-32s %6d %6d %7s %7s%s" % (kind, key, fo["labels"], fo["tp"], fmt(r),
                                                  fmt(w) if kind == "email" else "", "" if active else "  pending"))
        if active:
            bar = by_bar.setdefault((kind, key.split(":")[0]), {"labels": 0, "tp": 0, "whole": 0})
            for x in ("labels", "tp", "whole"):
                bar[x] += fo[x]
    for (kind, facet), b in sorted(by_bar.items()):
        if facet == "separator" and kind in EXACT_PRECISION_KINDS:
            r = ratio(b["tp"], b["labels"])
            if r is None or r < SEPARATOR_RECALL_BAR:
                failures.append("%s with other separators recall %s" % (kind, fmt(r)))
        if facet == "non-ascii":
            w = ratio(b["whole"], b["labels"])
            if w is None or w < WHOLE_EMAIL_BAR:
                failures.append("non-ASCII addresses found whole %s" % fmt(w))
    missing_forms = all_forms - {key for _, key in forms}
    assert not missing_forms, missing_forms

    print("\nnamed false alarms (a bar once national-id is present, or always when ungated)")
    print("  %-24s %6s %9s" % ("alarm", "cases", "findings"))
    for name in sorted(alarms):
        al = alarms[name]
        active = gate_open(al["gate"])
        if not active:
            pending_items.append("false alarm %s" % name)
        elif al["hits"]:
            failures.append("false alarm %s: %d findings" % (name, al["hits"]))
        print("  %-24s %6d %9d%s" % (name, al["cases"], al["hits"], "" if active else "  pending"))

    if missed_where:
        print("\nmisses by where the value was planted:")
        for (k, where), n in sorted(missed_where.items(), key=lambda x: (-x[1], x[0])):
            print("  %5d  %-21s %s" % (n, k, where))
    if reasons:
        print("\nfalse positives by what they fell on:")
        for (k, why), n in sorted(reasons.items(), key=lambda x: (-x[1], x[0])):
            print("  %5d  %-21s %s" % (n, k, why))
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
    if LINE_COLUMN_NOTE in notes:
        failures.append("%d samples with wrong line or column" % notes[LINE_COLUMN_NOTE])
    if errors:
        print("\n%d samples failed to run, e.g. %s: %s" % (len(errors), errors[0][0], errors[0][1]))
        failures.append("%d samples failed to run" % len(errors))

    print()
    if pending_items:
        print("not implemented: " + "; ".join(pending_items))
        if args.require_all:
            failures += ["not implemented: " + p for p in pending_items]
    if failures:
        print("bars not met: " + "; ".join(failures))
    else:
        print("all bars met that hold: recall >= %.2f per first kind, >= %.2f and precision >= %.2f per new kind, "
              "precision >= %.2f overall and 1.0 for card numbers and IBANs" % (RECALL_BAR, NEW_KIND_BAR,
                                                                               NEW_KIND_BAR, PRECISION_BAR))
    return 1 if args.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
