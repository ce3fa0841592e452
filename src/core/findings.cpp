#include "core/findings.h"

#include <array>
#include <utility>

namespace tarven {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kinds{{
    {"private-key", "Looks like a private key"},
    {"aws-access-key-id", "Looks like an AWS access key ID"},
    {"github-token", "Looks like a GitHub token"},
    {"gitlab-token", "Looks like a GitLab token"},
    {"slack-token", "Looks like a Slack token"},
    {"stripe-key", "Looks like a Stripe key"},
    {"google-api-key", "Looks like a Google API key"},
    {"openai-key", "Looks like an OpenAI API key"},
    {"anthropic-key", "Looks like an Anthropic API key"},
    {"huggingface-token", "Looks like a Hugging Face token"},
    {"npm-token", "Looks like an npm token"},
    {"pypi-token", "Looks like a PyPI token"},
    {"sendgrid-key", "Looks like a SendGrid API key"},
    {"jwt", "Looks like a JSON Web Token"},
    {"url-password", "Looks like a password in an address"},
    {"card-number", "Looks like a card number"},
    {"iban", "Looks like a bank account number (IBAN)"},
    {"email", "Looks like an e-mail address"},
    {"phone", "Looks like a telephone number"},
}};

}  // namespace

std::vector<Finding> findFindings(std::string_view /*text*/) { return {}; }

const std::vector<std::string_view>& findingKinds() {
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> names;
        for (const auto& [kind, words] : kinds) names.push_back(kind);
        return names;
    }();
    return all;
}

std::string_view describeFinding(std::string_view kind) {
    for (const auto& [name, words] : kinds) {
        if (name == kind) return words;
    }
    return {};
}

std::string_view confidenceName(Confidence confidence) {
    return confidence == Confidence::high ? "high" : "possible";
}

std::string findingJson(const Finding& finding) {
    std::string out = R"({"kind":")";
    out += finding.kind;
    out += R"(","start":)";
    out += std::to_string(finding.start);
    out += R"(,"end":)";
    out += std::to_string(finding.end);
    out += R"(,"confidence":")";
    out += confidenceName(finding.confidence);
    out += R"("})";
    return out;
}

}  // namespace tarven
