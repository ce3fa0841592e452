#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/main_queue.h"
#include "platform/state_store.h"
#include "share/share_texts.h"

class QLabel;
class QVBoxLayout;

namespace tarven {

class ExactTextEdit;

struct ShareReviewState {
    std::string text;
    std::string status = share_texts::initialStatus;
};

// The review sheet of the share target: the shared text in an editor, a status line, and
// the save and cancel buttons. It writes nothing itself; its only effects are its callbacks.
class ShareReviewView : public QWidget {
    Q_OBJECT

public:
    // Saves the edited text, or throws an exception whose what() the status line shows.
    using Save = std::function<void(const std::string& text)>;
    using Cancel = std::function<void()>;

    ShareReviewView(std::string initialText, Save save, Cancel cancel, MainQueue& queue,
                    QWidget* parent = nullptr);

    [[nodiscard]] const ShareReviewState& state() const { return store_->read(); }
    [[nodiscard]] QVBoxLayout* column() const { return column_; }

    // Hands the current text to save; a failure shows in the status line, nothing else moves.
    void saveFlow();
    // Brings the editor and the status line in line with the state.
    void render();

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    const std::string initialText_;
    const Save save_;
    const Cancel cancel_;
    std::shared_ptr<StateStore<ShareReviewState>> store_;
    QVBoxLayout* column_ = nullptr;
    ExactTextEdit* editor_ = nullptr;
    QLabel* status_ = nullptr;
    std::string shownText_;  // what the editor holds, kept so a re-render need not ask it
    bool opened_ = false;    // shown for the first time
};

}  // namespace tarven
