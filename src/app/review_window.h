#pragma once

#include <QWidget>

#include "app/content_view.h"

class QScrollArea;

namespace tarven {

class ReviewScreen;

// One window of the app: a small "TARVEN" title bar over the scrolling review screen, all on
// paper. Each window has its own screen and state; when it is first shown it loads the
// pending packet, and never again on its own.
class ReviewWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReviewWindow(const ReviewServices& services, QWidget* parent = nullptr);

    [[nodiscard]] ContentView& contentView() { return view_; }
    [[nodiscard]] ReviewScreen& screen() { return *screen_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ContentView view_;
    QScrollArea* scroll_ = nullptr;
    ReviewScreen* screen_ = nullptr;
    bool appeared_ = false;
};

}  // namespace tarven
