#include "platform/qt/qt_share_sheet.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include "core/file_descriptor.h"
#include "platform/qt/launcher.h"
#include "platform/qt/qt_scenes.h"

namespace tarven {
namespace {

// A failed target says so over the window it was chosen from, without blocking it.
void showFailure(QWidget* presenter, const QString& title, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, presenter);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Removes a private file written for the mail program, and the folder made for it.
void removePrivateFile(const QByteArray& path) {
    ::unlink(path.constData());
    const qsizetype slash = path.lastIndexOf('/');
    ::rmdir(path.left(slash).constData());
}

// Writes `bytes` into a new file of mode 0600 in a new directory of mode 0700 under the
// private runtime directory; returns its path, or nothing, leaving nothing behind.
std::optional<QByteArray> writePrivateFile(const QByteArray& bytes) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return std::nullopt;
    }
    QByteArray pattern = QFile::encodeName(runtime + QStringLiteral("/handoff-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
        return std::nullopt;
    }
    const QByteArray path = pattern + "/handoff.txt";
    FileDescriptor file(
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen()) {
        ::rmdir(pattern.constData());
        return std::nullopt;
    }
    const bool written = writeAll(file.get(), {bytes.constData(), std::size_t(bytes.size())});
    if (!file.close() || !written) {
        removePrivateFile(path);
        return std::nullopt;
    }
    return path;
}

}  // namespace

std::vector<QString> QtShareSheet::targetTitles() {
    return {QMenu::tr("Copy"), QMenu::tr("Save as Text File…"), QMenu::tr("Send by E-mail")};
}

QString QtShareSheet::suggestedSavePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("handoff.txt"));
}

std::optional<QString> QtShareSheet::saveText(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

void QtShareSheet::mailText(const QString& text, const std::string& mailer,
                            std::function<void(bool)> done, std::chrono::milliseconds patience) {
    const auto attachment = writePrivateFile(text.toUtf8());
    if (!attachment) {
        done(false);
        return;
    }
    // A mail program that took the file may read it at any later time, until the session
    // ends; one that failed never will.
    launch(mailer, {"--attach", attachment->toStdString()}, patience, std::move(done),
           [attachment = *attachment](bool took) {
               if (!took) {
                   removePrivateFile(attachment);
               }
           });
}

void QtShareSheet::setSource(const ViewController& source, const Rect& rect) {
    if (const auto* qtSource = dynamic_cast<const QtViewController*>(&source)) {
        sourceView_ = qtSource->view();
        sourcePoint_ = QPoint(int(rect.x), int(rect.y));
    }
}

QString QtShareSheet::joinedText() const {
    QString text;
    for (const std::string& item : items_) {
        text += QString::fromStdString(item);
    }
    return text;
}

void QtShareSheet::showOver(QWidget* presenter) {
    auto* menu = new QMenu(presenter);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QMenu::tr("Share"));
    const QString text = joinedText();
    const auto titles = targetTitles();
    QObject::connect(menu->addAction(titles[0]), &QAction::triggered, menu,
                     [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(menu->addAction(titles[1]), &QAction::triggered, presenter, [presenter, text] {
        const QString title = QMenu::tr("Save as Text File");
        const QString path = QFileDialog::getSaveFileName(presenter, title, suggestedSavePath(),
                                                          QMenu::tr("Text (*.txt)"));
        if (path.isEmpty()) {
            return;
        }
        if (const auto error = saveText(path, text)) {
            showFailure(presenter, title,
                        QMenu::tr("The text could not be saved to %1: %2.").arg(path, *error));
        }
    });
    QObject::connect(menu->addAction(titles[2]), &QAction::triggered, presenter,
                     [presenter = QPointer<QWidget>(presenter), text, mailer = mailer_] {
                         mailText(text, mailer, [presenter](bool handed) {
                             if (!handed && presenter != nullptr) {
                                 showFailure(presenter, QMenu::tr("Send by E-mail"),
                                             QMenu::tr("The mail program could not be started."));
                             }
                         });
                     });
    QWidget* anchor = sourceView_ != nullptr ? sourceView_.data() : presenter;
    const QPoint local = sourcePoint_.value_or(presenter->rect().center());
    menu->popup(anchor->mapToGlobal(local));
    delete this;  // the menu holds everything it needs
}

}  // namespace tarven
