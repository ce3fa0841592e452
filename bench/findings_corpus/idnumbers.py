"""National identity numbers: each scheme's check, written from its public definition, and
makers of valid numbers and of look-alikes that fail the check.

Every maker takes a random.Random and returns the number as people write it. The checks are
used by the generator's own assertions, so that a slip here fails the corpus rather than
showing up as a detector's miss."""

import string

# --- checks -----------------------------------------------------------------


def luhn_ok(digits):
    total = 0
    for i, c in enumerate(reversed(digits)):
        d = int(c)
        if i % 2 == 1:
            d = d * 2 - 9 if d > 4 else d * 2
        total += d
    return total % 10 == 0


def ssn_ok(s):
    d = "".join(c for c in s if c.isdigit())
    if len(d) != 9:
        return False
    area, group, serial = d[:3], d[3:5], d[5:]
    return area not in ("000", "666") and area[0] != "9" and group != "00" and serial != "0000"


NINO_FIRST_BAD = set("DFIQUV")
NINO_SECOND_BAD = set("DFIOQUV")
NINO_PREFIX_BAD = {"BG", "GB", "KN", "NK", "NT", "TN", "ZZ"}


def nino_ok(s):
    s = s.replace(" ", "")
    return (len(s) == 9 and s[:2].isalpha() and s[:2].isupper() and s[2:8].isdigit() and s[8] in "ABCD"
            and s[0] not in NINO_FIRST_BAD and s[1] not in NINO_SECOND_BAD and s[:2] not in NINO_PREFIX_BAD)


def sin_ok(s):
    d = "".join(c for c in s if c.isdigit())
    return len(d) == 9 and luhn_ok(d)


def nir_key(first13):
    """The two-digit key of a French NIR: 97 minus the number mod 97, Corsica's 2A and 2B read
    as 19 and 18."""
    n = first13.upper().replace("2A", "19", 1) if first13[5:7].upper() == "2A" else first13
    n = n.upper().replace("2B", "18", 1) if first13[5:7].upper() == "2B" else n
    return "%02d" % (97 - int(n) % 97)


def nir_ok(s):
    s = s.replace(" ", "")
    return len(s) == 15 and s[0] in "12" and nir_key(s[:13]) == s[13:]


DNI_LETTERS = "TRWAGMYFPDXBNJZSQVHLCKE"


def dni_letter(number):
    return DNI_LETTERS[int(number) % 23]


def dni_ok(s):
    s = s.replace("-", "").replace(" ", "")
    if s[0] in "XYZ":
        s = str("XYZ".index(s[0])) + s[1:]
    return len(s) == 9 and s[:8].isdigit() and s[8] == dni_letter(s[:8])


CF_ODD = dict(zip("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6,
                   8, 12, 14, 16, 10, 22, 25, 24, 23]))
CF_EVEN = dict(zip("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", list(range(10)) + list(range(26))))


def cf_check(first15):
    total = sum((CF_ODD if i % 2 == 0 else CF_EVEN)[c] for i, c in enumerate(first15))
    return string.ascii_uppercase[total % 26]


def cf_ok(s):
    return len(s) == 16 and cf_check(s[:15]) == s[15]


VERHOEFF_D = [[0, 1, 2, 3, 4, 5, 6, 7, 8, 9], [1, 2, 3, 4, 0, 6, 7, 8, 9, 5], [2, 3, 4, 0, 1, 7, 8, 9, 5, 6],
              [3, 4, 0, 1, 2, 8, 9, 5, 6, 7], [4, 0, 1, 2, 3, 9, 5, 6, 7, 8], [5, 9, 8, 7, 6, 0, 4, 3, 2, 1],
              [6, 5, 9, 8, 7, 1, 0, 4, 3, 2], [7, 6, 5, 9, 8, 2, 1, 0, 4, 3], [8, 7, 6, 5, 9, 3, 2, 1, 0, 4],
              [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]]
VERHOEFF_P = [[0, 1, 2, 3, 4, 5, 6, 7, 8, 9], [1, 5, 7, 6, 2, 8, 3, 0, 9, 4], [5, 8, 0, 3, 7, 9, 6, 1, 4, 2],
              [8, 9, 1, 6, 0, 4, 3, 5, 2, 7], [9, 4, 5, 3, 1, 2, 6, 8, 7, 0], [4, 2, 8, 6, 5, 7, 3, 9, 0, 1],
              [2, 7, 9, 3, 8, 0, 6, 4, 1, 5], [7, 0, 4, 6, 9, 1, 3, 2, 5, 8]]
VERHOEFF_INV = [0, 4, 3, 2, 1, 5, 6, 7, 8, 9]


def verhoeff_ok(digits):
    c = 0
    for i, ch in enumerate(reversed(digits)):
        c = VERHOEFF_D[c][VERHOEFF_P[i % 8][int(ch)]]
    return c == 0


def verhoeff_digit(digits):
    c = 0
    for i, ch in enumerate(reversed(digits)):
        c = VERHOEFF_D[c][VERHOEFF_P[(i + 1) % 8][int(ch)]]
    return str(VERHOEFF_INV[c])


def aadhaar_ok(s):
    d = s.replace(" ", "")
    return len(d) == 12 and d.isdigit() and d[0] in "23456789" and verhoeff_ok(d)


def cpf_digits(first9):
    d = [int(c) for c in first9]
    r1 = sum(v * (10 - i) for i, v in enumerate(d)) * 10 % 11 % 10
    d.append(r1)
    r2 = sum(v * (11 - i) for i, v in enumerate(d)) * 10 % 11 % 10
    return "%d%d" % (r1, r2)


def cpf_ok(s):
    d = "".join(c for c in s if c.isdigit())
    return len(d) == 11 and len(set(d)) > 1 and cpf_digits(d[:9]) == d[9:]


def bsn_ok(s):
    d = s
    if len(d) != 9 or not d.isdigit() or d[0] == "0":
        return False
    return (sum(int(c) * w for c, w in zip(d[:8], range(9, 1, -1))) - int(d[8])) % 11 == 0


def steuer_id_check(first10):
    """ISO 7064 MOD 11,10 over the first ten digits."""
    product = 10
    for c in first10:
        s = (int(c) + product) % 10 or 10
        product = s * 2 % 11
    check = 11 - product
    return "0" if check == 10 else str(check)


def steuer_id_digits_ok(first10):
    """In the first ten digits one digit stands twice or three times (never three in a row),
    every other at most once."""
    counts = [first10.count(c) for c in set(first10)]
    repeated = [n for n in counts if n > 1]
    if len(repeated) != 1 or repeated[0] > 3:
        return False
    return not any(first10[i] == first10[i + 1] == first10[i + 2] for i in range(8))


def steuer_id_ok(s):
    return (len(s) == 11 and s.isdigit() and s[0] != "0" and steuer_id_digits_ok(s[:10])
            and steuer_id_check(s[:10]) == s[10])


# --- makers -------------------------------------------------------------------


def _digits(rng, n, first=string.digits):
    return rng.choice(first) + "".join(rng.choice(string.digits) for _ in range(n - 1))


def _other(rng, right, alphabet):
    return rng.choice([c for c in alphabet if c != right])


def ssn(rng, valid=True):
    if valid:
        area = "%03d" % rng.choice([n for n in range(1, 900) if n != 666])
        v = "%s%02d%04d" % (area, rng.randint(1, 99), rng.randint(1, 9999))
    else:
        area, group, serial = "%03d" % rng.randint(1, 899), "%02d" % rng.randint(1, 99), "%04d" % rng.randint(1, 9999)
        which = rng.choice(["area0", "area666", "area9", "group", "serial"])
        if which == "area0":
            area = "000"
        elif which == "area666":
            area = "666"
        elif which == "area9":
            area = "9%02d" % rng.randint(0, 99)
        elif which == "group":
            group = "00"
        else:
            serial = "0000"
        v = area + group + serial
    sep = rng.choice(["-", "-", "-", " "])
    out = v[:3] + sep + v[3:5] + sep + v[5:]
    assert ssn_ok(out) == valid, out
    return out


def nino(rng, valid=True):
    while True:
        a = rng.choice([c for c in string.ascii_uppercase if c not in NINO_FIRST_BAD])
        b = rng.choice([c for c in string.ascii_uppercase if c not in NINO_SECOND_BAD])
        if a + b not in NINO_PREFIX_BAD:
            break
    body, suffix = _digits(rng, 6), rng.choice("ABCD")
    if not valid:
        which = rng.choice(["first", "second", "prefix", "suffix", "qq"])
        if which == "first":
            a = rng.choice(sorted(NINO_FIRST_BAD))
        elif which == "second":
            b = rng.choice(sorted(NINO_SECOND_BAD))
        elif which == "prefix":
            a, b = rng.choice(sorted(NINO_PREFIX_BAD))
        elif which == "suffix":
            suffix = rng.choice("EFGHJKMPX")
        else:
            a, b = "Q", "Q"  # HMRC's own specimen, QQ 12 34 56 C
    v = a + b + body + suffix
    out = v if rng.random() < 0.4 else "%s %s %s %s %s" % (v[:2], v[2:4], v[4:6], v[6:8], v[8])
    assert nino_ok(out) == valid, out
    return out


def sin(rng, valid=True):
    while True:
        partial = _digits(rng, 8, "1234567" + "9")
        for d in string.digits:
            if luhn_ok(partial + d) == valid:
                v = partial + d
                break
        if sin_ok(v) == valid:
            break
    sep = rng.choice([" ", " ", "-"])
    return v[:3] + sep + v[3:6] + sep + v[6:]


def nir(rng, valid=True, corsica=None):
    sex = rng.choice("12")
    yy = "%02d" % rng.randint(0, 99)
    mm = "%02d" % rng.randint(1, 12)
    if corsica is None:
        corsica = rng.random() < 0.25
    dept = rng.choice(["2A", "2B"]) if corsica else "%02d" % rng.choice([n for n in range(1, 96) if n != 20])
    commune = "%03d" % rng.randint(1, 990)
    order = "%03d" % rng.randint(1, 999)
    first = sex + yy + mm + dept + commune + order
    key = nir_key(first)
    if not valid:
        key = "%02d" % ((int(key) + rng.randint(1, 96)) % 97 or 97)
    v = first + key
    if rng.random() < 0.6:
        out = " ".join([v[0], v[1:3], v[3:5], v[5:7], v[7:10], v[10:13], v[13:]])
    else:
        out = v
    assert nir_ok(out) == valid, out
    return out


def dni(rng, valid=True):
    number = "%08d" % rng.randint(100000, 99999999)
    letter = dni_letter(number)
    if not valid:
        letter = _other(rng, letter, DNI_LETTERS)
    out = number + rng.choice(["", "", "", "-"]) + letter
    assert dni_ok(out) == valid, out
    return out


def nie(rng, valid=True):
    lead = rng.choice("XYZ")
    number = "%07d" % rng.randint(0, 9999999)
    letter = dni_letter(str("XYZ".index(lead)) + number)
    if not valid:
        letter = _other(rng, letter, DNI_LETTERS)
    out = lead + number + rng.choice(["", "", "-"]) + letter
    assert dni_ok(out) == valid, out
    return out


CF_MONTHS = "ABCDEHLMPRST"


def codice_fiscale(rng, valid=True):
    consonants = "BCDFGHJKLMNPQRSTVWXZ"
    name = "".join(rng.choice(consonants) for _ in range(3)) + "".join(
        rng.choice(consonants + "AEIOU") for _ in range(3))
    day = rng.randint(1, 28) + (40 if rng.random() < 0.5 else 0)
    town = rng.choice("ABCDEFGHILM") + "%03d" % rng.randint(1, 999)
    first = name + "%02d" % rng.randint(0, 99) + rng.choice(CF_MONTHS) + "%02d" % day + town
    check = cf_check(first)
    if not valid:
        check = _other(rng, check, string.ascii_uppercase)
    out = first + check
    assert cf_ok(out) == valid, out
    return out


def aadhaar(rng, valid=True):
    first = _digits(rng, 11, "23456789")
    check = verhoeff_digit(first)
    if not valid:
        check = _other(rng, check, string.digits)
    v = first + check
    out = " ".join([v[:4], v[4:8], v[8:]])
    assert aadhaar_ok(out) == valid, out
    return out


def cpf_number(rng, valid=True):
    while True:
        first = _digits(rng, 9)
        if len(set(first)) > 1:
            break
    check = cpf_digits(first)
    if not valid:
        check = _other(rng, check[0], string.digits) + check[1] if rng.random() < 0.5 else \
            check[0] + _other(rng, check[1], string.digits)
    v = first + check
    assert cpf_ok(v) == valid, v
    return v


def cpf(rng, valid=True):
    v = cpf_number(rng, valid)
    return "%s.%s.%s-%s" % (v[:3], v[3:6], v[6:9], v[9:])


def bsn(rng, valid=True):
    while True:
        v = _digits(rng, 9, "123456789")
        if bsn_ok(v) == valid:
            return v


def steuer_id(rng, valid=True):
    while True:
        ten = list(rng.sample("0123456789", 9))
        ten.insert(rng.randrange(1, 10), rng.choice(ten))
        first = "".join(ten)
        if first[0] == "0" or not steuer_id_digits_ok(first):
            continue
        check = steuer_id_check(first)
        if not valid:
            check = _other(rng, check, string.digits)
        v = first + check
        assert steuer_id_ok(v) == valid, v
        return v


def _self_test():
    # Published specimens of each scheme.
    assert cf_ok("RSSMRA85T10A562S")
    assert dni_ok("12345678Z") and dni_ok("X1234567L")
    assert cpf_ok("529.982.247-25") and not cpf_ok("111.111.111-11")
    assert sin_ok("046 454 286")
    assert bsn_ok("111222333")
    assert verhoeff_digit("236") == "3" and verhoeff_ok("2363")
    assert nir_ok("2 69 05 49 588 157 80")
    assert luhn_ok("79927398713")
    assert ssn_ok("078-05-1120") and not ssn_ok("666-12-3456")
    assert not nino_ok("QQ 12 34 56 C") and nino_ok("AB 12 34 56 C")


_self_test()
