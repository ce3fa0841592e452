/*
 * Starts small shell scripts as the URL launcher and checks what the opener reports for them.
 * launcher writes a script that notes its argument, two start-up variables and its process number
 * in files beside itself, then does what the test asks. openWith makes one open call and waits for
 * its completion, after which a test compares the result and the noted files. The scripts share
 * one temporary folder, so the tests give them different names.
 */
#include "platform/qt/qt_url_opener.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>

#include <csignal>

namespace tarven {

using namespace std::chrono_literals;

// The real launcher path with stand-in launchers: what is reported is what the launcher did.
class QtURLOpenerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // A launcher script that records its arguments and environment, then runs `tail`.
    QString launcher(const char* name, const char* tail) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        // The argument count comes before the first argument, so "1:" and the URL show that it
        // arrived as one piece. The form ${NAME-none} gives "none" only for an unset variable; one
        // set to an empty string would print nothing.
        file.write(QByteArray("#!/bin/sh\n"
                              "printf '%s' \"$#:$1\" > \"$0.argument\"\n"
                              "printf '%s' \"${XDG_ACTIVATION_TOKEN-none}:"
                              "${DESKTOP_STARTUP_ID-none}\" > \"$0.tokens\"\n"
                              "echo $$ > \"$0.pid\"\n") +
                   tail + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens `url` with `program` and waits for the one completion.
    static std::optional<bool> openWith(const QString& program, const std::string& url,
                                        std::chrono::milliseconds patience = 10s) {
        QtURLOpener opener(program.toStdString(), patience);
        std::optional<bool> result;
        int calls = 0;
        opener.open(url, [&](bool success) {
            result = success;
            ++calls;
        });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000)) {
            return std::nullopt;
        }
        // One more pass over pending events lets a second completion show up. A call count other
        // than 1 turns the result into nullopt, which matches neither expected value.
        QCoreApplication::processEvents();
        return calls == 1 ? result : std::nullopt;
    }

private slots:
    void reportsWhatTheLauncherDid_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("opened");
        QTest::newRow("exits 0") << "exit 0" << true;
        QTest::newRow("exits 4, no handler") << "exit 4" << false;
        QTest::newRow("exits 1") << "exit 1" << false;
        QTest::newRow("killed by a signal") << "kill -9 $$" << false;
    }
    void reportsWhatTheLauncherDid() {
        QFETCH(QString, tail);
        QFETCH(bool, opened);
        const QString program = launcher("launcher", tail.toLatin1().constData());
        QCOMPARE(openWith(program, "https://claude.ai/new"), std::optional<bool>(opened));
        QCOMPARE(contents(program + ".argument"), QByteArray("1:https://claude.ai/new"));
    }

    void aLauncherStillRunningAfterThePatienceOpened() {
        // A browser started in the foreground: it runs on, and its later exit is no failure.
        const QString program = launcher("foreground", "exec sleep 600");
        QCOMPARE(openWith(program, "https://grok.com/", 200ms), std::optional<bool>(true));
        // exec puts sleep in the script's own process, so the number noted through $$ is now that
        // of sleep.
        const pid_t pid = contents(program + ".pid").trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists.
        QCOMPARE(::kill(pid, 0), 0);  // left running, never killed
        ::kill(pid, SIGTERM);
    }

    void aLauncherThatCannotStartFails() {
        QCOMPARE(openWith(dir_.filePath(QStringLiteral("missing")), "https://claude.ai/"),
                 std::optional<bool>(false));
        // One argument longer than the kernel takes: a failure, never a shortened URL.
        const QString program = launcher("long", "exit 0");
        // With 4 KiB pages Linux takes at most 131072 bytes in a single argument. This URL has 23
        // + 200000 bytes, so the start itself fails and the script writes no argument file.
        const std::string tooLong = "https://claude.ai/chat/" + std::string(200000, 'a');
        QCOMPARE(openWith(program, tooLong), std::optional<bool>(false));
        QVERIFY(!QFile::exists(program + ".argument"));
    }

    void theURLArrivesWholeAndNoTokenIsPassedOn() {
        qputenv("XDG_ACTIVATION_TOKEN", "token-for-this-program");
        qputenv("DESKTOP_STARTUP_ID", "startup-for-this-program");
        const QString program = launcher("whole", "exit 0");
        // At 40000 letters this stays under the limit for one argument. The $(id) and the & have
        // to come through as plain text, which a shell parsing the URL would have changed.
        const std::string url =
            "https://claude.ai/chat/" + std::string(40000, 'b') + "?q=%20&x=$(id)";
        QCOMPARE(openWith(program, url), std::optional<bool>(true));
        QCOMPARE(contents(program + ".argument"), QByteArray::fromStdString("1:" + url));
        QCOMPARE(contents(program + ".tokens"), QByteArray("none:none"));
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qunsetenv("DESKTOP_STARTUP_ID");
    }
};

}  // namespace tarven

QTEST_GUILESS_MAIN(tarven::QtURLOpenerTest)
#include "qt_url_opener_test.moc"
