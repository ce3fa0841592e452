#!/usr/bin/python3
"""Writes a labelled corpus for scoring the findings detector.

Each sample is real text from files of installed Debian packages (licences,
copyright files, changelogs, READMEs, manual pages, a few /etc files) with
synthetic secrets and personal data planted in the settings such texts are
pasted from: .env lines, shell exports, JSON (a PEM key escaped on one line,
as in service-account files), YAML, TOML, code strings, logs, HTTP headers,
URLs, CSV, vCards and prose in several languages. Hard negatives sit beside
them: UUIDs, hashes, base64 blobs, `integrity` lines, versions, certificates
and public keys, documented placeholder keys, numbers failing Luhn or mod-97.
Every planted value is random; none is a real secret. Phone numbers come
from the ranges kept for fiction where a country publishes one, and all are
valid by libphonenumber. The output is fixed by
the seed and by the set of installed files, so the same machine always writes
the same corpus.

Layout of DIR: samples/NNNNN.txt (UTF-8, at most 65,536 bytes, no NUL) and
labels.jsonl, one line per sample: {"sample", "findings": [{kind, start, end,
origin, setting}], "ignore": [{kind, start, end}], "negatives": [{what, start, end}]},
spans being byte offsets, end exclusive. `origin` is "planted" or "text" (an
e-mail address already in the Debian text). `ignore` marks what may or may
not be a finding: numbers of the Debian text that libphonenumber calls
possible phone numbers, its '@' words that are not plainly addresses, and
the user@host of a URL without a password. A finding of that kind there
counts neither way.

Usage: generate.py DIR [--seed N] [--samples N] [--jobs N]
"""

import argparse
import base64
import glob
import gzip
import hashlib
import json
import os
import random
import re
import string
import struct
import uuid
import zlib
from concurrent.futures import ProcessPoolExecutor

import phonenumbers

import credentials
import personal
from kinds import KINDS, NEW_KINDS
from segments import ALNUM, B32, B62, HEX, URLSAFE, F, N, T, extras_of, rand_str, with_extras

MAX_BYTES = 65536
DEFAULT_SEED = 20260418
DEFAULT_SAMPLES = 720
MAX_ITEMS = 30

# How many values of each kind to plant over the whole corpus.
PLANT_COUNTS = {k: 170 for k in KINDS}
PLANT_COUNTS.update({"private-key": 150, "url-password": 200, "card-number": 200, "iban": 200,
                     "jwt": 180, "email": 180, "phone": 200})

# How many hard negatives of each sort.
NEGATIVE_COUNTS = {
    "uuid": 90, "git-hash": 90, "sha-hash": 90, "base64-blob": 70, "integrity": 80,
    "version": 90, "placeholder-key": 110, "card-failing-luhn": 90, "card-without-issuer": 50,
    "long-digit-run": 30, "iban-failing-mod97": 90, "iban-wrong-length": 40,
    "public-pem": 50, "ssh-public-key": 30, "jwt-lookalike": 60, "url-without-password": 60,
    "at-sign-not-email": 40, "date-time-address": 90, "provider-lookalike": 60,
}

DIGITS = string.digits

def b64url(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def base62_crc32(text):
    n = zlib.crc32(text.encode())
    digits = ""
    while n:
        n, r = divmod(n, 62)
        digits = B62[r] + digits
    return digits.rjust(6, "0")


def luhn_ok(digits):
    total = 0
    for i, c in enumerate(reversed(digits)):
        d = int(c)
        if i % 2 == 1:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return total % 10 == 0


def luhn_complete(partial):
    for d in "0123456789":
        if luhn_ok(partial + d):
            return partial + d
    raise AssertionError


def iban_check(country, bban):
    moved = bban + country + "00"
    num = "".join(str(int(c, 36)) for c in moved)
    return "%02d" % (98 - int(num) % 97)


def iban_ok(iban):
    s = iban.replace(" ", "")
    moved = s[4:] + s[:4]
    return int("".join(str(int(c, 36)) for c in moved)) % 97 == 1


# ---------------------------------------------------------------------------
# Segments: (text, tag). tag is None, ("f", kind), ("n", what) or ("i", kind).
# Base-text segments carry their own annotations instead: (text, "base", [...]).

class Item:
    """A planted value or a hard negative, rendered by a setting.

    Single-line items are a list of segments (a URL carries its password as
    the one labelled segment). Multi-line items (PEM blocks, wrapped base64)
    are a list of lines under one tag, rendered raw (with an indent on every
    line after the first) or escaped on one line with a backslash-n."""

    def __init__(self, kind, segs=None, lines=None, tag=None, spaces=False, urlsafe=True,
                 name=None, what=None):
        self.kind = kind
        self.segs = segs
        self.lines = lines
        self.tag = tag
        self.spaces = spaces
        self.urlsafe = urlsafe and not spaces and lines is None
        self.name = name
        self.what = what

    @property
    def multiline(self):
        return self.lines is not None

    def raw(self, indent=""):
        if not self.multiline:
            return list(self.segs)
        body = self.lines[0] + "".join("\n" + indent + line for line in self.lines[1:])
        return [(body, self.tag + ("indented" if indent else "raw",))]

    def escaped(self):
        if not self.multiline:
            return list(self.segs)
        body = "\\n".join(self.lines)
        tag = self.tag + ("escaped",)
        # A complete PEM block ends with a newline in the files it comes from.
        return [(body, tag), T("\\n")] if self.lines[-1].startswith("-----END") else [(body, tag)]


# Keys that name a password or a secret: a provider's token given to one is rightly reported
# under the generic kind too, with the same span.
PASSWORD_NAME = re.compile(r"(?i)(pass(word|wd|phrase)?|pwd)$")
SECRET_NAME = re.compile(r"(?i)(secret|secret_key|api_?key|access_token|auth_token|token|signing_key|"
                         r"encryption_key|app_key)$")


def alt_kinds(name):
    alt = []
    if PASSWORD_NAME.search(name):
        alt.append("password")
    if SECRET_NAME.search(name):
        alt.append("secret")
    return alt


def single(kind, value, name, what, spaces=False):
    alt = alt_kinds(name)
    return Item(kind, segs=[F(kind, value, alt=alt) if alt else F(kind, value)], name=name, what=what, spaces=spaces)


def neg_single(what_neg, value, name, what, spaces=False):
    return Item(None, segs=[N(what_neg, value)], name=name, what=what, spaces=spaces)


# ---------------------------------------------------------------------------
# Planted values, one generator per kind.

def wrap(text, width):
    return [text[i:i + width] for i in range(0, len(text), width)]


def der_body(rng, prefix_hex, total):
    prefix = bytes.fromhex(prefix_hex)
    return prefix + bytes(rng.getrandbits(8) for _ in range(total - len(prefix)))


def ssh_string(b):
    return struct.pack(">I", len(b)) + b


def openssh_body(rng, encrypted):
    pub = ssh_string(b"ssh-ed25519") + ssh_string(bytes(rng.getrandbits(8) for _ in range(32)))
    if encrypted:
        head = ssh_string(b"aes256-ctr") + ssh_string(b"bcrypt") + ssh_string(
            ssh_string(bytes(rng.getrandbits(8) for _ in range(16))) + struct.pack(">I", 16))
    else:
        head = ssh_string(b"none") + ssh_string(b"none") + ssh_string(b"")
    priv = bytes(rng.getrandbits(8) for _ in range(rng.choice([144, 160, 1040])))
    return b"openssh-key-v1\0" + head + struct.pack(">I", 1) + ssh_string(pub) + ssh_string(priv)


def pem_lines(rng):
    """Returns (label, lines) for a random private key block."""
    choice = rng.choice(["rsa", "rsa", "ec", "dsa", "openssh", "openssh", "pkcs8", "pkcs8",
                         "pkcs8-ec", "pkcs8-ed25519", "encrypted-pkcs8", "encrypted-rsa",
                         "openssh-encrypted"])
    headers = []
    width = 64
    if choice == "rsa":
        label = "RSA PRIVATE KEY"
        bits = rng.choice([(1024, "3082025d02010002818100", 609), (2048, "308204a40201000282010100", 1192),
                           (4096, "308209280201000282020100", 2348)])
        der = der_body(rng, bits[1], bits[2])
    elif choice == "encrypted-rsa":
        label = "RSA PRIVATE KEY"
        cipher = rng.choice(["AES-128-CBC", "AES-256-CBC", "DES-EDE3-CBC"])
        iv = rand_str(rng, "0123456789ABCDEF", 16 if cipher.startswith("DES") else 32)
        headers = ["Proc-Type: 4,ENCRYPTED", "DEK-Info: %s,%s" % (cipher, iv), ""]
        der = bytes(rng.getrandbits(8) for _ in range(1200))
    elif choice == "ec":
        label = "EC PRIVATE KEY"
        der = der_body(rng, "30770201010420", 121)
    elif choice == "dsa":
        label = "DSA PRIVATE KEY"
        der = der_body(rng, "308201bb02010002818100", 447)
    elif choice in ("openssh", "openssh-encrypted"):
        label = "OPENSSH PRIVATE KEY"
        der = openssh_body(rng, choice == "openssh-encrypted")
        width = 70
    elif choice == "pkcs8":
        label = "PRIVATE KEY"
        der = der_body(rng, "308204bd020100300d06092a864886f70d0101010500048204a7308204a30201000282010100", 1217)
    elif choice == "pkcs8-ec":
        label = "PRIVATE KEY"
        der = der_body(rng, "308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420", 138)
    elif choice == "pkcs8-ed25519":
        label = "PRIVATE KEY"
        der = der_body(rng, "302e020100300506032b657004220420", 48)
    else:
        label = "ENCRYPTED PRIVATE KEY"
        der = der_body(rng, "3082051c304e06092a864886f70d01050d3041", 1312)
    body = wrap(base64.b64encode(der).decode(), width)
    return label, ["-----BEGIN %s-----" % label] + headers + body + ["-----END %s-----" % label]


def gen_private_key(rng, truncated=False):
    label, lines = pem_lines(rng)
    if truncated and len(lines) > 4:  # a key of one body line is not cut
        # A paste cut short: the END line and some of the body are missing.
        keep = rng.randint(max(2, len(lines) // 3), len(lines) - 2)
        lines = lines[:keep]
        while not lines[-1] or ":" in lines[-1]:
            lines.pop()
    name = rng.choice(["PRIVATE_KEY", "SSH_PRIVATE_KEY", "TLS_KEY", "SIGNING_KEY", "DEPLOY_KEY",
                       "private_key", "server_key"])
    return Item("private-key", lines=lines, tag=("f", "private-key"), name=name, what="private key")


def gen_aws(rng):
    v = rng.choice(["AKIA", "AKIA", "AKIA", "ASIA"]) + rand_str(rng, B32, 16)
    return single("aws-access-key-id", v, rng.choice(["AWS_ACCESS_KEY_ID", "aws_access_key_id",
                                                      "S3_ACCESS_KEY", "accessKeyId"]), "AWS access key")


def classic_token(rng, prefix):
    body = rand_str(rng, ALNUM, 30)
    return prefix + body + base62_crc32(body)


def gen_github(rng):
    if rng.random() < 0.7:
        v = classic_token(rng, rng.choice(["ghp_", "ghp_", "gho_", "ghu_", "ghs_", "ghr_"]))
    else:
        v = "github_pat_" + rand_str(rng, ALNUM, 22) + "_" + rand_str(rng, ALNUM, 59)
    return single("github-token", v, rng.choice(["GITHUB_TOKEN", "GH_TOKEN", "github_token", "GITHUB_PAT",
                                                 "token"]), "GitHub token")


def gen_gitlab(rng):
    prefix = rng.choice(["glpat-", "glpat-", "glpat-", "gldt-", "glrt-"])
    n = 20 if rng.random() < 0.75 else rng.randint(21, 40)
    body = rand_str(rng, ALNUM, 1) + rand_str(rng, URLSAFE, n - 2) + rand_str(rng, ALNUM, 1)
    return single("gitlab-token", prefix + body, rng.choice(["GITLAB_TOKEN", "CI_JOB_TOKEN_OVERRIDE",
                                                             "gitlab_token", "private_token"]), "GitLab token")


def digits(rng, n, first="123456789"):
    return rng.choice(first) + "".join(rng.choice(string.digits) for _ in range(n - 1))


def gen_slack(rng):
    r = rng.random()
    if r < 0.4:
        v = "xoxb-%s-%s-%s" % (digits(rng, rng.randint(10, 13)), digits(rng, rng.randint(10, 13)),
                               rand_str(rng, ALNUM, 24))
    elif r < 0.6:
        v = "xoxp-%s-%s-%s-%s" % (digits(rng, rng.randint(10, 13)), digits(rng, rng.randint(10, 13)),
                                  digits(rng, rng.randint(10, 13)), rand_str(rng, HEX, 32))
    elif r < 0.8:
        v = "xapp-1-A%s-%s-%s" % (rand_str(rng, string.ascii_uppercase + string.digits, 10),
                                  digits(rng, 13), rand_str(rng, HEX, 64))
    else:
        p = rng.choice(["xoxa-", "xoxr-", "xoxs-"])
        v = p + "%s-%s-%s" % (digits(rng, rng.randint(10, 12)), digits(rng, rng.randint(10, 12)),
                              rand_str(rng, ALNUM, rng.choice([24, 32])))
    return single("slack-token", v, rng.choice(["SLACK_BOT_TOKEN", "SLACK_TOKEN", "slack_token",
                                                "SLACK_APP_TOKEN"]), "Slack token")


def gen_stripe(rng):
    v = rng.choice(["sk_live_", "sk_live_", "rk_live_"]) + rand_str(rng, ALNUM, rng.choice([24, 24, 34, 99]))
    return single("stripe-key", v, rng.choice(["STRIPE_SECRET_KEY", "STRIPE_API_KEY", "stripe_key"]),
                  "Stripe key")


def gen_google(rng):
    v = "AIza" + rand_str(rng, URLSAFE, 35)
    while v[-1] in "-_":
        v = "AIza" + rand_str(rng, URLSAFE, 35)
    return single("google-api-key", v, rng.choice(["GOOGLE_API_KEY", "MAPS_API_KEY", "apiKey",
                                                   "FIREBASE_API_KEY"]), "Google API key")


def gen_openai(rng):
    prefix = rng.choice(["sk-", "sk-proj-", "sk-proj-", "sk-svcacct-", "sk-admin-"])
    if prefix == "sk-":
        body = rand_str(rng, ALNUM, 20) + "T3BlbkFJ" + rand_str(rng, ALNUM, 20)
    else:
        body = (rand_str(rng, ALNUM, 1) + rand_str(rng, URLSAFE, rng.randint(40, 80)) + "T3BlbkFJ"
                + rand_str(rng, URLSAFE, rng.randint(40, 80)) + rand_str(rng, ALNUM, 1))
    return single("openai-key", prefix + body, rng.choice(["OPENAI_API_KEY", "openai_api_key",
                                                           "OPENAI_KEY"]), "OpenAI key")


def gen_anthropic(rng):
    v = "sk-ant-" + rng.choice(["api03-", "api03-", "admin01-"]) + rand_str(rng, URLSAFE, 93) + "AA"
    return single("anthropic-key", v, rng.choice(["ANTHROPIC_API_KEY", "anthropic_api_key",
                                                  "CLAUDE_KEY"]), "Anthropic key")


def gen_huggingface(rng):
    return single("huggingface-token", "hf_" + rand_str(rng, string.ascii_letters, 34),
                  rng.choice(["HF_TOKEN", "HUGGINGFACE_HUB_TOKEN", "hf_token"]), "Hugging Face token")


def gen_npm(rng):
    return single("npm-token", classic_token(rng, "npm_"), rng.choice(["NPM_TOKEN", "NODE_AUTH_TOKEN",
                                                                        "npm_token"]), "npm token")


def gen_pypi(rng):
    location = rng.choice([b"pypi.org", b"pypi.org", b"test.pypi.org"])
    ident = str(uuid.UUID(int=rng.getrandbits(128), version=4)).encode()
    caveat = json.dumps({"version": 1, "permissions": rng.choice(["user", {"projects": ["demo-pkg"]}])},
                        separators=(",", ":")).encode()

    def field(t, b):
        return bytes([t, len(b)]) + b if len(b) < 128 else bytes([t, 0x80 | (len(b) & 0x7F), len(b) >> 7]) + b

    mac = (b"\x02" + field(1, location) + field(2, ident) + b"\x00" + field(2, caveat) + b"\x00\x00"
           + field(6, bytes(rng.getrandbits(8) for _ in range(32))))
    v = "pypi-" + b64url(mac)
    assert v.startswith("pypi-AgE")
    return single("pypi-token", v, rng.choice(["TWINE_PASSWORD", "PYPI_TOKEN", "PYPI_API_TOKEN",
                                               "password"]), "PyPI token")


def gen_sendgrid(rng):
    v = "SG." + rand_str(rng, URLSAFE, 22) + "." + rand_str(rng, URLSAFE, 43)
    while v[-1] in "-_" or v[3] in "-_":
        v = "SG." + rand_str(rng, URLSAFE, 22) + "." + rand_str(rng, URLSAFE, 43)
    return single("sendgrid-key", v, rng.choice(["SENDGRID_API_KEY", "sendgrid_key", "SMTP_PASSWORD"]),
                  "SendGrid key")


FIRST = ["anna", "ben", "chloe", "dmitri", "elif", "farid", "greta", "hiro", "ines", "jonas", "kofi",
         "lena", "mateo", "nora", "oskar", "priya", "quentin", "rosa", "sven", "tamar", "ugo", "vera",
         "wanjiru", "xavier", "yuki", "zofia", "amelie", "bjorn", "carmen", "deniz"]
LAST = ["novak", "okafor", "lindqvist", "moreau", "tanaka", "silva", "kowalski", "haddad", "nguyen",
        "fischer", "rossi", "mbeki", "jansen", "ortega", "petrov", "kaur", "dubois", "berg", "costa",
        "yilmaz", "schmidt", "walsh", "ito", "larsen", "ferreira", "horvat", "eriksen", "kim"]
SYLL = ["ta", "ro", "vek", "lin", "mar", "so", "qui", "den", "bal", "tor", "nex", "pi", "ka", "lum",
        "zen", "or", "ari", "mo", "fel", "dax"]


def rand_domain(rng):
    if rng.random() < 0.3:
        return rng.choice(["example.com", "example.org", "example.net", "mail.example.com", "corp.test",
                           "shop.example"])
    name = "".join(rng.choice(SYLL) for _ in range(rng.randint(2, 3)))
    if rng.random() < 0.2:
        name += "-" + rng.choice(["labs", "mail", "group", "tech", "data"])
    sub = rng.choice(["", "", "", "mail.", "eu.", "dev."])
    return sub + name + "." + rng.choice(["com", "org", "net", "io", "de", "fr", "co.uk", "nl", "dev",
                                          "com.br", "info", "ch"])


def gen_email(rng):
    f, l = rng.choice(FIRST), rng.choice(LAST)
    local = rng.choice([f + "." + l, f + l, f[0] + l, f + "_" + l, f + "." + l + str(rng.randint(1, 99)),
                        f + "+" + rng.choice(["news", "git", "shop", "test"]), l + "-" + f,
                        rng.choice(["info", "support", "billing", "noreply", "ops", "hr"])])
    v = local + "@" + rand_domain(rng)
    return single("email", v, rng.choice(["EMAIL", "ADMIN_EMAIL", "contact", "email", "MAIL_FROM"]),
                  "address")


PHONE_PLANS = [
    # (region, national number makers, share)
    ("US", lambda r: rng_choice(r, ["201", "202", "212", "305", "312", "415", "503", "512", "617", "702",
                                    "713", "718", "808", "919", "206", "303"]) + "55501" + digits(r, 2, string.digits)),
    ("CA", lambda r: rng_choice(r, ["416", "604", "514", "613"]) + "55501" + digits(r, 2, string.digits)),
    ("GB", lambda r: rng_choice(r, ["2079460", "1134960", "1214960", "1314960", "1614960", "1632960",
                                    "1174960", "2890180"]) + digits(r, 3, string.digits)),
    ("AU", lambda r: rng_choice(r, ["25550", "37010", "75010", "85550"]) + digits(r, 4, string.digits)),
    ("FR", lambda r: "1990" + digits(r, 5, string.digits)),
    ("FR", lambda r: "6399" + "8" + digits(r, 4, string.digits)),
    ("DE", lambda r: rng_choice(r, ["30", "89", "40", "221"]) + digits(r, 7, "2345678")),
    ("DE", lambda r: rng_choice(r, ["151", "160", "170", "176"]) + digits(r, 8, "2345678")),
    ("NL", lambda r: "20" + digits(r, 7, "2345678")),
    ("ES", lambda r: "91" + digits(r, 7, "2345678")),
    ("IT", lambda r: "06" + digits(r, 8, "2345678")),
    ("CH", lambda r: "44" + digits(r, 7, "2345678")),
    ("JP", lambda r: "3" + digits(r, 8, "2345678")),
    ("IN", lambda r: "98" + digits(r, 8, string.digits)),
    ("BR", lambda r: "119" + digits(r, 8, "6789")),
]


def rng_choice(r, seq):
    return r.choice(seq)


def gen_phone(rng):
    for _ in range(100):
        region, make = rng.choice(PHONE_PLANS)
        nsn = make(rng)
        try:
            num = phonenumbers.parse("+%d%s" % (phonenumbers.country_code_for_region(region), nsn))
        except phonenumbers.NumberParseException:
            continue
        if not phonenumbers.is_valid_number(num):
            continue
        r = rng.random()
        PNF = phonenumbers.PhoneNumberFormat
        if r < 0.45:
            v = phonenumbers.format_number(num, PNF.INTERNATIONAL)
        elif r < 0.6:
            v = phonenumbers.format_number(num, PNF.E164)
        elif r < 0.9 and region in ("US", "GB", "DE", "FR", "AU", "NL", "CA"):
            v = phonenumbers.format_number(num, PNF.NATIONAL)
        elif region in ("US", "CA"):
            n = str(num.national_number)
            v = rng.choice(["%s-%s-%s", "%s.%s.%s", "+1 (%s) %s-%s", "+1-%s-%s-%s"]) % (n[:3], n[3:6], n[6:])
        else:
            v = phonenumbers.format_number(num, PNF.INTERNATIONAL)
        return single("phone", v, rng.choice(["PHONE", "phone", "tel", "mobile", "SUPPORT_PHONE"]),
                      "number", spaces=" " in v)
    raise AssertionError("no valid phone number")


def gen_jwt(rng):
    alg = rng.choice(["HS256", "HS256", "RS256", "ES256", "HS512"])
    header = {"alg": alg, "typ": "JWT"}
    if rng.random() < 0.4:
        header["kid"] = rand_str(rng, ALNUM, 16)
    if rng.random() < 0.3:
        header = {"typ": "JWT", "alg": alg}
    now = rng.randint(1_600_000_000, 1_800_000_000)
    payload = {"sub": rng.choice([str(rng.randint(1000, 999999)), str(uuid.UUID(int=rng.getrandbits(128)))]),
               "iat": now}
    if rng.random() < 0.7:
        payload["exp"] = now + rng.choice([900, 3600, 86400])
    if rng.random() < 0.5:
        payload["name"] = rng.choice(FIRST).title() + " " + rng.choice(LAST).title()
    if rng.random() < 0.5:
        payload["iss"] = "https://auth." + rand_domain(rng)
    if rng.random() < 0.3:
        payload["scope"] = "read write"
    seps = (",", ":") if rng.random() < 0.8 else (", ", ": ")
    sig_len = {"HS256": 32, "RS256": 256, "ES256": 64, "HS512": 64}[alg]
    while True:
        v = ".".join([b64url(json.dumps(header, separators=seps).encode()),
                      b64url(json.dumps(payload, separators=seps).encode()),
                      b64url(bytes(rng.getrandbits(8) for _ in range(sig_len)))])
        if not v.endswith(("-", "_")):
            break
    return single("jwt", v, rng.choice(["ACCESS_TOKEN", "JWT", "id_token", "SESSION_TOKEN", "bearer"]),
                  "token")


PW_CHARS = ALNUM * 3 + "-._~!*"


def gen_url_password(rng):
    scheme = rng.choice(["postgres", "postgresql", "mysql", "mongodb", "mongodb+srv", "redis", "redis",
                         "rediss", "amqp", "amqps", "https", "http", "ftp", "smtp", "ldap", "sftp"])
    user = rng.choice(FIRST + ["admin", "app", "root", "deploy", "svc_backup", "ci-bot"])
    if scheme.startswith("redis") and rng.random() < 0.6:
        user = ""
    pw = rand_str(rng, PW_CHARS, rng.randint(8, 32))
    if rng.random() < 0.2:
        i = rng.randint(1, len(pw) - 1)
        pw = pw[:i] + rng.choice(["%40", "%3A", "%2F", "%23", "%25"]) + pw[i:]
    host = rng.choice(["db.internal", "localhost", "10.0.%d.%d" % (rng.randint(0, 255), rng.randint(1, 254)),
                       "cache-01.prod." + rand_domain(rng), rand_domain(rng), "cluster0.%s.mongodb.net"
                       % rand_str(rng, string.ascii_lowercase + string.digits, 5), "[::1]"])
    port = {"postgres": ":5432", "postgresql": ":5432", "mysql": ":3306", "mongodb": ":27017",
            "redis": ":6379", "rediss": ":6380", "amqp": ":5672", "amqps": ":5671", "smtp": ":587",
            "ldap": ":389", "ftp": ":21", "sftp": ":22"}.get(scheme, "")
    if rng.random() < 0.3:
        port = ""
    path = rng.choice(["", "/", "/app", "/0", "/orders?sslmode=require", "/admin?authSource=admin",
                       "/vhost", "/pub/releases/", "/api/v2/status"])
    if scheme == "mongodb+srv":
        port = ""
    segs = [T("%s://%s:" % (scheme, user)), F("url-password", pw), T("@%s%s%s" % (host, port, path))]
    return Item("url-password", segs=segs, name=rng.choice(["DATABASE_URL", "REDIS_URL", "BROKER_URL",
                                                            "database_url", "dsn", "MONGO_URI", "url"]),
                what="connection string")


CARD_BRANDS = [
    # (prefixes, lengths, weight)
    (["4"], [16, 16, 16, 13, 19], 30),
    (["51", "52", "53", "54", "55"], [16], 15),
    ([str(p) for p in range(2221, 2721)], [16], 8),
    (["34", "37"], [15], 12),
    (["6011", "65"] + [str(p) for p in range(644, 650)], [16], 10),
    ([str(p) for p in range(3528, 3590)], [16], 8),
    (["36", "300", "301", "302", "303", "304", "305"], [14], 6),
    (["62"], [16, 17, 18, 19], 6),
]


def card_digits(rng, valid=True):
    brand = rng.choices(CARD_BRANDS, weights=[b[2] for b in CARD_BRANDS])[0]
    prefix = rng.choice(brand[0])
    n = rng.choice(brand[1])
    partial = prefix + "".join(rng.choice(string.digits) for _ in range(n - len(prefix) - 1))
    full = luhn_complete(partial)
    if not valid:
        full = full[:-1] + str((int(full[-1]) + rng.randint(1, 9)) % 10)
        assert not luhn_ok(full)
    return full


def group_card(rng, d):
    style = rng.choice(["none", "space", "space", "hyphen"])
    if style == "none":
        return d
    sep = " " if style == "space" else "-"
    if len(d) == 15:
        groups = [d[:4], d[4:10], d[10:]]
    elif len(d) == 14:
        groups = [d[:4], d[4:10], d[10:]]
    else:
        groups = wrap(d, 4)
    return sep.join(groups)


def gen_card(rng):
    v = group_card(rng, card_digits(rng))
    return single("card-number", v, rng.choice(["card_number", "CARD", "cc", "pan", "card"]), "card",
                  spaces=" " in v)


IBAN_FORMATS = {
    # country: BBAN made of (count, class) with n digits, a upper letters, c upper alphanumerics
    "DE": "8n10n", "GB": "4a14n", "FR": "10n11c2n", "ES": "20n", "IT": "1a10n12c", "NL": "4a10n",
    "BE": "12n", "CH": "5n12c", "AT": "16n", "PL": "24n", "SE": "20n", "NO": "11n", "DK": "14n",
    "FI": "14n", "IE": "4a14n", "PT": "21n", "LU": "3n13c", "CZ": "20n", "HU": "24n", "GR": "7n16c",
    "RO": "4a16c", "HR": "17n", "SA": "2n18c", "AE": "19n", "TR": "5n1n16c", "SI": "15n", "EE": "16n",
    "LT": "16n", "LV": "4a13c", "IS": "22n", "MT": "4a5n18c", "CY": "8n16c", "BG": "4a6n8c",
    "SK": "20n", "IL": "19n", "UA": "6n19c", "BR": "23n1a1c", "LI": "5n12c", "MC": "10n11c2n",
}
IBAN_LENGTHS = {c: 4 + sum(int(n) for n in re.findall(r"(\d+)[nac]", f)) for c, f in IBAN_FORMATS.items()}


def bban(rng, fmt):
    out = ""
    for count, cls in re.findall(r"(\d+)([nac])", fmt):
        alphabet = {"n": string.digits, "a": string.ascii_uppercase,
                    "c": string.ascii_uppercase + string.digits}[cls]
        out += "".join(rng.choice(alphabet) for _ in range(int(count)))
    return out


def iban_string(rng, valid=True, wrong_length=False):
    country = rng.choice(sorted(IBAN_FORMATS))
    b = bban(rng, IBAN_FORMATS[country])
    if wrong_length:
        b = b + rng.choice(string.digits) if rng.random() < 0.5 else b[:-1]
    check = iban_check(country, b)
    if not valid:
        check = rng.choice(["%02d" % n for n in range(2, 99) if "%02d" % n != check])
    s = country + check + b
    if wrong_length and len(s) > IBAN_LENGTHS[country] and iban_ok(s[:IBAN_LENGTHS[country]]):
        return iban_string(rng, valid, wrong_length)  # it would hold a valid IBAN
    if valid and not wrong_length:
        assert iban_ok(s) and len(s) == IBAN_LENGTHS[country]
    elif not valid:
        assert not iban_ok(s)
    if rng.random() < 0.6:
        s = " ".join(wrap(s, 4))
    return s


def gen_iban(rng):
    v = iban_string(rng)
    return single("iban", v, rng.choice(["IBAN", "iban", "account", "payout_iban"]), "IBAN", spaces=" " in v)


PLANTERS = {
    "private-key": gen_private_key, "aws-access-key-id": gen_aws, "github-token": gen_github,
    "gitlab-token": gen_gitlab, "slack-token": gen_slack, "stripe-key": gen_stripe,
    "google-api-key": gen_google, "openai-key": gen_openai, "anthropic-key": gen_anthropic,
    "huggingface-token": gen_huggingface, "npm-token": gen_npm, "pypi-token": gen_pypi,
    "sendgrid-key": gen_sendgrid, "jwt": gen_jwt, "url-password": gen_url_password,
    "card-number": gen_card, "iban": gen_iban, "email": gen_email, "phone": gen_phone,
}


# ---------------------------------------------------------------------------
# Hard negatives.

def neg_uuid(rng):
    u = str(uuid.UUID(int=rng.getrandbits(128), version=4))
    if rng.random() < 0.2:
        u = u.upper()
    return neg_single("uuid", u, rng.choice(["REQUEST_ID", "trace_id", "uuid", "INSTALLATION_ID"]), "id")


def neg_git(rng):
    h = rand_str(rng, HEX, rng.choice([40, 40, 7, 8, 12]))
    return neg_single("git-hash", h, rng.choice(["GIT_COMMIT", "commit", "revision", "SOURCE_VERSION"]), "commit")


def neg_sha(rng):
    n = rng.choice([32, 40, 64, 64, 128])
    h = rand_str(rng, HEX, n)
    if rng.random() < 0.3:
        h = rng.choice(["sha256:", "sha1:", "md5:"]) + h
    return neg_single("sha-hash", h, rng.choice(["checksum", "SHA256SUM", "digest", "etag"]), "checksum")


def neg_base64(rng):
    data = bytes(rng.getrandbits(8) for _ in range(rng.choice([24, 33, 48, 96, 300, 900])))
    text = base64.b64encode(data).decode()
    if len(text) > 76 and rng.random() < 0.5:
        return Item(None, lines=wrap(text, 76), tag=("n", "base64-blob"), name="data", what="blob")
    if rng.random() < 0.3:
        # A base64 JSON document that is not a token: one part only.
        doc = json.dumps({"auths": {"registry.example.com": {"auth": b64url(data[:18])}}}).encode()
        text = base64.b64encode(doc).decode()
    return neg_single("base64-blob", text, rng.choice(["data", "blob", "CONFIG_B64", "payload"]), "blob")


def neg_integrity(rng):
    h = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(64))).decode()
    alg = "sha512-"
    if rng.random() < 0.2:
        h = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(48))).decode()
        alg = "sha384-"
    form = rng.choice(['"integrity": "%s"', 'integrity %s', 'integrity="%s"', 'integrity=%s'])
    pre, post = form.split("%s")
    return Item(None, segs=[T(pre), N("integrity", alg + h), T(post)], name="integrity", what="hash")


def neg_version(rng):
    v = rng.choice([
        "%d.%d.%d" % (rng.randint(0, 30), rng.randint(0, 40), rng.randint(0, 200)),
        "v%d.%d.%d-rc.%d" % (rng.randint(0, 9), rng.randint(0, 30), rng.randint(0, 9), rng.randint(1, 5)),
        "%d:%d.%d.%d-%d+deb12u%d" % (rng.randint(1, 3), rng.randint(0, 9), rng.randint(0, 20),
                                     rng.randint(0, 9), rng.randint(1, 9), rng.randint(1, 9)),
        "%d.%d.0-%d-amd64" % (rng.randint(5, 6), rng.randint(1, 19), rng.randint(10, 40)),
        "%d.%d.%d.%d" % (rng.randint(1, 20), rng.randint(0, 9), rng.randint(0, 9999), rng.randint(0, 99999)),
        "1.0.0+%d%02d%02d%06d" % (rng.randint(2015, 2026), rng.randint(1, 12), rng.randint(1, 28),
                                  rng.randint(0, 235959)),
    ])
    return neg_single("version", v, rng.choice(["VERSION", "version", "APP_VERSION", "kernel"]), "version")


def neg_placeholder(rng):
    r = rng.random()
    if r < 0.35:
        v, name = "AKIAIOSFODNN7EXAMPLE", "AWS_ACCESS_KEY_ID"
    elif r < 0.45:
        v, name = "AKIAI44QH8DHBEXAMPLE", "aws_access_key_id"
    elif r < 0.75:
        v, name = "sk_live_" + rng.choice(["X", "x"]) * rng.choice([24, 24, 32, 99]), "STRIPE_SECRET_KEY"
    elif r < 0.85:
        v, name = "ghp_" + rng.choice(["X", "x"]) * 36, "GITHUB_TOKEN"
    elif r < 0.92:
        v, name = "xoxb-your-bot-token", "SLACK_BOT_TOKEN"
    else:
        v, name = "npm_" + "X" * 36, "NPM_TOKEN"
    return neg_single("placeholder-key", v, name, "key")


def neg_provider_lookalike(rng):
    """Provider-shaped strings that fail the provider's own rules."""
    r = rng.random()
    if r < 0.35:
        body = rand_str(rng, ALNUM, 30)
        good = base62_crc32(body)
        bad = good
        while bad == good:
            bad = rand_str(rng, ALNUM, 6)
        v, name = rng.choice(["ghp_", "npm_"]) + body + bad, "ref_code"
    elif r < 0.55:
        v, name = "pk_live_" + rand_str(rng, ALNUM, 24), "STRIPE_PUBLISHABLE_KEY"
    elif r < 0.7:
        v, name = "sk_test_" + rand_str(rng, ALNUM, 24), "STRIPE_TEST_KEY"
    elif r < 0.85:
        v, name = "AKIA" + rand_str(rng, B32, 12), "short_id"
    else:
        v, name = "hf_" + rand_str(rng, string.ascii_letters, 20), "hf_short"
    return neg_single("provider-lookalike", v, name, "key")


def neg_card_failing(rng):
    v = group_card(rng, card_digits(rng, valid=False))
    return neg_single("card-failing-luhn", v, rng.choice(["card", "order_ref", "cc"]), "number", spaces=" " in v)


def neg_card_without_issuer(rng):
    n = rng.choice([13, 16, 16])
    if n == 13 and rng.random() < 0.7:
        partial = str(rng.randint(1_600_000_000_000, 1_799_999_999_999))[:-1]  # epoch milliseconds
        v = luhn_complete(partial)
    else:
        v = luhn_complete(rng.choice(["9", "8", "0"]) + "".join(rng.choice(string.digits) for _ in range(n - 2)))
        if rng.random() < 0.5:
            v = " ".join(wrap(v, 4))
    return neg_single("card-without-issuer", v, rng.choice(["timestamp_ms", "tracking", "ref"]), "number",
                      spaces=" " in v)


def neg_long_digits(rng):
    inner = card_digits(rng)
    v = inner + "".join(rng.choice(string.digits) for _ in range(rng.randint(2, 6)))
    if rng.random() < 0.5:
        v = rng.choice(string.digits[1:]) + v
    return neg_single("long-digit-run", v, rng.choice(["order_id", "shipment", "barcode"]), "number")


def neg_iban_failing(rng):
    v = iban_string(rng, valid=False)
    return neg_single("iban-failing-mod97", v, "iban", "IBAN", spaces=" " in v)


def neg_iban_length(rng):
    v = iban_string(rng, wrong_length=True)
    return neg_single("iban-wrong-length", v, "iban", "IBAN", spaces=" " in v)


def neg_public_pem(rng):
    label = rng.choice(["CERTIFICATE", "CERTIFICATE", "PUBLIC KEY", "RSA PUBLIC KEY", "CERTIFICATE REQUEST",
                        "PGP SIGNATURE", "X509 CRL"])
    n = rng.choice([270, 294, 800, 1200])
    body = wrap(base64.b64encode(bytes(rng.getrandbits(8) for _ in range(n))).decode(), 64)
    if label == "PGP SIGNATURE":
        lines = ["-----BEGIN PGP SIGNATURE-----", ""] + body + ["=" + rand_str(rng, ALNUM, 4),
                                                               "-----END PGP SIGNATURE-----"]
    else:
        lines = ["-----BEGIN %s-----" % label] + body + ["-----END %s-----" % label]
    return Item(None, lines=lines, tag=("n", "public-pem"), name="certificate", what="certificate")


def neg_ssh_public(rng):
    kind = rng.choice(["ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256"])
    blob = base64.b64encode(struct.pack(">I", len(kind)) + kind.encode()
                            + bytes(rng.getrandbits(8) for _ in range(rng.choice([51, 279, 100])))).decode()
    return neg_single("ssh-public-key", "%s %s %s" % (kind, blob, rng.choice(["deploy", "ci runner", "backup"])),
                      "authorized_key", "public key", spaces=True)


def neg_jwt_lookalike(rng):
    r = rng.random()
    if r < 0.4:
        v = ".".join(rand_str(rng, URLSAFE, rng.randint(10, 40)) for _ in range(3))
        while v[0] in "-_" or v[-1] in "-_":
            v = ".".join(rand_str(rng, URLSAFE, rng.randint(10, 40)) for _ in range(3))
    elif r < 0.7:
        v = "com.%s.%s.%s" % (rng.choice(SYLL) * 2, rng.choice(["app", "service", "core"]),
                              rng.choice(["MainActivity", "Config", "BuildInfo"]))
    else:
        # A JSON header, then two parts that are not JSON.
        v = ".".join([b64url(b'{"alg":"none"}'), rand_str(rng, ALNUM, 20), rand_str(rng, ALNUM, 20)])
    return neg_single("jwt-lookalike", v, rng.choice(["ref", "class", "cursor"]), "reference")


def neg_url_without_password(rng):
    host = rand_domain(rng)
    v = rng.choice([
        "https://%s@%s/repo.git" % (rng.choice(FIRST), host),
        "https://%s:8443/health" % host,
        "postgres://%s@%s:5432/app" % (rng.choice(FIRST), host),
        "ssh://git@%s:2222/%s/%s.git" % (host, rng.choice(FIRST), rng.choice(SYLL)),
        "redis://%s:6379/0" % host,
        "http://[2001:db8::%x]:8080/" % rng.randint(1, 0xffff),
        "ftp://%s/pub/debian/" % host,
    ])
    return neg_single("url-without-password", v, "url", "address")


def neg_at_sign(rng):
    v = rng.choice([
        "@%s/%s@%d.%d.%d" % (rng.choice(SYLL) * 2, rng.choice(["core", "cli", "utils"]), rng.randint(0, 9),
                             rng.randint(0, 20), rng.randint(0, 9)),
        "%s@sha256:%s" % (rng.choice(["debian", "nginx", "registry.example.com/app"]), rand_str(rng, HEX, 64)),
        "@%s" % rng.choice(FIRST + LAST),
    ])
    return neg_single("at-sign-not-email", v, "ref", "reference")


def neg_date_time(rng):
    v = rng.choice([
        "%d-%02d-%02d" % (rng.randint(1995, 2030), rng.randint(1, 12), rng.randint(1, 28)),
        "%d-%02d-%02dT%02d:%02d:%02dZ" % (rng.randint(2000, 2030), rng.randint(1, 12), rng.randint(1, 28),
                                          rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)),
        "%d.%d.%d.%d" % (rng.randint(1, 223), rng.randint(0, 255), rng.randint(0, 255), rng.randint(1, 254)),
        "%d-%d" % (rng.randint(1990, 2010), rng.randint(2011, 2026)),
        "%02d/%02d/%d" % (rng.randint(1, 28), rng.randint(1, 12), rng.randint(1990, 2030)),
        "%d %d %d" % (rng.randint(1990, 2026), rng.randint(1990, 2026), rng.randint(1990, 2026)),
        "ISBN 978-%d-%d-%d-%d" % (rng.randint(0, 9), rng.randint(10, 99), rng.randint(100000, 999999),
                                  rng.randint(0, 9)),
    ])
    return neg_single("date-time-address", v, rng.choice(["date", "ip", "period", "ref"]), "value",
                      spaces=" " in v)


NEGATORS = {
    "uuid": neg_uuid, "git-hash": neg_git, "sha-hash": neg_sha, "base64-blob": neg_base64,
    "integrity": neg_integrity, "version": neg_version, "placeholder-key": neg_placeholder,
    "card-failing-luhn": neg_card_failing, "card-without-issuer": neg_card_without_issuer,
    "long-digit-run": neg_long_digits, "iban-failing-mod97": neg_iban_failing,
    "iban-wrong-length": neg_iban_length, "public-pem": neg_public_pem, "ssh-public-key": neg_ssh_public,
    "jwt-lookalike": neg_jwt_lookalike, "url-without-password": neg_url_without_password,
    "at-sign-not-email": neg_at_sign, "date-time-address": neg_date_time,
    "provider-lookalike": neg_provider_lookalike,
}


# ---------------------------------------------------------------------------
# Settings: how items are written into a snippet of text.

def quoted(item, q='"'):
    return [T(q)] + item.escaped() + [T(q)]


def env_line(rng, item):
    if item.multiline:
        return [T(item.name.upper() + '="')] + item.escaped() + [T('"\n')]
    if item.spaces or rng.random() < 0.4:
        return [T(item.name.upper() + "=")] + quoted(item, rng.choice(['"', "'"])) + [T("\n")]
    return [T(item.name.upper() + "=")] + item.raw() + [T("\n")]


def set_env(rng, items):
    out = [T(rng.choice(["# .env\n", "# copied from production, do not commit\n", "", "### staging ###\n"]))]
    for it in items:
        if rng.random() < 0.3:
            out.append(T(rng.choice(["DEBUG=false\n", "PORT=8080\n", "LOG_LEVEL=info\n", "\n", "# rotated monthly\n"])))
        out += env_line(rng, it)
    return out


def set_shell(rng, items):
    out = [T(rng.choice(["#!/bin/sh\n", "$ cat ~/.bashrc | tail\n", "", "set -e\n"]))]
    for it in items:
        if it.multiline:
            out += [T("export %s='" % it.name.upper())] + it.raw() + [T("'\n")]
        elif it.spaces or rng.random() < 0.6:
            out += [T("export %s=\"" % it.name.upper())] + it.raw() + [T('"\n')]
        else:
            out += [T("export %s=" % it.name.upper())] + it.raw() + [T("\n")]
    if rng.random() < 0.3:
        out.append(T("./deploy.sh --region eu-west-1\n"))
    return out


def set_json(rng, items):
    indent = rng.choice(["  ", "    ", "\t"])
    out = [T("{\n")]
    if rng.random() < 0.5:
        out.append(T('%s"type": "%s",\n' % (indent, rng.choice(["service_account", "config", "credentials"]))))
    for i, it in enumerate(items):
        out += [T('%s"%s": "' % (indent, it.name.lower()))] + it.escaped() + [T('"')]
        out.append(T(",\n" if i + 1 < len(items) else "\n"))
    out.append(T("}\n"))
    return out


def set_json_compact(rng, items):
    out = [T('{"ok":true,')]
    for i, it in enumerate(items):
        out += [T('"%s":"' % it.name.lower())] + it.escaped() + [T('"' + ("," if i + 1 < len(items) else ""))]
    out.append(T("}\n"))
    return out


def set_yaml(rng, items):
    out = [T(rng.choice(["---\n", "apiVersion: v1\nkind: Secret\nstringData:\n", "production:\n", ""]))]
    ind = "  " if out[0][0] in ("apiVersion: v1\nkind: Secret\nstringData:\n", "production:\n") else ""
    for it in items:
        key = it.name.lower()
        if it.multiline:
            out += [T("%s%s: |\n%s  " % (ind, key, ind))] + it.raw(ind + "  ") + [T("\n")]
        elif it.spaces or rng.random() < 0.4:
            out += [T("%s%s: \"" % (ind, key))] + it.raw() + [T('"\n')]
        else:
            out += [T("%s%s: " % (ind, key))] + it.raw() + [T("\n")]
    return out


def set_toml(rng, items):
    out = [T(rng.choice(["[credentials]\n", "[default]\n", "[service.auth]\n"]))]
    for it in items:
        if it.multiline:
            out += [T('%s = """\n' % it.name.lower())] + it.raw() + [T('\n"""\n')]
        else:
            out += [T('%s = "' % it.name.lower())] + it.raw() + [T('"\n')]
    return out


def set_python(rng, items):
    out = [T(rng.choice(["import os\n\n", "# settings.py\n", ">>> "]))]
    for it in items:
        if it.multiline and rng.random() < 0.5:
            out += [T('%s = """' % it.name.upper())] + it.raw() + [T('\n"""\n')]
        elif rng.random() < 0.3 and not it.multiline:
            out += [T("client = Client(%s='" % it.name.lower())] + it.raw() + [T("')\n")]
        else:
            out += [T('%s = "' % it.name.upper())] + it.escaped() + [T('"\n')]
    return out


def set_js(rng, items):
    out = [T(rng.choice(["// config.js\n", "", "'use strict';\n"]))]
    for it in items:
        var = re.sub(r"_(.)", lambda m: m.group(1).upper(), it.name.lower())
        if it.multiline and rng.random() < 0.5:
            out += [T("const %s = `" % var)] + it.raw() + [T("`;\n")]
        else:
            q = rng.choice(["'", '"'])
            out += [T("const %s = %s" % (var, q))] + it.escaped() + [T(q + ";\n")]
    if rng.random() < 0.4:
        out.append(T("module.exports = { ready: true };\n"))
    return out


def set_go(rng, items):
    out = [T("func init() {\n")]
    for it in items:
        if it.multiline:
            out += [T('\tos.Setenv("%s", `' % it.name.upper())] + it.raw() + [T("`)\n")]
        else:
            out += [T('\tos.Setenv("%s", "' % it.name.upper())] + it.raw() + [T('")\n')]
    out.append(T("}\n"))
    return out


def set_xml(rng, items):
    out = [T("<configuration>\n")]
    for it in items:
        tag = re.sub(r"_(.)", lambda m: m.group(1).upper(), it.name.lower())
        out += [T("  <%s>" % tag)] + it.raw() + [T("</%s>\n" % tag)]
    out.append(T("</configuration>\n"))
    return out


def set_csv(rng, items):
    out = [T(rng.choice(["id,service,value,created\n", "row;name;secret;date\n"]))]
    sep = "," if out[0][0].startswith("id") else ";"
    for i, it in enumerate(items, 1):
        out.append(T("%d%s%s%s" % (i, sep, it.what.replace(" ", "_"), sep)))
        if it.multiline or rng.random() < 0.3:
            out += [T('"')] + it.raw() + [T('"')]
        else:
            out += it.raw()
        out.append(T("%s%d-%02d-%02d\n" % (sep, rng.randint(2019, 2026), rng.randint(1, 12), rng.randint(1, 28))))
    return out


def set_people_csv(rng, items):
    out = [T("name,contact,notes\n")]
    for it in items:
        name = rng.choice(FIRST).title() + " " + rng.choice(LAST).title()
        out += [T(name + ",")] + ([T('"')] + it.raw() + [T('"')] if rng.random() < 0.4 else it.raw())
        out.append(T(",%s\n" % rng.choice(["VIP", "", "call back", "moved to Berlin", "paid"])))
    return out


def set_log(rng, items):
    out = []
    for it in items:
        ts = "%d-%02d-%02dT%02d:%02d:%02d.%03dZ" % (rng.randint(2023, 2026), rng.randint(1, 12), rng.randint(1, 28),
                                                    rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59),
                                                    rng.randint(0, 999))
        level = rng.choice(["INFO", "DEBUG", "WARN", "ERROR"])
        out += [T("%s %s [worker-%d] %s " % (ts, level, rng.randint(1, 9), rng.choice(
            ["loaded", "using", "auth failed for", "retrying with"])) + "%s=" % it.name.lower())]
        out += it.escaped() if not it.spaces else quoted(it)
        out.append(T(" attempt=%d\n" % rng.randint(1, 5)))
    return out


def set_http(rng, items):
    out = [T("%s /v1/%s HTTP/1.1\nHost: api.%s\n" % (rng.choice(["GET", "POST"]), rng.choice(["messages", "charges", "models"]),
                                                  rng.choice(["example.com", "example.org"])))]
    for it in items:
        if it.kind is None:
            # Nothing that is not a credential stands where one is expected.
            out += [T(rng.choice(["X-Request-Id: ", "If-None-Match: ", "X-Trace: "]))] + it.raw() + [T("\n")]
            continue
        hdr = rng.choice(["Authorization: Bearer ", "Authorization: token ", "X-Api-Key: ", "Cookie: session="])
        alt = {"Authorization: Bearer ": ["auth-header"], "Authorization: token ": ["auth-header"],
               "X-Api-Key: ": ["secret"]}.get(hdr)
        out += [T(hdr)] + (with_extras(it.raw(), alt=alt) if alt else it.raw()) + [T("\n")]
    out.append(T("Accept: application/json\n"))
    return out


def set_url(rng, items):
    out = []
    for it in items:
        if it.kind == "url-password" or (it.segs and it.segs[0][1] and it.segs[0][1][1] == "url-without-password"):
            out += [T(rng.choice(["", "GET ", "curl -s ", "Fetching ", "url = "]))] + it.raw() + [T("\n")]
        else:
            # Only a credential is given to a parameter that names one.
            credential = it.kind and it.kind not in ("email", "phone", "card-number", "iban")
            param = rng.choice(["key", "access_token", "token", "api_key", "auth"] if credential else ["ref", "id", "q"])
            out += [T("https://api.%s/v2/items?%s=" % (rand_domain(rng), param))] + it.raw() + [
                T(rng.choice(["&page=2\n", "\n", "&format=json\n"]))]
    return out


def set_markdown_table(rng, items):
    out = [T("| what | value |\n|---|---|\n")]
    for it in items:
        out += [T("| %s | " % it.what)] + ([T("`")] + it.raw() + [T("`")] if rng.random() < 0.5 else it.raw())
        out.append(T(" |\n"))
    return out


def set_vcard(rng, items):
    out = [T("BEGIN:VCARD\nVERSION:3.0\nFN:%s %s\n" % (rng.choice(FIRST).title(), rng.choice(LAST).title()))]
    for it in items:
        field = {"email": "EMAIL;TYPE=work:", "phone": "TEL;TYPE=cell:"}.get(it.kind, "NOTE:")
        out += [T(field)] + it.raw() + [T("\n")]
    out.append(T("END:VCARD\n"))
    return out


def set_mail_header(rng, items):
    out = []
    for it in items:
        out += [T(rng.choice(["From: ", "To: ", "Cc: ", "Reply-To: "]) + rng.choice(FIRST).title() + " <")]
        out += it.raw() + [T(">\n")]
    out.append(T("Subject: Re: access for the new repo\n"))
    return out


def set_special(rng, items):
    """Files that exist for one kind of secret."""
    out = []
    for it in items:
        if it.kind == "npm-token":
            out += [T("//registry.npmjs.org/:_authToken=")] + with_extras(it.raw(), alt=["secret"]) + [T("\n")]
        elif it.kind == "pypi-token":
            out += [T("[pypi]\nusername = __token__\npassword = ")] + with_extras(it.raw(), alt=["password"]) + [T("\n")]
        elif it.kind == "aws-access-key-id":
            out += [T("[default]\naws_access_key_id = ")] + it.raw() + [
                T("\naws_secret_access_key = "), F("aws-secret-access-key", credentials.aws_secret(rng),
                                                     form="credentials-file"), T("\n")]
        elif it.kind == "private-key" and rng.random() < 0.5:
            out += [T("$ cat ~/.ssh/id_%s\n" % rng.choice(["rsa", "ed25519", "ecdsa"]))] + it.raw() + [T("\n")]
        elif it.kind == "private-key":
            # A cloud service-account file: the key escaped on one line among its fields.
            project = "-".join(rng.choice(SYLL) * 2 for _ in range(2)) + "-%d" % rng.randint(100000, 999999)
            account = rng.choice(["deploy", "ci-runner", "backup", "exporter"])
            out += [T('{\n  "type": "service_account",\n  "project_id": "%s",\n  "private_key_id": "' % project),
                    N("sha-hash", rand_str(rng, HEX, 40)), T('",\n  "private_key": "')] + it.escaped()
            out += [T('",\n  "client_email": "'), F("email", "%s@%s.iam.gserviceaccount.com" % (account, project)),
                    T('",\n  "client_id": "%s",\n  "token_uri": "https://oauth2.googleapis.com/token"\n}\n'
                      % digits(rng, 21))]
        elif it.kind == "card-number":
            out += [T("Card: ")] + it.raw() + [T("  Exp: %02d/%02d  Name: %s\n" % (rng.randint(1, 12), rng.randint(26, 31),
                                                                                rng.choice(LAST).upper()))]
        elif it.kind == "iban":
            out += [T("Beneficiary: %s %s\nIBAN: " % (rng.choice(FIRST).title(), rng.choice(LAST).title()))] + it.raw() + [
                T("\nBIC: %s\n" % rand_str(rng, string.ascii_uppercase, 8))]
        else:
            out += [T("%s: " % it.name)] + it.raw() + [T("\n")]
    return out


PROSE = [
    "Here is the {what} from the staging box: {v}",
    "I think the problem is that {v} expired yesterday.",
    "Can you check why {v} is rejected? It worked this morning.",
    "Use {v} for now, I'll rotate it after the demo.",
    "The {what} ({v}) was committed by mistake, please revoke it.",
    "It was \"{v}\", see the thread above.",
    "-> {v} <-",
    "{what}: {v}.",
    "{v}",
    "Der Schlüssel lautet „{v}“ – bitte nicht weitergeben.",
    "Voici la valeur : {v} (à changer après la démo).",
    "认证信息是 {v}，请勿外传。",
    "Значение: «{v}» — не публиковать.",
    "設定値：{v}　です。",
    "🔑 {v} 🙈",
    "Hi team,\n\nafter the migration the {what} is {v}\n\nCheers",
    "> {v}\n\nQuoted from the ticket, sorry.",
]
PROSE_EMAIL = ["Write to {v} if anything breaks.", "Mail {v} for access.", "Kontakt: {v}", "Contact {v}, please.",
               "Envoyez un message à {v} s'il vous plaît.", "mailto:{v}", "<{v}>"]
PROSE_PHONE = ["Call me on {v} after lunch.", "Tel. {v}", "Phone: {v}", "Ruf mich an: {v}!",
               "Mon numéro : {v}.", "Reach the on-call engineer at {v} (night shift)."]
PROSE_CARD = ["Charge it to {v}, expiry in August.", "Card {v} was declined twice.", "Kartennummer: {v}"]
PROSE_IBAN = ["Please transfer the deposit to IBAN {v} by Friday.", "Bankverbindung: {v}",
              "IBAN : {v} (compte joint)"]
PROSE_MULTI = ["Here is the key, I pasted it from the server:\n\n{v}\n\nLet me know if it works.",
               "{v}", "The old one was:\n{v}\nwhich is now revoked, I hope.",
               "Voici la clé :\n\n{v}\n\nmerci d'avance."]


def set_prose(rng, items):
    out = []
    for it in items:
        if it.multiline:
            t = rng.choice(PROSE_MULTI)
        elif it.kind == "email":
            t = rng.choice(PROSE_EMAIL + PROSE[:6])
        elif it.kind == "phone":
            t = rng.choice(PROSE_PHONE)
        elif it.kind == "card-number":
            t = rng.choice(PROSE_CARD + PROSE[:3])
        elif it.kind == "iban":
            t = rng.choice(PROSE_IBAN + PROSE[:3])
        else:
            t = rng.choice(PROSE)
        pre, post = t.split("{v}")
        pre = pre.replace("{what}", it.what)
        post = post.replace("{what}", it.what)
        out += [T(pre)] + it.raw() + [T(post + "\n")]
        if rng.random() < 0.4:
            out.append(T("\n"))
    return out


def set_truncated_paste(rng, items):
    out = [T("I only have part of it, the rest was cut off:\n\n")]
    for it in items:
        out += it.raw() + [T("\n\n(the paste ends here, the rest was lost in the copy)\n")]
    return out


SETTINGS = {
    # name: (function, takes multi-line items, takes values with spaces)
    "env": (set_env, True, True), "shell": (set_shell, True, True), "json": (set_json, True, True),
    "json-compact": (set_json_compact, True, True), "yaml": (set_yaml, True, True),
    "toml": (set_toml, True, True), "python": (set_python, True, True), "js": (set_js, True, True),
    "go": (set_go, True, True), "xml": (set_xml, True, True), "csv": (set_csv, True, True),
    "log": (set_log, False, True), "http": (set_http, False, False), "url": (set_url, False, False),
    "markdown": (set_markdown_table, False, True), "prose": (set_prose, True, True),
    "special": (set_special, True, True),
}
PERSONAL_SETTINGS = {"people-csv": set_people_csv, "vcard": set_vcard, "mail-header": set_mail_header,
                     "truncated-paste": set_truncated_paste}


def pick_setting(rng, item):
    if item.kind == "snippet":
        return "snippet"
    if item.kind in ("email",) and rng.random() < 0.35:
        return rng.choice(["vcard", "mail-header", "people-csv"])
    if item.kind in ("phone", "iban", "card-number") and rng.random() < 0.35:
        return rng.choice(["people-csv", "vcard"]) if item.kind == "phone" else "people-csv"
    if item.kind in ("npm-token", "pypi-token", "aws-access-key-id", "card-number", "iban") and rng.random() < 0.2:
        return "special"
    if item.kind == "url-password" and rng.random() < 0.35:
        return "url"
    names = [n for n, (_, ml, sp) in SETTINGS.items()
             if (ml or not item.multiline) and (sp or not item.spaces) and n != "special"
             and (n != "url" or item.urlsafe) and (n != "http" or item.kind not in ("email", "phone", "card-number", "iban", "private-key",
                                                 "url-password"))]
    if item.multiline and item.kind == "private-key":
        names += ["json", "json", "prose", "special", "yaml"]
    return rng.choice(names)


def set_snippet(rng, items):
    """Snippets written whole by their maker, one after the other."""
    out = []
    for it in items:
        out += it.segs
    return out


def retag(tag, setting):
    extras = extras_of(tag)
    if setting == "snippet":
        where = extras.get("form", "snippet")
    else:
        where = "/".join((setting,) + tuple(x for x in tag[2:] if isinstance(x, str)))
    return tag[:2] + (where, extras)


def render(rng, setting, items):
    """The snippet's segments, each planted value's tag naming the setting."""
    if setting == "snippet":
        fn = set_snippet
    else:
        fn = PERSONAL_SETTINGS[setting] if setting in PERSONAL_SETTINGS else SETTINGS[setting][0]
    segs = fn(rng, items)
    return [(t, retag(tag, setting)) if tag and tag[0] == "f" else (t, tag) for t, tag in segs]


# ---------------------------------------------------------------------------
# Snippets written whole: the credentials without a prefix, identity numbers, the new
# separators and phone formats, addresses in any script, the named false alarms.

def luhn13(rng):
    return luhn_complete("4" + "".join(rng.choice(DIGITS) for _ in range(11)))


def iban_plain(rng):
    country = rng.choice(sorted(IBAN_FORMATS))
    b = bban(rng, IBAN_FORMATS[country])
    return country + iban_check(country, b) + b


def snippet_maker(what):
    """The maker of a snippet named in a plan: c: a credential, cn: its negatives, id: a valid
    identity number of a scheme, idn: a look-alike failing its check, idc: a context-only number
    without its word, sep: a value grouped with another space, fmt: a phone format, alarm: a
    named false alarm."""
    group, _, name = what.partition(":")
    if group == "c":
        return credentials.PLANTERS[name]
    if group == "cn":
        return credentials.NEGATORS[name]
    if group == "id":
        return lambda rng: personal.plant_national_id(rng, name)
    if group == "idn":
        return lambda rng: personal.negative_national_id(rng, name)
    if group == "idc":
        return lambda rng: personal.negative_context_missing(rng, name)
    if group == "sep":
        kind, sep = name.split("/")
        if kind == "card-number":
            return lambda rng: personal.card_with(rng, card_digits, sep)
        if kind == "iban":
            return lambda rng: personal.iban_with(rng, iban_plain, sep)
        return lambda rng: personal.phone_with(rng, sep)
    if group == "fmt":
        return lambda rng: personal.phone_format(rng, name)
    if group == "email":
        return personal.email_non_ascii
    if group == "alarm":
        return {"test-card": personal.alarm_test_card, "coordinates": personal.alarm_coordinates,
                "ssn": personal.alarm_ssn_literal,
                "order-path": lambda rng: personal.alarm_order_path(rng, luhn13)}[name]
    raise KeyError(what)


SNIPPET_COUNTS = {
    "c:password": 320, "c:secret": 260, "c:aws-secret-access-key": 160, "c:azure-storage-key": 130,
    "c:auth-header": 200, "c:slack-webhook": 130, "c:oauth-user": 80, "c:putty": 80,
    "cn:password": 220, "cn:secret": 180, "cn:aws-secret-access-key": 60, "cn:azure-storage-key": 40,
    "cn:auth-header": 80, "cn:slack-webhook": 40, "cn:url-placeholder": 60,
    "email:non-ascii": 200,
    "alarm:test-card": 100, "alarm:order-path": 60, "alarm:coordinates": 50, "alarm:ssn": 30,
}
SNIPPET_COUNTS.update({"id:" + s: 60 for s in personal.SCHEMES})
SNIPPET_COUNTS.update({"idn:" + s: 25 for s in personal.SCHEMES})
SNIPPET_COUNTS.update({"idc:" + s: 40 for s in personal.CONTEXT_ONLY})
SNIPPET_COUNTS.update({"sep:%s/%s" % (k, s): 40 for k in ("card-number", "iban", "phone") for s in personal.SEPARATORS})
SNIPPET_COUNTS.update({"fmt:" + f: 35 for f in personal.PHONE_FORMATS})


# ---------------------------------------------------------------------------
# Base text from installed Debian packages.

BASE_GLOBS = [
    "/usr/share/common-licenses/*", "/usr/share/doc/*/copyright", "/usr/share/doc/*/changelog.Debian.gz",
    "/usr/share/doc/*/changelog.gz", "/usr/share/doc/*/README*", "/usr/share/doc/*/NEWS*",
    "/usr/share/man/man1/*.gz", "/usr/share/man/man5/*.gz", "/usr/share/man/man8/*.gz",
]
BASE_ETC = ["/etc/adduser.conf", "/etc/deluser.conf", "/etc/debconf.conf", "/etc/gai.conf", "/etc/mke2fs.conf",
            "/etc/nsswitch.conf", "/etc/sysctl.conf", "/etc/ucf.conf", "/etc/xattr.conf", "/etc/e2scrub.conf",
            "/etc/services", "/etc/protocols", "/etc/logrotate.conf", "/etc/host.conf", "/etc/pam.conf"]

# What would make a Debian text carry a finding of a high-confidence kind by
# itself; such texts are left out so that the background holds none.
SUSPICIOUS = re.compile(
    r"-----BEGIN|(?:AKIA|ASIA)[A-Z2-7]{16}|gh[pousr]_[A-Za-z0-9]{30}|github_pat_|gl(?:pat|dt|rt)-|xox[bpars]-|"
    r"xapp-|[sr]k_live_|AIza[\w-]{30}|sk-[\w-]{20}|hf_[A-Za-z]{30}|npm_[A-Za-z0-9]{30}|pypi-AgE|SG\.[\w-]{20}|"
    r"eyJ[\w-]{8}|://[^\s/@:\"'<>]*:[^\s/@\"'<>]*@")
DIGIT_RUN = re.compile(r"(?<![\d])\d(?:[ -]?\d){12,18}(?![\d])")
IBANISH = re.compile(r"\b[A-Z]{2}\d\d(?: ?[A-Z0-9]){11,30}\b")
EMAIL = re.compile(r"(?<![\w.+%-])[A-Za-z0-9][A-Za-z0-9._%+-]*@(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+"
                   r"[A-Za-z]{2,}(?![\w-])")
AT_WORD = re.compile(r"[\w.+-]+@[\w.-]+")
# What would carry a credential without a prefix, or name an identity number.
SUSPICIOUS_GENERIC = re.compile(
    r"(?i)(?:pass(?:word|wd|phrase)?|pwd|secret|token|api_?key|_key)[\"']?\s*[:=]\s*[\"']?[^\s\"',;]{3}|"
    r"--password[= ]\S|authorization:|accountkey=|sharedaccesskey=|hooks\.slack\.com|(?:\s-u|--user)\s+\S+:\S|"
    r"putty-user-key-file|x-oauth-basic|\bBSN\b|burgerservicenummer|steuer-id|\bIdNr|\bCPF\b|aadhaar")
# Formatted identity numbers, each with its check.
ID_SHAPES = [
    (re.compile(r"(?<![\d-])\d{3}-\d{2}-\d{4}(?![\d-])"), personal.CHECKS["us-ssn"]),
    (re.compile(r"\b[A-Z]{2} ?\d\d ?\d\d ?\d\d ?[A-D]\b"), personal.CHECKS["uk-nino"]),
    (re.compile(r"(?<![\d -])\d{3}[ -]\d{3}[ -]\d{3}(?![\d -])"), personal.CHECKS["ca-sin"]),
    (re.compile(r"\b[12] ?\d\d ?\d\d ?(?:\d\d|2[AB]) ?\d{3} ?\d{3} ?\d\d\b"), personal.CHECKS["fr-nir"]),
    (re.compile(r"\b(?:\d{8}|[XYZ]\d{7})-?[A-Z]\b"), personal.CHECKS["es-dni"]),
    (re.compile(r"\b[A-Z]{6}\d\d[A-Z]\d\d[A-Z]\d{3}[A-Z]\b"), personal.CHECKS["it-codice-fiscale"]),
    (re.compile(r"(?<![\d ])[2-9]\d{3} \d{4} \d{4}(?![\d ])"), personal.CHECKS["in-aadhaar"]),
    (re.compile(r"\d{3}\.\d{3}\.\d{3}-\d\d"), personal.CHECKS["br-cpf"]),
]


def base_paths():
    paths = set()
    for g in BASE_GLOBS:
        paths.update(glob.glob(g))
    paths.update(p for p in BASE_ETC if os.path.isfile(p))
    return sorted(p for p in paths if os.path.isfile(p))


def read_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read(400_000)
        if path.endswith(".gz"):
            data = gzip.decompress(data)[:400_000]
        text = data.decode("utf-8")
    except (OSError, UnicodeDecodeError, EOFError, gzip.BadGzipFile, zlib.error):
        return None
    if "\0" in text or len(text) < 200:
        return None
    return text.replace("\r\n", "\n")


def background_is_clean(text):
    if SUSPICIOUS.search(text) or SUSPICIOUS_GENERIC.search(text):
        return False
    for pattern, check in ID_SHAPES:
        if any(check(m.group()) for m in pattern.finditer(text)):
            return False
    for m in DIGIT_RUN.finditer(text):
        d = re.sub(r"\D", "", m.group())
        if luhn_ok(d):
            return False
    for m in IBANISH.finditer(text):
        s = m.group().replace(" ", "")
        if s[:2] in IBAN_LENGTHS:
            for n in range(15, len(s) + 1):
                if iban_ok(s[:n]):
                    return False
    return True


def base_text(rng, paths, budget):
    """Real text of about `budget` bytes, cut at line boundaries."""
    parts = []
    size = 0
    tries = 0
    while size < budget and tries < 60:
        tries += 1
        text = read_text(rng.choice(paths))
        if text is None:
            continue
        lines = text.split("\n")
        start = rng.randrange(len(lines)) if len(lines) > 40 and rng.random() < 0.7 else 0
        chunk = []
        chunk_size = 0
        for line in lines[start:]:
            n = len(line.encode()) + 1
            if size + chunk_size + n > budget:
                break
            chunk.append(line)
            chunk_size += n
        piece = "\n".join(chunk)
        if not piece.strip() or not background_is_clean(piece):
            continue
        # Changelogs and copyright files sign every entry; left as they come,
        # their addresses would outnumber everything planted.
        if len(EMAIL.findall(piece)) > 2 and rng.random() < 0.97:
            continue
        parts.append(piece + "\n")
        size += chunk_size + 1
        if size > budget * 0.8:
            break
    return "\n".join(parts)


PHONE_REGIONS = ["US", "GB", "DE", "FR", "AU", "BR", "IN"]


def annotate_base(text):
    """Labels the e-mail addresses already in a Debian text; marks the rest
    of what may be read as an address or a phone number as undecided."""
    ann = []
    emails = [(m.start(), m.end()) for m in EMAIL.finditer(text)]
    for s, e in emails:
        ann.append(("f", "email", s, e))
    for m in AT_WORD.finditer(text):
        if not any(s < m.end() and m.start() < e for s, e in emails):
            ann.append(("i", "email", max(0, m.start() - 1), min(len(text), m.end() + 1)))
    seen = set()
    for region in PHONE_REGIONS:
        try:
            for m in phonenumbers.PhoneNumberMatcher(text, region, leniency=phonenumbers.Leniency.POSSIBLE):
                if (m.start, m.end) not in seen:
                    seen.add((m.start, m.end))
                    ann.append(("i", "phone", m.start, m.end))
        except Exception:  # the matcher's own limits; the text stays unannotated for phones
            pass
    return ann


# ---------------------------------------------------------------------------
# Samples.

def size_target(rng):
    r = rng.random()
    if r < 0.25:
        return rng.randint(150, 2000)
    if r < 0.65:
        return rng.randint(2000, 12000)
    if r < 0.9:
        return rng.randint(12000, 40000)
    return rng.randint(50000, MAX_BYTES - 200)


def build_sample(spec):
    index, seed, plan, paths = spec
    rng = random.Random("%d/%d" % (seed, index))
    items = []
    for what in plan:
        if what in SNIPPET_COUNTS:
            items.append(Item("snippet", segs=snippet_maker(what)(rng), name="", what=""))
        elif what in PLANTERS:
            if what == "private-key":
                items.append(gen_private_key(rng, truncated=rng.random() < 0.12))
            else:
                items.append(PLANTERS[what](rng))
        else:
            items.append(NEGATORS[what](rng))
    rng.shuffle(items)
    expected = {}
    for it in items:
        for _, tag in (it.segs if it.segs is not None else [(None, it.tag)]):
            if tag and tag[0] == "f":
                expected[tag[1]] = expected.get(tag[1], 0) + 1
    # Group the items into snippets, each in one setting.
    snippets = []
    inlines = []
    truncated = [it for it in items if it.kind == "private-key" and not it.lines[-1].startswith("-----END")]
    for it in truncated:
        items.remove(it)
        snippets.append(render(rng, "truncated-paste", [it]))
        inlines.append(False)
    while items:
        first = items.pop(0)
        setting = pick_setting(rng, first)
        group = [first]
        for it in list(items):
            if len(group) >= 6 or rng.random() < 0.4:
                break
            ok = it.kind != "snippet" and (
                (setting in PERSONAL_SETTINGS and it.kind in ("email", "phone", "card-number", "iban")
                 and it.lines is None) or (setting in SETTINGS and setting not in ("special", "url", "http") and
                                           (SETTINGS[setting][1] or not it.multiline) and
                                           (SETTINGS[setting][2] or not it.spaces)))
            if ok:
                group.append(it)
                items.remove(it)
        snippets.append(render(rng, setting, group))
        inlines.append(setting == "prose" and len(group) == 1 and not first.multiline and rng.random() < 0.5)
    crlf = rng.random() < 0.08
    snippet_bytes = sum(len(t.encode()) + 2 * t.count("\n") for s in snippets for t, _ in s)
    budget = max(0, min(size_target(rng), MAX_BYTES - 64) - snippet_bytes - 4 * len(snippets))
    bg = base_text(rng, paths, budget) if budget > 0 else ""
    if crlf:
        bg = bg.replace("\n", "\r\n")
        # The carriage returns take room the budget did not count: give back whole lines.
        while len(bg.encode()) > budget:
            bg = bg[:bg.rindex("\r\n", 0, len(bg) - 2) + 2] if "\r\n" in bg[:-2] else ""
    # Insert each snippet at a line boundary of the background, or a sentence
    # of prose after a full stop inside one of its lines.
    cuts = [0] + [m.end() for m in re.finditer("\n", bg)]
    stops = [m.end() for m in re.finditer(r"[a-z]\. (?=[A-Z])", bg)]
    placed = []
    for snippet, inline in zip(snippets, inlines):
        if inline and stops:
            placed.append((rng.choice(stops), True, snippet))
        else:
            placed.append((rng.choice(cuts), False, snippet))
    placed.sort(key=lambda p: p[0])
    segs = []
    prev = 0
    for point, inline, snippet in placed:
        if point > prev:
            segs.append((bg[prev:point], "base"))
        if inline:
            while snippet[-1][1] is None and not snippet[-1][0].strip():
                snippet = snippet[:-1]
            if snippet[-1][1] is None:
                snippet = snippet[:-1] + [T(snippet[-1][0].rstrip("\n"))]
            segs += snippet + [T(" ")]
        else:
            segs.append(T(rng.choice(["", "\n", "\n"]) if point > 0 else ""))
            segs += snippet
            segs.append(T(rng.choice(["", "\n"])))
        prev = point
    if prev < len(bg):
        segs.append((bg[prev:], "base"))
    result = assemble(segs, crlf)
    planted = [f["kind"] for f in result[1] if f["origin"] == "planted"]
    for kind, n in expected.items():
        assert planted.count(kind) >= n, (kind, planted.count(kind), n)
    return index, result


AWS_SECRET_SHAPE = re.compile(rb"(?<![A-Za-z0-9/+])[A-Za-z0-9/+]{40}(?![A-Za-z0-9/+=])")


def after_aws_key_ids(data, findings, ignore):
    """Forty characters of an AWS secret's alphabet within three lines after a key ID are read
    as its secret, whatever was planted there: a label there may also be reported as one, and
    anything else there counts neither way."""
    for kid in [f for f in findings if f["kind"] == "aws-access-key-id"]:
        end = kid["end"]
        for _ in range(4):
            nl = data.find(b"\n", end)
            end = len(data) if nl < 0 else nl + 1
        for m in AWS_SECRET_SHAPE.finditer(data, kid["end"], end):
            same = [f for f in findings if (f["start"], f["end"]) == m.span()]
            if same:
                for f in same:
                    if f["kind"] != "aws-secret-access-key" and "aws-secret-access-key" not in f.get("alt", []):
                        f["alt"] = f.get("alt", []) + ["aws-secret-access-key"]
            else:
                ignore.append({"kind": "aws-secret-access-key", "start": m.start(), "end": m.end()})


# What a label and a negative carry beyond their span (see segments.py).
LABEL_EXTRAS = ("facet", "scheme", "alt", "alarm")
NEGATIVE_EXTRAS = ("scheme", "alarm", "gate")


def assemble(segs, crlf):
    out = []
    pos = 0
    findings, ignore, negatives = [], [], []
    for text, tag in segs:
        if tag == "base":
            for typ, kind, s, e in annotate_base(text):
                bs = pos + len(text[:s].encode())
                be = pos + len(text[:e].encode())
                if typ == "f":
                    findings.append({"kind": kind, "start": bs, "end": be, "origin": "text"})
                else:
                    ignore.append({"kind": kind, "start": bs, "end": be})
            b = text.encode()
        else:
            if crlf:
                text = text.replace("\n", "\r\n")
            b = text.encode()
            extras = extras_of(tag) if tag else {}
            if tag and tag[0] == "f":
                label = {"kind": tag[1], "start": pos, "end": pos + len(b), "origin": "planted",
                         "setting": tag[2] if len(tag) > 2 and isinstance(tag[2], str) else ""}
                label.update({k: v for k, v in extras.items() if k in LABEL_EXTRAS and v})
                if "ends_with" in extras:
                    tail = extras["ends_with"].replace("\n", "\r\n") if crlf else extras["ends_with"]
                    label["ends"] = [pos + len(b) + len(tail.encode())]
                findings.append(label)
            elif tag and tag[0] == "n":
                neg = {"what": tag[1], "start": pos, "end": pos + len(b)}
                neg.update({k: v for k, v in extras.items() if k in NEGATIVE_EXTRAS and v})
                negatives.append(neg)
                # The user@host of an address without a password reads as an
                # e-mail address too; whether to mark it is left open.
                m = re.search(r"(?<=//)[^/:@]+@[^/:@]+", text) if tag[1] == "url-without-password" else None
                if m:
                    ignore.append({"kind": "email", "start": pos + len(text[:m.start()].encode()),
                                   "end": pos + len(text[:m.end()].encode())})
        out.append(b)
        pos += len(b)
    data = b"".join(out)
    assert len(data) <= MAX_BYTES and b"\0" not in data, len(data)
    assert data.strip(), "a blank sample would be refused"
    for f in findings:
        assert data[f["start"]:f["end"]].strip() == data[f["start"]:f["end"]]
        if f["origin"] == "planted":
            check_planted(data, f)
    after_aws_key_ids(data, findings, ignore)
    findings.sort(key=lambda f: (f["start"], f["end"], f["kind"]))
    return data, findings, ignore, negatives


# The published shapes, read independently of how the values above are made,
# so that a slip in a generator fails here rather than as a detector's miss.
SHAPES = {
    "aws-access-key-id": r"(?:AKIA|ASIA)[A-Z2-7]{16}",
    "github-token": r"gh[pousr]_[A-Za-z0-9]{36}|github_pat_[A-Za-z0-9]{22}_[A-Za-z0-9]{59}",
    "gitlab-token": r"gl(?:pat|dt|rt)-[A-Za-z0-9_-]{20,}",
    "slack-token": r"xox[bpars]-(?:[0-9]+-)+[A-Za-z0-9]+|xapp-1-[A-Z0-9]+-[0-9]+-[0-9a-f]{64}",
    "stripe-key": r"[sr]k_live_[A-Za-z0-9]{24,}",
    "google-api-key": r"AIza[A-Za-z0-9_-]{35}",
    "openai-key": r"sk-(?:proj-|svcacct-|admin-)?[A-Za-z0-9_-]*T3BlbkFJ[A-Za-z0-9_-]*",
    "anthropic-key": r"sk-ant-(?:api03|admin01)-[A-Za-z0-9_-]{93}AA",
    "huggingface-token": r"hf_[A-Za-z]{34}",
    "npm-token": r"npm_[A-Za-z0-9]{36}",
    "pypi-token": r"pypi-AgE[A-Za-z0-9_-]{47,}",
    "sendgrid-key": r"SG\.[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43}",
    "jwt": r"eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+",
    "url-password": r"[A-Za-z0-9._~!*%-]+",
    "email": r"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}",
    "private-key": r"-----BEGIN [A-Z ]*PRIVATE KEY-----[\sA-Za-z0-9+/=:,\\-]*(?:-----END [A-Z ]*PRIVATE KEY-----|[A-Za-z0-9+/=])",
    "card-number": r"[0-9]+(?:[ -][0-9]+)*",
    "iban": r"[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{1,4})+",
    "phone": r"\+?[0-9 ().-]+",
    "password": r"[^\s\"'<>;]+",
    "secret": r"[A-Za-z0-9+/=_.-]{8,256}",
    "aws-secret-access-key": r"[A-Za-z0-9/+]{40}",
    "azure-storage-key": r"[A-Za-z0-9+/]{86}==|[A-Za-z0-9+/]{43}=",
    "auth-header": r"[A-Za-z0-9+/=._~-]{16,}|[a-z]+:[^\s:'\"]+",
    "slack-webhook": r"https://hooks\.slack\.com/(?:services/T[A-Z0-9]+/B[A-Z0-9]+|workflows/T[A-Z0-9]+/A[A-Z0-9]+/[0-9]+)"
                     r"/[A-Za-z0-9]{24}",
    "national-id": r"[A-Z0-9][A-Z0-9 .-]+[A-Z0-9]",
}
# Facets whose values the shapes above do not cover, with their own shape.
FACET_SHAPES = {
    "separator": r"[(+]?[0-9A-Z]+(?:[ \u00a0\u202f\u2009\u2007().-]+[0-9A-Z]+)*",
    "phone-format": r"\+?[0-9 ().-]+",
    "non-ascii": r"[^\s@<>]+@[^\s@<>]+\.[^\s@<>.]+",
    "putty": r"PuTTY-User-Key-File-[23]: [\s\S]+[A-Za-z0-9+/=]",
    "oauth-user": r"ghp_[A-Za-z0-9]{36}|[0-9a-f]{40}",
}
SPACES = re.compile(r"[ \u00a0\u202f\u2009\u2007]")
TOKEN_CHARS = set(ALNUM + "-_")


def check_planted(data, label):
    kind = label["kind"]
    text = data[label["start"]:label["end"]].decode()
    before = data[:label["start"]].decode()[-1:]
    after = data[label["end"]:].decode()[:2]
    facet = label.get("facet")
    assert re.fullmatch(FACET_SHAPES[facet] if facet in FACET_SHAPES else SHAPES[kind], text), (kind, text)
    if kind == "national-id":
        assert personal.CHECKS[label["scheme"]](text), text
    if kind in ("github-token", "npm-token") and not text.startswith("github_pat_"):
        body = text[4:]
        assert base62_crc32(body[:30]) == body[30:], text
    if kind == "jwt":
        for part in text.split(".")[:2]:
            assert isinstance(json.loads(base64.urlsafe_b64decode(part + "=" * (-len(part) % 4))), dict)
        assert after[:1] != "." or after[1:2] not in TOKEN_CHARS, text
    if kind == "card-number":
        d = re.sub(r"[ \u00a0\u202f\u2009\u2007-]", "", text)
        assert 13 <= len(d) <= 19 and luhn_ok(d), text
    if kind == "iban":
        plain = SPACES.sub("", text)
        assert iban_ok(plain) and len(plain) == IBAN_LENGTHS[text[:2]], text
    if kind == "phone" and not facet:
        us = re.fullmatch(r"\(?[2-9]\d\d\)?[ .-]?\d{3}[ .-]\d{4}", text)
        region = None if text.startswith("+") else "US" if us else None
        if region or text.startswith("+"):
            assert phonenumbers.is_valid_number(phonenumbers.parse(text, region)), text
    if facet == "oauth-user":
        assert before == "/" and after[:1] == ":", text
    elif kind == "url-password":
        assert before == ":" and after[:1] == "@", text
    elif kind in ("card-number", "phone", "iban", "national-id"):
        assert not (before.isalnum() or after[:1].isalnum()), text
    elif kind != "private-key":
        assert before not in TOKEN_CHARS and after[:1] not in TOKEN_CHARS, (kind, text, before, after)


def make_plans(rng, samples):
    pool = [k for k in KINDS if k in PLANTERS for _ in range(PLANT_COUNTS[k])]
    pool += [n for n in SNIPPET_COUNTS for _ in range(SNIPPET_COUNTS[n])]
    pool += [n for n in NEGATIVE_COUNTS for _ in range(NEGATIVE_COUNTS[n])]
    rng.shuffle(pool)
    # Uneven sizes: some samples hold one value, some a dozen, a few none.
    weights = [min(3.0, rng.expovariate(1.0)) for _ in range(samples)]  # none too big for 64 KiB
    for i in rng.sample(range(samples), samples // 30):
        weights[i] = 0.0
    total = sum(weights)
    plans = [[] for _ in range(samples)]
    cum = 0.0
    bounds = []
    for w in weights:
        cum += w
        bounds.append(cum / total * len(pool))
    j = 0
    for i, item in enumerate(pool):
        while j < samples - 1 and i >= bounds[j]:
            j += 1
        plans[j].append(item)
    # However uneven, a sample's snippets must leave room in 64 KiB: the surplus of the
    # fullest goes to the lightest that holds any.
    for plan in plans:
        while len(plan) > MAX_ITEMS:
            min((p for p in plans if p), key=len).append(plan.pop())
    return plans


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dir")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--samples", type=int, default=DEFAULT_SAMPLES)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()
    generate(args.dir, args.seed, args.samples, args.jobs)


def generate(directory, seed=DEFAULT_SEED, samples=DEFAULT_SAMPLES, jobs=None, quiet=False):
    """Writes the corpus into `directory`; returns the summary it also saves."""
    paths = base_paths()
    if not paths:
        raise SystemExit("no Debian text found under /usr/share")
    plans = make_plans(random.Random(seed), samples)
    os.makedirs(os.path.join(directory, "samples"), exist_ok=True)
    specs = [(i, seed, plan, paths) for i, plan in enumerate(plans)]
    results = [None] * samples
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for index, result in pool.map(build_sample, specs, chunksize=8):
            results[index] = result
    digest = hashlib.sha256()
    counts = {k: {"planted": 0, "text": 0} for k in KINDS}
    neg_counts = {}
    total_bytes = 0
    with open(os.path.join(directory, "labels.jsonl"), "w") as labels:
        for i, (data, findings, ignore, negatives) in enumerate(results):
            name = "%05d.txt" % i
            with open(os.path.join(directory, "samples", name), "wb") as f:
                f.write(data)
            digest.update(data)
            total_bytes += len(data)
            for f in findings:
                counts[f["kind"]][f["origin"]] += 1
            for n in negatives:
                neg_counts[n["what"]] = neg_counts.get(n["what"], 0) + 1
            labels.write(json.dumps({"sample": name, "findings": findings, "ignore": ignore,
                                     "negatives": negatives}) + "\n")
    summary = {"seed": seed, "samples": samples, "bytes": total_bytes, "sha256": digest.hexdigest(),
               "base_files": len(paths), "findings": counts, "negatives": neg_counts}
    with open(os.path.join(directory, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
    if not quiet:
        print("%d samples, %d bytes, sha256 %s" % (samples, total_bytes, summary["sha256"][:16]))
        for k in KINDS:
            print("  %-18s %4d planted %5d in the text" % (k, counts[k]["planted"], counts[k]["text"]))
        for n in sorted(neg_counts):
            print("  negative %-22s %4d" % (n, neg_counts[n]))
    return summary


if __name__ == "__main__":
    main()
