"""What a snippet of the corpus is made of, shared by the generator and its planters.

A snippet is a list of segments (text, tag). tag is None for plain text, ("f", kind[, extras])
for a planted value, ("n", what[, extras]) for a hard negative. extras is a dict carried into
the label: `form` (where it was planted), `facet` (a group with a bar of its own), `scheme`
(of a national identity number), `alt` (other kinds that name the same span rightly),
`ends` (other ends a finding may rightly have), `alarm` (a named false alarm), `gate` (what
must be present in the detector before the negative counts).
"""

import random
import string

ALNUM = string.ascii_letters + string.digits
B62 = string.digits + string.ascii_uppercase + string.ascii_lowercase
URLSAFE = ALNUM + "-_"
B32 = string.ascii_uppercase + "234567"
HEX = "0123456789abcdef"

# Substrings a random body must not hold, so that no value plants a second,
# unlabelled value of another kind inside itself.
FORBIDDEN_INSIDE = ("T3BlbkFJ", "AKIA", "ASIA", "AIza", "ghp_", "gho_", "ghu_", "ghs_", "ghr_",
                    "npm_", "hf_", "xox", "xapp", "SG.", "eyJ", "glpat", "gldt", "glrt", "pypi",
                    "sk_live", "rk_live", "sk-", "EXAMPLE")


def rand_str(rng, alphabet, n):
    while True:
        s = "".join(rng.choice(alphabet) for _ in range(n))
        if not any(f in s for f in FORBIDDEN_INSIDE):
            return s


def T(text):
    return (text, None)


def F(kind, text, **extras):
    return (text, ("f", kind, extras)) if extras else (text, ("f", kind))


def N(what, text, **extras):
    return (text, ("n", what, extras)) if extras else (text, ("n", what))


def extras_of(tag):
    """The extras dict of a tag, empty when it has none."""
    for x in tag[2:]:
        if isinstance(x, dict):
            return x
    return {}


def with_extras(segs, **extras):
    """The segments with `extras` added to every planted value and negative among them."""
    out = []
    for text, tag in segs:
        if tag:
            merged = dict(extras_of(tag))
            for k, v in extras.items():
                merged.setdefault(k, v)
            tag = tuple(x for x in tag if not isinstance(x, dict)) + (merged,)
        out.append((text, tag))
    return out


def pick(rng: random.Random, weighted):
    """One of [(weight, value), ...]."""
    return rng.choices([v for _, v in weighted], weights=[w for w, _ in weighted])[0]
