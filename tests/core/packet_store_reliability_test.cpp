// The store across processes: a reader racing a writer, writers racing each other, and
// writers killed mid-save.
#include <chrono>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include "core/packet_store.h"
#include "support/store_fixture.h"

namespace tarven {
namespace {

using Clock = std::chrono::steady_clock;

class PacketStoreReliabilityTest : public test::StoreFixture {};

// The number can be read back from offset 7, and the long tail lets a cut-off packet show by its
// size: textNumber(12) is 7 + 2 + 3000 = 3009 bytes.
std::string textNumber(int n) {
    return "packet " + std::to_string(n) + std::string(3000, '.');
}

TEST_F(PacketStoreReliabilityTest, ReaderSeesOnlyWholePacketsWhileAWriterSaves) {
    constexpr int kSaves = 10000;
    makeContainer();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(ready[0]);
        for (int n = 0; n < kSaves; ++n) {
            PacketStore::save(textNumber(n));
            if (n == 0) {
                ::close(ready[1]);  // the reader may start expecting a packet
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);

    int loads = 0;
    int status = 0;
    bool sawPacket = false;
    // WNOHANG makes waitpid return 0 while the writer still runs. The call that ends the loop also
    // reaps the writer and fills status, which is checked below.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        std::optional<PendingPacket> packet;
        ASSERT_NO_THROW(packet = PacketStore::load()) << "after " << loads << " loads";
        ++loads;
        if (packet) {
            sawPacket = true;
            ASSERT_TRUE(packet->text.starts_with("packet ")) << packet->text.substr(0, 40);
            // stoi stops at the first dot, so the packet's own number rebuilds the size it must
            // have; a torn text that still parsed would be shorter.
            ASSERT_EQ(packet->text.size(), textNumber(std::stoi(packet->text.substr(7))).size());
        } else {
            ASSERT_FALSE(sawPacket) << "the packet vanished after it had been seen";
        }
    }
    ::close(ready[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A few loads would prove little about the race, so a run in which the reader hardly
    // overlapped the writer fails.
    EXPECT_GT(loads, 100);
    EXPECT_EQ(PacketStore::load()->text, textNumber(kSaves - 1));
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
}

// Eight writers at once, each cleaning up the others' leftovers: no save fails, the last
// rename wins, and nothing is left beside the pending file.
TEST_F(PacketStoreReliabilityTest, ConcurrentSavesAllSucceed) {
    constexpr int kWriters = 8;
    constexpr int kSavesEach = 300;
    makeContainer();
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            int failures = 0;
            for (int n = 0; n < kSavesEach; ++n) {
                // The child catches the exception itself and reports through its exit status; a
                // failed gtest assertion here would be recorded only in the child's copy of the
                // test state.
                try {
                    // Each writer has its own range because n stays below 300: writer 3's sixth
                    // save is packet 300005.
                    PacketStore::save(textNumber(w * 100000 + n));
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(writer);
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    // Which writer renamed last is not fixed, so only the common prefix can be checked.
    const auto last = PacketStore::load();
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(last->text.starts_with("packet "));
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
}

TEST_F(PacketStoreReliabilityTest, WritersKilledMidSaveLeaveAWholeFileAndNoPile) {
    constexpr int kKills = 200;
    makeContainer();
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> delayMicroseconds(0, 400);
    for (int k = 0; k < kKills; ++k) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(started[0]);
            const char byte = 1;
            if (::write(started[1], &byte, 1) != 1) {
                ::_exit(2);
            }
            for (int n = 0;; ++n) {
                PacketStore::save(textNumber(k * 100000 + n));
            }
        }
        ::close(started[1]);
        // The parent has closed its write end, so if the child dies before sending its byte this
        // read returns 0 and the test fails instead of hanging.
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);  // the writer is saving now
        ::close(started[0]);
        // Kill at a random instant within the next saves.
        const auto deadline = Clock::now() + std::chrono::microseconds(delayMicroseconds(random));
        // Spinning, not sleeping: with delays of at most 400 microseconds, a sleep's wake-up lag
        // could swamp the chosen instant.
        while (Clock::now() < deadline) {
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);

        std::optional<PendingPacket> packet;
        ASSERT_NO_THROW(packet = PacketStore::load()) << "after kill " << k;
        if (packet) {
            EXPECT_TRUE(packet->text.starts_with("packet "));
        }
        // Two entries allow for the pending file and the temporary of the writer just killed; more
        // would mean that later saves do not clear earlier leftovers.
        EXPECT_LE(containerEntries().size(), 2U) << "temporaries pile up after kill " << k;
    }
    const PendingPacket last = PacketStore::save("after the storm");
    EXPECT_EQ(PacketStore::load(), last);
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
    PacketStore::clear();
    EXPECT_TRUE(containerEntries().empty());  // no text stays on disk after Delete
}

}  // namespace
}  // namespace tarven
