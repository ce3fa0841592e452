#pragma once

#include "app/content_view.h"
#include "platform/fakes/fake_platform.h"
#include "platform/qt/qt_main_queue.h"

namespace tarven::test {

// The review window's services as its tests and benchmarks give them: the real main queue, on
// which the window re-renders, and fakes of every service that would reach outside.
struct ReviewFakes {
    QtMainQueue queue;
    fakes::FakeSceneRegistry scenes;
    fakes::FakeShareSheetFactory shareSheets;
    fakes::FakePasteboard pasteboard;
    fakes::FakeURLOpener opener;

    // The services, as a review window takes them.
    ReviewServices services() { return {queue, scenes, shareSheets, pasteboard, opener}; }
};

}  // namespace tarven::test
