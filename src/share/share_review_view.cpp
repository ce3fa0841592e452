#include "share/share_review_view.h"

#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "core/build_config.h"
#include "share/share_texts.h"
#include "ui/accessibility.h"
#include "ui/exact_text_edit.h"
#include "ui/review_editor.h"
#include "ui/review_style.h"

namespace tarven {
namespace {

using style::label;
using style::TextStyle;

QPushButton* fullWidthButton(const QString& title, const char* name) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(title);
    button->setMinimumHeight(48);
    button->setAutoDefault(true);  // Return presses the focused button, as Space does
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

ShareReviewView::ShareReviewView(std::string initialText, Save save, Cancel cancel,
                                 MainQueue& queue, QWidget* parent)
    : QWidget(parent),
      initialText_(std::move(initialText)),
      save_(std::move(save)),
      cancel_(std::move(cancel)),
      store_(StateStore<ShareReviewState>::make(queue, ShareReviewState{initialText_})) {
    setObjectName(QStringLiteral("shareReviewView"));
    style::useLightLook(*this, style::color(palette::paper));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = label(QString::fromUtf8(share_texts::title),
                        style::font(TextStyle::body, QFont::DemiBold), "navigationTitle", false);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(title);

    column_ = new QVBoxLayout;
    column_->setSpacing(16);
    column_->setContentsMargins(20, 20, 20, 20);
    outer->addLayout(column_, 1);

    column_->addWidget(label(QString::fromUtf8(config::displayName),
                             style::font(TextStyle::largeTitle, QFont::Black), "wordmark", false));
    column_->addWidget(label(QString::fromUtf8(share_texts::tagline),
                             style::font(TextStyle::caption, QFont::DemiBold), "tagline", false));

    // The editor keeps its own background; paper fills the margin up to the outline.
    auto* box =
        new ReviewEditorBox(QString::fromUtf8(share_texts::editorName), 240, EditorBackground::own);
    editor_ = box->editor();
    connect(editor_, &ExactTextEdit::exactTextChanged, this, [this] {
        shownText_ = editor_->exactText();
        store_->write([&](ShareReviewState& s) { s.text = shownText_; });
    });
    column_->addWidget(box, 1);

    status_ = label(QString(), style::font(TextStyle::footnote), "status", true);
    accessibility::setRole(*status_, accessibility::Role::status);
    column_->addWidget(status_);

    auto* saveButton = fullWidthButton(QString::fromUtf8(share_texts::saveButton), "saveButton");
    saveButton->setStyleSheet(style::prominentButtonStyle(style::color(palette::lime)));
    connect(saveButton, &QPushButton::clicked, this, [this] { saveFlow(); });
    column_->addWidget(saveButton);

    auto* cancelButton =
        fullWidthButton(QString::fromUtf8(share_texts::cancelButton), "cancelButton");
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel_(); });
    column_->addWidget(cancelButton);

    column_->addWidget(label(QString::fromUtf8(share_texts::footnote),
                             style::font(TextStyle::footnote), "note", true));

    // Escape is Cancel; closing the window with the keyboard is Cancel too, through the host.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cancel_(); });
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });

    store_->setRenderer([this] { render(); });
    render();
}

void ShareReviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || opened_) {
        return;
    }
    opened_ = true;
    // The sheet is made once the shared text has come, often as its window takes the focus;
    // a hidden editor asking for the focus gets none, and assistive technology hears of none.
    // Nothing in the sheet can have been chosen before it first shows.
    editor_->setFocus(Qt::OtherFocusReason);
}

// Focusing the sheet puts the caret in its editor. Not a focus proxy: assistive technology
// would then hear of the sheet as focused too, ahead of its editor.
void ShareReviewView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    editor_->setFocus(event->reason());
}

void ShareReviewView::saveFlow() {
    try {
        save_(state().text);
    } catch (const std::exception& error) {
        store_->write([&](ShareReviewState& s) { s.status = error.what(); });
    }
}

void ShareReviewView::render() {
    const ShareReviewState& s = state();
    if (s.text != shownText_) {
        shownText_ = s.text;
        editor_->setExactText(shownText_);
    }
    const QString status = QString::fromStdString(s.status);
    if (status_->text() != status) {
        status_->setText(status);
    }
}

}  // namespace tarven
