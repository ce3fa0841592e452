// Every value below is made up for these tests: random characters shaped like each provider's
// tokens (with their checksums computed where a format has one), card numbers and IBANs built
// to pass their checks, and base64 of random bytes where a key would be.
#include "core/findings.h"

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/finding_anchors.h"

namespace tarven {
namespace {

// A finding as the kind (and scheme, as in "national-id/us-ssn") and the text it covers, which
// reads better than offsets.
using Seen = std::pair<std::string, std::string>;

std::vector<Seen> seenIn(std::string_view text) {
    std::vector<Seen> seen;
    for (const Finding& finding : findFindings(text)) {
        std::string kind(finding.kind);
        if (!finding.scheme.empty())
            kind += "/" + std::string(finding.scheme);
        seen.emplace_back(kind,
                          std::string(text.substr(finding.start, finding.end - finding.start)));
    }
    return seen;
}

// The spaces that word processors, mail programs and web pages put between groups of digits.
constexpr std::string_view noBreakSpace = "\u00a0";
constexpr std::string_view narrowNoBreakSpace = "\u202f";
constexpr std::string_view thinSpace = "\u2009";
constexpr std::string_view figureSpace = "\u2007";

// `text` with each ASCII space replaced by `space`.
std::string spacedWith(std::string_view text, std::string_view space) {
    std::string out;
    for (const char c : text) {
        if (c == ' ') {
            out += space;
        } else {
            out += c;
        }
    }
    return out;
}

struct DetectionCase {
    std::string name;
    std::string text;
    std::vector<Seen> expected;

    friend void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }
};

class DetectionTest : public testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, FindsExactlyTheseSpans) {
    const DetectionCase& c = GetParam();
    EXPECT_EQ(seenIn(c.text), c.expected);
}

const std::string& pemBody() {
    static const std::string value =
        "7sk3OnB/gNXbxJfTZLloqBBmZZCbItGZx8yZvQicmii5R5tasuobjqdgku5GCvBw\n"
        "5UqN5pcRrWfIBof+Uerq93sg9mH6L3GsjiTTX0FFfa3f2wJWeFXUzmUsMlF+gsZ8\n";
    return value;
}
const std::string& rsaKey() {
    static const std::string value =
        "-----BEGIN RSA PRIVATE KEY-----\n" + pemBody() + "-----END RSA PRIVATE KEY-----";
    return value;
}
const std::string& escapedKey() {
    static const std::string value =
        R"(-----BEGIN PRIVATE KEY-----\n7sk3OnB/gNXbxJfTZLloqBBmZZCbItGZx8yZvQicmii5R5tasuobjqdgku5GCvBw\n)"
        R"(5UqN5pcRrWfIBof+Uerq93sg9mH6L3GsjiTTX0FFfa3f2wJWeFXUzmUsMlF+gsZ8\n-----END PRIVATE KEY-----)";
    return value;
}

// The lines of a PuTTY key file before its private lines.
std::string puttyHead(char version) {
    return std::string("PuTTY-User-Key-File-") + version +
           ": ssh-ed25519\n"
           "Encryption: none\n"
           "Comment: ed25519-key-20261218\n"
           "Public-Lines: 2\n"
           "mMAP0TE4ZiicFNubMDGQYKVC1/iQhJLM/VRncizAPjGMiu/WGdAZr4fI3EuSZ6ew\n"
           "xW1qpkDMPMKwV81IK0O3RSKbWan5ajuOwE+1JEhZMbQyBFmY\n"
           "Private-Lines: 1\n";
}
const std::string& puttyKey() {
    static const std::string value =
        puttyHead('3') +
        "EPkSGkngO+LSSHP0AlBurNe8VENZe5gvBTWo+pTu8vW/arkXKxfng/KagswOUHGe\n"
        "Private-MAC: 334ba9c84c68c2748a2f183eade2c249672c45e233138405a9426e4b0312b228";
    return value;
}

const std::string& githubToken() {
    static const std::string value = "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";
    return value;
}
const std::string& jwtToken() {
    static const std::string value =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ1c2VyLTQyIiwiZXhwIjoxODkzNDU2MDAwfQ."
        "5cD9yNqfQip2AQqm97HBogyWAtqTcEQCFhbxxtLFdJ6";
    return value;
}

INSTANTIATE_TEST_SUITE_P(
    PrivateKeys, DetectionTest,
    testing::Values(
        DetectionCase{"PemFile", "key.pem:\n" + rsaKey() + "\n", {{"private-key", rsaKey()}}},
        DetectionCase{"JsonEscapedOnOneLine",
                      R"({"type": "service_account", "private_key": ")" + escapedKey() +
                          R"(\n", "client_email": "robot@project.example"})",
                      {{"private-key", escapedKey()}, {"email", "robot@project.example"}}},
        DetectionCase{"EncryptedWithHeaders",
                      "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                      "DEK-Info: AES-128-CBC,2AF25325A9B286F4CBD8F4D1B5B9AC0F\n\n" +
                          pemBody() + "-----END RSA PRIVATE KEY-----\n",
                      {{"private-key",
                        "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                        "DEK-Info: AES-128-CBC,2AF25325A9B286F4CBD8F4D1B5B9AC0F\n\n" +
                            pemBody() + "-----END RSA PRIVATE KEY-----"}}},
        DetectionCase{"MissingEndRunsToTheEndOfTheBody",
                      "-----BEGIN OPENSSH PRIVATE KEY-----\n" + pemBody() + "\nThanks, Sam\n",
                      {{"private-key", "-----BEGIN OPENSSH PRIVATE KEY-----\n" +
                                           pemBody().substr(0, pemBody().size() - 1)}}},
        DetectionCase{"IndentedInYaml",
                      "tls:\n  key: |\n    -----BEGIN EC PRIVATE KEY-----\n"
                      "    7sk3OnB/gNXbxJfTZLloqBBmZZCbItGZx8yZvQic\n"
                      "    -----END EC PRIVATE KEY-----\n  port: 443\n",
                      {{"private-key",
                        "-----BEGIN EC PRIVATE KEY-----\n"
                        "    7sk3OnB/gNXbxJfTZLloqBBmZZCbItGZx8yZvQic\n"
                        "    -----END EC PRIVATE KEY-----"}}},
        DetectionCase{"ElidedBodyIsAPlaceholder",
                      "-----BEGIN PRIVATE KEY-----\n...\n-----END PRIVATE KEY-----\n",
                      {}},
        DetectionCase{"CertificateIsNotAKey",
                      "-----BEGIN CERTIFICATE-----\n" + pemBody() + "-----END CERTIFICATE-----\n",
                      {}},
        DetectionCase{
            "PuttyKeyFile", "id.ppk:\n" + puttyKey() + "\n", {{"private-key", puttyKey()}}},
        DetectionCase{"PuttyVersion2WithCrLf",
                      "PuTTY-User-Key-File-2: ssh-rsa\r\nEncryption: none\r\nPrivate-Lines: 2\r\n"
                      "EPkSGkngO+LSSHP0AlBurNe8VENZe5gvBTWo+pTu8vW/arkXKxfng/KagswOUHGe\r\n"
                      "xW1qpkDMPMKwV81IK0O3RSKbWan5ajuOwE+1JEhZMbQyBFmY\r\n"
                      "Private-MAC: 334ba9c84c68c2748a2f183eade2c249672c45e2\r\n",
                      {{"private-key",
                        "PuTTY-User-Key-File-2: ssh-rsa\r\nEncryption: none\r\nPrivate-Lines: 2\r\n"
                        "EPkSGkngO+LSSHP0AlBurNe8VENZe5gvBTWo+pTu8vW/arkXKxfng/KagswOUHGe\r\n"
                        "xW1qpkDMPMKwV81IK0O3RSKbWan5ajuOwE+1JEhZMbQyBFmY\r\n"
                        "Private-MAC: 334ba9c84c68c2748a2f183eade2c249672c45e2"}}},
        DetectionCase{
            "PuttyCutOffBeforeItsMac",
            puttyHead('3') + "EPkSGkngO+LSSHP0AlBurNe8VENZe5gvBTWo+pTu8vW/arkXKxfng/KagswOUHGe",
            {{"private-key",
              puttyHead('3') +
                  "EPkSGkngO+LSSHP0AlBurNe8VENZe5gvBTWo+pTu8vW/arkXKxfng/KagswOUHGe"}}},
        DetectionCase{"PuttyPrivateLinesElided", puttyHead('3') + "...\nPrivate-MAC: 334ba9\n", {}},
        DetectionCase{"PuttyNamedInProse",
                      "Save it as PuTTY-User-Key-File-3: format, then load it in Pageant.",
                      {}},
        DetectionCase{"PublicKeyIsNotAKey",
                      "-----BEGIN PUBLIC KEY-----\n" + pemBody() + "-----END PUBLIC KEY-----\n",
                      {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ProviderTokens, DetectionTest,
    testing::Values(
        DetectionCase{"AwsInEnvFile",
                      "AWS_ACCESS_KEY_ID=AKIABESTZBZCJSAEQUWX\nREGION=eu-west-1\n",
                      {{"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"}}},
        DetectionCase{"AwsSessionKeyInShellExport",
                      "export AWS_ACCESS_KEY_ID='ASIAKNUYRI27KLSF7T2J'",
                      {{"aws-access-key-id", "ASIAKNUYRI27KLSF7T2J"}}},
        DetectionCase{"AwsDocumentedExample", "aws_access_key_id = AKIAIOSFODNN7EXAMPLE", {}},
        DetectionCase{"AwsRunningOn", "AKIABESTZBZCJSAEQUWXY", {}},
        DetectionCase{"GitHubClassicInEnvFile",
                      "GITHUB_TOKEN=" + githubToken() + "\n",
                      {{"github-token", githubToken()}}},
        DetectionCase{"GitHubOAuthInProse",
                      "the app got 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 back, then",
                      {{"github-token", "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"}}},
        DetectionCase{"GitHubWrongChecksum", "it was ghp_ybkGfkU4soG0y8Nhda3oxTyujLfGiS1VhWxA", {}},
        DetectionCase{"GitHubFollowedByMore", "x=" + githubToken() + "Q", {}},
        DetectionCase{
            "GitHubFineGrainedInYaml",
            "auth:\n  token: github_pat_Fi92KqbIRgdkz6W7ciIT0l_sRYbCMNNvaOLxgmD1B4Dv6divcf"
            "dbeKx73OdDejrKwBliqO4JyeBoWrOBWS\n",
            {{"github-token",
              "github_pat_Fi92KqbIRgdkz6W7ciIT0l_sRYbCMNNvaOLxgmD1B4Dv6di"
              "vcfdbeKx73OdDejrKwBliqO4JyeBoWrOBWS"}}},
        DetectionCase{"GitLabInJson",
                      R"({"token":"glpat-73w92eMZW-Rxj_XbYRPM","runner":1})",
                      {{"gitlab-token", "glpat-73w92eMZW-Rxj_XbYRPM"}}},
        DetectionCase{"GitLabRunnerToken",
                      "glrt-ZOqyCC6shOFhhq1wX8PJJ8lxoK",
                      {{"gitlab-token", "glrt-ZOqyCC6shOFhhq1wX8PJJ8lxoK"}}},
        DetectionCase{"GitLabTooShort", "glpat-73w92eMZW-Rxj", {}},
        DetectionCase{
            "SlackBotInProse",
            "use xoxb-876067162991-3190468189270-GrwRPYJhFC3KHhHd8r6KYZHr for the bot",
            {{"slack-token", "xoxb-876067162991-3190468189270-GrwRPYJhFC3KHhHd8r6KYZHr"}}},
        DetectionCase{"SlackUserToken",
                      "SLACK=xoxp-657066713741-976610317745-8213799787126-"
                      "d40f50910ae8ba622e94597df81826e0",
                      {{"slack-token",
                        "xoxp-657066713741-976610317745-8213799787126-"
                        "d40f50910ae8ba622e94597df81826e0"}}},
        DetectionCase{"SlackAppToken",
                      "app_token: xapp-1-AP1XLH2RSOC-0466398380566-abd328f19aad2c1936c8ecfca0d4b72"
                      "52bf589c524cbbc3b6a93a0ed9dd3637d",
                      {{"slack-token",
                        "xapp-1-AP1XLH2RSOC-0466398380566-abd328f19aad2c1936c8ecfca0"
                        "d4b7252bf589c524cbbc3b6a93a0ed9dd3637d"}}},
        DetectionCase{"SlackPlaceholder", "SLACK_BOT_TOKEN=xoxb-your-bot-token-here", {}},
        DetectionCase{"SlackWebhookInCurl",
                      "curl -X POST -d @msg.json "
                      "https://hooks.slack.com/services/T04KQ7N2RB8/B05HZ1M9WQJ/"
                      "q8VnR2xLk4TpW7cYs3GdHm9J\n",
                      {{"slack-webhook",
                        "https://hooks.slack.com/services/T04KQ7N2RB8/B05HZ1M9WQJ/"
                        "q8VnR2xLk4TpW7cYs3GdHm9J"}}},
        DetectionCase{"SlackWorkflowWebhookInJson",
                      R"({"url": "https://hooks.slack.com/workflows/T04KQ7N2RB8/A06PLX3T9VD/)"
                      R"(482913570264815937/Xk2Pq9RmT4wZs7Lc1VbN6hYd"})",
                      {{"slack-webhook",
                        "https://hooks.slack.com/workflows/T04KQ7N2RB8/A06PLX3T9VD/"
                        "482913570264815937/Xk2Pq9RmT4wZs7Lc1VbN6hYd"}}},
        DetectionCase{"SlackWebhookPlaceholder",
                      "SLACK_WEBHOOK_URL=https://hooks.slack.com/services/TXXXXXXXX/BXXXXXXXX/"
                      "XXXXXXXXXXXXXXXXXXXXXXXX",
                      {}},
        DetectionCase{"SlackWebhookHostAlone",
                      "Post to https://hooks.slack.com/services/ with your own URL.",
                      {}},
        DetectionCase{"StripeInShellExport",
                      "export STRIPE_KEY=sk_live_f7fEeichpKEPsISVmL5M2dDr",
                      {{"stripe-key", "sk_live_f7fEeichpKEPsISVmL5M2dDr"}}},
        DetectionCase{"StripeRestricted",
                      "rk_live_o7308JplT8dV2BEbaocKWy09RVUAv2YA",
                      {{"stripe-key", "rk_live_o7308JplT8dV2BEbaocKWy09RVUAv2YA"}}},
        DetectionCase{"StripePlaceholder", "STRIPE_KEY=sk_live_XXXXXXXXXXXXXXXXXXXXXXXX", {}},
        DetectionCase{"GoogleInUrl",
                      "https://maps.example/api?key=AIzafKLXwKvXcIOuxLkgp5qzhTxnqKtOoT0UEsH&q=x",
                      {{"google-api-key", "AIzafKLXwKvXcIOuxLkgp5qzhTxnqKtOoT0UEsH"}}},
        DetectionCase{"OpenAIProjectKey",
                      "OPENAI_API_KEY=sk-proj-DEAC3OcN3hIGEqDw3LKVTtiVs9zK3yL8Go6bt0ZPT3BlbkFJ9uu8S"
                      "R3-ow870trKm940jUFBbAqZcK3aAXsB2aqV\n",
                      {{"openai-key",
                        "sk-proj-DEAC3OcN3hIGEqDw3LKVTtiVs9zK3yL8Go6bt0ZPT3BlbkFJ9uu8"
                        "SR3-ow870trKm940jUFBbAqZcK3aAXsB2aqV"}}},
        DetectionCase{
            "OpenAILegacyKeyInCode",
            R"(client = OpenAI(api_key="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"))",
            {{"openai-key", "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"}}},
        DetectionCase{"SkDashWithoutTheMarker", "sk-Ysk5rNnNddQztY0Dl7gAAoKUfQ4ljrLAif1OarRa", {}},
        DetectionCase{"Anthropic",
                      "ANTHROPIC_API_KEY=sk-ant-api03--GPZz_sHeZ4Y-15JbLy49TqLA00rnPNFuoZhv_sdtOU6m"
                      "86kWtDZtkUOR-rPTYEru_ut62wtuNbB2PinL9aeNFscUrrisAA",
                      {{"anthropic-key",
                        "sk-ant-api03--GPZz_sHeZ4Y-15JbLy49TqLA00rnPNFuoZhv_sdtOU"
                        "6m86kWtDZtkUOR-rPTYEru_ut62wtuNbB2PinL9aeNFscUrrisAA"}}},
        DetectionCase{"AnthropicOneShort",
                      "sk-ant-api03-GPZz_sHeZ4Y-15JbLy49TqLA00rnPNFuoZhv_sdtOU6m86kWtDZtkUOR-rPTYE"
                      "ru_ut62wtuNbB2PinL9aeNFscUrrisAA",
                      {}},
        DetectionCase{"HuggingFaceInCode",
                      R"(login(token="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"))",
                      {{"huggingface-token", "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"}}},
        DetectionCase{"NpmInNpmrc",
                      "//registry.npmjs.org/:_authToken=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\n",
                      {{"npm-token", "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"}}},
        DetectionCase{"NpmWrongChecksum", "npm_LwFeT0crzniqXMS2xbWmFX73P54s0c0lWCjA", {}},
        DetectionCase{
            "PypiInPypirc",
            "[pypi]\nusername = __token__\npassword = pypi-AgEIcHlwaS5vcmcshgZkKzSn7ZIitfy1"
            "GlJJ72goCzUw6cvlzqWvWJF_iKA9d0bsEbucJTo0v9ZeF27tsI522\n",
            {{"pypi-token",
              "pypi-AgEIcHlwaS5vcmcshgZkKzSn7ZIitfy1GlJJ72goCzUw6cvlzqWvWJF"
              "_iKA9d0bsEbucJTo0v9ZeF27tsI522"}}},
        DetectionCase{
            "SendGridInJson",
            R"({"apiKey": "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"})",
            {{"sendgrid-key",
              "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"}}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    WebTokensAndAddresses, DetectionTest,
    testing::Values(
        DetectionCase{
            "JwtAsBearer", "Authorization: Bearer " + jwtToken() + "\r\n", {{"jwt", jwtToken()}}},
        DetectionCase{"JwtInUrlAtSentenceEnd",
                      "open https://app.example/cb?token=" + jwtToken() + ". Then",
                      {{"jwt", jwtToken()}}},
        DetectionCase{"JwtWithoutSignature",
                      "t=eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.",
                      {{"jwt", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0."}}},
        DetectionCase{"JwtShapeWhoseHeaderIsNotJson",
                      "eyJhbGciOiBub3QganNvbg.eyJzdWIiOiJ4In0.1p6T4gTdpvTtDWSlIa7Y",
                      {}},
        DetectionCase{
            "Base64OfJsonIsNotAJwt",
            "auth: eyJhdXRocyI6eyJyZWdpc3RyeS5leGFtcGxlIjp7ImF1dGgiOiJkWE5sY2pwd1lYTnoifX19",
            {}},
        DetectionCase{"PasswordInDatabaseUrl",
                      "DATABASE_URL=postgres://app:Xt7ev-qk1wu5Vn2j@db.internal:5432/app\n",
                      {{"url-password", "Xt7ev-qk1wu5Vn2j"}}},
        DetectionCase{"PasswordWithEmptyUser",
                      "REDIS_URL=redis://:Zq8vLm2pKx@cache.example:6379/0",
                      {{"url-password", "Zq8vLm2pKx"}}},
        DetectionCase{"PasswordWithAnAtSign",
                      "mongodb+srv://admin:p@ss:w0rd@cluster0.example.net/?retryWrites=true",
                      {{"url-password", "p@ss:w0rd"}}},
        DetectionCase{
            "UserWithoutPassword", "git clone https://deploy@git.example.org/repo.git", {}},
        DetectionCase{"TokenAsUserBeforeOAuthBasic",
                      "git clone https://9f3c1a7e5b2d4c6a8e0f1b3d5c7a9e2b4d6f8a0c:x-oauth-basic@"
                      "github.com/acme/infra.git",
                      {{"url-password", "9f3c1a7e5b2d4c6a8e0f1b3d5c7a9e2b4d6f8a0c"}}},
        DetectionCase{"GitHubTokenAsUserBeforeOAuthBasic",
                      "https://" + githubToken() + ":x-oauth-basic@github.com/acme/infra.git",
                      {{"github-token", githubToken()}}},
        DetectionCase{"VariableAsUserBeforeOAuthBasic",
                      "https://${GH_TOKEN}:x-oauth-basic@github.com/acme/infra.git",
                      {}},
        DetectionCase{"AccessTokenUserKeepsThePassword",
                      "https://x-access-token:Zk3pQ8vRt2LmW9xNc4Hs@github.com/acme/infra.git",
                      {{"url-password", "Zk3pQ8vRt2LmW9xNc4Hs"}}},
        DetectionCase{"CiTokenUserKeepsThePassword",
                      "https://gitlab-ci-token:Wq7Ls2Xn9Rk4Tb6Vm3Hd@gitlab.example.com/g/app.git",
                      {{"url-password", "Wq7Ls2Xn9Rk4Tb6Vm3Hd"}}},
        DetectionCase{"PasswordVariable", "amqp://guest:${RABBIT_PASSWORD}@queue:5672", {}},
        DetectionCase{"PasswordMasked", "postgres://app:********@db.internal/app", {}},
        DetectionCase{
            "CvsRootIsNoPassword", "  cvs://:pserver:anoncvs@sources.example.com:/cvs/src", {}},
        DetectionCase{"EmailInProse",
                      "Write to jane.doe+work@example.co.uk. Thanks!",
                      {{"email", "jane.doe+work@example.co.uk"}}},
        DetectionCase{"EmailInAngleBrackets",
                      "From: Sam Roe <sam_roe@mail.example.org>",
                      {{"email", "sam_roe@mail.example.org"}}},
        DetectionCase{"ImageAtPixelDensity", R"(<img src="icon@2x.png">)", {}},
        DetectionCase{"SshRemote", "git@github.com:example/project.git", {}},
        DetectionCase{"PackageScope", "import x from '@babel/core'; npm i left-pad@1.3.0", {}},
        DetectionCase{"HostWithoutDomain", "ssh root@buildhost", {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NumbersAndPersonalData, DetectionTest,
    testing::Values(
        DetectionCase{"CardInSpaces",
                      "Card: 4939 7071 4574 5392 exp 12/29",
                      {{"card-number", "4939 7071 4574 5392"}}},
        DetectionCase{
            "CardInHyphens", "5194-9779-0519-6774", {{"card-number", "5194-9779-0519-6774"}}},
        DetectionCase{
            "AmexInItsGroups", "amex,3736-430872-64236,ok", {{"card-number", "3736-430872-64236"}}},
        DetectionCase{
            "CardsInCsv",
            "id,card\n1,6011715092228888\n2,4385947679850089390\n",
            {{"card-number", "6011715092228888"}, {"card-number", "4385947679850089390"}}},
        DetectionCase{"CardAfterAnotherNumber",
                      "order 12 3582 9610 0515 2064",
                      {{"card-number", "3582 9610 0515 2064"}}},
        DetectionCase{"VisaOfThirteenInFours",
                      "<card>4258-8323-2891-8</card>",
                      {{"card-number", "4258-8323-2891-8"}}},
        DetectionCase{"VisaOfThirteenInSpaces",
                      "name,card\nVera,4567 5675 0803 5,moved",
                      {{"card-number", "4567 5675 0803 5"}}},
        DetectionCase{"UnionPayOfSeventeenInFours",
                      R"({"card": "6282-1810-2555-1022-3"})",
                      {{"card-number", "6282-1810-2555-1022-3"}}},
        DetectionCase{"UnionPayOfEighteenInFours",
                      R"(os.Setenv("PAN", "6241-4262-1102-4714-05"))",
                      {{"card-number", "6241-4262-1102-4714-05"}}},
        DetectionCase{"UnionPayOfNineteenInFours",
                      "pan=6243-6481-4256-3596-715",
                      {{"card-number", "6243-6481-4256-3596-715"}}},
        DetectionCase{"CardAfterAColonAndAWord",
                      "BEGIN:VCARD\nNOTE:3561 9261 1075 5247\nEND:VCARD",
                      {{"card-number", "3561 9261 1075 5247"}}},
        DetectionCase{"CardFailingLuhn", "4939 7071 4574 5393", {}},
        DetectionCase{"LuhnValidFirstSixteenOfSeventeen", "cc: 6217-5736-4321-7773-8", {}},
        DetectionCase{"LuhnValidGroupsInsideAnIbanShape",
                      R"(It was "HU27 5377 3342 5409 7659 7006 5068", see)",
                      {}},
        DetectionCase{"LuhnWithoutAnIssuer", "9939707145745396", {}},
        DetectionCase{"TestNumberOfRepeatedDigits", "4111 1111 1111 1111", {}},
        DetectionCase{"DecimalFraction", "ratio=0.4939707145745392", {}},
        DetectionCase{"IbanInFours",
                      "IBAN: DE12 2529 1031 9957 1532 87, BIC: GENODEF1",
                      {{"iban", "DE12 2529 1031 9957 1532 87"}}},
        DetectionCase{"IbanWithLetters",
                      "iban=GB75NWBK68479193392862;",
                      {{"iban", "GB75NWBK68479193392862"}}},
        DetectionCase{"IbanFrenchWithLettersInside",
                      "FR519380013939M8CGDJEQP8A31",
                      {{"iban", "FR519380013939M8CGDJEQP8A31"}}},
        DetectionCase{"IbanShortest", "konto NO6767974503273", {{"iban", "NO6767974503273"}}},
        DetectionCase{"IbanFailingMod97", "DE13 2529 1031 9957 1532 87", {}},
        DetectionCase{"IbanOfTheWrongLength", "NL62ABNA61960076251", {}},
        DetectionCase{
            "PhoneInternational", "call +44 20 7946 0958 today", {{"phone", "+44 20 7946 0958"}}},
        DetectionCase{
            "PhoneWithAreaCodeInBrackets", "+1 (415) 555-0132", {{"phone", "+1 (415) 555-0132"}}},
        DetectionCase{"PhoneWithTrunkZeroInBrackets",
                      "Tel. +49 (0)30 1234567",
                      {{"phone", "+49 (0)30 1234567"}}},
        DetectionCase{"PhoneNational", "Office: 020 7946 0958", {{"phone", "020 7946 0958"}}},
        DetectionCase{"PhoneNorthAmerican",
                      "(555) 234-5678 or 555-867-5309",
                      {{"phone", "(555) 234-5678"}, {"phone", "555-867-5309"}}},
        DetectionCase{"PhoneInPairs", "portable : 06 12 34 56 78", {{"phone", "06 12 34 56 78"}}},
        DetectionCase{"PhoneUnknownCountryCode", "+0 20 7946 0958", {}},
        DetectionCase{"PhoneAfterAColonAndAWord",
                      "TEL;TYPE=cell:028 9018 0750\n",
                      {{"phone", "028 9018 0750"}}},
        DetectionCase{
            "PhoneAfterAWordOfFour", "call 0131 496 0801 today", {{"phone", "0131 496 0801"}}},
        DetectionCase{"NoPhoneInTheGroupsOfAnIban", R"(iban="BE27 0767 3632 6183")", {}},
        DetectionCase{"NoPhoneInTheGroupsOfAnIbanWithLetters", "NL31 QZRT 0481 5527 906", {}},
        DetectionCase{"NoPhoneInTheGroupsOfACardNumber", "cc 4570 4102 0232 6667 249 x", {}}),
    [](const auto& testCase) { return testCase.param.name; });

// Groups joined by the spaces that pasted text carries are grouped as with ASCII spaces; one
// number joins its groups with one kind of space.
INSTANTIATE_TEST_SUITE_P(
    PastedSeparators, DetectionTest,
    testing::Values(
        DetectionCase{"CardWithNoBreakSpaces",
                      "Karte: " + spacedWith("4939 7071 4574 5392", noBreakSpace) + ", ok",
                      {{"card-number", spacedWith("4939 7071 4574 5392", noBreakSpace)}}},
        DetectionCase{"CardWithNarrowNoBreakSpaces",
                      "carte " + spacedWith("5194 9779 0519 6774", narrowNoBreakSpace),
                      {{"card-number", spacedWith("5194 9779 0519 6774", narrowNoBreakSpace)}}},
        DetectionCase{"CardWithThinSpaces",
                      spacedWith("3736 430872 64236", thinSpace) + " amex",
                      {{"card-number", spacedWith("3736 430872 64236", thinSpace)}}},
        DetectionCase{"CardWithFigureSpaces",
                      "<td>" + spacedWith("4939 7071 4574 5392", figureSpace) + "</td>",
                      {{"card-number", spacedWith("4939 7071 4574 5392", figureSpace)}}},
        DetectionCase{
            "CardMixingSpaces",
            "4939" + std::string(noBreakSpace) + "7071 4574" + std::string(noBreakSpace) + "5392",
            {}},
        DetectionCase{"IbanWithNoBreakSpaces",
                      "IBAN : " + spacedWith("DE12 2529 1031 9957 1532 87", noBreakSpace),
                      {{"iban", spacedWith("DE12 2529 1031 9957 1532 87", noBreakSpace)}}},
        DetectionCase{"IbanWithThinSpaces",
                      spacedWith("FR76 3000 6000 0112 3456 7890 189", thinSpace) + ".",
                      {{"iban", spacedWith("FR76 3000 6000 0112 3456 7890 189", thinSpace)}}},
        DetectionCase{
            "IbanMixingSpaces", "DE12 2529" + std::string(thinSpace) + "1031 9957 1532 87", {}},
        DetectionCase{"PhoneInternationalWithNoBreakSpaces",
                      "Tél. : " + spacedWith("+33 1 42 68 53 00", noBreakSpace),
                      {{"phone", spacedWith("+33 1 42 68 53 00", noBreakSpace)}}},
        DetectionCase{"PhoneNationalWithNarrowNoBreakSpaces",
                      "tél " + spacedWith("01 42 68 53 00", narrowNoBreakSpace) + ".",
                      {{"phone", spacedWith("01 42 68 53 00", narrowNoBreakSpace)}}},
        DetectionCase{"PhoneWithThinSpaces",
                      spacedWith("020 7946 0958", thinSpace),
                      {{"phone", spacedWith("020 7946 0958", thinSpace)}}},
        DetectionCase{"PhoneAfterTrunkWithFigureSpaces",
                      spacedWith("+49 (0)30 1234567", figureSpace),
                      {{"phone", spacedWith("+49 (0)30 1234567", figureSpace)}}},
        DetectionCase{"PhoneWithNoBreakSpacesBeforeABracket",
                      "Tel.: " + spacedWith("+49 30 7052029", noBreakSpace) + " (Zentrale)",
                      {{"phone", spacedWith("+49 30 7052029", noBreakSpace)}}},
        DetectionCase{"PhoneMixingSpaces", "+44" + std::string(noBreakSpace) + "20 7946 0958", {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    PhoneFormats, DetectionTest,
    testing::Values(
        DetectionCase{"BrazilMobile", "Celular: (11) 98765-4321", {{"phone", "(11) 98765-4321"}}},
        DetectionCase{"BrazilLandline", "Fixo (21) 2345-6789.", {{"phone", "(21) 2345-6789"}}},
        DetectionCase{"IndiaMobile", "Call 98765 43210 today", {{"phone", "98765 43210"}}},
        DetectionCase{
            "IndiaMobileWithTrunkZero", "mobile: 098765 43210", {{"phone", "098765 43210"}}},
        DetectionCase{"AustraliaLocalRate", "ring 1300 123 456", {{"phone", "1300 123 456"}}},
        DetectionCase{"AustraliaFreecall", "or 1800 654 321.", {{"phone", "1800 654 321"}}},
        DetectionCase{"InternationalPrefixWithTheCountryCode",
                      "Tel. 0049 30 12345678",
                      {{"phone", "0049 30 12345678"}}},
        DetectionCase{"InternationalPrefixApart",
                      "from abroad 00 44 20 7946 0958",
                      {{"phone", "00 44 20 7946 0958"}}},
        DetectionCase{"GermanyTrunkAndExtension",
                      "Tel.: +49 (0) 30 123456-78",
                      {{"phone", "+49 (0) 30 123456-78"}}},
        DetectionCase{"GermanyNationalExtension",
                      "Durchwahl 030 123456-78, Zentrale 030 123456-0",
                      {{"phone", "030 123456-78"}, {"phone", "030 123456-0"}}},
        DetectionCase{"InternationalPrefixBeforeANorthAmericanNumber",
                      "Dmitri | 001 415-555-0160 | sales",
                      {{"phone", "001 415-555-0160"}}},
        DetectionCase{"InternationalPrefixInOneRun", "id 004930123456", {}},
        DetectionCase{"InternationalPrefixUnknownCountry", "0028 30 12345678", {}},
        DetectionCase{"InternationalPrefixGroupedAsACard", "ref 0094 6619 0983 1378", {}},
        DetectionCase{"FiveAndFiveNotAMobile", "zip 12345 67890", {}},
        DetectionCase{"ThreeThreeThreeFromOne", "1300 123 4567", {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    AddressesInAnyScript, DetectionTest,
    testing::Values(
        DetectionCase{"AccentedLocalPart",
                      "Escribe a josé.garcía@empresa.es, gracias",
                      {{"email", "josé.garcía@empresa.es"}}},
        DetectionCase{"UmlautFirst", "An: müller@web.de", {{"email", "müller@web.de"}}},
        DetectionCase{"UmlautInTheDomain", "anna@bücher.de", {{"email", "anna@bücher.de"}}},
        DetectionCase{"Cyrillic", "почта: иван@пример.рф.", {{"email", "иван@пример.рф"}}},
        DetectionCase{"Chinese", "邮箱：张三@例子.中国。", {{"email", "张三@例子.中国"}}},
        DetectionCase{"Devanagari", "संपर्क: राम@उदाहरण.भारत", {{"email", "राम@उदाहरण.भारत"}}},
        DetectionCase{
            "CombiningAccent", "jose\xcc\x81@empresa.es", {{"email", "jose\xcc\x81@empresa.es"}}},
        DetectionCase{"InGuillemets", "«renée@exemple.fr»", {{"email", "renée@exemple.fr"}}},
        DetectionCase{"AfterANoBreakSpace",
                      "mail" + std::string(noBreakSpace) + "zoë@exemple.fr",
                      {{"email", "zoë@exemple.fr"}}},
        DetectionCase{"EncodedTopLevelDomain",
                      "ivan@xn--e1afmkfd.xn--p1ai",
                      {{"email", "ivan@xn--e1afmkfd.xn--p1ai"}}},
        DetectionCase{"InvalidUtf8EndsTheLocalPart",
                      "\xff\xfe"
                      "bob@example.org",
                      {{"email", "bob@example.org"}}}),
    [](const auto& testCase) { return testCase.param.name; });

// Each was reported as something it is not.
INSTANTIATE_TEST_SUITE_P(
    FalseAlarms, DetectionTest,
    testing::Values(
        DetectionCase{"SocialSecurityNumberIsNoPhone",
                      "SSN: 078-05-1120",
                      {{"national-id/us-ssn", "078-05-1120"}}},
        DetectionCase{"SpacedSocialSecurityNumberIsNoPhone",
                      "SSN 078 05 1120",
                      {{"national-id/us-ssn", "078 05 1120"}}},
        DetectionCase{"AnInvalidSocialSecurityNumberIsNoPhoneEither", "SSN 000-05-1120", {}},
        DetectionCase{
            "OrderNumberInAUrlPath", "GET https://shop.example/orders/4517869758531 HTTP/1.1", {}},
        DetectionCase{"CoordinatesInTheTimeZoneTable",
                      "CA\t+4439-06336\tAmerica/Toronto\nUS\t+404251-0740023\tAmerica/New_York\n",
                      {}},
        DetectionCase{"PublishedTestCardVisa", "card: 4012 8888 8888 1881", {}},
        DetectionCase{"PublishedTestCardVisaDebit", "4000 0566 5566 5556", {}},
        DetectionCase{"PublishedTestCardMastercard", "5105105105105100", {}},
        DetectionCase{"PublishedTestCardAmex", "3782 822463 10005", {}},
        DetectionCase{"PublishedTestCardDecline", "4000-0000-0000-3220", {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NationalIds, DetectionTest,
    testing::Values(
        DetectionCase{
            "UsSsnHyphens", "SSN: 536-22-1234\n", {{"national-id/us-ssn", "536-22-1234"}}},
        DetectionCase{
            "UsSsnSpaces", "social security 536 22 1234.", {{"national-id/us-ssn", "536 22 1234"}}},
        DetectionCase{"UsSsnArea666", "SSN: 666-22-1234", {}},
        DetectionCase{"UsSsnInALongerSequence", "ref 12-536-22-1234", {}},
        DetectionCase{
            "UkNinoSpaced", "NI number: AB 12 34 56 C", {{"national-id/uk-nino", "AB 12 34 56 C"}}},
        DetectionCase{"UkNinoCompact", "nino=JG103759D;", {{"national-id/uk-nino", "JG103759D"}}},
        DetectionCase{"UkNinoBadPrefix", "NI: GB 12 34 56 A", {}},
        DetectionCase{
            "CanadianSinSpaced", "SIN 046 454 286", {{"national-id/ca-sin", "046 454 286"}}},
        DetectionCase{
            "CanadianSinHyphens", "NAS : 130-692-544", {{"national-id/ca-sin", "130-692-544"}}},
        DetectionCase{"CanadianSinFailingLuhn", "SIN 130 692 545", {}},
        DetectionCase{"FrenchNirGrouped",
                      "n° de sécu : 2 69 05 49 588 157 80",
                      {{"national-id/fr-nir", "2 69 05 49 588 157 80"}}},
        DetectionCase{
            "FrenchNirCompact", "NIR=269054958815780", {{"national-id/fr-nir", "269054958815780"}}},
        DetectionCase{"FrenchNirCorsica",
                      "NIR 1 85 05 2A 006 084 35",
                      {{"national-id/fr-nir", "1 85 05 2A 006 084 35"}}},
        DetectionCase{"FrenchNirCorsicaCompact",
                      "185052A00608435",
                      {{"national-id/fr-nir", "185052A00608435"}}},
        DetectionCase{"FrenchNirWithNoBreakSpaces",
                      spacedWith("2 69 05 49 588 157 80", noBreakSpace),
                      {{"national-id/fr-nir", spacedWith("2 69 05 49 588 157 80", noBreakSpace)}}},
        DetectionCase{"FrenchNirWrongKey", "2 69 05 49 588 157 81", {}},
        DetectionCase{"SpanishDni", "DNI: 12345678Z", {{"national-id/es-dni", "12345678Z"}}},
        DetectionCase{"SpanishDniHyphen", "12345678-Z", {{"national-id/es-dni", "12345678-Z"}}},
        DetectionCase{"SpanishNie", "NIE X1234567L.", {{"national-id/es-dni", "X1234567L"}}},
        DetectionCase{"SpanishNieHyphens", "Y-1234567-X", {{"national-id/es-dni", "Y-1234567-X"}}},
        DetectionCase{"SpanishNieHyphenBeforeTheLetter",
                      "NIE: Z1234567-R (verified)",
                      {{"national-id/es-dni", "Z1234567-R"}}},
        DetectionCase{"SpanishDniWrongLetter", "DNI: 12345678A", {}},
        DetectionCase{"ItalianFiscalCode",
                      "C.F. RSSMRA85T10A562S",
                      {{"national-id/it-codice-fiscale", "RSSMRA85T10A562S"}}},
        DetectionCase{"ItalianFiscalCodeOfAHomonym",
                      "codice fiscale: RSSMRA85T10A56NH",
                      {{"national-id/it-codice-fiscale", "RSSMRA85T10A56NH"}}},
        DetectionCase{"ItalianFiscalCodeWrongCheck", "RSSMRA85T10A562T", {}},
        DetectionCase{
            "Aadhaar", "Aadhaar: 2341 2341 2346", {{"national-id/in-aadhaar", "2341 2341 2346"}}},
        DetectionCase{"AadhaarFailingVerhoeff", "2341 2341 2347", {}},
        DetectionCase{"ThreeYearsAreNoAadhaar", "in 2004 1993 1995 and", {}},
        DetectionCase{
            "BrazilianCpf", "CPF: 111.444.777-35", {{"national-id/br-cpf", "111.444.777-35"}}},
        DetectionCase{"BrazilianCpfWrongCheck", "529.982.247-26", {}},
        DetectionCase{
            "DutchBsnAfterItsWord", "Uw BSN is 111222333.", {{"national-id/nl-bsn", "111222333"}}},
        DetectionCase{"DutchBsnAfterTheLongWord",
                      "burgerservicenummer (9 cijfers): 123456782",
                      {{"national-id/nl-bsn", "123456782"}}},
        DetectionCase{"DutchBsnWithoutItsWord", "Kenmerk 111222333", {}},
        DetectionCase{"DutchBsnFailingTheElevenTest", "BSN: 123456789", {}},
        DetectionCase{"GermanTaxIdAfterSteuerId",
                      "Steuer-ID: 86095742719",
                      {{"national-id/de-steuer-id", "86095742719"}}},
        DetectionCase{"GermanTaxIdAfterTheLongWord",
                      "Ihre steuerliche Identifikationsnummer lautet 47036892816.",
                      {{"national-id/de-steuer-id", "47036892816"}}},
        DetectionCase{"GermanTaxIdAfterIdNr",
                      "IdNr. 65929970489",
                      {{"national-id/de-steuer-id", "65929970489"}}},
        DetectionCase{"GermanTaxIdWithoutItsWord", "Bestellung 86095742719", {}},
        DetectionCase{"GermanTaxIdTooFarFromItsWord",
                      "Steuer-ID: siehe Anlage, Seite zwei, Abschnitt drei: 86095742719",
                      {}},
        DetectionCase{"BrazilianCpfUnformattedAfterItsWord",
                      "cpf=11144477735",
                      {{"national-id/br-cpf", "11144477735"}}},
        DetectionCase{"BrazilianCpfUnformattedWithoutItsWord", "pedido 11144477735", {}},
        DetectionCase{"AadhaarUnformattedAfterItsWord",
                      "AADHAAR NO 234123412346",
                      {{"national-id/in-aadhaar", "234123412346"}}}),
    [](const auto& testCase) { return testCase.param.name; });

const std::string& awsSecret() {
    static const std::string value = "q8Zt3Lm0Vx+N2kPw7Rj5Yb/Hc1Dg9Fs4Ea6Ui0Oz";
    return value;
}
const std::string& azureAccountKey() {
    static const std::string value =
        "k3Xq9ZpR2mV7tLw4Yh8Ns6Jd1Fc5Bgq8Zt3Lm0Vx+N2kPw7Rj5Yb/Hc1Dg9Fs4Ea6Ui0OzT7uW2sQ9vE4xC1n8==";
    return value;
}

// A password is found in every form a configuration gives it, the value only.
INSTANTIATE_TEST_SUITE_P(
    Passwords, DetectionTest,
    testing::Values(
        DetectionCase{
            "DotEnv", "DB_HOST=db\nDB_PASSWORD=Tr0ub4dor&3\n", {{"password", "Tr0ub4dor&3"}}},
        DetectionCase{"UrlQuery",
                      "https://api.example/login?user=app&password=Tr0ub4dor&next=/home",
                      {{"password", "Tr0ub4dor"}}},
        DetectionCase{"DotEnvQuoted",
                      "DB_PASSWORD=\"correct horse battery\"\n",
                      {{"password", "correct horse battery"}}},
        DetectionCase{
            "ShellExport", "export PGPASSWORD='s3cr3t-Pa55'\n", {{"password", "s3cr3t-Pa55"}}},
        DetectionCase{
            "Properties", "spring.datasource.password=Hx7!mQ2zK\n", {{"password", "Hx7!mQ2zK"}}},
        DetectionCase{"IniWithSpaces", "[db]\npassword = hunter2x\n", {{"password", "hunter2x"}}},
        DetectionCase{
            "Yaml", "db:\n  user: app\n  password: Vq7mLw2Xk9\n", {{"password", "Vq7mLw2Xk9"}}},
        DetectionCase{"YamlList", "env:\n  - passwd: Vq7mLw2Xk9\n", {{"password", "Vq7mLw2Xk9"}}},
        DetectionCase{
            "Json", R"({"user": "app", "mysqlPassword": "Zp4$kQ9w"})", {{"password", "Zp4$kQ9w"}}},
        DetectionCase{"Code", R"(conn = connect(password="Zp4kQ9wL"))", {{"password", "Zp4kQ9wL"}}},
        DetectionCase{"XmlAttribute",
                      R"(<user name="app" password="Zp4kQ9wL"/>)",
                      {{"password", "Zp4kQ9wL"}}},
        DetectionCase{"XmlElement",
                      "<datasource>\n  <user>app</user>\n  <password>Zp4kQ9wL</password>\n"
                      "  <clientSecret>q8Vr2mXk7LpW</clientSecret>\n</datasource>",
                      {{"password", "Zp4kQ9wL"}, {"secret", "q8Vr2mXk7LpW"}}},
        DetectionCase{"AdoNetConnectionString",
                      "Server=db;Database=app;User Id=sa;Password=Zp4kQ9wL;",
                      {{"password", "Zp4kQ9wL"}}},
        DetectionCase{"OdbcPwd", "DRIVER={x};UID=sa;PWD=Zp4kQ9wL;", {{"password", "Zp4kQ9wL"}}},
        DetectionCase{
            "OptionWithEquals", "mysqldump --password=Zp4kQ9wL app", {{"password", "Zp4kQ9wL"}}},
        DetectionCase{"OptionWithSpace",
                      "tool login --password Zp4kQ9wL --user x",
                      {{"password", "Zp4kQ9wL"}}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NotPasswords, DetectionTest,
    testing::Values(
        DetectionCase{"Empty", "DB_PASSWORD=\nDB_PASSWORD=\"\"\n", {}},
        DetectionCase{"References",
                      "DB_PASSWORD=${DB_PASSWORD}\nPASS=$PASS\nset PWD=%PASS%\n"
                      "password: {{ .Values.password }}\npassword: <password>\n"
                      "password = os.environ[\"DB_PASSWORD\"]\npassword: process.env.DB_PASS\n"
                      "password = getenv(\"X\")\npassword: env(\"X\")\n"
                      "password_file: /run/secrets/db\npassword: /run/secrets/db\n",
                      {}},
        DetectionCase{"Placeholders",
                      "password=password\npassword=changeme\npassword: your_password\n"
                      "password=xxxx\npassword=****\npassword: ...\npassword=redacted\n"
                      "password: null\npassword: none\npassword=aaaaaaaa\n",
                      {}},
        DetectionCase{"XmlElementsThatHoldNoValue",
                      "<password>${DB_PASSWORD}</password>\n<password></password>\n"
                      "<password><value>x</value></password>\n<password>changeme</password>\n",
                      {}},
        DetectionCase{"TypeAnnotations",
                      "def f(password: str, token: string, api_key: Optional[str] = None):\n",
                      {}},
        DetectionCase{"Prose",
                      "Enter your password to continue. The password must have 8 characters.\n"
                      "Reset password: click the link we sent.\n",
                      {}},
        DetectionCase{"MaskedInALog", "connecting with password=***** as app\n", {}},
        DetectionCase{"Expression", "password = self.password\npassword = read_secret()\n", {}},
        DetectionCase{"UrlPasswordPlaceholder", "postgres://user:password@localhost/app", {}}),
    [](const auto& testCase) { return testCase.param.name; });

INSTANTIATE_TEST_SUITE_P(
    SecretsAndKeys, DetectionTest,
    testing::Values(
        DetectionCase{
            "ClientSecret", "CLIENT_SECRET=9fK2mQ7xLp4Zt8Vw\n", {{"secret", "9fK2mQ7xLp4Zt8Vw"}}},
        DetectionCase{"ApiKeyInJson",
                      R"({"api_key": "a8f5f167f44f4964e6c998dee827110c"})",
                      {{"secret", "a8f5f167f44f4964e6c998dee827110c"}}},
        DetectionCase{
            "JwtSecretInYaml", "auth:\n  jwt_secret: Zk8vQ2mLx7Tp\n", {{"secret", "Zk8vQ2mLx7Tp"}}},
        DetectionCase{"SecretThatIsAPlainWord", "secret: kubernetes\n", {}},
        DetectionCase{"TokenThatIsANumber", "token=12345678901\n", {}},
        DetectionCase{"SecretTooShort", "secret=Ab1\n", {}},
        DetectionCase{"AwsSecretByKey",
                      "aws_secret_access_key = " + awsSecret() + "\n",
                      {{"aws-secret-access-key", awsSecret()}}},
        DetectionCase{"AwsSecretAfterTheKeyId",
                      "Access key ID,Secret access key\nAKIABESTZBZCJSAEQUWX," + awsSecret() + "\n",
                      {{"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"},
                       {"aws-secret-access-key", awsSecret()}}},
        DetectionCase{"NoAwsSecretFourLinesOn",
                      "AKIABESTZBZCJSAEQUWX\n\n\n\n\n" + awsSecret() + "\n",
                      {{"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"}}},
        DetectionCase{"GitHashAfterAKeyIdIsNoSecret",
                      "AKIABESTZBZCJSAEQUWX\ncommit 3f786850e387550fdab836ed7e6dc881de23001b\n",
                      {{"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"}}},
        DetectionCase{"AzureAccountKey",
                      "DefaultEndpointsProtocol=https;AccountName=app;AccountKey=" +
                          azureAccountKey() + ";EndpointSuffix=core.windows.net",
                      {{"azure-storage-key", azureAccountKey()}}},
        DetectionCase{"AzureAccountKeyStartingWithASlash",
                      "AccountName=app;AccountKey=/" + azureAccountKey().substr(1) + ";",
                      {{"azure-storage-key", "/" + azureAccountKey().substr(1)}}},
        DetectionCase{"AzureSharedAccessKey",
                      "Endpoint=sb://x.servicebus.windows.net/;SharedAccessKeyName=Root;"
                      "SharedAccessKey=Zk8vQ2mLx7Tp9fK2mQ7xLp4Zt8VwQ2mLx7Tp9fK2mQ7=",
                      {{"azure-storage-key", "Zk8vQ2mLx7Tp9fK2mQ7xLp4Zt8VwQ2mLx7Tp9fK2mQ7="}}},
        DetectionCase{"BasicAuthHeader",
                      "Authorization: Basic YWxhZGRpbjpvcGVuc2VzYW1l\r\n",
                      {{"auth-header", "YWxhZGRpbjpvcGVuc2VzYW1l"}}},
        DetectionCase{"BearerInCurl",
                      R"(curl -H "Authorization: Bearer 9fK2mQ7xLp4Zt8VwQ2" https://api.example)",
                      {{"auth-header", "9fK2mQ7xLp4Zt8VwQ2"}}},
        DetectionCase{
            "BasicThatIsNoUserAndPassword", "Authorization: Basic aGVsbG8gd29ybGQ=\r\n", {}},
        DetectionCase{"CurlUser",
                      "curl -u deploy:Zp4kQ9wL https://api.example/v1",
                      {{"auth-header", "deploy:Zp4kQ9wL"}}},
        DetectionCase{"CurlLongUserQuoted",
                      "curl --user 'deploy:Zp4kQ9wL' https://api.example/v1",
                      {{"auth-header", "deploy:Zp4kQ9wL"}}},
        DetectionCase{"MinusUWithoutAPassword",
                      "git push -u origin main; curl -u $USER:$TOKEN https://x.example",
                      {}}),
    [](const auto& testCase) { return testCase.param.name; });

// Text a secret scanner flags for the wrong reasons, and this one must not.
INSTANTIATE_TEST_SUITE_P(
    HardNegatives, DetectionTest,
    testing::Values(
        DetectionCase{"Uuid", "request 123e4567-e89b-12d3-a456-426614174000 failed", {}},
        DetectionCase{"GitHash", "commit 3f786850e387550fdab836ed7e6dc881de23001b", {}},
        DetectionCase{"Sha256",
                      "sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
                      {}},
        DetectionCase{
            "IntegrityLine",
            R"("integrity": "sha512-z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGlODJ6+SfaPg==")",
            {}},
        DetectionCase{"Base64Blob",
                      "data:application/octet-stream;base64,7sk3OnB/gNXbxJfTZLloqBBmZZCbItGZx8yZ"
                      "vQicmii5R5tasuobjqdgku5GCvBw5UqN5pcRrWfIBof+Uerq93sg9mH6L3GsjiTTX0FFfa3f2w",
                      {}},
        DetectionCase{
            "VersionStrings", "libfoo 10.0.19041.1234, v2.31.4-rc1, 1.2.3.4567890123", {}},
        DetectionCase{"Dates", "2024-01-15 and 01/15/2024 and 15.01.2024 at 10:30:00", {}},
        DetectionCase{"IpAddresses", "from 192.168.100.200 and 10.0.0.1", {}},
        DetectionCase{"PostalCodeWithItsExtension", "Boston, MA 02110-1301 USA", {}},
        DetectionCase{"LongIds", "order 1702888888888 trace 72951830459218832", {}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(FindingsTest, HighConfidenceWinsOverAPossibleOverlap) {
    // The local part of an address that is an access key: the key is what matters.
    EXPECT_EQ(seenIn("AKIABESTZBZCJSAEQUWX@example.com"),
              (std::vector<Seen>{{"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"}}));
}

TEST(FindingsTest, TheLongerWinsBetweenEquallySureOverlaps) {
    EXPECT_EQ(seenIn("https://ci:AKIABESTZBZCJSAEQUWXextra@ci.example/"),
              (std::vector<Seen>{{"url-password", "AKIABESTZBZCJSAEQUWXextra"}}));
}

TEST(FindingsTest, ATokenAsAPasswordIsOneFinding) {
    const std::vector<Finding> findings =
        findFindings("https://x:" + githubToken() + "@github.com/o/r.git");
    ASSERT_EQ(findings.size(), 1U);
    EXPECT_EQ(findings[0].kind, "github-token");
}

TEST(FindingsTest, OrderedByStartAndNeverOverlapping) {
    const std::string text = "sam@mail.example.org " + githubToken() + " +44 20 7946 0958 " +
                             rsaKey() + " 4939 7071 4574 5392 " + jwtToken();
    const std::vector<Finding> findings = findFindings(text);
    ASSERT_EQ(findings.size(), 6U);
    for (std::size_t i = 1; i < findings.size(); ++i) {
        EXPECT_LE(findings[i - 1].end, findings[i].start);
    }
    EXPECT_EQ(findings[0], (Finding{"email", 0, 20, Confidence::possible}));
    EXPECT_EQ(findings[1], (Finding{"github-token", 21, 61, Confidence::high}));
}

// The first pass handles 64 bytes at a time, the first and last of them apart: a finding must
// be found wherever it falls, across every boundary.
TEST(FindingsTest, FoundAtEveryOffset) {
    const std::vector<Seen> values{
        {"github-token", githubToken()},
        {"jwt", jwtToken()},
        {"card-number", "4939707145745392"},
        {"card-number", "4939 7071 4574 5392"},
        {"card-number", spacedWith("4939 7071 4574 5392", noBreakSpace)},
        {"iban", "GB75NWBK68479193392862"},
        {"iban", spacedWith("DE12 2529 1031 9957 1532 87", narrowNoBreakSpace)},
        {"email", "jane@mail.example.org"},
        {"email", "josé.garcía@empresa.es"},
        {"phone", "+44 20 7946 0958"},
        {"phone", "020 7946 0958"},
        {"phone", spacedWith("020 7946 0958", thinSpace)},
        {"private-key", escapedKey()},
        {"url-password", "Zq8vLm2pKx"},
        {"aws-access-key-id", "AKIABESTZBZCJSAEQUWX"},
        {"national-id/fr-nir", "185057800608491"},
        {"national-id/es-dni", "12345678Z"},
        {"national-id/es-dni", "X1234567L"},
        {"national-id/it-codice-fiscale", "RSSMRA85T10A562S"},
        {"national-id/uk-nino", "AB123456C"},
        {"national-id/us-ssn", "536-22-1234"},
        {"national-id/nl-bsn", "111222333"},
    };
    for (const auto& [kind, value] : values) {
        std::string shown = value;
        if (kind == "url-password")
            shown = "redis://:" + value + "@h";
        if (kind == "national-id/nl-bsn")
            shown = "BSN " + value;
        for (std::size_t offset = 0; offset < 200; ++offset) {
            const std::string text = std::string(offset, ' ') + shown + std::string(150, ' ');
            const std::size_t start = offset + shown.find(value);
            const std::vector<Finding> findings = findFindings(text);
            ASSERT_EQ(findings.size(), 1U) << kind << " at " << offset;
            const std::string scheme(findings[0].scheme);
            EXPECT_EQ(std::string(findings[0].kind) + (scheme.empty() ? "" : "/" + scheme), kind)
                << offset;
            EXPECT_EQ(findings[0].start, start) << kind << " at " << offset;
            EXPECT_EQ(findings[0].end, start + value.size()) << kind << " at " << offset;
        }
    }
}

// A sequence of digit groups is read once, to its end; what its tail holds is still found.
TEST(FindingsTest, FindsTheTailOfALongSequence) {
    std::string groups;
    for (int i = 0; i < 2000; ++i)
        groups += "12 ";
    EXPECT_EQ(seenIn(groups + "06 12 34 56 78"), (std::vector<Seen>{{"phone", "06 12 34 56 78"}}));
    EXPECT_EQ(seenIn(groups + "4939 7071 4574 5392"),
              (std::vector<Seen>{{"card-number", "4939 7071 4574 5392"}}));
    std::string fours;
    for (int i = 0; i < 2000; ++i)
        fours += "4939 ";
    EXPECT_EQ(seenIn(fours + "7071 4574 5392 x@mail.example.org"),
              (std::vector<Seen>{{"email", "x@mail.example.org"}}));
}

// A sequence ends at a doubled or trailing separator wherever it falls among the bytes read at
// once.
TEST(FindingsTest, ASequenceEndsAtADoubledSeparator) {
    for (std::size_t lead = 1; lead < 20; ++lead) {
        const std::string text = std::string(lead, '5') + "  4939 7071 4574 5392  1 1";
        EXPECT_EQ(seenIn(text), (std::vector<Seen>{{"card-number", "4939 7071 4574 5392"}}))
            << lead;
    }
}

TEST(FindingsTest, ReadsAnyBytes) {
    const std::string invalid = "\xff\xfe\x80 \xc3 " + githubToken() + " \xe2\x82\n";
    EXPECT_EQ(seenIn(invalid), (std::vector<Seen>{{"github-token", githubToken()}}));
    const std::string withNul =
        std::string("a\0b@c.de\0", 9) + githubToken() + std::string(1, '\0');
    EXPECT_EQ(seenIn(withNul),
              (std::vector<Seen>{{"email", "b@c.de"}, {"github-token", githubToken()}}));
    EXPECT_TRUE(findFindings("").empty());
    EXPECT_TRUE(findFindings(std::string(1, '\0')).empty());
    for (const std::string_view cut : {"-----BEGIN ", "-----BEGIN PRIVATE KEY-----", "eyJ", "+4",
                                       "x://a:", "DE1", "ghp_", "a@"}) {
        EXPECT_TRUE(findFindings(cut).empty()) << cut;
    }
}

TEST(FindingsTest, DescribesEveryKindOnce) {
    std::set<std::string_view> ids;
    for (const FindingKind& kind : findingKinds()) {
        EXPECT_TRUE(ids.insert(kind.id).second) << kind.id;
        EXPECT_TRUE(kind.words.starts_with("Looks like ")) << kind.id;
        EXPECT_EQ(describeFinding(kind.id), kind.words);
        ASSERT_NE(findingKind(kind.id), nullptr);
        EXPECT_EQ(findingKind(kind.id)->confidence, kind.confidence);
    }
    EXPECT_EQ(describeFinding("github-token"), "Looks like a GitHub token");
    EXPECT_EQ(describeFinding("url-password"), "Looks like a password in an address");
    EXPECT_EQ(describeFinding("nothing"), "");
    EXPECT_EQ(findingKind("nothing"), nullptr);
    // Personal data is only possibly what it looks like, and listed after the secrets.
    EXPECT_EQ(findingKind("email")->confidence, Confidence::possible);
    EXPECT_EQ(findingKind("phone")->confidence, Confidence::possible);
    EXPECT_EQ(findingKind("national-id")->confidence, Confidence::possible);
    EXPECT_EQ(findingKinds().front().id, "private-key");
}

TEST(FindingsTest, ANationalIdIsDescribedByItsScheme) {
    const std::vector<std::pair<std::string, std::string_view>> described{
        {"SSN 536-22-1234", "Looks like a US social security number"},
        {"AB 12 34 56 C", "Looks like a UK National Insurance number"},
        {"046 454 286", "Looks like a Canadian social insurance number"},
        {"269054958815780", "Looks like a French social security number (NIR)"},
        {"12345678Z", "Looks like a Spanish identity number (DNI or NIE)"},
        {"RSSMRA85T10A562S", "Looks like an Italian tax code (codice fiscale)"},
        {"2341 2341 2346", "Looks like an Indian Aadhaar number"},
        {"111.444.777-35", "Looks like a Brazilian taxpayer number (CPF)"},
        {"BSN 111222333", "Looks like a Dutch citizen service number (BSN)"},
        {"Steuer-ID 86095742719", "Looks like a German tax ID (Steuer-ID)"},
    };
    for (const auto& [text, words] : described) {
        const std::vector<Finding> findings = findFindings(text);
        ASSERT_EQ(findings.size(), 1U) << text;
        EXPECT_EQ(findings[0].kind, "national-id");
        EXPECT_EQ(describeFinding(findings[0]), words) << text;
    }
    EXPECT_EQ(describeFinding("national-id"), "Looks like a national identity number");
    EXPECT_EQ(describeFinding(Finding{"email", 0, 5, Confidence::possible}),
              "Looks like an e-mail address");
}

TEST(FindingsTest, PrintsOneJsonObject) {
    EXPECT_EQ(findingJson({"github-token", 120, 160, Confidence::high}, {3, 14}),
              R"({"kind":"github-token","start":120,"end":160,"line":3,"column":14,)"
              R"("confidence":"high"})");
    EXPECT_EQ(findingJson({"email", 0, 5, Confidence::possible}, {}),
              R"({"kind":"email","start":0,"end":5,"line":1,"column":1,"confidence":"possible"})");
    EXPECT_EQ(findingJson({"national-id", 4, 15, Confidence::possible, "us-ssn"}, {1, 5}),
              R"({"kind":"national-id","start":4,"end":15,"line":1,"column":5,)"
              R"("confidence":"possible","scheme":"us-ssn"})");
}

// Lines end at a line feed only; a column counts code points, so that a script slicing by
// characters (as jq does) lands on the finding in any text.
TEST(FindingsTest, PlacesAnOffsetByLineAndCodePoint) {
    struct Case {
        std::string_view text;
        std::size_t offset;
        TextPosition expected;
    };
    for (const Case& c : std::vector<Case>{
             {"abc", 0, {1, 1}},
             {"abc", 2, {1, 3}},
             {"a\nbc", 2, {2, 1}},
             {"a\r\nbc", 4, {2, 2}},
             {"\n\n\nx", 3, {4, 1}},
             {"caf\xc3\xa9 x", 6, {1, 6}},                   // é is one code point
             {"\xe2\x82\xac\xf0\x9f\x94\x91 k", 8, {1, 4}},  // € and a 4-byte emoji
             {"\xd0\xbf\xd0\xb0\n\xd0\xbf x", 8, {2, 3}},
         }) {
        const TextPosition at = positionOf(c.text, c.offset);
        EXPECT_EQ(at.line, c.expected.line) << c.text;
        EXPECT_EQ(at.column, c.expected.column) << c.text;
    }
    // Read on from an earlier position, as for findings in order.
    const std::string_view text = "one\ntw\xc3\xb6\nthree four";
    const TextPosition second = positionOf(text, 4);
    const TextPosition later = positionOf(text, 15, 4, second);
    EXPECT_EQ(later.line, 3U);
    EXPECT_EQ(later.column, 7U);
}

// The vector pass and the table agree on every pair that is not a digit start (those the vector
// pass may also pass over when no number can begin there), for the detector's anchors and for a
// made-up table of sets, ranges and both rules.
void expectVectorPassKeepsEveryAnchor(const FindingAnchors& anchors) {
    std::string text;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            text += ' ';
            text += static_cast<char>(first);
            text += static_cast<char>(second);
        }
    }
    std::vector<std::uint64_t> words((text.size() + 63) / 64);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    anchors.mark(bytes, text.size(), words.data());
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        const bool digitStart = bytes[k + 1] >= '0' && bytes[k + 1] <= '9';
        const bool marked = ((words[k / 64] >> (k % 64)) & 1U) != 0;
        if (anchors.test(bytes[k], bytes[k + 1]) && !digitStart) {
            ASSERT_TRUE(marked) << "pair " << int{bytes[k]} << "," << int{bytes[k + 1]};
        }
    }
}

TEST(FindingAnchorsTest, VectorPassKeepsEveryAnchorOfTheDetector) {
    expectVectorPassKeepsEveryAnchor(detectorAnchors());
}

const std::vector<AnchorSpec>& madeUpSpecs() {
    static const std::vector<AnchorSpec> specs{{"AK ZZ"},  {"[a-c_]=", false},
                                               {"{@}"},    {"[-+]x", false},
                                               {"Q[0-9]"}, {"{0}"},
                                               {"\\x"},    {"ab"},
                                               {"cd"},     {"ef"},
                                               {"gh"},     {"ij"}};
    return specs;
}

TEST(FindingAnchorsTest, VectorPassKeepsEveryAnchorOfAMadeUpTable) {
    expectVectorPassKeepsEveryAnchor(FindingAnchors(madeUpSpecs()));
}

TEST(FindingAnchorsTest, ReadsPairsSetsAndRules) {
    const FindingAnchors anchors(madeUpSpecs());
    const auto specsAt = [&anchors](char first, char second) {
        std::vector<std::size_t> specs;
        for (std::uint64_t pairs = anchors.pairsAt(static_cast<unsigned char>(first),
                                                   static_cast<unsigned char>(second));
             pairs != 0; pairs &= pairs - 1) {
            specs.push_back(anchors.specOf(static_cast<std::size_t>(__builtin_ctzll(pairs))));
        }
        return specs;
    };
    EXPECT_EQ(specsAt('A', 'K'), std::vector<std::size_t>{0});
    EXPECT_EQ(specsAt('Z', 'Z'), std::vector<std::size_t>{0});
    EXPECT_EQ(specsAt('A', 'Z'), std::vector<std::size_t>{});
    EXPECT_EQ(specsAt('b', '='), std::vector<std::size_t>{1});
    EXPECT_EQ(specsAt('_', '='), std::vector<std::size_t>{1});
    EXPECT_EQ(specsAt('d', '='), std::vector<std::size_t>{});
    EXPECT_EQ(specsAt('x', '@'), std::vector<std::size_t>{2});
    EXPECT_EQ(specsAt(' ', '@'), std::vector<std::size_t>{});
    EXPECT_EQ(specsAt('+', 'x'), std::vector<std::size_t>{3});
    EXPECT_EQ(specsAt('Q', '7'), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(specsAt('a', '7'), std::vector<std::size_t>{});
    EXPECT_EQ(specsAt('\\', 'x'), std::vector<std::size_t>{6});
}

TEST(FindingAnchorsTest, RefusesAnAnchorThatDoesNotParse) {
    for (const std::string_view pairs : {"A", "[ab", "AK B"}) {
        const std::vector<AnchorSpec> specs{{pairs}};
        try {
            const FindingAnchors anchors(specs);
            ADD_FAILURE() << pairs;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), "The anchor \"" + std::string(pairs) + "\" does not parse.");
        }
    }
}

}  // namespace
}  // namespace tarven
