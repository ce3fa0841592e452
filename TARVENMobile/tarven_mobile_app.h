#pragma once

#include "content_view.h"

namespace tarven {

class QtSceneRegistry;
class ReviewWindow;

// The app's window group: every window it opens is a review window of its own.
class TARVENMobileApp {
public:
    TARVENMobileApp(const ReviewServices& services, QtSceneRegistry& scenes)
        : services_(services), scenes_(scenes) {}
    TARVENMobileApp(const TARVENMobileApp&) = delete;
    TARVENMobileApp& operator=(const TARVENMobileApp&) = delete;

    // Opens and shows a new review window with fresh state; it deletes itself when closed.
    ReviewWindow* openWindow();

private:
    ReviewServices services_;
    QtSceneRegistry& scenes_;
};

}  // namespace tarven
