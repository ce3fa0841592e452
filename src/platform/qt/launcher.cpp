#include "platform/qt/launcher.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <string_view>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/file_descriptor.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace tarven {
namespace {

// Activation tokens are the launcher's gift to this program alone; what it starts gets none.
std::vector<char*> environmentWithoutTokens() {
    std::vector<char*> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("XDG_ACTIVATION_TOKEN=") &&
            !variable.starts_with("DESKTOP_STARTUP_ID=")) {
            kept.push_back(*entry);
        }
    }
    kept.push_back(nullptr);
    return kept;
}

// Watches one launcher until it exits, reaps it, and reports its outcome once: at its exit, or
// as a success when it is still running after the patience runs out; then its exit to `ended`.
// Lives as a child of the application, so a launcher still running when the app quits is left
// alone, never killed.
class LauncherWatch final : public QObject {
public:
    LauncherWatch(pid_t pid, std::chrono::milliseconds patience,
                  std::function<void(bool)> completion, std::function<void(bool)> ended)
        : QObject(QCoreApplication::instance()),
          pid_(pid),
          completion_(std::move(completion)),
          ended_(std::move(ended)) {
        QTimer::singleShot(patience, this, [this] { report(true); });
        // Through syscall(): glibc 2.36's own declaration lacks C linkage in C++.
        pidfd_.reset(int(::syscall(SYS_pidfd_open, pid_, 0)));
        if (pidfd_.isOpen()) {
            auto* notifier = new QSocketNotifier(pidfd_.get(), QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { reap(); });
        } else {  // a kernel without process descriptors: look now and then
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this] { reap(); });
            poll->start(100);
        }
    }
    LauncherWatch(const LauncherWatch&) = delete;
    LauncherWatch& operator=(const LauncherWatch&) = delete;
    ~LauncherWatch() override = default;

private:
    void reap() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            return;  // still running
        }
        const bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended_) {
            ended_(success);
        }
        report(success);
        deleteLater();
    }
    void report(bool success) {
        if (completion_) {
            const auto completion = std::move(completion_);
            completion_ = nullptr;
            completion(success);
        }
    }

    pid_t pid_;
    FileDescriptor pidfd_;
    std::function<void(bool)> completion_;
    std::function<void(bool)> ended_;
};

}  // namespace

void launch(const std::string& program, const std::vector<std::string>& arguments,
            std::chrono::milliseconds patience, std::function<void(bool success)> completion,
            std::function<void(bool success)> ended) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> environment = environmentWithoutTokens();
    pid_t pid = 0;
    // posix_spawnp reports a launcher that cannot run (missing, or arguments too long) itself.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environment.data()) !=
        0) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [completion = std::move(completion), ended = std::move(ended)] {
                               if (ended) {
                                   ended(false);
                               }
                               completion(false);
                           });
        return;
    }
    new LauncherWatch(pid, patience, std::move(completion), std::move(ended));
}

}  // namespace tarven
