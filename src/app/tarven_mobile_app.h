#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "app/content_view.h"
#include "app/review_window.h"

namespace tarven {

class QtSceneRegistry;

// The app's window group: every window it opens is a review window of its own.
class TARVENMobileApp {
public:
    TARVENMobileApp(const ReviewServices& services, QtSceneRegistry& scenes)
        : services_(services), scenes_(scenes) {}
    TARVENMobileApp(const TARVENMobileApp&) = delete;
    TARVENMobileApp& operator=(const TARVENMobileApp&) = delete;

    // Opens and shows a new review window with fresh state; it deletes itself when closed.
    ReviewWindow* openWindow();
    // Brings the most recently opened window to the front with the launcher's activation
    // `token`, changing nothing in it; opens one if none is left.
    void raise(const QString& token = {});

private:
    ReviewServices services_;
    QtSceneRegistry& scenes_;
    std::vector<QPointer<ReviewWindow>> windows_;
};

}  // namespace tarven
