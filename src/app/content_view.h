#pragma once

#include <memory>
#include <string>

#include "app/app_texts.h"
#include "platform/main_queue.h"
#include "platform/pasteboard.h"
#include "platform/scenes.h"
#include "platform/share_sheet.h"
#include "platform/state_store.h"
#include "platform/url_opener.h"

namespace tarven {

// The review screen's state; the platform keeps it across re-renders.
struct ReviewState {
    std::string text;
    int destination = 0;  // row of PacketPolicy::destinations()
    std::string exactURL;
    std::string status = app_texts::initialStatus;
};

// The platform services a review screen uses; only main wires the real ones.
struct ReviewServices {
    MainQueue& queue;
    SceneRegistry& scenes;
    ShareSheetFactory& shareSheets;
    Pasteboard& pasteboard;
    URLOpener& urlOpener;
};

// The review screen: the text under review, the chosen destination and the status line, and
// every operation on them. Each operation ends by replacing the status; none shows a dialog.
class ContentView {
public:
    explicit ContentView(const ReviewServices& services);

    [[nodiscard]] const ReviewState& state() const { return store_->read(); }
    // The state's storage, for the renderer and for callbacks that outlive an action.
    [[nodiscard]] StateStore<ReviewState>& store() { return *store_; }

    // Two-way bindings of the editor, the picker and the URL field.
    void setText(std::string text);
    void setDestination(int index);
    void setExactURL(std::string url);

    // Replaces the editor's text with the pending packet's; a failure shows in the status.
    void loadPending();
    // Whether a pending packet loads now; a failing load counts as none.
    [[nodiscard]] bool hasPending() const;
    // Deletes the pending packet; the editor keeps its text.
    void deleteSavedText();
    // The editor's text if it passes the text rule; throws PacketError otherwise.
    [[nodiscard]] std::string reviewedText() const;

    // Hands the reviewed text to the desktop's share sheet over the top controller.
    void shareReviewed();
    // The controller to present from: the key window's root, followed up its presented chain.
    [[nodiscard]] std::shared_ptr<ViewController> topController() const;
    // Opens the exact URL, or the chosen destination, after copying the text if `copy`.
    void openDestination(bool copy);

private:
    void setStatus(std::string status);

    ReviewServices services_;
    std::shared_ptr<StateStore<ReviewState>> store_;
};

}  // namespace tarven
