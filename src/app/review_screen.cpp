#include "app/review_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/app_texts.h"
#include "core/build_config.h"
#include "core/packet_policy.h"
#include "ui/accessibility.h"
#include "ui/exact_text_edit.h"
#include "ui/palette.h"
#include "ui/review_editor.h"
#include "ui/review_style.h"

namespace tarven {
namespace {

using style::label;
using style::TextStyle;

// The mark on a lime square with a black outline: a bold T whose stem is cut on a slant, in
// its 58-unit design square, inset 10 from the badge's edge. Drawn with the painter, so the
// app needs no vector-image library to start.
class MarkBadge final : public QWidget {
public:
    explicit MarkBadge(QWidget* parent) : QWidget(parent) { setFixedSize(78, 78); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), style::color(palette::lime));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(10, 10);
        const QPolygonF tee{{5, 6},     {53, 6},    {53, 19},   {36.5, 19},
                            {36.5, 52}, {21.5, 52}, {21.5, 19}, {5, 19}};
        const QPolygonF cut{{14, 38}, {44, 26}, {44, 31}, {14, 43}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(tee);
        painter.setBrush(style::color(palette::lime));
        painter.drawPolygon(cut);
        painter.resetTransform();
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The picker draws a strong focus ring of its own: some styles mark a focused combo box only
// faintly, or only after a Tab.
class DestinationPicker final : public QComboBox {
protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        if (hasFocus()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
        }
    }
};

}  // namespace

ReviewScreen::ReviewScreen(ContentView& view, QWidget* parent) : QWidget(parent), view_(view) {
    column_ = new QVBoxLayout(this);
    column_->setSpacing(16);
    column_->setContentsMargins(22, 22, 22, 22);

    QFont wordmarkFont = QWidget::font();
    wordmarkFont.setPixelSize(40);  // fixed: it does not follow the user's text size
    wordmarkFont.setWeight(QFont::Black);

    column_->addWidget(markBadge(), 0, Qt::AlignLeft);
    column_->addWidget(
        label(QString::fromUtf8(config::displayName), wordmarkFont, "wordmark", false));
    column_->addWidget(label(QString::fromUtf8(app_texts::tagline),
                             style::font(TextStyle::caption, QFont::DemiBold), "tagline", false));
    column_->addWidget(label(QString::fromUtf8(app_texts::heading),
                             style::font(TextStyle::title, QFont::Bold), "heading", false));
    column_->addWidget(label(QString::fromUtf8(app_texts::introduction),
                             style::font(TextStyle::body), "explanation", true));
    column_->addWidget(editorBox());
    column_->addWidget(buttonRow());
    column_->addWidget(destinationPicker());

    urlField_ = new QLineEdit;
    urlField_->setObjectName(QStringLiteral("exactURLField"));
    urlField_->setPlaceholderText(QString::fromUtf8(app_texts::urlPlaceholder));
    urlField_->setAccessibleName(urlField_->placeholderText());
    // What was typed is what is checked and opened: the field never cuts a URL short.
    urlField_->setMaxLength(std::numeric_limits<int>::max());
    urlField_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                   Qt::ImhNoPredictiveText);
    // Any change counts, typed or made through assistive technology; re-renders are skipped.
    connect(urlField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (applying_) {
            return;
        }
        shownURL_ = text.toStdString();
        view_.setExactURL(shownURL_);
    });
    column_->addWidget(urlField_);

    status_ = label(QString(), style::font(TextStyle::footnote), "status", true);
    accessibility::setRole(*status_, accessibility::Role::status);
    column_->addWidget(status_);

    column_->addWidget(actionButton(QString::fromUtf8(app_texts::shareButton), true,
                                    [this] { view_.shareReviewed(); }));
    column_->addWidget(actionButton(QString::fromUtf8(app_texts::openButton), false,
                                    [this] { view_.openDestination(false); }));
    column_->addWidget(actionButton(QString::fromUtf8(app_texts::copyAndOpenButton), false,
                                    [this] { view_.openDestination(true); }));
    column_->addWidget(label(QString::fromUtf8(app_texts::footnote),
                             style::font(TextStyle::footnote), "footnote", true));

    // The state can outlive this widget: an open request's callback keeps it to write the
    // status after the window has closed.
    view_.store().setRenderer([screen = QPointer<ReviewScreen>(this)] {
        if (screen != nullptr) {
            screen->render();
        }
    });
    render();
}

QWidget* ReviewScreen::markBadge() {
    auto* badge = new MarkBadge(this);
    badge->setObjectName(QStringLiteral("markBadge"));
    badge->setAccessibleName(QString::fromUtf8(app_texts::markName));
    return badge;
}

QWidget* ReviewScreen::editorBox() {
    auto* box =
        new ReviewEditorBox(QString::fromUtf8(app_texts::editorName), 230, EditorBackground::paper);
    editor_ = box->editor();
    connect(editor_, &ExactTextEdit::exactTextChanged, this, [this] {
        shownText_ = editor_->exactText();
        view_.setText(shownText_);
    });
    return box;
}

QWidget* ReviewScreen::buttonRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("buttonRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* load = new QPushButton(QString::fromUtf8(app_texts::loadButton));
    load->setObjectName(QStringLiteral("loadButton"));
    load->setAutoDefault(true);  // Return presses the focused button, as Space does
    connect(load, &QPushButton::clicked, this, [this] { view_.loadPending(); });
    deleteButton_ = new QPushButton(QString::fromUtf8(app_texts::deleteButton));
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    deleteButton_->setAutoDefault(true);
    // The destructive role: the platform's red label, no other styling.
    QPalette destructive = deleteButton_->palette();
    destructive.setColor(QPalette::ButtonText, QColor(0x7a, 0x00, 0x10));
    deleteButton_->setPalette(destructive);
    connect(deleteButton_, &QPushButton::clicked, this, [this] { view_.deleteSavedText(); });
    layout->addWidget(load, 0, Qt::AlignVCenter);
    layout->addWidget(deleteButton_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

QWidget* ReviewScreen::destinationPicker() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("destinationRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QString::fromUtf8(app_texts::destinationCaption));
    picker_ = new DestinationPicker;
    picker_->setObjectName(QStringLiteral("destinationPicker"));
    picker_->setAccessibleName(caption->text());
    accessibility::setRole(*picker_, accessibility::Role::picker);
    caption->setBuddy(picker_);
    const auto& destinations = PacketPolicy::destinations();
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        picker_->addItem(QString::fromStdString(destinations[i].name), int(i));
    }
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int chosen) {
        if (!applying_ && chosen >= 0) {
            view_.setDestination(picker_->itemData(chosen).toInt());
        }
    });
    layout->addWidget(caption);
    layout->addWidget(picker_);
    layout->addStretch(1);
    return row;
}

QWidget* ReviewScreen::actionButton(const QString& title, bool primary,
                                    std::function<void()> action) {
    auto* button = new QPushButton(title);
    button->setAccessibleName(title);
    const QColor tint = style::color(primary ? palette::lime : palette::paper);
    button->setStyleSheet(style::prominentButtonStyle(tint, u"7px 14px"));
    button->setProperty("tint", tint);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });

    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignCenter);
    // The outline runs around the whole full-width area, not just the tinted button.
    auto* box = new style::OutlinedBox(frame, 0, QColor());
    box->setMinimumHeight(50);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    box->setObjectName(QStringLiteral("actionButton"));
    return box;
}

void ReviewScreen::focusEditor() {
    editor_->setFocus();
}

int ReviewScreen::layOutOpening(int width) {
    status_->setText(QString::fromUtf8(app_texts::loaded));
    // A wrapping label never gets less than its preferred height, which may take more lines
    // than the column's width needs: the scroll area then makes the column that much taller.
    return std::max(column_->totalHeightForWidth(width), column_->totalMinimumSize().height());
}

void ReviewScreen::render() {
    const ReviewState& state = view_.state();
    applying_ = true;
    if (state.text != shownText_) {
        shownText_ = state.text;
        editor_->setExactText(shownText_);
    }
    if (picker_->currentIndex() != state.destination) {
        picker_->setCurrentIndex(state.destination);
    }
    if (state.exactURL != shownURL_) {
        shownURL_ = state.exactURL;
        urlField_->setText(QString::fromStdString(shownURL_));
    }
    const QString status = QString::fromStdString(state.status);
    if (status_->text() != status) {
        status_->setText(status);
    }
    applying_ = false;
    deleteButton_->setVisible(view_.hasPending());
}

}  // namespace tarven
