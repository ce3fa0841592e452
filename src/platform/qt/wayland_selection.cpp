#include "platform/qt/wayland_selection.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <wayland-client.h>

#include "core/file_descriptor.h"
#include "platform/bounded_read.h"
#include "primary-selection-unstable-v1-client-protocol.h"

namespace tarven {
namespace {

// The text types a selection may be offered in, most precise first.
constexpr std::array<std::string_view, 5> kTextTypes{"text/plain;charset=utf-8", "UTF8_STRING",
                                                     "text/plain", "TEXT", "STRING"};

struct Offer {
    zwp_primary_selection_offer_v1* proxy = nullptr;
    std::vector<std::string> types;
};

// Everything the protocol hands over, on an event queue of this reader's own, so that the
// toolkit's dispatching never runs these listeners. Deleted, it stops its worker and waits for
// it.
class SelectionSession final : public QObject {
public:
    SelectionSession(wl_display* display, std::size_t limit, ReadBound bound,
                     WaylandSelection::Completion done)
        : display_(display),
          limit_(limit),
          deadline_(std::chrono::steady_clock::now() + bound.time),
          overdue_(std::move(bound.overdue)),
          done_(std::move(done)) {
        queue_ = wl_display_create_queue(display_);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        registry_ = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        wl_display_roundtrip_queue(display_, queue_);
        if (manager_ != nullptr && seat_ != nullptr) {
            device_ = zwp_primary_selection_device_manager_v1_get_device(manager_, seat_);
            zwp_primary_selection_device_v1_add_listener(device_, &kDeviceListener, this);
            wl_display_roundtrip_queue(display_, queue_);
        }
    }
    SelectionSession(const SelectionSession&) = delete;
    SelectionSession& operator=(const SelectionSession&) = delete;
    ~SelectionSession() override {
        for (Offer& offer : offers_) {
            zwp_primary_selection_offer_v1_destroy(offer.proxy);
        }
        if (device_ != nullptr) {
            zwp_primary_selection_device_v1_destroy(device_);
        }
        if (manager_ != nullptr) {
            zwp_primary_selection_device_manager_v1_destroy(manager_);
        }
        if (seat_ != nullptr) {
            wl_seat_destroy(seat_);
        }
        wl_registry_destroy(registry_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }

    [[nodiscard]] bool supported() const { return device_ != nullptr; }

    // Takes whatever the compositor has sent since the last look.
    void look() {
        wl_display_flush(display_);
        wl_display_dispatch_queue_pending(display_, queue_);
    }

    // The selection as it stands: nothing yet, or an offer (null for an empty selection).
    [[nodiscard]] bool hasSelection() const { return selectionKnown_; }

    // Reports that there is no primary selection here, and goes.
    void unsupported() {
        finished_ = true;
        done_(std::nullopt, nullptr);
        deleteLater();
    }

    // Reports that the time ran out before the compositor made the offer, and goes.
    void overdue() {
        if (finished_) {
            return;
        }
        finished_ = true;
        deleteLater();
        done_(std::nullopt, std::make_exception_ptr(ReadOverdue(overdue_)));
    }

    // What is left of the bound.
    [[nodiscard]] std::chrono::milliseconds timeLeft() const {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::ceil<std::chrono::milliseconds>(
                            deadline_ - std::chrono::steady_clock::now()));
    }

    // Reads the current selection on a worker and reports it, once; then the session goes.
    void finish() {
        if (finished_) {
            return;
        }
        finished_ = true;
        const Offer* offer = current();
        const std::string* type = offer != nullptr ? textType(*offer) : nullptr;
        if (type == nullptr) {
            deleteLater();
            done_(std::string(), nullptr);
            return;
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            deleteLater();
            done_(std::nullopt, std::make_exception_ptr(std::system_error(
                                    errno, std::generic_category(), "The selection failed")));
            return;
        }
        // The read is the worker's from here: nothing is looked for any more.
        for (QTimer* timer : findChildren<QTimer*>()) {
            timer->stop();
        }
        FileDescriptor readEnd(pipe[0]);
        const FileDescriptor writeEnd(pipe[1]);
        zwp_primary_selection_offer_v1_receive(offer->proxy, type->c_str(), writeEnd.get());
        wl_display_flush(display_);
        worker_ =
            std::jthread([this, fd = std::move(readEnd), limit = limit_, deadline = deadline_,
                          overdue = overdue_, done = done_](const std::stop_token& stop) mutable {
                std::optional<std::string> bytes;
                std::exception_ptr error;
                try {
                    bytes = readAtMost(fd.get(), limit, deadline, overdue, "The selection failed",
                                       stop);
                } catch (const ReadStopped&) {
                    return;  // the session is being deleted, and waits for this thread
                } catch (const std::exception&) {
                    error = std::current_exception();
                }
                fd.reset();  // an endless writer now meets a closed pipe
                done(std::move(bytes), error);
                // The session goes on the main thread, where its deletion waits for this one.
                QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
            });
    }

private:
    [[nodiscard]] const Offer* current() const {
        for (const Offer& offer : offers_) {
            if (offer.proxy == selection_) {
                return &offer;
            }
        }
        return nullptr;
    }
    static const std::string* textType(const Offer& offer) {
        for (const std::string_view wanted : kTextTypes) {
            for (const std::string& type : offer.types) {
                if (type == wanted) {
                    return &type;
                }
            }
        }
        return nullptr;
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t /*version*/) {
        auto* self = static_cast<SelectionSession*>(data);
        const std::string_view kind = interface;
        if (kind == zwp_primary_selection_device_manager_v1_interface.name &&
            self->manager_ == nullptr) {
            self->manager_ = static_cast<zwp_primary_selection_device_manager_v1*>(wl_registry_bind(
                registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
        } else if (kind == wl_seat_interface.name && self->seat_ == nullptr) {
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        }
    }
    static void globalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

    static void dataOffer(void* data, zwp_primary_selection_device_v1* /*device*/,
                          zwp_primary_selection_offer_v1* proxy) {
        auto* self = static_cast<SelectionSession*>(data);
        self->offers_.push_back(Offer{proxy, {}});
        zwp_primary_selection_offer_v1_add_listener(proxy, &kOfferListener, self);
    }
    static void selection(void* data, zwp_primary_selection_device_v1* /*device*/,
                          zwp_primary_selection_offer_v1* proxy) {
        auto* self = static_cast<SelectionSession*>(data);
        self->selection_ = proxy;
        self->selectionKnown_ = true;
    }
    static void offered(void* data, zwp_primary_selection_offer_v1* proxy, const char* type) {
        auto* self = static_cast<SelectionSession*>(data);
        for (Offer& offer : self->offers_) {
            if (offer.proxy == proxy && offer.types.size() < 64) {
                offer.types.emplace_back(type);
            }
        }
    }

    static constexpr wl_registry_listener kRegistryListener{global, globalRemove};
    static constexpr zwp_primary_selection_device_v1_listener kDeviceListener{dataOffer, selection};
    static constexpr zwp_primary_selection_offer_v1_listener kOfferListener{offered};

    wl_display* display_;
    std::size_t limit_;
    std::chrono::steady_clock::time_point deadline_;
    std::string overdue_;
    WaylandSelection::Completion done_;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwp_primary_selection_device_manager_v1* manager_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_primary_selection_device_v1* device_ = nullptr;
    std::vector<Offer> offers_;
    zwp_primary_selection_offer_v1* selection_ = nullptr;
    bool selectionKnown_ = false;
    bool finished_ = false;
    std::jthread worker_;  // last, so that it is stopped and joined first
};

}  // namespace

bool WaylandSelection::active() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPointer<QObject> WaylandSelection::read(std::size_t limit, ReadBound bound,
                                         Completion completion) {
    auto* display = static_cast<wl_display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) {
        completion(std::nullopt, nullptr);
        return nullptr;
    }
    auto* session = new SelectionSession(display, limit, std::move(bound), std::move(completion));
    session->setParent(QCoreApplication::instance());
    if (!session->supported()) {
        session->unsupported();  // no primary selection on this compositor
        return session;
    }
    // The offer comes once one of the program's windows has the keyboard focus; from then on
    // it is looked for now and then. The bound counts from here, the wait for the focus
    // included: a window that never gets it must not leave the read open.
    auto* deadline = new QTimer(session);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, session, [session] {
        session->look();
        if (session->hasSelection()) {
            session->finish();
        } else {
            session->overdue();
        }
    });
    deadline->start(session->timeLeft());
    auto* poll = new QTimer(session);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, session, [session] {
        session->look();
        if (session->hasSelection()) {
            session->finish();
        }
    });
    if (QGuiApplication::focusWindow() != nullptr) {
        poll->start();
    } else {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, poll,
                         [poll](QWindow* window) {
                             if (window != nullptr && !poll->isActive()) {
                                 poll->start();
                             }
                         });
    }
    return session;
}

}  // namespace tarven
