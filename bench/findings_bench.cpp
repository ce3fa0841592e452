// The detector runs over the whole text on every edit of the review, so it is measured here
// beside the least any pass over the same bytes costs: one memchr for a byte that does not occur
// in them. Pairs are named findings/shape and findings_floor/shape; run bench/ratios.py on this
// program's JSON output for the ratios of one run. Every planted value is synthetic.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/checksums.h"
#include "core/finding_anchors.h"
#include "core/findings.h"

namespace {

// Each shape at 64 KiB and at a hundred times that: the detector is linear, so its cost per
// byte is the same at both.
constexpr std::size_t smallSize = std::size_t{64} * 1024;
constexpr std::size_t largeSize = smallSize * 100;
std::size_t textSize = smallSize;
constexpr char absentByte = '\x01';

std::string fill(std::string_view unit) {
    std::string text;
    text.reserve(textSize);
    while (text.size() + unit.size() <= textSize) {
        text += unit;
    }
    return text;
}

// A GitHub-shaped token whose checksum holds, made up here.
std::string madeUpGitHubToken() {
    const std::string random = "k3Xq9ZpR2mV7tLw4Yh8Ns6Jd1Fc5Bg";
    constexpr std::string_view digits =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uint32_t crc = tarven::checksums::crc32(random);
    std::string checksum(6, '0');
    for (std::size_t i = 6; i-- > 0; crc /= 62) {
        checksum[i] = digits[crc % 62];
    }
    return "ghp_" + random + checksum;
}

// Findings of every kind, one after another with little between them.
std::string mixedFindings() {
    const std::string unit = "key " + madeUpGitHubToken() +
                             " mail jo@mail.example.org card 4532 0151 1283 0366 "
                             "iban GB75NWBK68479193392862 call +44 20 7946 0958 "
                             "db postgres://app:Vq7mLw2Xk9Zt@db.example/app AKIAT4SYWB5WKH7DNSIP\n";
    return fill(unit);
}

std::string english(bool lines) {
    const std::vector<std::string_view> sentences{
        "The committee met on Tuesday to discuss the budget for the coming year.",
        "Several members raised concerns about the rising cost of energy and materials.",
        "After a long debate, they agreed to postpone the decision until the next meeting.",
        "Meanwhile, the engineering team shipped a fix for the login page.",
        "It had been failing for some users since the weekend.",
        "Please let me know whether the schedule still works for you.",
        "What should we change before the review?",
        "It was a quiet afternoon; the rain kept most people indoors.",
        "The office was almost empty by four o'clock.",
        "Her argument was simple: if a process cannot be explained, it is too complicated.",
        "We expect the migration to take about three weeks, assuming nothing goes wrong.",
        "He wrote back within the hour, thanking everyone for their patience.",
        "He promised a full report by Friday.",
        "The garden behind the library has been restored.",
        "Visitors can now walk along the river again.",
    };
    const std::vector<std::string> planted{
        "If it helps, the token I used was " + madeUpGitHubToken() + " but I have revoked it.",
        "You can reach me at jordan.example@mailbox.example.org during the week.",
        "The staging database is at postgres://app:Vq7mLw2Xk9Zt@db.staging.example:5432/app.",
        "My card ending 0366, full number 4532 0151 1283 0366, was charged twice.",
        "Set AWS_ACCESS_KEY_ID=AKIAT4SYWB5WKH7DNSIP in the environment first.",
    };
    std::string text;
    std::size_t lineLength = 0;
    std::size_t index = 0;
    const std::size_t every = textSize / (planted.size() + 1);
    std::size_t nextPlant = every;
    std::size_t plantIndex = 0;
    while (true) {
        std::string_view sentence = sentences[index++ % sentences.size()];
        if (text.size() >= nextPlant && plantIndex < planted.size()) {
            sentence = planted[plantIndex++];
            nextPlant += every;
        }
        const char gap = lines && lineLength + sentence.size() > 80 ? '\n' : ' ';
        if (text.size() + sentence.size() + 1 > textSize)
            break;
        if (!text.empty())
            text += gap;
        lineLength = gap == '\n' ? 0 : lineLength + 1;
        text += sentence;
        lineLength += sentence.size();
    }
    return text;
}

std::string numbersCsv() {
    std::mt19937_64 random(18);
    std::uniform_int_distribution<int> lengths(4, 19);
    std::uniform_int_distribution<int> digits(0, 9);
    std::string text;
    int column = 0;
    while (true) {
        const int length = lengths(random);
        std::string number(1, static_cast<char>('1' + digits(random) % 9));
        for (int i = 1; i < length; ++i)
            number += static_cast<char>('0' + digits(random));
        if (text.size() + number.size() + 1 > textSize)
            break;
        text += number;
        text += ++column % 6 == 0 ? '\n' : ',';
    }
    return text;
}

std::string base64Line() {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937_64 random(64);
    std::string text(textSize, '\0');
    for (char& c : text)
        c = alphabet[random() % 64];
    return text;
}

std::string randomDigits() {
    std::mt19937_64 random(10);
    std::string text(textSize, '\0');
    for (char& c : text)
        c = static_cast<char>('0' + random() % 10);
    return text;
}

std::vector<std::pair<std::string, std::string>> shapes() {
    return {
        {"english_with_secrets", english(true)},
        {"english_one_line", english(false)},
        {"numbers_csv", numbersCsv()},
        {"base64_line", base64Line()},
        {"begin_markers", fill("-----BEGIN")},
        {"at_signs", fill("@")},
        {"digits", randomDigits()},
        {"eyJ", fill("eyJ")},
        // Beyond the named cases: dense anchors that each reach the check after the first pass.
        {"pem_headers", fill("-----BEGIN PRIVATE KEY-----\n")},
        {"short_addresses", fill("a@b.c ")},
        {"url_user_info", fill("x://a:b@")},
        {"card_groups", fill("4111 ")},
        {"phone_groups", fill("+44 20 ")},
        {"token_prefixes", fill("ghp_sk-AKIAxoxb-")},
        // Dense findings, each a candidate the resolution keeps.
        {"dense_short_addresses", fill("a@b.cd ")},
        {"dense_addresses", fill("jordan.example@mailbox.example.org, ")},
        {"mixed_findings", mixedFindings()},
    };
}

void detect(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarven::findFindings(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The floor: one memchr over the same bytes for a byte that is not among them.
void memchrAbsent(benchmark::State& state, const std::string& text) {
    if (text.find(absentByte) != std::string::npos)
        std::abort();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(text.data(), absentByte, text.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Everything the detector builds before its first pass: the anchor table.
void detectorBuild(benchmark::State& state) {
    for (auto _ : state) {
        const tarven::FindingAnchors anchors(tarven::detectorAnchorSpecs());
        benchmark::DoNotOptimize(&anchors);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("detector_build", detectorBuild);
    for (const auto& [size, name] : {std::pair{smallSize, "64KiB"}, {largeSize, "6.4MiB"}}) {
        textSize = size;
        for (const auto& [shape, text] : shapes()) {
            const std::string sized = shape + "/" + name;
            benchmark::RegisterBenchmark(("findings/" + sized).c_str(), detect, text);
            benchmark::RegisterBenchmark(("findings_floor/" + sized).c_str(), memchrAbsent, text);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
