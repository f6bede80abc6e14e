/*
 * Tests the tray icon's menu: its capture switch, show/hide and close entries are actions of its
 * own, but they carry the main window's texts and shortcut. Switching capture, showing or hiding
 * the window, and changing the language are all seen to stay in step between tray, window and
 * session, whichever side makes the change. TrayIconTest builds a window under test in a chosen
 * language, and GermanTrayIconTest only passes German to it. A last test builds a Session and a
 * TrayIcon by hand with no window, to show the tray works on a session alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "ui/tray_icon.h"
#include "window_under_test.h"

namespace tallowin::testing {
namespace {

// Lists the entries in menu order, leaving out separators and hidden actions. This is why a
// windowless tray, whose show/hide entry is hidden, yields two entries instead of three.
QList<QAction*> VisibleEntries(TrayIcon& tray) {
  QList<QAction*> entries;
  for (QAction* a : tray.Menu()->actions()) {
    if (!a->isSeparator() && a->isVisible()) entries.push_back(a);
  }
  return entries;
}

class TrayIconTest : public ::testing::Test {
 protected:
  // The default argument lets gtest default-construct the fixture while the German subclass passes
  // its language. `ui` is declared before `window`, so it is built before the reference binds to
  // its member.
  explicit TrayIconTest(Language language = Language::English) : ui(language), window(ui.window) {}
  QAction* MainAction(const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  }
  QList<QAction*> Entries() { return VisibleEntries(*window->Tray()); }
  WindowUnderTest ui;
  std::unique_ptr<MainWindow>& window;
};

TEST_F(TrayIconTest, MenuSwitchesCaptureOnTheSessionAndReadsLikeTheWindowsMenu) {
  ASSERT_NE(window->Tray(), nullptr);
  const QList<QAction*> entries = Entries();
  // ASSERT, because the lines below index entries 0 to 2 directly.
  ASSERT_EQ(entries.size(), 3);
  QAction* captureSwitch = MainAction("m_einst_aktiv");
  ASSERT_NE(captureSwitch, nullptr);
  EXPECT_EQ(entries[0], window->Tray()->CaptureAction());
  EXPECT_EQ(entries[1], window->Tray()->ShowHideAction());
  EXPECT_EQ(entries[2], window->Tray()->CloseAction());
  // The tray has entries of its own: the window's actions are not needed.
  EXPECT_NE(entries[0], captureSwitch);
  EXPECT_NE(entries[2], MainAction("m_close"));
  EXPECT_EQ(entries[0]->text(), captureSwitch->text());
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Clipboard-Exploring active"));
  EXPECT_EQ(entries[0]->shortcut(), captureSwitch->shortcut());
  EXPECT_TRUE(entries[0]->isCheckable());
  EXPECT_EQ(entries[2]->text(), QStringLiteral("Close"));

  // Switching capture from the tray is switching it in the program, and the
  // window's entry shows it; switching it elsewhere shows in the tray.
  EXPECT_TRUE(window->Core().state.captureActive);
  EXPECT_TRUE(entries[0]->isChecked());
  // The entry is checkable, so triggering it flips it from checked to unchecked. Capture in the
  // core, the window's entry and the tooltip must all follow.
  entries[0]->trigger();
  EXPECT_FALSE(window->Core().state.captureActive);
  EXPECT_FALSE(captureSwitch->isChecked());
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - capturing off"));
  entries[0]->trigger();
  EXPECT_TRUE(window->Core().state.captureActive);
  EXPECT_TRUE(captureSwitch->isChecked());
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - capturing"));

  // The reverse path: the window's own action turns capture off, and the tray entry and tooltip
  // follow it.
  captureSwitch->trigger();
  EXPECT_FALSE(entries[0]->isChecked());
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - capturing off"));
  // Set straight on the session, through neither action; the tray still picks up the change.
  ui.session.Capture().Set(true);
  EXPECT_TRUE(entries[0]->isChecked());
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - capturing"));
}

TEST_F(TrayIconTest, ShowHideFollowsTheWindowHoweverItWasShownOrHidden) {
  QAction* showHide = window->Tray()->ShowHideAction();
  // A freshly built window starts hidden, so the entry offers to show it.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(showHide->text(), QStringLiteral("Show window"));

  showHide->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(showHide->text(), QStringLiteral("Hide window"));

  showHide->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(showHide->text(), QStringLiteral("Show window"));

  // Shown by other means (the splash timer does this): the caption follows.
  window->show();
  // Events are processed before checking, so that whatever show() delivers through the event loop
  // has reached the tray's caption.
  QApplication::processEvents();
  EXPECT_EQ(showHide->text(), QStringLiteral("Hide window"));
  window->hide();
  QApplication::processEvents();
  EXPECT_EQ(showHide->text(), QStringLiteral("Show window"));
}

// The language menu re-texts the tray with the window, while it runs.
TEST_F(TrayIconTest, EntriesFollowTheLanguageSwitch) {
  // The window's language action is used, not the session, so the switch takes the path the menu
  // takes.
  window->findChild<QAction*>(QStringLiteral("einst_spr_de"))->trigger();
  QList<QAction*> entries = Entries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Clipboard-Erfassung aktiv"));
  EXPECT_EQ(entries[1]->text(), QStringLiteral("Fenster anzeigen"));
  EXPECT_EQ(entries[2]->text(), QStringLiteral("Beenden"));
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - Erfassung aktiv"));
  // `entries` was fetched before switching back, so the same actions are re-texted in place rather
  // than replaced.
  window->findChild<QAction*>(QStringLiteral("einst_spr_en"))->trigger();
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Clipboard-Exploring active"));
  EXPECT_EQ(entries[2]->text(), QStringLiteral("Close"));
}

class GermanTrayIconTest : public TrayIconTest {
 protected:
  GermanTrayIconTest() : TrayIconTest(Language::German) {}
};

TEST_F(GermanTrayIconTest, EntriesAreGerman) {
  const QList<QAction*> entries = Entries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Clipboard-Erfassung aktiv"));
  EXPECT_EQ(entries[1]->text(), QStringLiteral("Fenster anzeigen"));
  EXPECT_EQ(entries[2]->text(), QStringLiteral("Beenden"));
  EXPECT_EQ(window->Tray()->Icon()->toolTip(), QStringLiteral("Tallowin - Erfassung aktiv"));
}

// A face without a window: the tray attaches to the session alone.
TEST(WindowlessTrayIcon, SwitchesCaptureAndClosesWithoutAWindow) {
  // Widgets need the one QApplication to exist first; the reference itself goes unused, and the
  // cast keeps the compiler quiet about it.
  QApplication& app = TestApplication();
  (void)app;
  MessageBoxErrorSink errors;
  Session session(WindowSessionOptions(Language::English), [] { return std::make_unique<X11Clipboard>(); }, errors);
  int closes = 0;
  // The close callback only counts its calls. The second member is null, and with it the show/hide
  // entry ends up hidden and ToggleWindow has nothing to act on.
  TrayIcon tray(session, TrayFace{[&closes] { ++closes; }, nullptr});
  const QList<QAction*> entries = VisibleEntries(tray);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], tray.CaptureAction());
  EXPECT_EQ(entries[1], tray.CloseAction());
  EXPECT_FALSE(tray.ShowHideAction()->isVisible());
  tray.ToggleWindow();  // nothing to show: nothing happens

  entries[0]->trigger();
  // Both the capture switch and the core's state must read off after the trigger.
  EXPECT_FALSE(session.Capture().On());
  EXPECT_FALSE(session.Core().state.captureActive);
  session.Capture().Set(true);
  EXPECT_TRUE(entries[0]->isChecked());

  // With show/hide hidden, the close entry sits at index 1 and is re-texted by a switch made on
  // the session alone.
  session.Core().language.SwitchLanguage(Language::German);
  EXPECT_EQ(entries[1]->text(), QStringLiteral("Beenden"));
  entries[1]->trigger();
  // One trigger calls the close callback exactly once.
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace tallowin::testing
