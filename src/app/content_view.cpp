#include "app/content_view.h"

#include <exception>

#include "app/app_texts.h"
#include "core/packet_error.h"
#include "core/packet_policy.h"
#include "core/packet_store.h"
#include "core/unicode_text.h"

namespace tarven {

ContentView::ContentView(const ReviewServices& services)
    : services_(services), store_(StateStore<ReviewState>::make(services.queue, ReviewState{})) {}

void ContentView::setText(std::string text) {
    store_->write([&](ReviewState& s) { s.text = std::move(text); });
}

void ContentView::setDestination(int index) {
    store_->write([&](ReviewState& s) { s.destination = index; });
}

void ContentView::setExactURL(std::string url) {
    store_->write([&](ReviewState& s) { s.exactURL = std::move(url); });
}

void ContentView::setStatus(std::string status) {
    store_->write([&](ReviewState& s) { s.status = std::move(status); });
}

void ContentView::loadPending() {
    std::optional<PendingPacket> packet;
    try {
        packet = PacketStore::load();
    } catch (const std::exception& error) {
        setStatus(error.what());
        return;
    }
    if (!packet) {
        return;
    }
    store_->write([&](ReviewState& s) {
        s.text = std::move(packet->text);
        s.status = app_texts::loaded;
    });
}

bool ContentView::hasPending() const {
    try {
        return PacketStore::load().has_value();
    } catch (const std::exception&) {
        return false;
    }
}

void ContentView::deleteSavedText() {
    try {
        PacketStore::clear();
    } catch (const std::exception& error) {
        setStatus(error.what());
        return;
    }
    setStatus(app_texts::deleted);
}

std::string ContentView::reviewedText() const {
    return std::string(PacketPolicy::text(state().text));
}

void ContentView::shareReviewed() {
    std::string reviewed;
    try {
        reviewed = reviewedText();
    } catch (const PacketError& error) {
        setStatus(error.message());
        return;
    }
    const auto top = topController();
    if (!top) {
        setStatus(app_texts::noWindow);
        return;
    }
    auto sheet = services_.shareSheets.make({std::move(reviewed)});
    if (PopoverPresentation* popover = sheet->popoverPresentation()) {
        // A one-point rectangle that starts at the centre of the view.
        const Rect bounds = top->viewBounds();
        popover->setSource(
            *top, Rect{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, 1.0, 1.0});
    }
    top->present(std::move(sheet));
    setStatus(app_texts::shareSheetOpen);
}

std::shared_ptr<ViewController> ContentView::topController() const {
    std::shared_ptr<Scene> active;
    // Every connected scene is a window scene here, so none is passed over for its kind.
    for (const auto& scene : services_.scenes.connectedScenes()) {
        if (scene->activationState() == ActivationState::foregroundActive) {
            active = scene;
            break;
        }
    }
    if (!active) {
        return nullptr;
    }
    std::shared_ptr<Window> key;
    for (const auto& window : active->windows()) {
        if (window->isKeyWindow()) {
            key = window;
            break;
        }
    }
    if (!key) {
        return nullptr;
    }
    auto controller = key->rootViewController();
    while (controller) {
        auto presented = controller->presentedViewController();
        if (!presented) {
            break;
        }
        controller = std::move(presented);
    }
    return controller;
}

void ContentView::openDestination(bool copy) {
    std::string reviewed;
    std::string url;
    try {
        reviewed = reviewedText();
        // A blank exact URL falls back to the chosen destination; a typed one is checked as
        // typed, since the check trims by itself.
        const std::string& exact = state().exactURL;
        const std::string candidate =
            unicode::trimmed(exact).empty()
                ? PacketPolicy::destinations().at(std::size_t(state().destination)).url
                : exact;
        url = std::string(PacketPolicy::officialURL(candidate).buffer());
    } catch (const PacketError& error) {
        setStatus(error.message());
        return;
    }
    if (copy) {
        services_.pasteboard.setString(reviewed);
    }
    services_.urlOpener.open(url, [store = store_, &queue = services_.queue, copy](bool success) {
        queue.async([store, copy, success] {
            store->write([&](ReviewState& s) {
                s.status = !success ? app_texts::openFailed
                           : copy   ? app_texts::copiedAndOpened
                                    : app_texts::opened;
            });
        });
    });
}

}  // namespace tarven
