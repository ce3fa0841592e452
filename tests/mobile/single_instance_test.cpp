/*
 * Exercises the socket by which a second start of the program hands over to the one already
 * running. The first instance listens on a path in the runtime directory with a callback, and a
 * later start connects through forward, whose result says whether a running instance took the
 * request. The callback's counter shows which messages count as a request.
 */
#include "single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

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
        QVERIFY(!SingleInstance::forward(path));  // nobody is running yet

        int raised = 0;
        SingleInstance first;
        QVERIFY(first.listen(path, [&] { ++raised; }));
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());

        bool forwarded = false;
        // forward gets its own thread so that this one is free to run the event loop inside
        // QTRY_COMPARE. The join must come before forwarded is read, as the flag is a plain bool.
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
        QVERIFY(first.listen(path, [&] { ++raised; }));
        for (const QByteArray& message : {QByteArray("raise\nsome shared text"),
                                          QByteArray("RAISE\n"), QByteArray("open\n!")}) {
            QLocalSocket socket;
            socket.connectToServer(path);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(message);
            socket.waitForBytesWritten(1000);
            // The listener has to hang up on each message; waiting for that puts the check of
            // raised after the connections have ended.
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        }
        QCOMPARE(raised, 0);
    }

    void aLeftoverSocketFileIsReplaced() {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("tarven.instance"));
        // An ordinary file stands at the path here. Binding a socket to an existing name fails, so
        // listen has to get it out of the way first.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first;
        QVERIFY(first.listen(path, [] {}));
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::SingleInstanceTest)
#include "single_instance_test.moc"
