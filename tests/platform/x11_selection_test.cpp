// The primary selection on a real X server (the test runs under xvfb-run), held by a selection
// owner of the test's own that answers as each case says: whole, in increments, endlessly,
// in Latin-1, without text, or never.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/bounded_read.h"
#include "platform/qt/extension_host.h"

namespace tarven {
namespace {

// How the test's owner answers a request for the selection.
struct Offer {
    std::string bytes;
    std::vector<std::string> targets{"UTF8_STRING"};
    std::size_t piece = 0;  // above 0: an incremental transfer in pieces of this size
    bool endless = false;   // the incremental transfer never ends
    bool answers = true;    // false: requests are taken and never answered
    bool stalls = false;    // the incremental transfer starts, and no piece ever comes
};

// Owns the primary selection on a connection of its own and serves it from a thread until it
// is destroyed; then the selection has no owner again.
class SelectionOwner {
public:
    explicit SelectionOwner(Offer offer) : offer_(std::move(offer)) {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        incr_ = atom("INCR");
        targetsAtom_ = atom("TARGETS");
        for (const std::string& name : offer_.targets) {
            targets_.push_back(atom(name));
        }
        xcb_set_selection_owner(connection_, window_, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        roundTrip();
        if (::pipe2(stop_, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe2");
        }
        thread_ = std::thread([this] { serve(); });
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    ~SelectionOwner() {
        ::close(stop_[1]);
        thread_.join();
        xcb_set_selection_owner(connection_, XCB_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        roundTrip();
        xcb_disconnect(connection_);
        ::close(stop_[0]);
    }

private:
    xcb_atom_t atom(const std::string& name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.data()),
            nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);  // NOLINT(*-no-malloc): xcb allocates
        return atom;
    }
    void roundTrip() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_),
                                            nullptr));  // NOLINT(*-no-malloc)
    }

    void serve() {
        for (;;) {
            std::array<pollfd, 2> fds{pollfd{xcb_get_file_descriptor(connection_), POLLIN, 0},
                                      pollfd{stop_[0], POLLIN, 0}};
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                handle(*event);
                std::free(event);  // NOLINT(*-no-malloc)
            }
            xcb_flush(connection_);
            ::poll(fds.data(), fds.size(), -1);
            if (fds[1].revents != 0) {
                return;
            }
        }
    }

    void handle(const xcb_generic_event_t& event) {
        const auto type = event.response_type & 0x7FU;
        if (type == XCB_SELECTION_REQUEST && offer_.answers) {
            answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.state == XCB_PROPERTY_DELETE && change.window == requestor_ &&
                change.atom == property_) {
                nextPiece();
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        const xcb_atom_t property =
            request.property == XCB_NONE ? request.target : request.property;
        xcb_atom_t answered = XCB_NONE;
        if (request.target == targetsAtom_) {
            std::vector<xcb_atom_t> all{targetsAtom_};
            all.insert(all.end(), targets_.begin(), targets_.end());
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, std::uint32_t(all.size()), all.data());
            answered = property;
        } else if (std::find(targets_.begin(), targets_.end(), request.target) != targets_.end()) {
            answered = property;
            if (offer_.piece == 0) {
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    request.target, 8, std::uint32_t(offer_.bytes.size()),
                                    offer_.bytes.data());
            } else {
                const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK,
                                             &events);
                requestor_ = request.requestor;
                property_ = property;
                target_ = request.target;
                sent_ = 0;
                const auto size = std::uint32_t(offer_.bytes.size());
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    incr_, 32, 1, &size);
            }
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    void nextPiece() {
        if (offer_.stalls) {
            return;
        }
        std::string piece;
        if (offer_.endless) {
            piece.assign(offer_.piece, 'x');
        } else if (sent_ <= offer_.bytes.size()) {
            piece = offer_.bytes.substr(sent_, offer_.piece);
        } else {
            return;  // the empty piece that ended it was sent
        }
        sent_ += piece.empty() ? 1 : piece.size();
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor_, property_, target_, 8,
                            std::uint32_t(piece.size()), piece.data());
        xcb_flush(connection_);
    }

    Offer offer_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    std::vector<xcb_atom_t> targets_;
    xcb_window_t requestor_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t target_ = XCB_NONE;
    std::size_t sent_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// What one load of the selection attachment delivered.
struct Delivered {
    std::optional<Item> item;
    std::string error;
    bool offMainThread = false;
};

constexpr std::size_t kLimit = 65537;
const char* const kOverdue = "The program holding the selection did not hand it over in time.";

}  // namespace
}  // namespace tarven

Q_DECLARE_METATYPE(tarven::Offer)
Q_DECLARE_METATYPE(std::optional<tarven::Offer>)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(std::string)

namespace tarven {

class X11SelectionTest : public QObject {
    Q_OBJECT

private slots:
    // Each row: who holds the selection and how, then the data expected (nothing for an
    // empty string, the attachment's word for "nothing selected") or the error's sentence.
    void theSelectionIsReadOffTheMainThreadBoundedInSizeAndTime_data() {
        QTest::addColumn<std::optional<Offer>>("offer");
        QTest::addColumn<std::optional<std::string>>("data");
        QTest::addColumn<std::string>("error");
        const std::string mixed =
            "Gr\xc3\xbc\xc3\x9f"
            "e, \xe4\xb8\x96\xe7\x95\x8c\n";
        std::string counted;
        for (int i = 0; counted.size() < 200000; ++i) {
            counted += std::to_string(i) + ' ';
        }
        const auto none = std::optional<std::string>();
        QTest::newRow("a short UTF-8 text")
            << std::optional(Offer{mixed}) << std::optional(mixed) << std::string();
        QTest::newRow("Latin-1 only, as STRING")
            << std::optional(Offer{"caf\xe9", {"STRING"}})
            << std::optional<std::string>("caf\xc3\xa9") << std::string();
        std::string accents;
        for (std::size_t i = 0; i < kLimit; ++i) {
            accents += "\xc3\xa9";
        }
        QTest::newRow("Latin-1 that grows past the limit as UTF-8")
            << std::optional(Offer{std::string(kLimit, '\xe9'), {"STRING"}})
            << std::optional(accents.substr(0, kLimit)) << std::string();
        QTest::newRow("UTF-8 as text/plain")
            << std::optional(Offer{mixed, {"text/plain;charset=utf-8"}}) << std::optional(mixed)
            << std::string();
        QTest::newRow("whole, over the limit")
            << std::optional(Offer{counted.substr(0, 100000)})
            << std::optional(counted.substr(0, kLimit)) << std::string();
        QTest::newRow("in increments, within the limit")
            << std::optional(Offer{counted.substr(0, 50000), {"UTF8_STRING"}, 4096})
            << std::optional(counted.substr(0, 50000)) << std::string();
        QTest::newRow("in increments, over the limit")
            << std::optional(Offer{counted, {"UTF8_STRING"}, 65536})
            << std::optional(counted.substr(0, kLimit)) << std::string();
        QTest::newRow("in endless increments")
            << std::optional(Offer{"", {"UTF8_STRING"}, 8192, true})
            << std::optional(std::string(kLimit, 'x')) << std::string();
        QTest::newRow("never handed over")
            << std::optional(Offer{mixed, {"UTF8_STRING"}, 0, false, false}) << none
            << std::string(kOverdue);
        QTest::newRow("increments that never come")
            << std::optional(Offer{counted, {"UTF8_STRING"}, 4096, false, true, true}) << none
            << std::string(kOverdue);
        QTest::newRow("no text offered") << std::optional(Offer{"\x89PNG", {"image/png"}})
                                         << std::optional<std::string>("") << std::string();
        QTest::newRow("nothing selected")
            << std::optional<Offer>() << std::optional<std::string>("") << std::string();
    }
    void theSelectionIsReadOffTheMainThreadBoundedInSizeAndTime() {
        QFETCH(std::optional<Offer>, offer);
        QFETCH(std::optional<std::string>, data);
        QFETCH(std::string, error);
        std::optional<SelectionOwner> owner;
        if (offer) {
            owner.emplace(*offer);
        }
        std::mutex lock;
        std::optional<Delivered> delivered;
        const auto mainThread = std::this_thread::get_id();
        const auto attachment =
            ExtensionHost::selectionProvider(kLimit, {std::chrono::milliseconds(500), kOverdue});
        attachment->loadItemForTypeIdentifier(
            "public.plain-text", [&](std::optional<Item> item, const std::exception_ptr& failed) {
                Delivered got{std::move(item), {}, std::this_thread::get_id() != mainThread};
                if (failed) {
                    try {
                        std::rethrow_exception(failed);
                    } catch (const std::exception& e) {
                        got.error = e.what();
                    }
                }
                const std::lock_guard<std::mutex> guard(lock);
                delivered = std::move(got);
            });
        const auto arrived = [&] {
            const std::lock_guard<std::mutex> guard(lock);
            return delivered.has_value();
        };
        QTRY_VERIFY_WITH_TIMEOUT(arrived(), 20000);
        QVERIFY(delivered->offMainThread);
        QCOMPARE(delivered->error, error);
        if (!data) {
            QVERIFY(!delivered->item);
        } else if (data->empty()) {
            QVERIFY(delivered->item);
            QCOMPARE(std::get<std::string>(*delivered->item), std::string());
        } else {
            QVERIFY(delivered->item && std::holds_alternative<DataItem>(*delivered->item));
            QCOMPARE(std::get<DataItem>(*delivered->item).bytes.size(), data->size());
            QVERIFY(std::get<DataItem>(*delivered->item).bytes == *data);
        }
    }

    // The sheet can be cancelled while the owner keeps the read waiting: the read stops as
    // its attachment goes, reports nothing, and its thread is gone, whatever its bound.
    void aReadStillWaitingStopsWhenItsAttachmentGoes() {
        const SelectionOwner owner(Offer{"never", {"UTF8_STRING"}, 0, false, false});
        std::atomic<bool> reported = false;
        auto witness = std::make_shared<int>();  // held by the reader's completion
        const std::weak_ptr<int> reader = witness;
        {
            const auto attachment =
                ExtensionHost::selectionProvider(kLimit, {std::chrono::seconds(30), kOverdue});
            attachment->loadItemForTypeIdentifier(
                "public.plain-text",
                [&reported, witness = std::move(witness)](
                    std::optional<Item>, const std::exception_ptr&) { reported = true; });
        }
        QVERIFY2(reader.expired(), "the reader's thread outlived its attachment");
        QVERIFY2(!reported, "a stopped read reported, after waiting out its bound");
    }
};

}  // namespace tarven

QTEST_MAIN(tarven::X11SelectionTest)
#include "x11_selection_test.moc"
