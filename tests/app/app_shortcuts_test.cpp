#include "app/app_shortcuts.h"

#include <gtest/gtest.h>

#include "app/desktop_entry.h"

namespace tarven {
namespace {

TEST(AppShortcutsTest, OneShortcutWithTwoPhrasesInOrder) {
    const auto shortcuts = TarvenShortcuts::appShortcuts();
    ASSERT_EQ(shortcuts.size(), 1U);
    const AppShortcut& shortcut = shortcuts[0];
    ASSERT_EQ(shortcut.phrases.size(), 2U);
    EXPECT_EQ(shortcut.phrases[0].literal, "Review a handoff in ");
    EXPECT_EQ(shortcut.phrases[1].literal, "Open ");
    EXPECT_EQ(shortcut.phrases[0].with("TARVEN"), "Review a handoff in TARVEN");
    EXPECT_EQ(shortcut.shortTitle, "Review handoff");
    EXPECT_EQ(shortcut.systemImageName, "arrow.right.square");
}

TEST(DesktopEntryTest, MainEntryOffersTheShortcutAsAnAction) {
    const std::string entry = mainDesktopEntry("TARVEN", "org.example.Tarven", "/usr/bin/tarven");
    for (const char* line :
         {"\nName=TARVEN\n", "\nExec=/usr/bin/tarven\n", "\nIcon=org.example.Tarven\n",
          "\nKeywords=Review a handoff in TARVEN;Open TARVEN;\n", "\nActions=shortcut-1;\n",
          "\nStartupNotify=true\n", "\nStartupWMClass=tarven\n",
          "\nComment=Open TARVEN to review only text you previously chose to share or enter.\n",
          "\n[Desktop Action shortcut-1]\nName=Review handoff\nIcon=go-next\n"
          "Exec=/usr/bin/tarven\n"}) {
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
}

TEST(DesktopEntryTest, ShareEntryRunsOnTheSelectionUnderANameOfItsOwn) {
    const std::string entry =
        shareDesktopEntry("Example Share", "org.example.Tarven", "/usr/bin/tarven-share");
    EXPECT_NE(entry.find("\nExec=/usr/bin/tarven-share --selection\n"), std::string::npos);
    EXPECT_NE(entry.find("\nNoDisplay=true\n"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupNotify=true\n"), std::string::npos);
    // Distinct from the main entry's action, so a launcher never lists two alike.
    EXPECT_NE(entry.find("\nName=Example Share\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=org.example.Tarven\n"), std::string::npos);
    EXPECT_EQ(entry.find("Name=Review handoff\n"), std::string::npos);
}

TEST(DesktopEntryTest, AnInstallPathWithReservedCharactersIsQuoted) {
    const std::string entry =
        mainDesktopEntry("TARVEN", "org.example.Tarven", "/home/a b/$x/tarven");
    EXPECT_NE(entry.find("\nExec=\"/home/a b/\\\\$x/tarven\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nStartupWMClass=tarven\n"), std::string::npos);
}

TEST(DesktopEntryTest, SystemImagesMapToFreedesktopIcons) {
    EXPECT_EQ(desktopIconName("arrow.right.square"), "go-next");
    EXPECT_EQ(desktopIconName("unknown.symbol"), "application-x-executable");
}

}  // namespace
}  // namespace tarven
