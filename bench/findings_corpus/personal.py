"""Personal data as people write it: national identity numbers of each scheme with valid
check digits (and look-alikes failing them), card numbers, IBANs and phone numbers grouped
with the spaces word processors and web pages paste, national phone formats, e-mail
addresses in any script, and the named false alarms (a social security number, an order
number in an address's path, ISO 6709 coordinates, providers' published test cards).

Each maker takes a random.Random and returns a snippet (see segments.py)."""

import os
import string

import phonenumbers

import idnumbers as ids
from segments import F, N, T

FIRST = ["Anna", "Ben", "Chloé", "Dmitri", "Elif", "Farid", "Greta", "Hiro", "Inès", "Jonas", "Lena", "Mateo",
         "Priya", "Søren", "Zofia", "João"]
LAST = ["Novak", "Okafor", "Lindqvist", "Moreau", "Tanaka", "Silva", "Kowalski", "Haddad", "Nguyen", "Fischer",
        "Rossi", "García", "Müller", "Dubois", "Costa", "Yılmaz"]


def person(rng):
    return "%s %s" % (rng.choice(FIRST), rng.choice(LAST))


# --- national identity numbers -------------------------------------------------------

# scheme: (maker, [(before, after)] of settings; {v} is the number), the before text ends
# where the number starts.
SCHEMES = {
    "us-ssn": (ids.ssn, ["SSN: ", "Social Security Number: ", "employee_ssn,", '"ssn": "', "SSN ", "W-4 on file, SS# "]),
    "uk-nino": (ids.nino, ["National Insurance number: ", "NI number ", "NINO,", '"nino": "', "NI No. "]),
    "ca-sin": (ids.sin, ["SIN: ", "Social Insurance Number ", "NAS / SIN : ", '"sin": "']),
    "fr-nir": (ids.nir, ["N° de sécurité sociale : ", "NIR ", "Numéro INSEE : ", '"nir": "', "Sécu : "]),
    "es-dni": (ids.dni, ["DNI: ", "DNI ", "NIF: ", '"dni": "', "con DNI "]),
    "es-nie": (ids.nie, ["NIE: ", "NIE ", "Número de identidad de extranjero: ", '"nie": "']),
    "it-codice-fiscale": (ids.codice_fiscale, ["Codice fiscale: ", "C.F. ", "CF: ", '"codice_fiscale": "']),
    "in-aadhaar": (ids.aadhaar, ["Aadhaar No. ", "Aadhaar: ", "UID ", "आधार संख्या: ", '"aadhaar": "']),
    "br-cpf": (ids.cpf, ["CPF: ", "CPF ", "inscrito no CPF sob o nº ", '"cpf": "', "Documento: "]),
    # Only after the word that names them, within 40 characters.
    "nl-bsn": (ids.bsn, ["BSN: ", "BSN ", "burgerservicenummer ", "Burgerservicenummer (BSN): ", "uw BSN is "]),
    "de-steuer-id": (lambda rng, valid=True: ids.steuer_id(rng, valid),
                     ["Steuer-ID: ", "Steuer-ID ", "Steuerliche Identifikationsnummer: ", "IdNr ", "IdNr.: ",
                      "Ihre Steuer-ID lautet "]),
    "br-cpf-unformatted": (ids.cpf_number, ["CPF: ", "CPF ", "CPF nº ", "CPF=", "CPF do titular: "]),
}
CONTEXT_ONLY = ("nl-bsn", "de-steuer-id", "br-cpf-unformatted")
CHECKS = {"us-ssn": ids.ssn_ok, "uk-nino": ids.nino_ok, "ca-sin": ids.sin_ok, "fr-nir": ids.nir_ok,
          "es-dni": ids.dni_ok, "es-nie": ids.dni_ok, "it-codice-fiscale": ids.cf_ok, "in-aadhaar": ids.aadhaar_ok,
          "br-cpf": ids.cpf_ok, "nl-bsn": ids.bsn_ok, "de-steuer-id": ids.steuer_id_ok,
          "br-cpf-unformatted": ids.cpf_ok}


def id_number(rng, scheme, valid=True):
    make = SCHEMES[scheme][0]
    while True:
        v = make(rng, valid)
        # A NIR or other long number that also passes Luhn would be a card-shaped number too.
        digits = "".join(c for c in v if c.isdigit())
        if len(digits) >= 13 and ids.luhn_ok(digits):
            continue
        assert CHECKS[scheme](v) == valid, (scheme, v)
        return v


def wrap_setting(rng, before, value_seg):
    """The line(s) around a labelled number: a record, a form, a letter."""
    if before.startswith('"'):
        return [T("{\"name\": \"%s\", " % person(rng) + before), value_seg, T('", "dept": "finance"}\n')]
    if before.endswith(","):
        return [T("name,%s\n%s," % (before.rstrip(","), person(rng)) + ""), value_seg,
                T(",%d-%02d-01\n" % (rng.randint(2015, 2025), rng.randint(1, 12)))]
    lead = rng.choice(["", "Name: %s\n" % person(rng), "%s — " % person(rng), "Dear HR, my details:\n"])
    tail = rng.choice(["\n", ".\n", " (verified)\n", "\nDate of birth: 1987-03-02\n"])
    return [T(lead + before), value_seg, T(tail)]


def plant_national_id(rng, scheme, literal=None):
    v = literal or id_number(rng, scheme)
    extras = {"scheme": scheme, "form": "context" if scheme in CONTEXT_ONLY else "formatted"}
    if scheme == "us-ssn":
        extras["alarm"] = "ssn-as-phone"
    before = rng.choice(SCHEMES[scheme][1])
    return wrap_setting(rng, before, F("national-id", v, **extras))


def negative_national_id(rng, scheme):
    """A look-alike failing the check, beside the scheme's word."""
    v = id_number(rng, scheme, valid=False)
    before = rng.choice(SCHEMES[scheme][1])
    return wrap_setting(rng, before, N("id-failing-check", v, scheme=scheme, gate="national-id"))


UNRELATED_WORDS = ["Bestellnummer ", "Rechnungsnr. ", "Order ", "Kundennummer: ", "Ticket #", "Auftrag ",
                   "Referentie: ", "Pedido nº "]


def negative_context_missing(rng, scheme):
    """A valid context-only number without its word, or with it too far before."""
    v = id_number(rng, scheme)
    if rng.random() < 0.6:
        return [T(rng.choice(UNRELATED_WORDS)), N("context-word-missing", v, scheme=scheme, gate="national-id"),
                T(rng.choice(["\n", " shipped on 2025-02-11\n", ", paid\n"]))]
    word = SCHEMES[scheme][1][0].strip(": ")
    filler = rng.choice(["please keep this letter with your documents, we will write again when the "
                         "assessment is complete and ",
                         "siehe Anlage; die folgenden Angaben betreffen nur die Abrechnung des Vorjahres, Vorgang "])
    return [T(word + " of the applicant is on file; " + filler),
            N("context-word-too-far", v, scheme=scheme, gate="national-id"), T("\n")]


# --- non-ASCII separators -----------------------------------------------------------------

SEPARATORS = {"U+00A0": "\u00a0", "U+202F": "\u202f", "U+2009": "\u2009", "U+2007": "\u2007"}


def card_with(rng, luhn_card, sep_name):
    d = luhn_card(rng)
    while len(d) not in (14, 15, 16):  # the lengths printed in even groups
        d = luhn_card(rng)
    groups = [d[:4], d[4:10], d[10:]] if len(d) in (14, 15) else [d[i:i + 4] for i in range(0, len(d), 4)]
    v = SEPARATORS[sep_name].join(groups)
    setting = rng.choice([("Carte : ", " — exp. 08/28\n"), ("Kartennummer: ", "\n"), ("Card number\t", "\tVISA\n"),
                          ("Payé avec la carte ", ".\n")])
    return [T(setting[0]), F("card-number", v, facet="separator", form="card-" + sep_name), T(setting[1])]


def iban_with(rng, iban_plain, sep_name):
    s = iban_plain(rng)
    v = SEPARATORS[sep_name].join(s[i:i + 4] for i in range(0, len(s), 4))
    setting = rng.choice([("IBAN : ", "\nBIC : BNPAFRPPXXX\n"), ("IBAN: ", "\n"), ("Bankverbindung: IBAN ", "\n"),
                          ("Virement sur le compte ", " avant le 15.\n")])
    return [T(setting[0]), F("iban", v, facet="separator", form="iban-" + sep_name), T(setting[1])]


PNF = phonenumbers.PhoneNumberFormat


def valid_number(rng, region, make):
    for _ in range(200):
        nsn = make(rng)
        num = phonenumbers.parse("+%d%s" % (phonenumbers.country_code_for_region(region), nsn))
        if phonenumbers.is_valid_number(num):
            return num
    raise AssertionError(region)


def digits(rng, n, first=string.digits):
    return rng.choice(first) + "".join(rng.choice(string.digits) for _ in range(n - 1))


SPACED_PHONES = [
    ("FR", lambda r: "1990" + digits(r, 5)), ("FR", lambda r: "6" + digits(r, 8)),
    ("GB", lambda r: "2079460" + digits(r, 3)), ("DE", lambda r: "30" + digits(r, 7, "2345678")),
    ("US", lambda r: r.choice(["212", "415", "617"]) + "55501" + digits(r, 2)),
    ("CH", lambda r: "44" + digits(r, 7, "2345678")), ("AU", lambda r: "25550" + digits(r, 4)),
]


def phone_with(rng, sep_name):
    # Numbers grouped by spaces alone: a grouping mixes no separators.
    while True:
        region, make = rng.choice(SPACED_PHONES)
        num = valid_number(rng, region, make)
        v = phonenumbers.format_number(num, PNF.NATIONAL if rng.random() < 0.4 else PNF.INTERNATIONAL)
        if " " in v and set(v.lstrip("+")) <= set(string.digits + " "):
            break
    v = v.replace(" ", SEPARATORS[sep_name])
    setting = rng.choice([("Tél. : ", "\n"), ("Tel.: ", " (Zentrale)\n"), ("Mobile ", "\n"), ("Appelez-moi au ", ".\n")])
    return [T(setting[0]), F("phone", v, facet="separator", form="phone-" + sep_name), T(setting[1])]


# --- national phone formats ------------------------------------------------------------------

BR_DDD = ["11", "21", "31", "41", "51", "61", "71", "81", "91", "19", "27", "48", "62", "85"]


def phone_format(rng, fmt):
    if fmt == "br-mobile":
        num = valid_number(rng, "BR", lambda r: r.choice(BR_DDD) + "9" + digits(r, 8, "6789"))
        v = phonenumbers.format_number(num, PNF.NATIONAL)
    elif fmt == "br-landline":
        num = valid_number(rng, "BR", lambda r: r.choice(BR_DDD) + digits(r, 8, "2345"))
        v = phonenumbers.format_number(num, PNF.NATIONAL)
    elif fmt in ("in-mobile", "in-mobile-0"):
        num = valid_number(rng, "IN", lambda r: digits(r, 10, "6789"))
        n = str(num.national_number)
        v = ("0" if fmt == "in-mobile-0" else "") + n[:5] + " " + n[5:]
    elif fmt in ("au-1300", "au-1800"):
        num = valid_number(rng, "AU", lambda r: fmt[3:] + digits(r, 6))
        n = str(num.national_number)
        v = "%s %s %s" % (n[:4], n[4:7], n[7:])
    elif fmt == "intl-00":
        region, make = rng.choice(SPACED_PHONES)
        num = valid_number(rng, region, make)
        v = "00" + phonenumbers.format_number(num, PNF.INTERNATIONAL)[1:]
    elif fmt in ("de-trunk-0", "de-national-ext"):
        area = rng.choice(["30", "40", "89", "221", "69"])
        num = valid_number(rng, "DE", lambda r: area + digits(r, 8 - len(area) + 2, "2345678"))
        n = str(num.national_number)
        local, ext = n[len(area):-2], n[-2:]
        v = ("+49 (0) %s %s-%s" if fmt == "de-trunk-0" else "0%s %s-%s") % (area, local, ext)
    else:
        raise AssertionError(fmt)
    assert phonenumbers.is_valid_number(num), v
    setting = rng.choice([("Tel: ", "\n"), ("Telefone: ", "\n"), ("Mob. ", " (WhatsApp)\n"), ("call ", " after 6pm\n"),
                          ("%s | " % person(rng), " | sales\n")])
    return [T(setting[0]), F("phone", v, facet="phone-format", form=fmt), T(setting[1])]


PHONE_FORMATS = ["br-mobile", "br-landline", "in-mobile", "in-mobile-0", "au-1300", "au-1800", "intl-00",
                 "de-trunk-0", "de-national-ext"]


# --- e-mail addresses in any script ----------------------------------------------------------

LOCALS = ["josé.garcía", "müller", "jürgen.groß", "françois.lefèvre", "łukasz.wiśniewski", "çağrı.yılmaz",
          "иван.петров", "анна", "李雷", "山田太郎", "θανάσης", "संपर्क", "søren.kierkegård", "ñandú", "zoë",
          "anna", "info", "kontakt", "renée.dupont", "björn"]
DOMAINS = ["empresa.es", "web.de", "bücher.de", "société.fr", "poczta.pl", "şirket.com.tr", "почта.рф", "пример.рф",
           "例子.中国", "例え.jp", "παράδειγμα.ελ", "डाटामेल.भारत", "gmx.at", "müller-bau.de", "café.fr", "example.com"]


def email_non_ascii(rng):
    while True:
        local, domain = rng.choice(LOCALS), rng.choice(DOMAINS)
        v = local + "@" + domain
        if not v.isascii():
            break
    seg = F("email", v, facet="non-ascii", form="email-non-ascii")
    r = rng.random()
    if r < 0.3:
        return [T("From: %s <" % person(rng)), seg, T(">\nSubject: Re: Angebot\n")]
    if r < 0.55:
        return [T(rng.choice(["Schreiben Sie an ", "Escríbeme a ", "Écrivez à ", "Пишите на ", "Write to "])), seg,
                T(rng.choice([" bitte.\n", ".\n", " — merci !\n", "\n"]))]
    if r < 0.75:
        return [T("%s," % person(rng)), seg, T(",Kunde\n")]
    return [T("BEGIN:VCARD\nVERSION:4.0\nFN:%s\nEMAIL;TYPE=work:" % person(rng)), seg, T("\nEND:VCARD\n")]


# --- named false alarms ----------------------------------------------------------------------

# Published by payment providers for their test modes; none is a card anybody holds.
TEST_CARDS = ["4012 8888 8888 1881", "4000 0566 5566 5556", "4242 4242 4242 4242", "5555 5555 5555 4444",
              "5200 8282 8282 8210", "5105 1051 0510 5100", "2223 0031 2200 3222", "3782 822463 10005",
              "3714 496353 98431", "6011 1111 1111 1117", "6011 0009 9013 9424", "3056 9300 0902 0004",
              "3566 0020 2036 0505", "6200 0000 0000 0005", "4000 0025 0000 3155", "4000 0000 0000 3220",
              "4000 0000 0000 9995", "4000 0000 0000 0002", "4111 1111 1111 1111", "4000 0000 0000 0077"]
for _c in TEST_CARDS:
    assert ids.luhn_ok(_c.replace(" ", "")), _c


def alarm_test_card(rng):
    c = rng.choice(TEST_CARDS)
    if rng.random() < 0.4:
        c = c.replace(" ", "")
    setting = rng.choice([("Use the test card ", " with any future expiry and any CVC.\n"),
                          ("| Visa (test) | `", "` | succeeds |\n"), ("card_number: ", "  # sandbox\n"),
                          ("Testkarte: ", "\n")])
    return [T(setting[0]), N("published-test-card", c, alarm="test-card", gate="national-id"), T(setting[1])]


def alarm_order_path(rng, luhn13):
    n = luhn13(rng)
    path = rng.choice(["https://shop.example.com/account/orders/%s", "GET /api/v1/orders/%s/items HTTP/1.1",
                       "https://%s.example.org/orders/%%s/invoice.pdf" % rng.choice(["store", "boutique", "tienda"]),
                       "/orders/%s"])
    pre, post = path.split("%s")
    return [T(pre), N("order-number-in-path", n, alarm="order-in-url-path"), T(post + "\n")]


def zone_lines():
    path = "/usr/share/zoneinfo/zone1970.tab"
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f if not line.startswith("#") and line.count("\t") >= 2]
    if not lines:
        lines = ["CA\t+4439-06336\tAmerica/Halifax", "FR,MC\t+4852+00220\tEurope/Paris",
                 "US\t+404251-0740023\tAmerica/New_York", "AU\t-3352+15113\tAustralia/Sydney"]
    return lines


ZONES = zone_lines()


def alarm_coordinates(rng):
    start = rng.randrange(len(ZONES))
    chosen = ZONES[start:start + rng.randint(3, 12)]
    if rng.random() < 0.3:
        chosen = ["CA\t+4439-06336\tAmerica/Halifax"] + chosen
    out = [T("# TZ\tcoordinates\tTZ\tcomments\n")]
    for line in chosen:
        cc, coord, rest = line.split("\t", 2)
        out += [T(cc + "\t"), N("iso6709-coordinates", coord, alarm="coordinates-as-phone", gate="national-id"),
                T("\t" + rest + "\n")]
    return out


def alarm_ssn_literal(rng):
    return plant_national_id(rng, "us-ssn", literal=rng.choice(["078-05-1120", "078-05-1120", "078 05 1120"]))
