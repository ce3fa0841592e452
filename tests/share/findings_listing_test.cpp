// `tarven-share --list-findings` reads a pipe as the sheet does and prints what a detector
// reports; the detector is a stand-in here, so that only the plumbing is under test.
#include "share/findings_listing.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "share/share_request.h"
#include "share/share_texts.h"

namespace tarven {
namespace {

// What one listing printed and returned, and what its detector was shown.
struct Listed {
    int status = -1;
    std::string out;
    std::string err;
    std::optional<std::string> detected;
};

std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += char(c);
    }
    std::fclose(file);
    return text;
}

// Lists the findings of `input` written to a pipe, which stays open when `close` is false;
// nothing at all is piped when `input` is nothing. The detector reports `findings`.
Listed list(const std::optional<std::string>& input, const std::vector<Finding>& findings,
            bool close = true, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    ::signal(SIGPIPE, SIG_IGN);
    Listed listed;
    const Detector detect = [&listed, &findings](std::string_view text) {
        listed.detected = std::string(text);
        return findings;
    };
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!input) {
        listed.status = listFindings(nullptr, out, err, detect);
    } else {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        std::thread writer([&] {
            std::size_t done = 0;
            while (done < input->size()) {
                const ssize_t n = ::write(fds[1], input->data() + done, input->size() - done);
                if (n <= 0) {
                    break;
                }
                done += std::size_t(n);
            }
            if (close) {
                ::close(fds[1]);
            }
        });
        const ReadBound readBound{bound, standardInputBound().overdue};
        listed.status =
            listFindings(streamAttachment(fds[0], shareInputLimit, readBound), out, err, detect);
        ::close(fds[0]);
        writer.join();
        if (!close) {
            ::close(fds[1]);
        }
    }
    listed.out = contents(out);
    listed.err = contents(err);
    return listed;
}

TEST(FindingsListingTest, AnAcceptedTextGoesWholeToTheDetectorAndEachFindingIsOneJsonLine) {
    const std::string text = "  connection: postgres://app:s3cr3t@db  mail ann@example.org\n";
    const Listed listed = list(text, {{"url-password", 30, 36, Confidence::high},
                                      {"email", 40, 57, Confidence::possible}});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.detected, text);
    EXPECT_EQ(listed.out,
              "{\"kind\":\"url-password\",\"start\":30,\"end\":36,\"line\":1,\"column\":31,"
              "\"confidence\":\"high\"}\n"
              "{\"kind\":\"email\",\"start\":40,\"end\":57,\"line\":1,\"column\":41,"
              "\"confidence\":\"possible\"}\n");
    EXPECT_EQ(listed.err, "");
}

// A script points at a finding by line and column, in code points, without byte arithmetic.
TEST(FindingsListingTest, EachFindingHasTheLineAndTheColumnInCodePointsItStartsAt) {
    // "Grüße" and "€" take more bytes than code points, before and on the finding's line.
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e\nPreis 5\xe2\x82\xac, mail ann@example.org\n";
    const std::size_t start = text.find("ann@");
    const Listed listed = list(text, {{"email", start, start + 15, Confidence::possible},
                                      {"email", start + 4, start + 15, Confidence::possible}});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "{\"kind\":\"email\",\"start\":" + std::to_string(start) +
                              ",\"end\":" + std::to_string(start + 15) +
                              ",\"line\":2,\"column\":16,\"confidence\":\"possible\"}\n"
                              "{\"kind\":\"email\",\"start\":" +
                              std::to_string(start + 4) + ",\"end\":" + std::to_string(start + 15) +
                              ",\"line\":2,\"column\":20,\"confidence\":\"possible\"}\n");
}

// Nothing found is a success too; an empty pipe is a text, as the sheet takes it.
TEST(FindingsListingTest, WithoutFindingsNothingIsPrintedAndTheStatusIsStillZero) {
    for (const std::string text : {"words", ""}) {
        const Listed listed = list(text, {});
        EXPECT_EQ(listed.status, 0) << text;
        EXPECT_EQ(listed.detected, text);
        EXPECT_EQ(listed.out, "");
        EXPECT_EQ(listed.err, "");
    }
}

// The sheet's refusals, word for word on standard error, and no detector at all.
struct Refusal {
    const char* name;
    std::optional<std::string> input;
    bool closed;
    std::string sentence;
};

class FindingsListingRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(FindingsListingRefusalTest, PrintsTheSheetsSentenceAndEndsWithOne) {
    const Refusal& refusal = GetParam();
    const Listed listed = list(refusal.input, {{"email", 0, 1, Confidence::possible}},
                               refusal.closed, std::chrono::milliseconds(100));
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, refusal.sentence + "\n");
    EXPECT_FALSE(listed.detected);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FindingsListingRefusalTest,
    ::testing::Values(
        Refusal{"NothingPiped", std::nullopt, true, share_texts::nothingShared},
        Refusal{"NotUtf8", std::string("caf\xe9"), true, share_texts::refused},
        Refusal{"Nul", std::string("a\0b", 3), true, share_texts::refused},
        Refusal{"OverTheLimit", std::string(65537, 'a'), true, share_texts::refused},
        Refusal{"EndlessInput", std::string(200000, 'a'), false, share_texts::refused},
        Refusal{"NotEndedInTime", std::string("hello"), false,
                "The selected text could not be read: Standard input did not end within 10 "
                "seconds."}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tarven
