/*
 * Offers the joined text items in a popup menu to copy, save to a file or send by mail. A source
 * set beforehand places the menu; otherwise it opens at the presenter's centre. The sheet is gone
 * once the menu is up, so each action carries its own copy of the text.
 */
#include "qt_share_sheet.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

#include "qt_scenes.h"

namespace tarven {

std::vector<QString> QtShareSheet::targetTitles() {
    return {QMenu::tr("Copy"), QMenu::tr("Save as Text File…"), QMenu::tr("Send by E-mail")};
}

void QtShareSheet::setSource(const ViewController& source, const Rect& rect) {
    // Any other kind of controller leaves the source as it was.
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

// The sheet must be on the heap with no smart pointer still owning it, because it deletes itself
// as soon as popup returns, which is before a choice is made.
void QtShareSheet::showOver(QWidget* presenter) {
    auto* menu = new QMenu(presenter);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QMenu::tr("Share"));
    const QString text = joinedText();
    const auto titles = targetTitles();
    QObject::connect(menu->addAction(titles[0]), &QAction::triggered, menu,
                     [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(menu->addAction(titles[1]), &QAction::triggered, presenter, [presenter, text] {
        const QString path = QFileDialog::getSaveFileName(presenter, QMenu::tr("Save as Text File"),
                                                          QString(), QMenu::tr("Text (*.txt)"));
        // A cancelled dialog gives an empty path, which is tested before anything is opened.
        if (QFile file(path); !path.isEmpty() && file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
        }
    });
    QObject::connect(menu->addAction(titles[2]), &QAction::triggered, menu, [text] {
        // Encoding keeps reserved characters from ending the body early: "a&b" travels as "a%26b".
        const QUrl mail = QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(text));
        QDesktopServices::openUrl(mail);
    });
    QWidget* anchor = sourceView_ != nullptr ? sourceView_.data() : presenter;
    const QPoint local = sourcePoint_.value_or(presenter->rect().center());
    menu->popup(anchor->mapToGlobal(local));
    delete this;  // the menu holds everything it needs
}

}  // namespace tarven
