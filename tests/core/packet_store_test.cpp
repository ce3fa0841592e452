/*
 * Exercises saving, loading and clearing the pending packet inside one process, on good input,
 * refused input, odd items at the pending path and failing system calls. Most tests turn a store
 * call into a string with outcome() and then compare file bytes, container entries or open
 * descriptors with what they recorded before the call. Fault tests hold a FaultScope while they
 * arrange a failing call or a hook that runs just before one, and read the call count or log while
 * that scope is still alive. Two parameterised suites repeat one test body over a table: items a
 * load meets, and the ways a save makes its file.
 */
#include "core/packet_store.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/build_config.h"
#include "core/core_texts.h"
#include "core/packet_error.h"
#include "core/packet_policy.h"
#include "fault_injection.h"
#include "support/store_fixture.h"

namespace tarven {
namespace {

namespace fs = std::filesystem;
using test::FaultScope;

constexpr uid_t kOtherUser = 65534;  // nobody

// Gives `path` to another user; false where this process may not (it is not root).
bool giveAway(const fs::path& path) {
    // lchown changes the item at the path itself, so a link would change hands and not its target.
    return ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0;
}

// What a store call did: "ok", the PacketError's message, or the kind of other error.
template <typename Call>
std::string outcome(Call&& call) {
    // Handlers are tried in order, so the two store-specific types are matched before the general
    // system_error. An exception of another type is not caught here and fails the calling test.
    // The call's return value is dropped: "ok" says only that nothing was thrown.
    try {
        call();
        return "ok";
    } catch (const PacketError& error) {
        return error.message();
    } catch (const JsonError&) {
        return "json error";
    } catch (const std::system_error&) {
        return "system error";
    }
}

// Gives a valid document of exactly `size` bytes by putting spaces before its last character,
// where JSON allows them: a 90-byte encoding asked to be 100 gets 10 spaces. `size` must not be
// below the encoded length, or the unsigned subtraction wraps round to a huge count.
std::string documentOfSize(std::size_t size, const std::string& text = "padded") {
    std::string document = encode(PendingPacket{Uuid::random(), text, 1.0});
    document.insert(document.size() - 1, std::string(size - document.size(), ' '));
    return document;
}

// The text goes between the quotes as it is, so callers write JSON escapes themselves: "\\n" in
// the source puts a backslash and an n in the file, and the parser turns them into a line feed.
std::string documentWithText(const std::string& escapedText) {
    return R"({"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","text":")" + escapedText +
           R"(","createdAt":1})";
}

class PacketStoreTest : public test::StoreFixture {};

TEST_F(PacketStoreTest, NoFileMeansNoPacketAndClearDoesNothing) {
    EXPECT_EQ(PacketStore::load(), std::nullopt);
    EXPECT_NO_THROW(PacketStore::clear());
    EXPECT_TRUE(containerEntries().empty());
    // Even with nothing saved, the container must be there and open to its owner alone.
    EXPECT_EQ(fs::status(container()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PacketStoreTest, SaveThenLoadGivesThePacketBackWithItsWhiteSpace) {
    // White space at both ends would expose any trimming, and the accented letter takes more than
    // one byte in UTF-8.
    const std::string text = "  \n  keep the spaces \u00e9\t\n";
    const PendingPacket saved = PacketStore::save(text);
    EXPECT_EQ(saved.text, text);
    EXPECT_EQ(PacketStore::load(), saved);
    // The returned packet must carry the very id and time that went to disk; a second Uuid or
    // clock reading on either side would break this equality.
    EXPECT_EQ(readAll(pendingFile()), encode(saved));
    EXPECT_EQ(fs::status(pendingFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
    // Loading never consumes the packet.
    EXPECT_EQ(PacketStore::load(), saved);
}

TEST_F(PacketStoreTest, SecondSaveReplacesTheFirstWithAFreshPacket) {
    const PendingPacket first = PacketStore::save("first");
    // The same text is saved twice so that only the id and the time can tell the packets apart.
    // The times may be equal, as two clock readings can coincide, hence the GE below.
    const PendingPacket second = PacketStore::save("first");
    EXPECT_NE(first.id, second.id);
    EXPECT_GE(second.createdAt, first.createdAt);
    EXPECT_EQ(PacketStore::load(), second);
}

TEST_F(PacketStoreTest, ClearRemovesTheFile) {
    PacketStore::save("bye");
    PacketStore::clear();
    EXPECT_FALSE(fs::exists(pendingFile()));
    EXPECT_EQ(PacketStore::load(), std::nullopt);
}

TEST_F(PacketStoreTest, RefusedTextsWriteNothing) {
    const PendingPacket earlier = PacketStore::save("earlier");
    const std::string before = readAll(pendingFile());
    // U+2029 is a paragraph separator and must count as white space. The explicit length 3 keeps
    // the bytes after the NUL, at which a plain literal would end. One byte over maxBytes is the
    // smallest text that is too long, and 0xFF can occur nowhere in UTF-8.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", core_texts::blankText},
        {" \n\t\u2029", core_texts::blankText},
        {std::string("a\0b", 3), core_texts::nulCharacter},
        {std::string(PacketPolicy::maxBytes + 1, 'x'), core_texts::tooLong},
        {"ok\xff", "Only UTF-8 plain text can be saved."}};
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(outcome([&] { PacketStore::save(text); }), message);
    }
    // An earlier packet must outlive a refused save byte for byte, so the text has to be checked
    // before the file is touched.
    EXPECT_EQ(readAll(pendingFile()), before);
    EXPECT_EQ(PacketStore::load(), earlier);
}

TEST_F(PacketStoreTest, UnavailableContainerFailsEveryOperationAfterTheTextRule) {
    // Four ways to have no container: neither variable set, both set to relative paths, a regular
    // file in the container's place, and a state home that lies beneath a regular file.
    const std::vector<std::function<void()>> setups{
        [] {
            ::unsetenv("XDG_STATE_HOME");
            ::unsetenv("HOME");
        },
        [] {
            ::setenv("XDG_STATE_HOME", "relative/state", 1);
            ::setenv("HOME", "also-relative", 1);
        },
        [this] { std::ofstream(container()) << "a file where the container belongs"; },
        [this] {
            std::ofstream(home_ / "blocker") << "file";
            ::setenv("XDG_STATE_HOME", (home_ / "blocker" / "state").c_str(), 1);
        },
    };
    const char* savedHome = std::getenv("HOME");
    // Copied into a string before the first setup runs, because setenv and unsetenv may invalidate
    // the pointer that getenv returned.
    const std::string home = savedHome != nullptr ? savedHome : "";
    for (const auto& setup : setups) {
        setup();
        EXPECT_EQ(outcome([] { PacketStore::save("text"); }), core_texts::groupUnavailable);
        // With both the text and the container at fault, the text's message must win, which fixes
        // the order of the checks inside save.
        EXPECT_EQ(outcome([] { PacketStore::save("   "); }), core_texts::blankText);
        EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::groupUnavailable);
        EXPECT_EQ(outcome([] { PacketStore::clear(); }), core_texts::groupUnavailable);
        ::setenv("XDG_STATE_HOME", home_.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        // Takes away the file the third setup put in the container's place; remove merely returns
        // false where there is nothing.
        fs::remove(container());
    }
}

TEST_F(PacketStoreTest, FallsBackToTheHomeStateDirectory) {
    ::unsetenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", home_.c_str(), 1);
    PacketStore::save("home");
    EXPECT_TRUE(fs::is_regular_file(home_ / ".local/state" / PacketStore::appGroup() /
                                    "pending-share.json"));
    ::setenv("HOME", home.c_str(), 1);
}

struct LoadCheck {
    std::string name;
    // Run from the test body, not while the table is built: the parameters are created before the
    // fixture has set the state home that the path depends on.
    std::function<void()> place;
    std::string expected;
    // gtest finds this overload by argument-dependent lookup and shows the case's name in its
    // messages.
    friend void PrintTo(const LoadCheck& c, std::ostream* out) { *out << c.name; }
};

class PacketStoreLoadCheckTest : public PacketStoreTest,
                                 public testing::WithParamInterface<LoadCheck> {};

TEST_P(PacketStoreLoadCheckTest, RefusesAndLeavesTheItemAsItWas) {
    makeContainer();
    GetParam().place();
    const auto entriesBefore = containerEntries();
    // symlink_status does not follow links, so a link counts as not regular. Bytes are read only
    // from regular files, since opening a FIFO for reading here would block the test itself.
    const bool regular = fs::is_regular_file(fs::symlink_status(pendingFile()));
    const std::string bytesBefore = regular ? readAll(pendingFile()) : "";
    const int descriptorsBefore = openDescriptors();

    const std::string result = outcome([] { PacketStore::load(); });
    EXPECT_EQ(result, GetParam().expected);

    // Refusals can come after the file has been opened, so each of those exits must close the
    // descriptor too.
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(containerEntries(), entriesBefore);
    if (regular) {
        EXPECT_EQ(readAll(pendingFile()), bytesBefore);
    }
}

// The pending file of the state home the fixture has set.
fs::path pendingFileNow() {
    // The table's lambdas have no fixture object to ask, so the path is rebuilt from the
    // environment and must be computed at call time.
    return fs::path(std::getenv("XDG_STATE_HOME")) / PacketStore::appGroup() / "pending-share.json";
}
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The first two cases fix the limit as inclusive: fileLimit bytes load and one more is refused. A
// dangling link raises no error, while a link to a readable file is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketStoreLoadCheckTest,
    testing::Values(
        LoadCheck{"AtFileLimit",
                  [] { write(pendingFileNow(), documentOfSize(PacketStore::fileLimit)); }, "ok"},
        LoadCheck{"OneOverFileLimit",
                  [] { write(pendingFileNow(), documentOfSize(PacketStore::fileLimit + 1)); },
                  core_texts::notBounded},
        LoadCheck{"Directory", [] { fs::create_directory(pendingFileNow()); },
                  core_texts::notBounded},
        LoadCheck{"LinkToRegularFile",
                  [] {
                      const auto target = pendingFileNow().parent_path() / "elsewhere.json";
                      // The target holds a valid document, so only the link itself can be the
                      // reason for the refusal.
                      write(target, documentWithText("linked"));
                      fs::create_symlink(target, pendingFileNow());
                  },
                  core_texts::notBounded},
        LoadCheck{"DanglingLink",
                  [] { fs::create_symlink("/nonexistent/tarven", pendingFileNow()); }, "ok"},
        LoadCheck{"Fifo", [] { ASSERT_EQ(::mkfifo(pendingFileNow().c_str(), 0600), 0); },
                  core_texts::notBounded},
        LoadCheck{"EmptyFile", [] { write(pendingFileNow(), ""); }, "json error"},
        LoadCheck{"NotJson", [] { write(pendingFileNow(), "pending"); }, "json error"},
        LoadCheck{"WhiteSpaceText",
                  [] { write(pendingFileNow(), documentWithText(" \\n\\t\\u2028")); },
                  core_texts::blankText},
        LoadCheck{"NulText", [] { write(pendingFileNow(), documentWithText("a\\u0000b")); },
                  core_texts::nulCharacter},
        LoadCheck{"OversizedText",
                  [] {
                      std::string escaped;
                      // The loop's <= makes maxBytes + 1 characters, each six bytes in the file
                      // but one byte once decoded. The message expected is the one for the text's
                      // length, so the file must still pass the check on its own size.
                      for (std::size_t i = 0; i <= PacketPolicy::maxBytes; ++i) {
                          escaped += "\\u0001";
                      }
                      write(pendingFileNow(), documentWithText(escaped));
                  },
                  core_texts::tooLong}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(PacketStoreTest, WorstCaseDocumentWithinTheLimitLoads) {
    // Each control character is one byte of text and six bytes of JSON, the costliest escape. The
    // file is therefore larger than 6 * maxBytes, and fileLimit has to leave room for that and the
    // other fields, or a text that save accepts could not be loaded again.
    const std::string text(PacketPolicy::maxBytes, '\x02');
    const PendingPacket saved = PacketStore::save(text);
    EXPECT_GT(fs::file_size(pendingFile()), 6 * PacketPolicy::maxBytes);
    EXPECT_LE(fs::file_size(pendingFile()), PacketStore::fileLimit);
    EXPECT_EQ(PacketStore::load(), saved);
}

TEST_F(PacketStoreTest, FileThatGrowsPastTheLimitAfterTheCheckIsTooLarge) {
    writePending(documentWithText("small"));
    const std::string before = readAll(pendingFile());
    const FaultScope scope;
    // The file grows after its size has been checked and before the first byte is read. Load must
    // therefore bound what it actually reads, and it reports tooLarge here, where a file that is
    // oversized from the start gives notBounded.
    test::beforeCall("read", 1, [this] {
        std::ofstream(pendingFile(), std::ios::binary | std::ios::app)
            << std::string(PacketStore::fileLimit, ' ');
    });
    const int descriptorsBefore = openDescriptors();
    EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::tooLarge);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(fs::file_size(pendingFile()), before.size() + PacketStore::fileLimit);
}

TEST_F(PacketStoreTest, EveryFailingSystemCallDuringSaveLeavesTheEarlierFileWhole) {
    PacketStore::save("earlier");
    const std::string before = readAll(pendingFile());
    int failures = 0;
    // Round n makes the nth system call of a save fail, so that the failure visits each step in
    // turn. If a save makes 12 calls, round 13 finds nothing to fail and the loop ends after
    // checking that this save went through.
    for (int n = 1;; ++n) {
        // An earlier round may have saved "later", so the starting bytes are put back before each
        // one.
        write(pendingFile(), before);
        std::string result;
        int calls = 0;
        {
            // The scope closes before the checks below, which make system calls of their own; the
            // count is taken while it is still open.
            const FaultScope scope;
            test::failCall("", n, EIO);
            result = outcome([] { PacketStore::save("later"); });
            calls = test::callsMade();
        }
        EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"}) << "call " << n;
        // A failed call need not fail the save, but then the new text must really be in place.
        // There is no third result: either "later" loads, or the earlier bytes are untouched.
        if (result == "ok") {
            EXPECT_EQ(PacketStore::load()->text, "later") << "call " << n;
        } else {
            ++failures;
            EXPECT_EQ(readAll(pendingFile()), before) << "call " << n << ": " << result;
        }
        if (n > calls) {
            break;  // no call was left to fail
        }
    }
    // Guards against a run in which the injected errors never reached the store and the loop
    // proved nothing.
    EXPECT_GE(failures, 6);
}

TEST_F(PacketStoreTest, SaveOverADirectoryFailsAndLeavesNoTemporary) {
    // A file cannot be renamed over a directory, so the save fails at its last step, when its
    // temporary already has a name and must be removed again.
    fs::create_directories(pendingFile());
    EXPECT_EQ(outcome([] { PacketStore::save("text"); }), "system error");
    EXPECT_TRUE(fs::is_directory(pendingFile()));
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
}

TEST_F(PacketStoreTest, FailingSystemCallsDuringLoadArePassedOnWithoutLeaks) {
    const PendingPacket saved = PacketStore::save("loaded");
    const std::string before = readAll(pendingFile());
    const std::vector<std::pair<const char*, std::string>> cases{
        {"lstat", core_texts::groupUnavailable},  // the container cannot be examined
        {"open", "system error"},
        {"fstat", "system error"},
        {"read", "system error"}};
    // Each case has its own scope. When fstat or read fails the file is already open, which makes
    // the descriptor count the check that the error path closes it.
    for (const auto& [call, expected] : cases) {
        const FaultScope scope;
        test::failCall(call, 1, EACCES);
        const int descriptorsBefore = openDescriptors();
        EXPECT_EQ(outcome([] { PacketStore::load(); }), expected) << call;
        EXPECT_EQ(openDescriptors(), descriptorsBefore) << call;
    }
    EXPECT_EQ(readAll(pendingFile()), before);
    EXPECT_EQ(PacketStore::load(), saved);
}

TEST_F(PacketStoreTest, SystemErrorsReadAsSentences) {
    PacketStore::save("x");
    const FaultScope scope;
    test::failCall("open", 1, EACCES);
    // outcome() would hide the message and the code, so the exception is caught here. The text
    // must name the action and then the system's reason, and the code must still compare equal to
    // the portable condition.
    try {
        PacketStore::load();
        FAIL() << "load succeeded";
    } catch (const std::system_error& error) {
        EXPECT_STREQ(error.what(), "Could not open the pending shared packet: Permission denied");
        EXPECT_EQ(error.code(), std::errc::permission_denied);
    }
}

TEST_F(PacketStoreTest, ClearPassesAFailedRemovalOn) {
    PacketStore::save("stays");
    const FaultScope scope;
    // A removal that fails must reach the caller, who would otherwise take the text to be gone
    // while it is still on disk.
    test::failCall("unlink", 1, EPERM);
    EXPECT_EQ(outcome([] { PacketStore::clear(); }), "system error");
    test::resetCalls();
    EXPECT_TRUE(fs::exists(pendingFile()));
}

TEST_F(PacketStoreTest, AbandonedTemporariesAreRemovedByTheNextSave) {
    makeContainer();
    for (int i = 0; i < 3; ++i) {
        // No process holds a lock on these files, which is what marks them as abandoned; a locked
        // one would be left alone, as the test of clear below shows.
        write(container() / (".pending-share.json." + Uuid::random().toString() + ".tmp"),
              "half a docu");
    }
    PacketStore::save("clean");
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
}

// Whatever is swapped in at the pending path just before the store opens it, the load never
// blocks and never reads it.
TEST_F(PacketStoreTest, LoadNeverBlocksOnWhatIsSwappedInBeforeTheOpen) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> swaps{
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a link to a regular file",
         [](const fs::path& p) {
             write(p.parent_path() / "elsewhere.json", documentWithText("linked"));
             fs::create_symlink(p.parent_path() / "elsewhere.json", p);
         }},
    };
    for (const auto& [name, swap] : swaps) {
        PacketStore::save("genuine");
        {
            const FaultScope scope;
            // The swap happens when load is already under way, just before its first open, so a
            // check made on the path beforehand cannot notice it. The refusal has to come from the
            // open itself or from examining the opened descriptor, and the open must not wait for
            // a FIFO's writer.
            test::beforeCall("open", 1, [&, &swap = swap] {
                fs::remove(pendingFile());
                swap(pendingFile());
            });
            const int descriptorsBefore = openDescriptors();
            EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::notBounded) << name;
            EXPECT_EQ(openDescriptors(), descriptorsBefore) << name;
        }
        // remove_all also copes with the directory and, given a link, removes the link only; its
        // target goes on the next line.
        fs::remove_all(pendingFile());
        fs::remove(container() / "elsewhere.json");
    }
}

TEST_F(PacketStoreTest, OnlyAPrivateContainerOfThisUsersServes) {
    // A link, even to a directory of this user's, is refused by every operation.
    fs::create_directory(home_ / "elsewhere");
    fs::create_directory_symlink(home_ / "elsewhere", container());
    EXPECT_EQ(outcome([] { PacketStore::save("text"); }), core_texts::groupUnavailable);
    EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::groupUnavailable);
    EXPECT_EQ(outcome([] { PacketStore::clear(); }), core_texts::groupUnavailable);
    // Nothing may have been written through the link before it was refused.
    EXPECT_TRUE(fs::is_empty(home_ / "elsewhere"));
    fs::remove(container());

    // A looser mode is tightened, and the store goes on: by the first load that meets the
    // container, and by every save.
    for (const fs::perms loose : {fs::perms::all, fs::perms::owner_all | fs::perms::group_read}) {
        makeContainer();
        fs::permissions(container(), loose);
        EXPECT_EQ(outcome([] { PacketStore::load(); }), "ok");
        EXPECT_EQ(fs::status(container()).permissions(), fs::perms::owner_all);
        // Loosened again because the load above has just tightened it; otherwise the save's own
        // tightening would go untested.
        fs::permissions(container(), loose);
        EXPECT_EQ(outcome([] { PacketStore::save("text"); }), "ok");
        EXPECT_EQ(fs::status(container()).permissions(), fs::perms::owner_all);
        // The next mode starts with a new directory, so that its load meets a container it has not
        // seen.
        fs::remove_all(container());
    }

    // Another user's container.
    makeContainer();
    // Placed last so that a run without root still performs the checks above before it is marked
    // as skipped.
    if (!giveAway(container())) {
        GTEST_SKIP() << "only root can hand a directory to another user";
    }
    EXPECT_EQ(outcome([] { PacketStore::save("text"); }), core_texts::groupUnavailable);
    EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::groupUnavailable);
    EXPECT_EQ(outcome([] { PacketStore::clear(); }), core_texts::groupUnavailable);
}

TEST_F(PacketStoreTest, APendingFileOfAnotherUserIsNotRead) {
    PacketStore::save("planted by someone else");
    const std::string before = readAll(pendingFile());
    // The file was written by the store itself and root could read it whatever its owner, so
    // ownership alone must cause the refusal.
    if (!giveAway(pendingFile())) {
        GTEST_SKIP() << "only root can hand a file to another user";
    }
    EXPECT_EQ(outcome([] { PacketStore::load(); }), core_texts::foreignPacket);
    EXPECT_EQ(readAll(pendingFile()), before);
}

TEST_F(PacketStoreTest, TheTextIsNamedOnlyOnceItIsWholeAndSynced) {
    PacketStore::save("earlier");
    std::set<std::string> whileWriting;
    const FaultScope scope;
    // linkat is the step that gives the unnamed file its first name, so the listing just before it
    // may show only the earlier packet. Had the hook not run, the set would be empty and the
    // comparison would fail.
    test::beforeCall("linkat", 1, [&] { whileWriting = containerEntries(); });
    PacketStore::save("later");
    EXPECT_EQ(whileWriting, std::set<std::string>{"pending-share.json"});
    EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
}

// The two ways a save makes its file: an unnamed file that a link names, or, where the file
// system refuses unnamed files, a named temporary.
struct SaveWay {
    const char* name;
    int unnamedRefusal;  // what the unnamed file's open fails with; 0 when it is made
};

// gtest prints the parameter through this operator when a case fails.
std::ostream& operator<<(std::ostream& out, const SaveWay& way) {
    return out << way.name;
}

class PacketStoreSyncOrderTest : public PacketStoreTest,
                                 public testing::WithParamInterface<SaveWay> {};

// The index of the first logged call after `from` that satisfies `matches`, or -1.
template <typename Matches>
int firstAfter(const std::vector<test::Call>& log, int from, Matches&& matches) {
    for (int i = from + 1; i < int(log.size()); ++i) {
        // Failed calls are passed over, since they had no effect: the refused open of an unnamed
        // file, for one, must not be taken for a step of the save.
        if (!log[std::size_t(i)].failed && matches(log[std::size_t(i)])) {
            return i;
        }
    }
    return -1;
}

// A crash must find the earlier packet or the whole new one: the data reaches the disk before
// any name leads to it, and the directory's new entry after the rename.
TEST_P(PacketStoreSyncOrderTest, TheDataIsSyncedBeforeItIsNamedAndTheDirectoryAfterTheRename) {
    // Saved before the scope opens, so that the log describes the second save alone.
    PacketStore::save("earlier");
    const FaultScope scope;
    if (GetParam().unnamedRefusal != 0) {
        // The first open of a save is the one that asks for an unnamed file; refusing it drives
        // the save onto the named temporary.
        test::failCall("open", 1, GetParam().unnamedRefusal);
    }
    ASSERT_EQ(outcome([] { PacketStore::save("later"); }), "ok");
    const std::vector<test::Call>& log = test::callLog();

    // The data's descriptor is the one written to; its sync follows the last write.
    int lastWrite = -1;
    for (int i = 0; i < int(log.size()); ++i) {
        if (log[std::size_t(i)].name == "write") {
            lastWrite = i;
        }
    }
    ASSERT_GE(lastWrite, 0);
    // `opening` is the log index of the open that produced the descriptor. Comparing it instead of
    // the descriptor's number keeps two files apart when a closed number is used again.
    const int data = log[std::size_t(lastWrite)].opening;
    ASSERT_GE(data, 0);
    // On Linux O_TMPFILE includes the O_DIRECTORY bit, so the whole mask must match; a test for
    // any common bit would also accept a plain directory open.
    const bool unnamed = (log[std::size_t(data)].flags & O_TMPFILE) == O_TMPFILE;
    EXPECT_EQ(unnamed, GetParam().unnamedRefusal == 0);
    // Searching from the last write matters: a sync between two writes would leave the later bytes
    // unsynced.
    const int dataSync = firstAfter(log, lastWrite, [&](const test::Call& call) {
        return call.name == "fsync" && call.opening == data;
    });
    ASSERT_GE(dataSync, 0) << "the data is never synced";

    const int named = firstAfter(log, data, [](const test::Call& call) {
        return call.name == "linkat" || call.name == "rename";
    });
    const int renamed = firstAfter(log, data, [&](const test::Call& call) {
        return call.name == "rename" && call.path == pendingFile().string();
    });
    ASSERT_GE(named, 0);
    ASSERT_GE(renamed, 0);
    // In a log such as open 3, write 4, fsync 5, linkat 6, rename 7, the sync at 5 comes before
    // the first name at 6. A named temporary has a name from its creation, so there the rename is
    // the step that must wait.
    EXPECT_LT(dataSync, named) << "a name leads to data not yet on disk";

    // Searching from the rename matters here, because the open of an unnamed file also uses the
    // container's path with the O_DIRECTORY bit, but before the data is written.
    const int directory = firstAfter(log, renamed, [&](const test::Call& call) {
        return call.name == "open" && call.path == container().string() &&
               (call.flags & O_DIRECTORY) != 0;
    });
    ASSERT_GE(directory, 0) << "the directory is not opened after the rename";
    EXPECT_GE(firstAfter(log, directory,
                         [&](const test::Call& call) {
                             return call.name == "fsync" && call.opening == directory;
                         }),
              0)
        << "the directory is not synced after the rename";
}

INSTANTIATE_TEST_SUITE_P(BothWays, PacketStoreSyncOrderTest,
                         testing::Values(SaveWay{"AnUnnamedFile", 0},
                                         SaveWay{"ANamedTemporary", EOPNOTSUPP}),
                         [](const testing::TestParamInfo<SaveWay>& way) {
                             return std::string(way.param.name);
                         });

// Where the file system cannot make unnamed files, a named temporary serves; a cleaner that
// removes it in the moment before its writer locks it costs the writer a retry, not the save.
TEST_F(PacketStoreTest, TheNamedWaySurvivesACleanerBeforeTheLock) {
    // Both errors tell that unnamed files are not to be had: EOPNOTSUPP from the file system,
    // EISDIR from a kernel that does not know the flag and sees a directory opened for writing.
    for (const int unsupported : {EOPNOTSUPP, EISDIR}) {
        PacketStore::save("earlier");
        int removed = 0;
        {
            const FaultScope scope;
            test::failCall("open", 1, unsupported);
            // Strikes between the creation of the temporary and its lock. The writer then locks a
            // file that no longer has a name, and must notice this and make another.
            test::alsoBeforeCall("flock", 1, [&] {
                for (const auto& name : containerEntries()) {
                    if (name.ends_with(".tmp")) {
                        removed += fs::remove(container() / name) ? 1 : 0;
                    }
                }
            });
            EXPECT_EQ(outcome([] { PacketStore::save("later"); }), "ok");
        }
        // Exactly one removal shows that the hook ran and found the temporary, so the save
        // succeeded by trying again and not by luck.
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(PacketStore::load()->text, "later");
        EXPECT_EQ(containerEntries(), std::set<std::string>{"pending-share.json"});
    }
}

TEST_F(PacketStoreTest, ClearLeavesNoTextBehindButALiveWritersTemporary) {
    PacketStore::save("pending text");
    const fs::path abandoned =
        container() / (".pending-share.json." + Uuid::random().toString() + ".tmp");
    write(abandoned, documentWithText("a killed writer's text"));
    const fs::path live =
        container() / (".pending-share.json." + Uuid::random().toString() + ".tmp");
    write(live, documentWithText("a live writer's text"));
    const int writer = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // flock locks belong to the open file description, so this lock conflicts with a descriptor
    // the store opens even though both are in one process. That lets the test stand in for another
    // live writer.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    PacketStore::clear();
    EXPECT_EQ(containerEntries(), std::set<std::string>{live.filename().string()});
    ::close(writer);
    // Closing the descriptor released the lock, so the same file now counts as abandoned and has
    // to go.
    PacketStore::clear();
    EXPECT_TRUE(containerEntries().empty());
}

}  // namespace
}  // namespace tarven
