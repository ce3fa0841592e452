#include "app/review_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_texts.h"
#include "app/review_screen.h"
#include "core/build_config.h"
#include "ui/accessibility.h"
#include "ui/review_style.h"

namespace tarven {

ReviewWindow::ReviewWindow(const ReviewServices& services, QWidget* parent)
    : QWidget(parent), view_(services) {
    setWindowTitle(QString::fromUtf8(config::displayName));
    setObjectName(QStringLiteral("reviewWindow"));
    style::useLightLook(*this, style::color(palette::paper));
    accessibility::setRole(*this, accessibility::Role::window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The navigation title: small and inline, never a large title.
    auto* title = new QLabel(QString::fromUtf8(config::displayName));
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(style::font(style::TextStyle::body, QFont::DemiBold));
    title->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(title);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    // Tab goes from control to control; the area scrolls to whichever has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    screen_ = new ReviewScreen(view_);
    screen_->setAutoFillBackground(false);
    scroll_->setWidget(screen_);
    layout->addWidget(scroll_, 1);

    auto* close = new QAction(QString::fromUtf8(app_texts::closeWindow), this);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    screen_->focusEditor();
    // The first size shows the whole column where the screen allows it, the actions included;
    // the style's paddings count, so the window is polished first. Qt also posts every new
    // widget a polish request, on which a button lays its row out anew: answered after the
    // window is on the screen, they would lay out and paint the column a second time.
    ensurePolished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    constexpr int width = 460;
    style::fitToScreen(*this, QSize(width, std::max(860, title->sizeHint().height() +
                                                             screen_->layOutOpening(width))));
}

void ReviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing is an appearance: restoring, un-minimising, a workspace switch
    // or a raise must never replace what the user has edited since.
    if (!appeared_) {
        appeared_ = true;
        view_.loadPending();
        // The window is not on the screen yet: rendering now lets its first frame show the
        // loaded text at its final layout, rather than a frame later. The scheduled re-render
        // then finds nothing left to change.
        screen_->render();
    }
}

}  // namespace tarven
