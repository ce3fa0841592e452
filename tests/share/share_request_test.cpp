#include "share/share_request.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarven {
namespace {

struct Loaded {
    std::optional<Item> item;
    std::exception_ptr error;
    std::thread::id thread;
};

// A bound that a test can wait out: the real ones are seconds long.
ReadBound shortBound() {
    return {std::chrono::milliseconds(100), standardInputBound().overdue};
}

// Loads a stream attachment over a pipe fed with `input`, closing the pipe only if `close`.
Loaded loadFromPipe(const std::string& input, bool close,
                    const ReadBound& bound = standardInputBound()) {
    ::signal(SIGPIPE, SIG_IGN);  // the writer sees the reader stop as EPIPE
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
            if (n <= 0) {
                break;  // the reader stopped and closed its end
            }
            done += static_cast<std::size_t>(n);
        }
    });
    std::promise<Loaded> result;
    auto loaded = result.get_future();
    const auto provider = streamAttachment(fds[0], shareInputLimit, bound);
    EXPECT_TRUE(provider->hasItemConformingToTypeIdentifier("public.plain-text"));
    EXPECT_FALSE(provider->hasItemConformingToTypeIdentifier("public.image"));
    provider->loadItemForTypeIdentifier(
        "public.plain-text", [&](std::optional<Item> item, std::exception_ptr error) {
            result.set_value({std::move(item), std::move(error), std::this_thread::get_id()});
        });
    if (close) {
        writer.join();
        ::close(fds[1]);
    }
    // A reader that ignores its bound is caught here rather than hanging the test; closing
    // both ends then lets the reader and the writer end.
    const bool endedInTime = loaded.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(endedInTime) << "the read outlived its bound";
    ::close(fds[0]);
    if (!close) {
        writer.join();
        ::close(fds[1]);
    }
    Loaded answer = loaded.get();
    return answer;
}

std::string message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(ShareRequestTest, StreamLoadsEverythingUpToTheEndAsData) {
    const Loaded loaded = loadFromPipe("  piped text\n", true);
    ASSERT_TRUE(loaded.item);
    EXPECT_EQ(std::get<DataItem>(*loaded.item).bytes, "  piped text\n");
    EXPECT_FALSE(loaded.error);
    EXPECT_NE(loaded.thread, std::this_thread::get_id());  // never on the caller's thread
}

TEST(ShareRequestTest, StreamStopsOneByteOverTheTextLimitWithoutWaitingForTheEnd) {
    const std::string endless(std::size_t{3} * 65536, 'x');
    const Loaded loaded = loadFromPipe(endless, false);  // the writer never closes
    ASSERT_TRUE(loaded.item);
    EXPECT_EQ(std::get<DataItem>(*loaded.item).bytes.size(), 65537U);  // 64 KiB and one byte
}

// A writer that keeps the pipe open without filling the limit gets no sheet with half a text:
// once the bound has passed, the load fails with the bound's sentence and carries no item.
TEST(ShareRequestTest, StreamThatNeitherEndsNorFillsTheLimitIsOverdueAndNeverCutShort) {
    const Loaded loaded = loadFromPipe("hello", false, shortBound());
    EXPECT_FALSE(loaded.item);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(message(loaded.error), "Standard input did not end within 10 seconds.");
    EXPECT_NE(loaded.thread, std::this_thread::get_id());
}

// The program ends when its request does, not when a silent writer's bound runs out: a read
// still waiting is stopped as its attachment goes, reports nothing, and its thread is gone.
TEST(ShareRequestTest, AStreamStillWaitingStopsAndEndsItsThreadWhenTheAttachmentGoes) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::atomic<bool> reported = false;
    auto witness = std::make_shared<int>();  // held by the worker's completion
    const std::weak_ptr<int> worker = witness;
    {
        const auto provider =
            streamAttachment(fds[0], shareInputLimit, {std::chrono::seconds(30), "overdue"});
        provider->loadItemForTypeIdentifier(
            "public.plain-text", [&reported, witness = std::move(witness)](
                                     std::optional<Item>, std::exception_ptr) { reported = true; });
    }
    EXPECT_TRUE(worker.expired()) << "the reader's thread outlived its attachment";
    EXPECT_FALSE(reported) << "a stopped read reported, after waiting out its bound";
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(ShareRequestTest, TheBoundsAreTenSecondsForStandardInputAndTwoForASelection) {
    EXPECT_EQ(standardInputBound().time, std::chrono::seconds(10));
    EXPECT_EQ(selectionBound().time, std::chrono::seconds(2));
    EXPECT_EQ(selectionBound().overdue,
              "The program holding the selection did not hand it over within 2 seconds.");
}

// The browser's helper asks for this where the browser withholds the selection: the sheet
// opens with the reason and nothing to save.
TEST(ShareRequestTest, AWithheldSelectionLoadsAsItsReason) {
    const auto items = shareRequestItems(CommandLine{{}, {"--unreadable-selection"}, {}});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1U);
    const auto* item = dynamic_cast<const ExtensionItem*>(items->front().get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->attachments);
    ASSERT_EQ(item->attachments->size(), 1U);
    const auto& provider = item->attachments->front();
    EXPECT_TRUE(provider->hasItemConformingToTypeIdentifier("public.plain-text"));
    Loaded loaded;
    provider->loadItemForTypeIdentifier(
        "public.plain-text", [&](std::optional<Item> got, std::exception_ptr error) {
            loaded = {std::move(got), std::move(error), std::this_thread::get_id()};
        });
    EXPECT_FALSE(loaded.item);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(message(loaded.error),
              "The browser lets no extension read this selection (in its PDF viewer, on its own "
              "pages or in a frame of another site). Copy the text and paste it into TARVEN "
              "instead.");
}

TEST(ShareRequestTest, ASelectionOptionWithAnyOtherArgumentIsAUsageError) {
    struct Case {
        const char* name;
        CommandLine line;
    };
    for (const Case& c : {
             Case{"withheld and a file", {{}, {"--unreadable-selection"}, {"notes.txt"}}},
             Case{"both selection options", {{}, {"--selection", "--unreadable-selection"}, {}}},
             Case{"the selection twice", {{}, {"--selection", "--selection"}, {}}},
             Case{"the selection and a file", {{}, {"--selection"}, {"notes.txt"}}},
         }) {
        EXPECT_FALSE(shareRequestItems(c.line)) << c.name;
    }
}

}  // namespace
}  // namespace tarven
