"""Credentials without a provider's prefix, as they leak: passwords and secrets given to a key
in every form configuration and code write them, AWS secret keys, Azure storage keys, HTTP
authorization headers, Slack webhooks; and what looks like them but is no credential
(references, templates, placeholders, type annotations, prose, masked values).

Each maker takes a random.Random and returns a snippet (see segments.py). The label of every
value is its exact span, quotes excluded, and says in `form` where it stands."""

import base64
import re
import string

from segments import ALNUM, HEX, URLSAFE, FORBIDDEN_INSIDE, F, N, T, pick, rand_str

FIRST = ["anna", "ben", "chloe", "dmitri", "elif", "farid", "greta", "hiro", "ines", "jonas", "lena", "mateo"]
WORDS = ["Sommer", "Winter", "Dragon", "Sunshine", "Bailey", "Shadow", "Marseille", "Kopenhagen", "Tigre",
         "Falcon", "Orchid", "Granite", "Lisboa", "Nordlicht", "Zebra", "Harbor"]

# --- values -------------------------------------------------------------------

PW_PUNCT = "!@%^*-_.+~?"
PLAIN_SAFE = set(ALNUM + "-_.@+~")


def password_value(rng):
    r = rng.random()
    if r < 0.35:
        v = rng.choice(WORDS) + str(rng.randint(1, 2026)) + rng.choice("!?.*@")
    elif r < 0.5:
        w = rng.choice(WORDS)
        v = w.replace("o", "0").replace("a", "4").replace("e", "3") + rng.choice("!%^*") + str(rng.randint(10, 99))
    else:
        while True:
            v = rand_str(rng, ALNUM + ALNUM + PW_PUNCT, rng.randint(10, 28))
            if v[0].isalnum() and any(c.isdigit() for c in v) and any(c.isalpha() for c in v):
                break
    assert v[0].isalnum() and not any(f in v for f in FORBIDDEN_INSIDE)
    return v


def secret_value(rng):
    r = rng.random()
    if r < 0.3:
        v = rand_str(rng, HEX, rng.choice([32, 40, 48, 64]))
    elif r < 0.5:
        while True:
            v = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(rng.choice([24, 32, 33, 48])))).decode()
            if v[0].isalnum() and not any(f in v for f in FORBIDDEN_INSIDE):
                break
    elif r < 0.8:
        v = rand_str(rng, ALNUM, rng.randint(20, 48))
    else:
        v = rand_str(rng, ALNUM, 1) + rand_str(rng, URLSAFE, rng.randint(24, 42)) + rand_str(rng, ALNUM, 1)
    while not (any(c.isdigit() for c in v) and any(c.isalpha() for c in v)):
        v = rand_str(rng, ALNUM, len(v))
    return v


def aws_secret(rng):
    while True:
        v = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(30))).decode()
        if not any(f in v for f in FORBIDDEN_INSIDE):
            assert re.fullmatch(r"[A-Za-z0-9/+]{40}", v)
            return v


def aws_key_id(rng):
    return rng.choice(["AKIA", "AKIA", "ASIA"]) + rand_str(rng, string.ascii_uppercase + "234567", 16)


def b64_key(rng, nbytes):
    while True:
        v = base64.b64encode(bytes(rng.getrandbits(8) for _ in range(nbytes))).decode()
        if not any(f in v for f in FORBIDDEN_INSIDE):
            return v


# --- key/value forms ------------------------------------------------------------


def camel(key):
    parts = re.split(r"[_.\-]", key.lower())
    return parts[0] + "".join(p.title() for p in parts[1:])


KV_FORMS = ["env", "shell", "ini", "properties", "yaml", "json", "code-python", "code-js", "code-go",
            "code-java", "xml-element", "xml-attribute"]


def needs_quotes(value):
    return not set(value) <= PLAIN_SAFE


def kv(rng, form, key, seg, comment=True):
    """One key given one value in `form`; seg is the value's segment (planted, negative or
    plain). The key is spelt as that form spells keys."""
    value = seg[0]
    quote = needs_quotes(value)
    if form == "env":
        q = rng.choice(['"', "'"]) if quote or rng.random() < 0.3 else ""
        return [T("%s=%s" % (key.upper(), q)), seg, T(q + "\n")]
    if form == "shell":
        q = rng.choice(['"', "'"]) if quote or rng.random() < 0.6 else ""
        return [T("export %s=%s" % (key.upper(), q)), seg, T(q + "\n")]
    if form == "ini":
        section = rng.choice(["[database]", "[client]", "[smtp]", "[auth]", "[server]"])
        sep = rng.choice([" = ", "=", " = "])
        return [T("%s\nhost = db.internal\n%s%s" % (section, key.lower(), sep)), seg, T("\n")]
    if form == "properties":
        prefix = rng.choice(["spring.datasource.", "app.", "mail.smtp.", "db.", "ldap.", ""])
        k = key.lower().replace("_", ".")
        return [T("%s%s=" % (prefix if not k.startswith(prefix) else "", k)), seg, T("\n")]
    if form == "yaml":
        if rng.random() < 0.2:
            # A Compose file's environment list: .env lines inside YAML.
            return [T("services:\n  db:\n    environment:\n      - %s=" % key.upper()), seg, T("\n")]
        k = rng.choice([key.lower(), camel(key), key.upper(), key.lower().replace("_", "-")])
        q = rng.choice(['"', "'"]) if quote or rng.random() < 0.4 else ""
        parent = rng.choice(["", "database:\n  ", "environment:\n  ", "auth:\n  ", "  "])
        return [T("%s%s: %s" % (parent, k, q)), seg, T(q + "\n")]
    if form == "json":
        k = rng.choice([key.lower(), camel(key)])
        sp = rng.choice([" ", ""])
        return [T('{"host":%s"db.internal",%s"%s":%s"' % (sp, sp, k, sp)), seg, T('"%s}\n' % ("," + sp + '"port":' + sp + "5432" if rng.random() < 0.5 else ""))]
    if form == "code-python":
        k = rng.choice([key.upper(), key.lower()])
        if rng.random() < 0.3:
            return [T("conn = connect(host=\"db.internal\", %s=\"" % key.lower()), seg, T('")\n')]
        q = rng.choice(['"', "'"])
        return [T("%s = %s" % (k, q)), seg, T(q + "\n")]
    if form == "code-js":
        q = rng.choice(['"', "'"])
        if rng.random() < 0.5:
            return [T("const config = {\n  host: 'db.internal',\n  %s: %s" % (camel(key), q)), seg, T(q + ",\n};\n")]
        return [T("const %s = %s" % (camel(key), q)), seg, T(q + ";\n")]
    if form == "code-go":
        k = camel(key)
        return [T("cfg := Config{\n\tHost: \"db.internal\",\n\t%s: \"" % (k[0].upper() + k[1:])), seg, T('",\n}\n')]
    if form == "code-java":
        return [T('private static final String %s = "' % key.upper()), seg, T('";\n')]
    if form == "xml-element":
        k = rng.choice([camel(key), key.lower()])
        return [T("<server>\n  <id>nexus</id>\n  <%s>" % k), seg, T("</%s>\n</server>\n" % k)]
    if form == "xml-attribute":
        k = camel(key)
        el = rng.choice(['<Resource name="jdbc/app" auth="Container" username="app" %s="',
                         '<user username="admin" %s="', '<datasource url="jdbc:postgresql://db/app" user="app" %s="'])
        return [T(el % k), seg, T('" %s/>\n' % rng.choice(['roles="manager-gui"', 'maxTotal="20"', ""]))]
    raise AssertionError(form)


def xml_safe(value):
    return not set(value) & set("&<>\"'")


# --- password -----------------------------------------------------------------

PASSWORD_KEYS = {
    "env": ["DB_PASSWORD", "POSTGRES_PASSWORD", "MYSQL_ROOT_PASSWORD", "PGPASSWORD", "REDIS_PASS", "SMTP_PASS",
            "ADMIN_PWD", "KEYSTORE_PASSPHRASE", "LDAP_BIND_PASSWD", "MAIL_PASSWORD", "PASSWORD"],
    "any": ["password", "passwd", "pwd", "pass", "passphrase", "db_password", "smtp_password", "admin_password",
            "mysql_password", "rabbitmq_pass", "keystore_passphrase", "bind_passwd"],
}


def password_key(rng, form):
    if form in ("env", "shell") and rng.random() < 0.7:
        return rng.choice(PASSWORD_KEYS["env"])
    return rng.choice(PASSWORD_KEYS["any"])


def conn_string(rng, value):
    """An ADO.NET, ODBC or JDBC connection string with the password in it, and how it is
    carried (an appsettings.json entry, an environment variable, code)."""
    user = rng.choice(FIRST + ["sa", "app", "svc_reports"])
    host = rng.choice(["tcp:sql01.example.com,1433", "db.internal", "10.0.%d.%d" % (rng.randint(0, 255), rng.randint(1, 254)),
                       "pg.example.net"])
    end = rng.choice([";", ";Encrypt=True;TrustServerCertificate=False;", ";MultipleActiveResultSets=true", ""])
    kind = rng.choice(["ado", "ado", "odbc", "jdbc"])
    if kind == "ado":
        head = "Server=%s;Database=app;User Id=%s;%s=" % (host, user, rng.choice(["Password", "Password", "password", "Pwd"]))
        form = "conn-ado.net"
    elif kind == "odbc":
        head = "Driver={ODBC Driver 18 for SQL Server};Server=%s;Database=app;Uid=%s;%s=" % (
            host, user, rng.choice(["Pwd", "PWD", "Password"]))
        form = "conn-odbc"
    else:
        head = "jdbc:sqlserver://%s:1433;databaseName=app;user=%s;%s=" % (
            host.split(",")[0].replace("tcp:", ""), user, rng.choice(["password", "Password"]))
        form = "conn-jdbc"
    seg = F("password", value, form=form)
    carrier = rng.choice(["json", "env", "code", "bare"])
    if carrier == "json":
        return [T('{\n  "ConnectionStrings": {\n    "DefaultConnection": "' + head), seg, T(end + '"\n  }\n}\n')]
    if carrier == "env":
        return [T('ConnectionStrings__Default="' + head), seg, T(end + '"\n')]
    if carrier == "code":
        return [T('var conn = new SqlConnection("' + head), seg, T(end + '");\n')]
    return [T(head), seg, T(end + "\n")]


def cli_password(rng, value):
    q = rng.choice(["'", '"']) if needs_quotes(value) else ""
    eq = rng.random() < 0.5
    opt = ("--password=" + q) if eq else ("--password " + q)
    pre, post = rng.choice([
        ("mysqldump --user=backup %s", " --single-transaction app > app.sql"),
        ("mysql -h db.internal -u root %s", " app"),
        ("docker login --username ci %s", " registry.example.com"),
        ("$ ./manage.py createsuperuser --username admin %s", " --noinput"),
        ("influx setup --username admin %s", " --org acme --bucket metrics --force"),
    ])
    form = "cli-password=" if eq else "cli-password-space"
    return [T(pre.replace("%s", opt)), F("password", value, form=form), T(q + post + "\n")]


def plant_password(rng):
    v = password_value(rng)
    r = rng.random()
    if r < 0.18:
        return conn_string(rng, v)
    if r < 0.28:
        return cli_password(rng, v)
    form = rng.choice(KV_FORMS)
    key = password_key(rng, form)
    return kv(rng, form, key, F("password", v, form=form))


# --- secret ---------------------------------------------------------------------

SECRET_KEYS = ["secret", "client_secret", "secret_key", "jwt_secret", "api_key", "apikey", "access_token",
               "auth_token", "token", "signing_key", "encryption_key", "app_key", "SENTRY_AUTH_TOKEN",
               "MAILGUN_API_KEY", "webhook_secret", "consumer_secret", "oauth_client_secret", "DATADOG_API_KEY",
               "session_secret", "refresh_token", "bot_token", "JWT_SIGNING_KEY", "ALGOLIA_API_KEY"]


def plant_secret(rng):
    v = secret_value(rng)
    key = rng.choice(SECRET_KEYS)
    r = rng.random()
    if r < 0.12:
        # An OAuth token response, as APIs return and logs keep.
        name = rng.choice(["access_token", "refresh_token"])
        return [T('{"%s":"' % name), F("secret", v, form="json-api-response"),
                T('","token_type":"Bearer","expires_in":%d,"scope":"read write"}\n' % rng.choice([3600, 7200, 86400]))]
    form = rng.choice(KV_FORMS)
    return kv(rng, form, key, F("secret", v, form=form))


# --- AWS secret access key --------------------------------------------------------


def plant_aws_secret(rng):
    kid, sec = aws_key_id(rng), aws_secret(rng)
    K = F("aws-access-key-id", kid)
    r = rng.random()
    if r < 0.2:
        prof = rng.choice(["default", "prod", "ci"])
        return [T("[%s]\naws_access_key_id = " % prof), K, T("\naws_secret_access_key = "),
                F("aws-secret-access-key", sec, form="credentials-file"), T("\nregion = eu-west-1\n")]
    if r < 0.35:
        return [T("export AWS_ACCESS_KEY_ID="), K, T("\nexport AWS_SECRET_ACCESS_KEY="),
                F("aws-secret-access-key", sec, form="shell"), T("\n")]
    if r < 0.45:
        name = rng.choice(["AWS_SECRET_ACCESS_KEY", "aws_secret_access_key", "aws_secret", "AWS_SECRET"])
        q = rng.choice(["", '"'])
        return [T("%s=%s" % (name, q)), F("aws-secret-access-key", sec, form="env-alone"), T(q + "\n")]
    if r < 0.58:
        return [T('{\n    "AccessKey": {\n        "UserName": "ci-deploy",\n        "AccessKeyId": "'), K,
                T('",\n        "Status": "Active",\n        "SecretAccessKey": "'),
                F("aws-secret-access-key", sec, form="json-create-access-key"),
                T('",\n        "CreateDate": "2025-03-14T09:26:53+00:00"\n    }\n}\n')]
    if r < 0.68:
        return [T("storage:\n  s3:\n    bucket: backups\n    access_key_id: "), K, T("\n    secret_access_key: "),
                F("aws-secret-access-key", sec, form="yaml"), T("\n")]
    if r < 0.78:
        return [T('provider "aws" {\n  region     = "us-east-1"\n  access_key = "'), K, T('"\n  secret_key = "'),
                F("aws-secret-access-key", sec, form="terraform-after-key-id", alt=["secret"]), T('"\n}\n')]
    if r < 0.88:
        return [T("User name,Password,Access key ID,Secret access key,Console login link\nci-deploy,,"), K, T(","),
                F("aws-secret-access-key", sec, form="csv-after-key-id"),
                T(",https://%s.signin.aws.amazon.com/console\n" % "".join(rng.choice(string.digits) for _ in range(12)))]
    gap = rng.choice(["\n", "\n", "\n\n", "\nand the secret:\n"])
    return [T(rng.choice(["here are the keys for the staging bucket:\n", "new keys, old ones revoked\n", ""])), K,
            T(gap), F("aws-secret-access-key", sec, form="line-after-key-id"), T("\n")]


# --- Azure storage and service keys ------------------------------------------------


def plant_azure(rng):
    account = rand_str(rng, string.ascii_lowercase + string.digits, rng.randint(6, 16))
    if rng.random() < 0.55:
        key = b64_key(rng, 64)
        assert len(key) == 88 and key.endswith("==")
        head = "DefaultEndpointsProtocol=https;AccountName=%s;AccountKey=" % account
        tail = rng.choice([";EndpointSuffix=core.windows.net", ";EndpointSuffix=core.windows.net", ""])
        form = "storage"
    else:
        key = b64_key(rng, 32)
        assert len(key) == 44 and key.endswith("=")
        svc = rng.choice(["servicebus", "servicebus", "azure-devices"])
        if svc == "azure-devices":
            head = "HostName=%s.azure-devices.net;SharedAccessKeyName=iothubowner;SharedAccessKey=" % account
        else:
            head = "Endpoint=sb://%s.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;SharedAccessKey=" % account
        tail = rng.choice(["", ";EntityPath=orders"])
        form = "shared-access"
    seg = F("azure-storage-key", key, form=form)
    carrier = rng.choice(["json", "env", "yaml", "bare", "powershell"])
    if carrier == "json":
        name = rng.choice(["AzureWebJobsStorage", "StorageConnection", "ServiceBusConnection"])
        return [T('{\n  "IsEncrypted": false,\n  "Values": {\n    "%s": "%s' % (name, head)), seg, T(tail + '"\n  }\n}\n')]
    if carrier == "env":
        return [T('AZURE_STORAGE_CONNECTION_STRING="' + head), seg, T(tail + '"\n')]
    if carrier == "yaml":
        return [T("stringData:\n  connection: \"" + head), seg, T(tail + "\"\n")]
    if carrier == "powershell":
        return [T('$conn = "' + head), seg, T(tail + '"\n')]
    return [T(head), seg, T(tail + "\n")]


# --- Authorization headers ------------------------------------------------------------


def plant_auth_header(rng):
    r = rng.random()
    if r < 0.3:
        user = rng.choice(FIRST + ["admin", "ci", "api"])
        pw = password_value(rng)
        cred = base64.b64encode(("%s:%s" % (user, pw)).encode()).decode()
        scheme, form = "Basic", "basic"
    elif r < 0.75:
        cred = rand_str(rng, ALNUM, 1) + rand_str(rng, URLSAFE + ".", rng.randint(18, 60)) + rand_str(rng, ALNUM, 1)
        scheme, form = rng.choice(["Bearer", "Bearer", "Token"]), "bearer"
    else:
        user = rng.choice(FIRST + ["admin", "deploy", "jenkins"])
        pw = password_value(rng)
        while not set(pw) <= set(ALNUM + "-_.@+~%^*!"):
            pw = password_value(rng)
        flag = rng.choice(["-u", "--user"])
        q = rng.choice(["", "'", '"'])
        return [T("curl -fsS %s %s" % (flag, q)), F("auth-header", "%s:%s" % (user, pw), form="curl-user"),
                T("%s https://%s/api/v1/%s\n" % (q, rng.choice(["ci.example.com", "nexus.internal", "api.example.org"]),
                                                   rng.choice(["builds", "status", "repos"])))]
    header = rng.choice(["Authorization", "Authorization", "Authorization", "authorization", "Proxy-Authorization"])
    hform = form + ("-lowercase" if header == "authorization" else "-proxy" if header.startswith("Proxy") else "")
    if rng.random() < 0.5:
        q = rng.choice(["'", '"'])
        return [T("curl -X %s %s https://api.example.com/v2/items -H %s%s: %s " % (rng.choice(["GET", "POST"]), "-s", q, header, scheme)),
                F("auth-header", cred, form="curl-H-" + hform), T("%s -H 'Accept: application/json'\n" % q)]
    return [T("%s /api/v2/orders HTTP/1.1\nHost: api.example.com\nUser-Agent: python-requests/2.31.0\n%s: %s "
              % (rng.choice(["GET", "POST"]), header, scheme)), F("auth-header", cred, form="http-" + hform),
            T("\nAccept: */*\n\n")]


# --- Slack webhooks -----------------------------------------------------------------


def slack_webhook(rng):
    up = string.ascii_uppercase + string.digits
    if rng.random() < 0.8:
        return "https://hooks.slack.com/services/T%s/B%s/%s" % (rand_str(rng, up, rng.choice([8, 10])),
                                                                 rand_str(rng, up, rng.choice([8, 10])),
                                                                 rand_str(rng, ALNUM, 24)), "services"
    return "https://hooks.slack.com/workflows/T%s/A%s/%s/%s" % (rand_str(rng, up, 10), rand_str(rng, up, 10),
                                                                "".join(rng.choice(string.digits) for _ in range(18)),
                                                                rand_str(rng, ALNUM, 24)), "workflows"


def plant_slack_webhook(rng):
    url, form = slack_webhook(rng)
    seg = F("slack-webhook", url, form=form)
    r = rng.random()
    if r < 0.25:
        return [T("SLACK_WEBHOOK_URL="), seg, T("\n")]
    if r < 0.5:
        return [T("curl -X POST -H 'Content-type: application/json' --data '{\"text\":\"deploy done\"}' "), seg, T("\n")]
    if r < 0.7:
        return [T("receivers:\n- name: ops\n  slack_configs:\n  - api_url: '"), seg, T("'\n    channel: '#alerts'\n")]
    if r < 0.85:
        return [T('requests.post("'), seg, T('", json={"text": msg})\n')]
    return [T("Posting to "), seg, T(" failed with 404 no_service\n")]


# --- negatives ------------------------------------------------------------------------

REFERENCES = ["${DB_PASSWORD}", "$PASS", "%PASS%", "{{ .Values.password }}", "<password>", "${PASSWORD:-}",
              "{{ db_password }}", "/run/secrets/db"]
CODE_REFERENCES = ['os.environ["DB_PASSWORD"]', "process.env.DB_PASSWORD", 'getenv("DB_PASSWORD")',
                   'env("DB_PASSWORD")', "os.getenv('DB_PASSWORD')"]
PLACEHOLDERS = ["password", "changeme", "secret", "example", "your_password", "xxxx", "xxxxxxxx", "****", "...",
                "redacted", "REDACTED", "null", "none", "true", "false", "aaaaaaaa", "********"]
SECRET_PLACEHOLDERS = ["your_api_key", "changeme", "secret", "xxxxxxxxxxxxxxxx", "<API_KEY>", "${API_KEY}",
                       "$TOKEN", "%API_KEY%", "{{ .Values.apiKey }}", "null", "none", "string", "example",
                       "0000000000000000", "redacted", "********"]


def negative_password(rng):
    r = rng.random()
    key = password_key(rng, "env")
    if r < 0.3:
        ref = rng.choice(REFERENCES)
        form = rng.choice(["env", "yaml", "ini", "properties"])
        return kv(rng, form, key, N("reference", ref, gate="password"))
    if r < 0.4:
        ref = rng.choice(CODE_REFERENCES)
        k = rng.choice(["password", "db_password", "DB_PASSWORD"])
        return [T("%s = " % k), N("reference", ref, gate="password"), T("\n")]
    if r < 0.43:
        return [T("env:\n  - name: DB_PASSWORD\n    valueFrom:\n      "),
                N("reference", "secretKeyRef:\n        name: db\n        key: password", gate="password"), T("\n")]
    if r < 0.65:
        ph = rng.choice(PLACEHOLDERS)
        form = rng.choice(["env", "yaml", "ini", "json", "code-python", "properties"])
        return kv(rng, form, key, N("placeholder", ph, gate="password"))
    if r < 0.75:
        line = rng.choice(["password: str", "    password: str = Field(min_length=12)", "  password: string;",
                           "    private String password;", "def login(username: str, password: str) -> bool:",
                           "type Credentials struct { User string; Password string }", "String password;"])
        return [N("type-annotation", line, gate="password"), T("\n")]
    if r < 0.85:
        line = rng.choice(["Please enter your password to continue.",
                           "The password must have at least 12 characters, one of them a digit.",
                           "Click \"Reset password\" and follow the link we send you.",
                           "If you forgot your password, ask the admin to reset it.",
                           "Passwort: bitte beim ersten Login ändern."])
        return [N("prose", line, gate="password"), T("\n")]
    if r < 0.95:
        mask = rng.choice(["*****", "********", "***", "[REDACTED]"])
        return [T("2025-05-02T10:11:12Z INFO connecting user=app "), N("masked", "password=" + mask, gate="password"),
                T(" host=db.internal\n")]
    return [N("empty", rng.choice(["DB_PASSWORD=", 'password: ""', '"password": ""', "password ="]), gate="password"),
            T("\n")]


def negative_secret(rng):
    r = rng.random()
    key = rng.choice(SECRET_KEYS)
    if r < 0.45:
        ph = rng.choice(SECRET_PLACEHOLDERS)
        form = rng.choice(["env", "yaml", "json", "code-python", "properties", "ini"])
        return kv(rng, form, key, N("placeholder", ph, gate="secret"))
    if r < 0.6:
        line = rng.choice(["token: string", "api_key: Optional[str] = None", "  accessToken: string;",
                           "    private final String apiKey;", "client_secret: str", "    token: str | None = None"])
        return [N("type-annotation", line, gate="secret"), T("\n")]
    if r < 0.75:
        v = rng.choice([str(rng.randint(10 ** 7, 10 ** 11)), rng.choice(["enabled", "disabled", "required", "bearer",
                                                                          "optional", "development"])])
        form = rng.choice(["env", "yaml", "json"])
        return kv(rng, form, key, N("number-or-word", v, gate="secret"))
    if r < 0.85:
        v = rand_str(rng, ALNUM, rng.randint(3, 7))
        return kv(rng, rng.choice(["env", "yaml"]), key, N("too-short", v, gate="secret"))
    line = rng.choice(["Generate an API key in the dashboard and paste it here.",
                       "The access token expires after one hour; use the refresh token to get a new one.",
                       "Set the secret key before you start the server.",
                       "token: see 1Password, entry \"staging\""])
    return [N("prose", line, gate="secret"), T("\n")]


def negative_aws(rng):
    r = rng.random()
    if r < 0.4:
        return [T("aws_secret_access_key = "), N("placeholder", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
                                                 gate="aws-secret-access-key"), T("\n")]
    if r < 0.6:
        return [T("AWS_SECRET_ACCESS_KEY="), N("reference", rng.choice(["${AWS_SECRET_ACCESS_KEY}", "$AWS_SECRET",
                                                                        "<your-secret-key>"]),
                                               gate="aws-secret-access-key"), T("\n")]
    # A 40-character base64 value far from any key ID: a build's checksum.
    return [T("artifact: app-%d.tar.gz\nchecksum_b64: " % rng.randint(1, 99)),
            N("not-near-key-id", aws_secret(rng), gate="aws-secret-access-key"), T("\n")]


def negative_azure(rng):
    ph = rng.choice(["<storage-account-key>", "${STORAGE_KEY}", "[key]", "...", "your_key_here"])
    return [T("DefaultEndpointsProtocol=https;AccountName=myaccount;AccountKey="),
            N("placeholder", ph, gate="azure-storage-key"), T(";EndpointSuffix=core.windows.net\n")] if rng.random() < 0.7 \
        else [N("dev-storage", "UseDevelopmentStorage=true", gate="azure-storage-key"), T("\n")]


def negative_auth(rng):
    r = rng.random()
    if r < 0.3:
        v = rng.choice(["Bearer <token>", "Bearer $TOKEN", "Bearer ${ACCESS_TOKEN}", "Bearer {{token}}",
                        "Basic <base64>", "Token YOUR_TOKEN"])
        return [T("curl -H 'Authorization: "), N("template", v, gate="auth-header"), T("' https://api.example.com/v1/me\n")]
    if r < 0.5:
        return [T("Authorization: Bearer "), N("too-short", rand_str(rng, ALNUM, rng.randint(5, 12)), gate="auth-header"),
                T("\n")]
    if r < 0.7:
        # Basic with something that is no user:password pair.
        junk = base64.b64encode(bytes(rng.getrandbits(8) | 0x80 for _ in range(rng.choice([12, 18, 24])))).decode()
        return [T("Authorization: Basic "), N("basic-not-user-password", junk, gate="auth-header"), T("\n")]
    if r < 0.85:
        return [N("template", rng.choice(['curl -u "$USER:$PASSWORD" https://ci.example.com/api',
                                          "curl -u admin https://ci.example.com/api",
                                          "curl --user \"${NEXUS_USER}:${NEXUS_PASS}\" https://nexus.internal/"]),
                  gate="auth-header"), T("\n")]
    return [N("challenge", rng.choice(['WWW-Authenticate: Basic realm="Restricted"',
                                       'WWW-Authenticate: Bearer realm="api", error="invalid_token"']),
              gate="auth-header"), T("\n")]


def negative_slack(rng):
    v = rng.choice(["https://hooks.slack.com/services/T00000000/B00000000/XXXXXXXXXXXXXXXXXXXXXXXX",
                    "https://hooks.slack.com/services/...", "https://hooks.slack.com/services/${SLACK_WEBHOOK_PATH}",
                    "https://api.slack.com/messaging/webhooks"])
    return [T("SLACK_WEBHOOK_URL="), N("placeholder", v, gate="slack-webhook"), T("\n")]


def negative_url_placeholder(rng):
    v = rng.choice(["postgres://user:password@localhost:5432/app", "postgres://user:password@localhost",
                    "mysql://root:changeme@localhost/db", "mongodb://admin:example@localhost:27017",
                    "redis://:secret@localhost:6379/0", "https://user:xxxx@example.com/", "amqp://app:****@broker/"])
    return [T(rng.choice(["DATABASE_URL=", "url: ", "# e.g. "])), N("url-placeholder", v, gate="password"), T("\n")]


# --- mends in the kinds there are -------------------------------------------------------


def base62_crc32(text):
    import zlib
    n = zlib.crc32(text.encode())
    digits = ""
    b62 = string.digits + string.ascii_uppercase + string.ascii_lowercase
    while n:
        n, r = divmod(n, 62)
        digits = b62[r] + digits
    return digits.rjust(6, "0")


def plant_oauth_user(rng):
    """A token in the user part of an address, before x-oauth-basic."""
    if rng.random() < 0.6:
        body = rand_str(rng, ALNUM, 30)
        tok, kind, alt, form = "ghp_" + body + base62_crc32(body), "github-token", ["url-password"], "x-oauth-basic-ghp"
    else:
        tok, kind, alt, form = rand_str(rng, HEX, 40), "url-password", ["secret"], "x-oauth-basic-hex"
    pre = rng.choice(["git clone https://", "git remote set-url origin https://", "url = https://", "https://"])
    # Where the token has a provider's prefix it is found today; the mend is the other one.
    return [T(pre), F(kind, tok, facet="oauth-user", form=form, alt=alt), T(":"),
            N("x-oauth-basic", "x-oauth-basic", gate="facet:oauth-user:x-oauth-basic-hex"),
            T("@github.com/%s/%s.git\n" % (rng.choice(FIRST), rng.choice(["api", "infra", "site"])))]


def wrap(text, width):
    return [text[i:i + width] for i in range(0, len(text), width)]


def plant_putty(rng):
    version = rng.choice(["2", "3", "3"])
    alg = rng.choice(["ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256"])
    pub_len, priv_len = {"ssh-ed25519": (51, 36), "ssh-rsa": (279, 660), "ecdsa-sha2-nistp256": (104, 36)}[alg]
    pub = wrap(base64.b64encode(bytes(rng.getrandbits(8) for _ in range(pub_len))).decode(), 64)
    priv = wrap(base64.b64encode(bytes(rng.getrandbits(8) for _ in range(priv_len))).decode(), 64)
    encrypted = rng.random() < 0.3
    lines = ["PuTTY-User-Key-File-%s: %s" % (version, alg), "Encryption: %s" % ("aes256-cbc" if encrypted else "none"),
             "Comment: %s-key-2024%02d%02d" % (alg.split("-")[1], rng.randint(1, 12), rng.randint(1, 28)),
             "Public-Lines: %d" % len(pub)] + pub
    if version == "3" and encrypted:
        lines += ["Key-Derivation: Argon2id", "Argon2-Memory: 8192", "Argon2-Passes: 13", "Argon2-Parallelism: 1",
                  "Argon2-Salt: " + rand_str(rng, HEX, 32)]
    lines += ["Private-Lines: %d" % len(priv)] + priv
    mac = "Private-MAC: " + rand_str(rng, HEX, 64 if version == "3" else 40)
    body = "\n".join(lines)
    return [T(rng.choice(["$ cat ~/.ssh/deploy.ppk\n", "Here is the key file from the jump host:\n\n", ""])),
            F("private-key", body, facet="putty", form="ppk-v" + version, ends_with="\n" + mac),
            T("\n" + mac + "\n")]


PLANTERS = {
    "password": plant_password, "secret": plant_secret, "aws-secret-access-key": plant_aws_secret,
    "azure-storage-key": plant_azure, "auth-header": plant_auth_header, "slack-webhook": plant_slack_webhook,
    "oauth-user": plant_oauth_user, "putty": plant_putty,
}
NEGATORS = {
    "password": negative_password, "secret": negative_secret, "aws-secret-access-key": negative_aws,
    "azure-storage-key": negative_azure, "auth-header": negative_auth, "slack-webhook": negative_slack,
    "url-placeholder": negative_url_placeholder,
}
