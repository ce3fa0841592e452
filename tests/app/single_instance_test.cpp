/*
 * Checks how one process becomes the primary through a lock and a local socket, and how later
 * starts reach it with a raise request. The location tests change XDG_RUNTIME_DIR and hand in a
 * shared folder; the others use a path inside a fresh QTemporaryDir. Where a request should be
 * answered, forward() runs in a std::jthread while the test thread spins Qt's event loop in a
 * QTRY_ macro, and its result is read after join(). Counters and flags are declared before the
 * objects and threads that capture them by reference, so they are destroyed after them.
 */
#include "app/single_instance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/app_texts.h"

namespace tarven {

// What stands where the fallback folder would be made.
enum class FallbackFolder { absent, private_, link, loose, file, foreign };

}  // namespace tarven
// Lets QTest keep the enum in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, before the first addColumn, which is why the
// namespace closes above and opens again below.
Q_DECLARE_METATYPE(tarven::FallbackFolder)

namespace tarven {
namespace {

// The desktop identifier the tests run as.
QString desktopId() {
    return QStringLiteral("org.example.Tarven");
}

// The socket's name after the directory, with its slash.
qsizetype idLength() {
    // 18 for the identifier plus 11 for the literal with its NUL, less that NUL: 28 bytes.
    return desktopId().size() + qsizetype(sizeof "/.instance") - 1;
}

// The longest path a local socket takes, in bytes.
std::size_t longestSocketPath() {
    // One byte of sun_path is kept for the closing NUL; with the 108 bytes Linux gives it, that
    // leaves 107.
    return sizeof(sockaddr_un{}.sun_path) - 1;
}

// Sets XDG_RUNTIME_DIR (null: unsets it) for a test's scope.
class RuntimeEnvironment {
public:
    // The old value is read in the initialisers, before the body overwrites it. Null and empty
    // differ here: QByteArray() unsets the variable, while QByteArray("") leaves it set to
    // nothing.
    explicit RuntimeEnvironment(const QByteArray& value)
        : before_(qgetenv("XDG_RUNTIME_DIR")),
          wasSet_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        if (value.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", value);
        }
    }
    // A copy would put the old value back a second time, when its own scope ends.
    RuntimeEnvironment(const RuntimeEnvironment&) = delete;
    RuntimeEnvironment& operator=(const RuntimeEnvironment&) = delete;
    // Also runs when a QVERIFY or QSKIP returns early, so one row's environment does not leak into
    // the next.
    ~RuntimeEnvironment() {
        if (wasSet_) {
            qputenv("XDG_RUNTIME_DIR", before_);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    QByteArray before_;
    // Tells a variable that was unset from one that was set but empty, so each is restored as it
    // was.
    bool wasSet_;
};

// Puts `folder` at `path`; false when this process may not (another user's needs root).
bool prepare(FallbackFolder folder, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    switch (folder) {
        case FallbackFolder::absent:
            return true;
        case FallbackFolder::private_:
            return ::mkdir(bytes.constData(), 0700) == 0;
        // The target is itself a private folder of this user, so the link is the one thing there
        // is to object to.
        case FallbackFolder::link: {
            const QByteArray target = bytes + "-elsewhere";
            return ::mkdir(target.constData(), 0700) == 0 &&
                   ::symlink(target.constData(), bytes.constData()) == 0;
        }
        // The umask can strip bits from mkdir's mode but not from chmod's, so the 0755 is certain
        // whatever the umask is.
        case FallbackFolder::loose:
            return ::mkdir(bytes.constData(), 0700) == 0 && ::chmod(bytes.constData(), 0755) == 0;
        // Opening for writing creates the empty file; the QFile closes it when it leaves scope.
        case FallbackFolder::file: {
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        }
        // The mode stays 0700, so the owner alone is wrong. Without the right to change owners
        // chown fails, and the caller skips the row.
        case FallbackFolder::foreign:
            return ::mkdir(bytes.constData(), 0700) == 0 &&
                   ::chown(bytes.constData(), 65534, 65534) == 0;  // nobody
    }
    // Each enumerator returns inside the switch; this is reached just for a value outside the
    // enum.
    return false;
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the one
// it is named after. A failed check returns from its test function at once, so cleanup is left to
// destructors wherever it matters.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    // Where the lock and the socket live, for each environment: the runtime directory when it
    // serves, else a private folder in the shared temporary one, else a refusal that says why.
    void theLockAndTheSocketLiveWhereOneRuleSays_data() {
        QTest::addColumn<QByteArray>("runtime");  // XDG_RUNTIME_DIR; null: unset
        QTest::addColumn<FallbackFolder>("folder");
        QTest::addColumn<bool>("inRuntime");  // else in the fallback folder, or refused
        QTest::addColumn<bool>("refused");
        // The longest runtime directory whose socket path still fits in sun_path.
        const QByteArray fits = "/" + QByteArray(int(longestSocketPath() - 1 - idLength()), 'r');
        QTest::newRow("the runtime directory")
            << QByteArray("/run/user/1000") << FallbackFolder::absent << true << false;
        QTest::newRow("the longest runtime directory that fits")
            << fits << FallbackFolder::absent << true << false;
        QTest::newRow("unset: the fallback is made")
            << QByteArray() << FallbackFolder::absent << false << false;
        QTest::newRow("empty") << QByteArray("") << FallbackFolder::absent << false << false;
        QTest::newRow("relative") << QByteArray("run/user/1000") << FallbackFolder::absent << false
                                  << false;
        // One more letter makes the path 108 bytes, which leaves no room for the NUL, so the
        // fallback is used instead of a cut-off name.
        QTest::newRow("one byte too long for a socket")
            << fits + "r" << FallbackFolder::absent << false << false;
        // A second run finds the folder the first one made; it must be taken as it is, not refused
        // for existing.
        QTest::newRow("unset: the fallback made earlier")
            << QByteArray() << FallbackFolder::private_ << false << false;
        QTest::newRow("unset: the fallback is a link to a private folder")
            << QByteArray() << FallbackFolder::link << false << true;
        QTest::newRow("unset: the fallback is open to others")
            << QByteArray() << FallbackFolder::loose << false << true;
        QTest::newRow("unset: the fallback is a file")
            << QByteArray() << FallbackFolder::file << false << true;
        QTest::newRow("unset: the fallback is another user's")
            << QByteArray() << FallbackFolder::foreign << false << true;
    }
    void theLockAndTheSocketLiveWhereOneRuleSays() {
        QFETCH(QByteArray, runtime);
        QFETCH(FallbackFolder, folder);
        QFETCH(bool, inRuntime);
        QFETCH(bool, refused);
        const RuntimeEnvironment environment(runtime);
        QTemporaryDir shared;
        // The user id is part of the name because the shared folder serves several users: uid 1000
        // gets tarven-1000. Passing shared.path() to socketPath keeps the test out of the real
        // temporary folder.
        const QString fallback = shared.filePath(QStringLiteral("tarven-%1").arg(::getuid()));
        if (!prepare(folder, fallback)) {
            QSKIP("only root can hand a folder to another user");
        }
        // A new QFileInfo for each call reads the disk again instead of a cached answer. It
        // follows links, so in the link row this is the target's mode, and with nothing there it
        // has no bits set.
        const auto mode = [&] { return QFileInfo(fallback).permissions(); };
        const auto modeBefore = mode();
        try {
            const QString path = SingleInstance::socketPath(desktopId(), shared.path());
            // A row that should be refused but got a path stops here.
            QVERIFY(!refused);
            const QString expected = (inRuntime ? QString::fromUtf8(runtime) : fallback) +
                                     QLatin1Char('/') + desktopId() + QStringLiteral(".instance");
            QCOMPARE(path, expected);
            // The fallback must not be created as a side effect when the runtime directory serves.
            QCOMPARE(QFileInfo::exists(fallback), !inRuntime);
            if (!inRuntime) {
                QVERIFY(QFileInfo(fallback).isDir());
                // Exactly 0700: Qt reports the owner's bits and, separately, what the current user
                // may do, and for a folder of one's own both sets appear. A single group or other
                // bit would fail the comparison.
                QCOMPARE(mode(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            }
        } catch (const std::runtime_error& error) {
            // An unexpected refusal fails with its own reason as the message.
            QVERIFY2(refused, error.what());
            QCOMPARE(
                QString::fromUtf8(error.what()),
                QString::fromStdString(app_texts::instanceFolderRefused(fallback.toStdString())));
            QCOMPARE(mode(), modeBefore);  // refused, never changed
        }
    }

    // Two starts in the same environment agree on where to meet: one is the primary, the other
    // raises it.
    void twoStartsInOneEnvironmentMeet_data() {
        QTest::addColumn<QByteArray>("runtime");
        QTest::newRow("no runtime directory") << QByteArray();
        // The directory alone is already one byte over the limit, before the name is added.
        QTest::newRow("a runtime directory too long for a socket")
            << "/" + QByteArray(int(longestSocketPath()), 'r');
    }
    void twoStartsInOneEnvironmentMeet() {
        QFETCH(QByteArray, runtime);
        const RuntimeEnvironment environment(runtime);
        QTemporaryDir shared;
        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(SingleInstance::socketPath(desktopId(), shared.path()),
                             [&](const std::string&) { ++raised; }));
        SingleInstance second;
        // Worked out afresh rather than reused from the first call: by now the fallback folder
        // exists, and the second lookup has to accept it and arrive at the same path.
        const QString secondPath = SingleInstance::socketPath(desktopId(), shared.path());
        QVERIFY(!second.listen(secondPath, [](const std::string&) {}));
        bool forwarded = false;
        // std::jthread joins in its destructor, so if the wait below fails and returns, the thread
        // still ends before the variables it writes to are gone.
        std::jthread start([&] { forwarded = SingleInstance::forward(secondPath); });
        QTRY_COMPARE(raised, 1);
        start.join();
        QVERIFY(forwarded);
    }

    void aSecondStartRaisesTheFirst() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        // With no patience at all, forward() has to report failure at once when there is no socket
        // to connect to.
        QVERIFY(
            !SingleInstance::forward(path, {}, std::chrono::milliseconds(0)));  // nobody runs yet

        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        // Masks out everything but read and write for group and others, and expects nothing left:
        // other users must not be able to connect to the socket.
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());

        bool forwarded = false;
        std::jthread second([&] { forwarded = SingleInstance::forward(path); });
        QTRY_COMPARE(raised, 1);
        second.join();
        QVERIFY(forwarded);
    }

    void anythingButTheRequestIsIgnored() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        SingleInstance first(std::chrono::milliseconds(100));  // a half request ends soon
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        // One past the limit, so the otherwise well-formed request that carries it must be turned
        // down.
        const QByteArray longToken(SingleInstance::maxTokenLength + 1, 'a');
        // The accepted form is "raise\n" or "raise <token>\n". In turn these have text after the
        // newline, the wrong case, another verb, a space with no token, a token with a space, a
        // control character, a token that is too long, and no newline. The last is the one that
        // has to wait for the 100 ms limit to be dropped.
        for (const QByteArray& message :
             {QByteArray("raise\nsome shared text"), QByteArray("RAISE\n"), QByteArray("open\n!"),
              QByteArray("raise \n"), QByteArray("raise a token\n"), QByteArray("raise tok\x01\n"),
              "raise " + longToken + "\n", QByteArray("raise")}) {
            QLocalSocket socket;
            socket.connectToServer(path);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(message);
            socket.waitForBytesWritten(1000);
            // Waiting for the server to hang up before the next message means each has been dealt
            // with by the time `raised` is checked after the loop.
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(socket.readAll(), QByteArray());  // and no answer
        }
        QCOMPARE(raised, 0);
    }

    void theLaunchersTokenTravelsWithTheRequest_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("none") << QByteArray() << QByteArray();
        QTest::newRow("a Wayland token") << QByteArray("1b0d3f0e-7c1a-4c5e-9f3b-2f6e8d7a9c10")
                                         << QByteArray("1b0d3f0e-7c1a-4c5e-9f3b-2f6e8d7a9c10");
        QTest::newRow("an X11 startup id") << QByteArray("gtk-launch-1234-host-_TIME56789")
                                           << QByteArray("gtk-launch-1234-host-_TIME56789");
        // A token that can't be sent is left out, but the request still goes through: the handler
        // runs with an empty token, and forward() succeeds.
        QTest::newRow("a space: not passed on") << QByteArray("two words") << QByteArray();
        QTest::newRow("too long: not passed on")
            << QByteArray(SingleInstance::maxTokenLength + 1, 'x') << QByteArray();
        // Together with the row above this pins the limit: maxTokenLength characters pass, one
        // more does not.
        QTest::newRow("the longest") << QByteArray(SingleInstance::maxTokenLength, 'x')
                                     << QByteArray(SingleInstance::maxTokenLength, 'x');
    }
    void theLaunchersTokenTravelsWithTheRequest() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, received);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        std::vector<std::string> tokens;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string& t) { tokens.push_back(t); }));
        bool forwarded = false;
        std::jthread second(
            [&] { forwarded = SingleInstance::forward(path, token.toStdString()); });
        // The handler must have run exactly once before tokens[0] is read below.
        QTRY_COMPARE(tokens.size(), std::size_t(1));
        second.join();
        QVERIFY(forwarded);
        QCOMPARE(tokens[0], received.toStdString());
    }

    void onlyOneInstanceIsThePrimary() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        // Held by pointer so the test can end the primary's life halfway through.
        auto first = std::make_unique<SingleInstance>();
        SingleInstance second;
        QVERIFY(first->claim(path));
        QVERIFY(!second.claim(path));
        // listen() is bound by the lock as well, even though the primary has claimed it without
        // opening a socket.
        QVERIFY(!second.listen(path, [](const std::string&) {}));
        first.reset();  // the primary quits: its lock goes with it
        // The same object that was refused can claim again; a failed claim leaves nothing behind
        // that blocks a later one.
        QVERIFY(second.claim(path));
    }

    void aLiveInstancesSocketIsNeverReplaced() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        SingleInstance second;
        // The refused listen() must leave the socket file alone. The request below shows it did,
        // as it still reaches `first` through the same path.
        QVERIFY(!second.listen(path, [](const std::string&) {}));
        bool forwarded = false;
        std::jthread third([&] { forwarded = SingleInstance::forward(path); });
        QTRY_COMPARE(raised, 1);
        third.join();
        QVERIFY(forwarded);
    }

    void connectionsAreCappedAndSilentOnesDropped() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        SingleInstance first(std::chrono::milliseconds(300));
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        // A client of the same user opens many connections and says nothing.
        std::vector<std::unique_ptr<QLocalSocket>> hoard;
        // The number has to exceed maxConnections, or the first wait below would hold without any
        // connection being turned away.
        for (int i = 0; i < 50; ++i) {
            hoard.push_back(std::make_unique<QLocalSocket>());
            hoard.back()->connectToServer(path);
        }
        // At least, not exactly: the 300 ms limit may already have dropped some of the connections
        // that were let in.
        QTRY_VERIFY(std::count_if(hoard.begin(), hoard.end(), [](const auto& socket) {
                        return socket->state() == QLocalSocket::UnconnectedState;
                    }) >= 50 - SingleInstance::maxConnections);
        QVERIFY(first.connectionsServed() <= SingleInstance::maxConnections);
        // The silent ones are dropped, and a later start still gets through.
        QTRY_VERIFY(std::all_of(hoard.begin(), hoard.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        }));
        bool forwarded = false;
        std::jthread second([&] { forwarded = SingleInstance::forward(path); });
        QTRY_COMPARE(raised, 1);
        second.join();
        QVERIFY(forwarded);
    }

    // While other connections fill every slot, a later start is still heard at once: the
    // oldest connection that has sent nothing (or, when all have sent something, the oldest)
    // makes room, and the start gets its answer.
    void aFullCapMakesRoomForALaterStart_data() {
        QTest::addColumn<QByteArray>("said");  // what each of the others has sent
        QTest::newRow("others silent") << QByteArray();
        QTest::newRow("others stalled halfway through a request") << QByteArray("rai");
    }
    void aFullCapMakesRoomForALaterStart() {
        QFETCH(QByteArray, said);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        // With the time limit out of play, a slot can come free only by one connection making way
        // for another.
        SingleInstance first(std::chrono::hours(1));  // none is dropped for its silence here
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        std::vector<std::unique_ptr<QLocalSocket>> others;
        for (int i = 0; i < SingleInstance::maxConnections; ++i) {
            others.push_back(std::make_unique<QLocalSocket>());
            others.back()->connectToServer(path);
            QVERIFY(others.back()->waitForConnected(1000));
            // Waits until the server has taken this connection before opening the next, so the
            // order in `others` is the order of age and others.front() is the oldest.
            QTRY_COMPARE(first.connectionsServed(), i + 1);
            if (!said.isEmpty()) {
                others.back()->write(said);
                QVERIFY(others.back()->waitForBytesWritten(1000));
            }
        }

        bool forwarded = false;
        // Twenty seconds outlasts the five that QTRY_COMPARE waits by default, so forward() does
        // not give up before the check does.
        std::jthread start(
            [&] { forwarded = SingleInstance::forward(path, {}, std::chrono::seconds(20)); });
        QTRY_COMPARE(raised, 1);
        start.join();
        QVERIFY(forwarded);
        // Both rows choose the front one: among silent connections it is the oldest silent one,
        // and when all have sent "rai" it is the oldest overall.
        QTRY_COMPARE(others.front()->state(), QLocalSocket::UnconnectedState);
        // Just one may be dropped for the newcomer. That the rest stay connected also shows that a
        // request cut off halfway is waited for, not refused.
        for (std::size_t i = 1; i < others.size(); ++i) {
            QCOMPARE(others[i]->state(), QLocalSocket::ConnectedState);
        }
    }

    // A start that gets no answer within its patience says so: a primary that holds the lock
    // and never listens, or one whose socket never takes the connection.
    void aStartWithoutAnAnswerFails_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("a lock and no socket") << false;
        QTest::newRow("a socket that never accepts") << true;
    }
    void aStartWithoutAnAnswerFails() {
        QFETCH(bool, listening);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        SingleInstance holder;
        // Takes the lock without opening a socket. Nothing may appear at `path` itself, since the
        // bind below fails on a name that exists.
        QVERIFY(holder.claim(path));
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(server >= 0);
        if (listening) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray bytes = QFile::encodeName(path);
            // address{} zeroes the structure, so the copied bytes end in a NUL as long as the
            // temporary path stays within longestSocketPath().
            std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
            QCOMPARE(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                     0);
            // The kernel completes a connection to a listening socket before anyone calls
            // accept(), so here forward() can connect and still hears nothing; in the other row it
            // finds nothing to connect to.
            QCOMPARE(::listen(server, 1), 0);
        }
        SingleInstance second;
        QVERIFY(!second.claim(path));
        // Called straight from the test thread: no reply is expected, so no event loop has to run,
        // and the 200 ms patience ends the call.
        QVERIFY(!SingleInstance::forward(path, {}, std::chrono::milliseconds(200)));
        ::close(server);
    }

    void aLeftoverSocketFileIsReplaced() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        // An ordinary file stands in for the socket of a process that died. Binding to an existing
        // name fails, so listen() has to remove it first, and it may do so because nobody holds
        // the lock.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first;
        QVERIFY(first.listen(path, [](const std::string&) {}));
    }
};

}  // namespace tarven

// Provides main() with an application object, which the event loop in the QTRY_ macros needs. The
// .moc include has to follow the class, because Q_OBJECT is used in a source file and its
// generated code must be compiled here.
QTEST_MAIN(tarven::SingleInstanceTest)
#include "single_instance_test.moc"
