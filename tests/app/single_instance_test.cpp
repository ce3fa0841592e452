#include "app/single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace tarven {

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void pathIsInThePrivateRuntimeDirectory() {
        qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
        QCOMPARE(SingleInstance::socketPath(QStringLiteral("org.example.Tarven")),
                 QStringLiteral("/run/user/1000/org.example.Tarven.instance"));
        qputenv("XDG_RUNTIME_DIR", "relative");
        QVERIFY(SingleInstance::socketPath(QStringLiteral("x")).isEmpty());
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(SingleInstance::socketPath(QStringLiteral("x")).isEmpty());
        QVERIFY(!SingleInstance::forward(QString()));
    }

    void aSecondStartRaisesTheFirst() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        QVERIFY(
            !SingleInstance::forward(path, {}, std::chrono::milliseconds(0)));  // nobody runs yet

        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());

        bool forwarded = false;
        std::thread second([&] { forwarded = SingleInstance::forward(path); });
        QTRY_COMPARE(raised, 1);
        second.join();
        QVERIFY(forwarded);
    }

    void anythingButTheRequestIsIgnored() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        const QByteArray longToken(SingleInstance::maxTokenLength + 1, 'a');
        for (const QByteArray& message :
             {QByteArray("raise\nsome shared text"), QByteArray("RAISE\n"), QByteArray("open\n!"),
              QByteArray("raise \n"), QByteArray("raise a token\n"), QByteArray("raise tok\x01\n"),
              "raise " + longToken + "\n", QByteArray("raise")}) {
            QLocalSocket socket;
            socket.connectToServer(path);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(message);
            socket.waitForBytesWritten(1000);
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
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
        QTest::newRow("a space: not passed on") << QByteArray("two words") << QByteArray();
        QTest::newRow("too long: not passed on")
            << QByteArray(SingleInstance::maxTokenLength + 1, 'x') << QByteArray();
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
        std::thread second([&] { forwarded = SingleInstance::forward(path, token.toStdString()); });
        QTRY_COMPARE(tokens.size(), std::size_t(1));
        second.join();
        QVERIFY(forwarded);
        QCOMPARE(tokens[0], received.toStdString());
    }

    void onlyOneInstanceIsThePrimary() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        auto first = std::make_unique<SingleInstance>();
        SingleInstance second;
        QVERIFY(first->claim(path));
        QVERIFY(!second.claim(path));
        QVERIFY(!second.listen(path, [](const std::string&) {}));
        first.reset();  // the primary quits: its lock goes with it
        QVERIFY(second.claim(path));
    }

    void aLiveInstancesSocketIsNeverReplaced() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&](const std::string&) { ++raised; }));
        SingleInstance second;
        QVERIFY(!second.listen(path, [](const std::string&) {}));
        bool forwarded = false;
        std::thread third([&] { forwarded = SingleInstance::forward(path); });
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
        for (int i = 0; i < 50; ++i) {
            hoard.push_back(std::make_unique<QLocalSocket>());
            hoard.back()->connectToServer(path);
        }
        QTRY_VERIFY(std::count_if(hoard.begin(), hoard.end(), [](const auto& socket) {
                        return socket->state() == QLocalSocket::UnconnectedState;
                    }) >= 50 - SingleInstance::maxConnections);
        // Served at once: the connections plus the listening socket's notifier.
        QVERIFY(first.findChildren<QObject*>(Qt::FindDirectChildrenOnly).size() <=
                SingleInstance::maxConnections + 1);
        // The silent ones are dropped, and a later start still gets through.
        QTRY_VERIFY(std::all_of(hoard.begin(), hoard.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        }));
        bool forwarded = false;
        std::thread second([&] { forwarded = SingleInstance::forward(path); });
        QTRY_COMPARE(raised, 1);
        second.join();
        QVERIFY(forwarded);
    }

    void aLeftoverSocketFileIsReplaced() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first;
        QVERIFY(first.listen(path, [](const std::string&) {}));
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::SingleInstanceTest)
#include "single_instance_test.moc"
