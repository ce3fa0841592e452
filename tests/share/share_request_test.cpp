#include "share/share_request.h"

#include <csignal>
#include <future>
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

// Loads a stream attachment over a pipe fed with `input`, closing the pipe only if `close`.
Loaded loadFromPipe(const std::string& input, bool close) {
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
    const auto provider = streamAttachment(fds[0], shareInputLimit);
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
    Loaded loaded = result.get_future().get();
    ::close(fds[0]);
    if (!close) {
        ::close(fds[1]);
        writer.join();
    }
    return loaded;
}

TEST(ShareRequestTest, StreamLoadsEverythingUpToTheEndAsData) {
    const Loaded loaded = loadFromPipe("  piped text\n", true);
    ASSERT_TRUE(loaded.item);
    EXPECT_EQ(std::get<DataItem>(*loaded.item).bytes, "  piped text\n");
    EXPECT_FALSE(loaded.error);
    EXPECT_NE(loaded.thread, std::this_thread::get_id());  // never on the caller's thread
}

TEST(ShareRequestTest, StreamStopsOneByteOverTheTextLimitWithoutWaitingForTheEnd) {
    const std::string endless(3 * 65536, 'x');
    const Loaded loaded = loadFromPipe(endless, false);  // the writer never closes
    ASSERT_TRUE(loaded.item);
    EXPECT_EQ(std::get<DataItem>(*loaded.item).bytes.size(), 65537U);  // 64 KiB and one byte
}

}  // namespace
}  // namespace tarven
