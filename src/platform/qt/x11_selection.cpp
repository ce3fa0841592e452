#include "platform/qt/x11_selection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply: a reply awaited under the deadline

namespace tarven {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUnreachable[] = "The display could not be reached.";
constexpr char kFailed[] = "The display failed while the selection was read.";

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }  // NOLINT(*-no-malloc): xcb allocates
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
// A connection that closes with its owner, also when a read stops while it is being set up.
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// ISO 8859-1, the encoding of the STRING target, as UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6U));
            out += static_cast<char>(0x80 | (byte & 0x3FU));
        }
    }
    return out;
}

// One read of the selection: a connection, an unmapped window the owner writes its answer
// onto, and the deadline that every wait on the owner honours.
class SelectionReader {
public:
    SelectionReader(const std::string& display, std::size_t limit, Clock::time_point deadline,
                    std::string overdue, std::stop_token stop)
        : limit_(limit), deadline_(deadline), overdue_(std::move(overdue)), stop_(std::move(stop)) {
        int screenNumber = 0;
        connection_.reset(xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber));
        if (xcb_connection_has_error(connection()) != 0) {
            throw std::runtime_error(kUnreachable);
        }
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection()));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
            xcb_screen_next(&screens);
        }
        window_ = xcb_generate_id(connection());
        const std::array<std::uint32_t, 1> events{XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, events.data());
        const auto utf8 = intern("UTF8_STRING");
        const auto plain = intern("text/plain;charset=utf-8");
        const auto incr = intern("INCR");
        const auto property = intern("TARVEN_SELECTION");
        utf8_ = atom(utf8);
        plain_ = atom(plain);
        incr_ = atom(incr);
        property_ = atom(property);
    }
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // The selection's text; empty when nothing is selected or no text is offered.
    std::string read() {
        const auto owner = reply(xcb_get_selection_owner_reply,
                                 xcb_get_selection_owner(connection(), XCB_ATOM_PRIMARY));
        if (owner->owner == XCB_NONE) {
            return {};
        }
        // The text targets, most precise first; STRING is Latin-1.
        for (const xcb_atom_t target : {utf8_, plain_, xcb_atom_t(XCB_ATOM_STRING)}) {
            xcb_convert_selection(connection(), window_, XCB_ATOM_PRIMARY, target, property_,
                                  XCB_CURRENT_TIME);
            xcb_flush(connection());
            const auto answer = waitFor([this](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7FU) != XCB_SELECTION_NOTIFY) {
                    return false;
                }
                const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
                return notify.requestor == window_ && notify.selection == XCB_ATOM_PRIMARY;
            });
            if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property ==
                XCB_NONE) {
                continue;  // not offered as this target
            }
            std::string bytes = take();
            if (target == XCB_ATOM_STRING) {
                // Converted, it may grow past the limit; what is past it is never shown.
                bytes = latin1ToUtf8(bytes);
                bytes.resize(std::min(bytes.size(), limit_));
            }
            return bytes;
        }
        return {};
    }

private:
    xcb_intern_atom_cookie_t intern(std::string_view name) {
        return xcb_intern_atom(connection(), 0, std::uint16_t(name.size()), name.data());
    }
    xcb_atom_t atom(xcb_intern_atom_cookie_t cookie) {
        return reply(xcb_intern_atom_reply, cookie)->atom;
    }

    // The answer to a request. The server answers at once, but only the deadline bounds it.
    template <typename Reply, typename Cookie>
    XcbPtr<Reply> reply(Reply* (* /*typed*/)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                        Cookie cookie) {
        xcb_flush(connection());
        for (;;) {
            void* answer = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(connection(), cookie.sequence, &answer, &error) != 0) {
                XcbPtr<xcb_generic_error_t> failed(error);
                if (answer == nullptr) {
                    throw std::runtime_error(kFailed);
                }
                return XcbPtr<Reply>(static_cast<Reply*>(answer));
            }
            waitForInput();
        }
    }

    // The first event that `wanted` accepts; the others are of no interest.
    template <typename Wanted>
    XcbPtr<xcb_generic_event_t> waitFor(const Wanted& wanted) {
        for (;;) {
            while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection())}) {
                if (wanted(*event)) {
                    return event;
                }
            }
            waitForInput();
        }
    }

    void waitForInput() {
        if (xcb_connection_has_error(connection()) != 0) {
            throw std::runtime_error(kFailed);
        }
        if (!waitReadable(xcb_get_file_descriptor(connection()), deadline_, kFailed, stop_)) {
            throw ReadOverdue(overdue_);
        }
    }

    // The property the owner wrote, whole or in increments, at most `limit_` bytes of it.
    std::string take() {
        const auto first = property(false, 0);
        if (first->type != incr_) {
            return value(*property(true, limit_));
        }
        // An incremental transfer: each deletion of the property asks the owner for the next
        // piece, and an empty piece ends it.
        xcb_delete_property(connection(), window_, property_);
        xcb_flush(connection());
        std::string bytes;
        while (bytes.size() < limit_) {
            waitFor([this](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7FU) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return change.window == window_ && change.atom == property_ &&
                       change.state == XCB_PROPERTY_NEW_VALUE;
            });
            const std::string piece = value(*property(true, limit_ - bytes.size()));
            if (piece.empty()) {
                break;
            }
            bytes += piece.substr(0, limit_ - bytes.size());
        }
        return bytes;
    }

    // At most `bytes` bytes of the property; deleting it takes effect only once all was read.
    XcbPtr<xcb_get_property_reply_t> property(bool remove, std::size_t bytes) {
        const auto words = std::uint32_t((bytes + 3) / 4);
        return reply(xcb_get_property_reply,
                     xcb_get_property(connection(), remove ? 1 : 0, window_, property_,
                                      XCB_GET_PROPERTY_TYPE_ANY, 0, words));
    }

    [[nodiscard]] std::string value(xcb_get_property_reply_t& answer) const {
        const auto length = std::size_t(xcb_get_property_value_length(&answer));
        return {static_cast<const char*>(xcb_get_property_value(&answer)),
                std::min(length, limit_)};
    }

    std::size_t limit_;
    Clock::time_point deadline_;
    std::string overdue_;
    [[nodiscard]] xcb_connection_t* connection() const { return connection_.get(); }

    std::stop_token stop_;
    Connection connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    xcb_atom_t plain_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
};

}  // namespace

std::jthread X11Selection::read(std::string display, std::size_t limit, ReadBound bound,
                                Completion completion) {
    const auto deadline = Clock::now() + bound.time;
    return std::jthread([display = std::move(display), limit, deadline,
                         overdue = std::move(bound.overdue),
                         completion = std::move(completion)](const std::stop_token& stop) {
        std::optional<std::string> text;
        std::exception_ptr error;
        try {
            text = SelectionReader(display, limit, deadline, overdue, stop).read();
        } catch (const ReadStopped&) {
            return;  // no one is waiting for it
        } catch (const std::exception&) {
            error = std::current_exception();
        }
        completion(std::move(text), error);
    });
}

}  // namespace tarven
