/*
 * Checks two things in each section body of the main window. Every caption label's buddy must be
 * the control the caption names, and units and row titles must have no buddy. Tab must also visit
 * each body's named controls row by row. The fixture builds a fresh window under test for every
 * test and finds widgets by object name. FocusOrder goes once around Qt's circular focus chain,
 * starting from a body, and keeps only that body's focusable, named descendants.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/main_window.h"
#include "window_under_test.h"

namespace tallowin::testing {
namespace {

// Each test gets its own WindowUnderTest, so no focus or buddy state carries over between tests.
class SectionBodiesTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, so a missing body is reported by name while the helper still
  // returns, null included.
  QWidget* Body(const char* name) {
    auto* body = window->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(body, nullptr) << name;
    return body;
  }
  // The named controls of `body` a Tab key reaches, in the order it reaches them.
  std::vector<std::string> FocusOrder(QWidget* body) {
    std::vector<std::string> names;
    QWidget* w = body;
    // The focus chain is circular, so stepping from the body always comes back to it. A do-while
    // takes the first step before the test, which a plain while on `w != body` would never do.
    do {
      w = w->nextInFocusChain();
      const QString name = w->objectName();
      // Keeps descendants that accept Tab focus (StrongFocus and TabFocus have the TabFocus bit,
      // ClickFocus lacks it) and have a name. It drops Qt's own helper children, which carry a
      // "qt_" prefix.
      if (body->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !name.isEmpty() &&
          !name.startsWith(QLatin1String("qt_"))) {
        names.push_back(name.toStdString());
      }
    } while (w != body);
    return names;
  }
  WindowUnderTest built;
  // A reference into `built`, declared after it, so it binds to an already constructed member.
  std::unique_ptr<MainWindow>& window = built.window;
};

// Each caption names the control beside it (a screen reader reads it with the
// control, Alt with its letter moves there); units and row titles name nothing.
TEST_F(SectionBodiesTest, CaptionsNameTheirControls) {
  const struct {
    const char* label;
    const char* control;  // empty: the label names no control
  } cases[] = {
      {"act_ers_la1", "act_ers_text_suchen"}, {"act_ers_la2", "act_ers_text_ersetzen"},
      {"Label2", "act_textadd_vorne"},        {"Label3", "act_textadd_hinten"},
      {"Label9", "savetxt_ordner"},           {"Label7", "savetxt_name"},
      {"Label8", "savetxt_format"},           {"Label15", "act_zuschlinks"},
      {"Label16", "act_zuschrechts"},         {"Label17", "act_zuschoben"},
      {"Label18", "act_zuschunten"},          {"Label10", "act_sizebenutzer_x"},
      {"Label12", "act_sizebenutzer_y"},      {"Label4", "saveimg_ordner"},
      {"Label5", "saveimg_name"},             {"Label6", "saveimg_format"},
      {"Label1", ""},                         {"Label11", ""},
      {"Label13", ""},                        {"Label14", ""},
  };
  for (const auto& c : cases) {
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(c.label));
    ASSERT_NE(label, nullptr) << c.label;
    // A label without a buddy yields an empty name, which matches the "" entries for units and row
    // titles.
    const QString buddy = label->buddy() ? label->buddy()->objectName() : QString();
    EXPECT_EQ(buddy.toStdString(), c.control) << c.label;
  }
}

// Each expected list is the full sequence, so an extra, missing or reordered focusable named
// control fails the comparison.
TEST_F(SectionBodiesTest, TabWalksEachBodyRowByRow) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(FocusOrder(Body("pa_textadd")), (Names{"act_textadd_vorne", "act_textadd_hinten"}));
  EXPECT_EQ(FocusOrder(Body("pa_savetxt")),
            (Names{"savetxt_ordner", "savetxt_ordnerwahl", "savetxt_name", "savetxt_format"}));
  EXPECT_EQ(FocusOrder(Body("pa_cutimg")), (Names{"rb_cutimg_auswahl", "rb_cutimg_direkt", "act_zuschlinks",
                                                  "act_zuschrechts", "act_zuschoben", "act_zuschunten"}));
  EXPECT_EQ(FocusOrder(Body("pa_resizeimg")),
            (Names{"act_sizebenutzer_x", "act_sizebenutzer_y", "act_resizeimg_prop"}));
  EXPECT_EQ(FocusOrder(Body("pa_saveimg")), (Names{"saveimg_ordner", "saveimg_ordnerwahl", "saveimg_name",
                                                   "saveimg_format", "save_img_vorher", "save_img_nachher"}));
}

}  // namespace
}  // namespace tallowin::testing
