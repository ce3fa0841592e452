#include "app/content_view.h"

#include <gtest/gtest.h>

#include "app/app_texts.h"
#include "core/core_texts.h"
#include "core/packet_store.h"
#include "platform/fakes/fake_platform.h"
#include "support/store_fixture.h"

namespace tarven {
namespace {

using fakes::FakeMainQueue;
using fakes::FakePasteboard;
using fakes::FakeScene;
using fakes::FakeSceneRegistry;
using fakes::FakeShareSheetFactory;
using fakes::FakeURLOpener;
using fakes::FakeViewController;
using fakes::FakeWindow;

// One review screen with fake services: a single foreground-active scene whose key window's
// root controller is `root`.
class ContentViewTest : public test::StoreFixture {
protected:
    ContentViewTest() {
        registry.scenes.push_back(std::make_shared<FakeScene>(
            ActivationState::foregroundActive,
            std::vector<std::shared_ptr<Window>>{std::make_shared<FakeWindow>(true, root)}));
    }

    // The state after all scheduled work has run, as the user would see it.
    const ReviewState& settled() {
        queue.drain();
        return view.state();
    }

    FakeMainQueue queue;
    FakeSceneRegistry registry;
    FakeShareSheetFactory shareSheets;
    FakePasteboard pasteboard;
    FakeURLOpener opener;
    std::shared_ptr<FakeViewController> root = std::make_shared<FakeViewController>();
    ContentView view{ReviewServices{queue, registry, shareSheets, pasteboard, opener}};
};

TEST_F(ContentViewTest, FreshStartHasTheInitialValuesAndNoPacket) {
    view.loadPending();
    const ReviewState& s = settled();
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.destination, 0);
    EXPECT_EQ(s.exactURL, "");
    EXPECT_EQ(s.status, app_texts::initialStatus);
    EXPECT_FALSE(view.hasPending());
}

TEST_F(ContentViewTest, LoadReplacesTypedTextAndLeavesDestinationAndURL) {
    PacketStore::save("  shared text\n");
    view.setText("typed by hand");
    view.setDestination(3);
    view.setExactURL("https://claude.ai/chat/1");
    view.loadPending();
    const ReviewState& s = settled();
    EXPECT_EQ(s.text, "  shared text\n");
    EXPECT_EQ(s.status, app_texts::loaded);
    EXPECT_EQ(s.destination, 3);
    EXPECT_EQ(s.exactURL, "https://claude.ai/chat/1");
    EXPECT_TRUE(view.hasPending());
    EXPECT_TRUE(PacketStore::load());  // loading never consumes the packet
}

TEST_F(ContentViewTest, DeleteThenLoadKeepsTextAndChangesNothing) {
    PacketStore::save("shared");
    view.loadPending();
    view.deleteSavedText();
    EXPECT_EQ(settled().status, app_texts::deleted);
    EXPECT_FALSE(view.hasPending());
    view.setText("edited");
    view.loadPending();
    EXPECT_EQ(settled().text, "edited");
    EXPECT_EQ(view.state().status, app_texts::deleted);
}

TEST_F(ContentViewTest, RefusedPendingFileShowsItsMessageOnEveryLoad) {
    writePending(R"({"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","text":" \n","createdAt":1})");
    view.setText("mine");
    view.loadPending();
    EXPECT_EQ(settled().status, core_texts::blankText);
    view.setExactURL("http://chatgpt.com/");
    view.openDestination(false);
    EXPECT_EQ(settled().status, core_texts::unofficialURL);
    view.loadPending();
    EXPECT_EQ(settled().status, core_texts::blankText);
    EXPECT_EQ(view.state().text, "mine");
    EXPECT_FALSE(view.hasPending());
}

TEST_F(ContentViewTest, TextRuleBlocksAllThreeActions) {
    for (const char* text : {"", " \n\t "}) {
        view.setText(text);
        view.shareReviewed();
        EXPECT_EQ(settled().status, core_texts::blankText);
        for (const bool copy : {false, true}) {
            view.setExactURL("");
            view.openDestination(copy);
            EXPECT_EQ(settled().status, core_texts::blankText);
        }
    }
    EXPECT_EQ(shareSheets.made, 0);
    EXPECT_TRUE(root->presentedSheets.empty());
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_TRUE(opener.requests.empty());
}

TEST_F(ContentViewTest, BlankExactURLFallsBackToTheChosenDestination) {
    view.setText("hello");
    view.setDestination(4);
    view.setExactURL(" \n\t");
    view.openDestination(false);
    ASSERT_EQ(opener.requests.size(), 1U);
    EXPECT_EQ(opener.requests[0].url, "https://www.kimi.com/");
}

TEST_F(ContentViewTest, ExactURLIsOpenedAsParsedAndChecked) {
    view.setText("hello");
    view.setExactURL("  HTTPS://Claude.ai:443/chat/x?y=1 \n");
    view.openDestination(false);
    ASSERT_EQ(opener.requests.size(), 1U);
    EXPECT_EQ(opener.requests[0].url, "HTTPS://Claude.ai:443/chat/x?y=1");
}

TEST_F(ContentViewTest, ExactURLOffTheAllowlistCopiesAndOpensNothing) {
    view.setText("hello");
    view.setExactURL("https://evil.example/chatgpt.com");
    view.openDestination(true);
    EXPECT_EQ(settled().status, core_texts::unofficialURL);
    EXPECT_EQ(pasteboard.string, "before");
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_TRUE(opener.requests.empty());
}

TEST_F(ContentViewTest, OpenReportsOnlyWhenThePlatformAnswers) {
    view.setText("  exact text with spaces \n");
    view.openDestination(true);
    EXPECT_EQ(pasteboard.string, "  exact text with spaces \n");
    ASSERT_EQ(opener.requests.size(), 1U);
    EXPECT_EQ(opener.requests[0].url, "https://chatgpt.com/");
    EXPECT_EQ(settled().status,
              app_texts::initialStatus);  // unchanged until the callback's task runs

    opener.requests[0].completion(false);
    EXPECT_EQ(view.state().status, app_texts::initialStatus);  // the callback only submits its work
    EXPECT_EQ(settled().status, app_texts::openFailed);
    EXPECT_EQ(pasteboard.string, "  exact text with spaces \n");  // a failed open undoes nothing
}

TEST_F(ContentViewTest, OutstandingOpensReportInTheOrderTheirTasksRun) {
    view.setText("text");
    view.openDestination(false);
    view.openDestination(true);
    view.openDestination(false);
    ASSERT_EQ(opener.requests.size(), 3U);
    opener.requests[1].completion(true);
    EXPECT_EQ(settled().status, app_texts::copiedAndOpened);
    opener.requests[2].completion(false);
    opener.requests[0].completion(true);
    EXPECT_EQ(settled().status, app_texts::opened);
}

TEST_F(ContentViewTest, OpenCompletionOutlivesTheScreenAndIsHarmless) {
    std::function<void(bool)> completion;
    {
        ContentView shortLived{ReviewServices{queue, registry, shareSheets, pasteboard, opener}};
        shortLived.setText("text");
        shortLived.openDestination(false);
        completion = std::move(opener.requests.back().completion);
    }
    // The status lands in the state the completion keeps; the sanitized run fails here if the
    // re-render touches the screen that is gone.
    completion(true);
    queue.drain();
    EXPECT_EQ(queue.pending(), 0U);
}

TEST_F(ContentViewTest, ShareSheetGetsTheExactTextOverTheTopmostController) {
    auto presented = std::make_shared<FakeViewController>(Rect{0, 0, 300, 200});
    auto topmost = std::make_shared<FakeViewController>(Rect{10, 20, 100, 50});
    root->presented = presented;
    presented->presented = topmost;
    for (const bool popover : {false, true}) {
        shareSheets.withPopover = popover;
        view.setText("\t keep all of it \n");
        view.shareReviewed();
        EXPECT_EQ(settled().status, app_texts::shareSheetOpen);
        ASSERT_EQ(topmost->presentedSheets.size(), popover ? 2U : 1U);
        const auto& sheet = topmost->presentedSheets.back();
        EXPECT_EQ(sheet->items, std::vector<std::string>{"\t keep all of it \n"});
        if (popover) {
            EXPECT_EQ(sheet->popover->source, topmost.get());
            EXPECT_EQ(sheet->popover->rect, (Rect{60, 45, 1, 1}));
        } else {
            EXPECT_FALSE(sheet->popover);
        }
    }
    EXPECT_TRUE(root->presentedSheets.empty());
    EXPECT_TRUE(presented->presentedSheets.empty());
}

TEST_F(ContentViewTest, TopControllerNeedsAnActiveSceneAKeyWindowAndARoot) {
    const auto window = [](bool key, std::shared_ptr<ViewController> r) {
        return std::make_shared<FakeWindow>(key, std::move(r));
    };
    const auto other = std::make_shared<FakeViewController>();
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Scene>> scenes;
        std::shared_ptr<ViewController> expected;
    };
    const std::vector<Case> cases{
        {"no scenes", {}, nullptr},
        {"only inactive",
         {std::make_shared<FakeScene>(ActivationState::foregroundInactive,
                                      std::vector<std::shared_ptr<Window>>{window(true, root)})},
         nullptr},
        {"the first foreground-active scene",
         {std::make_shared<FakeScene>(ActivationState::foregroundInactive,
                                      std::vector<std::shared_ptr<Window>>{window(true, other)}),
          std::make_shared<FakeScene>(ActivationState::foregroundActive,
                                      std::vector<std::shared_ptr<Window>>{window(true, root)}),
          std::make_shared<FakeScene>(ActivationState::foregroundActive,
                                      std::vector<std::shared_ptr<Window>>{window(true, other)})},
         root},
        {"first key window of the scene",
         {std::make_shared<FakeScene>(
             ActivationState::foregroundActive,
             std::vector<std::shared_ptr<Window>>{window(false, other), window(true, root),
                                                  window(true, other)})},
         root},
        {"no key window: other active scenes are not tried",
         {std::make_shared<FakeScene>(ActivationState::foregroundActive,
                                      std::vector<std::shared_ptr<Window>>{window(false, root)}),
          std::make_shared<FakeScene>(ActivationState::foregroundActive,
                                      std::vector<std::shared_ptr<Window>>{window(true, other)})},
         nullptr},
        {"no root controller",
         {std::make_shared<FakeScene>(ActivationState::foregroundActive,
                                      std::vector<std::shared_ptr<Window>>{window(true, nullptr)})},
         nullptr},
    };
    view.setText("text");
    for (const Case& c : cases) {
        registry.scenes = c.scenes;
        EXPECT_EQ(view.topController(), c.expected) << c.name;
        if (!c.expected) {
            view.shareReviewed();
            EXPECT_EQ(settled().status, app_texts::noWindow) << c.name;
        }
    }
    EXPECT_EQ(shareSheets.made, 0);
}

TEST_F(ContentViewTest, WritesCoalesceIntoOneRender) {
    int renders = 0;
    view.store().setRenderer([&] { ++renders; });
    view.setText("a");
    view.setDestination(2);
    view.setExactURL("b");
    queue.drain();
    EXPECT_EQ(renders, 1);
    view.setText("c");
    queue.drain();
    EXPECT_EQ(renders, 2);
}

}  // namespace
}  // namespace tarven
