// Qt's own texts (the text fields' context menus, the dialogs' buttons) follow
// the interface language, at start and on a switch.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

#include "window_under_test.h"

namespace tallowin::testing {
namespace {

// The entries of a text field's context menu, as Qt builds it now.
QStringList ContextMenuTexts() {
  QLineEdit field;
  std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
  }
  return texts;
}

TEST(QtTranslation, TextFieldMenusReadInTheInterfaceLanguageAndFollowASwitch) {
  WindowUnderTest built(Language::German);
  const QStringList german = ContextMenuTexts();
  EXPECT_TRUE(german.contains(QStringLiteral("Rückgängig"))) << german.join(u'|').toStdString();
  EXPECT_TRUE(german.contains(QStringLiteral("Einfügen"))) << german.join(u'|').toStdString();

  built.session.Core().language.SwitchLanguage(Language::English);
  const QStringList english = ContextMenuTexts();
  EXPECT_TRUE(english.contains(QStringLiteral("Undo"))) << english.join(u'|').toStdString();
  EXPECT_TRUE(english.contains(QStringLiteral("Paste"))) << english.join(u'|').toStdString();

  built.session.Core().language.SwitchLanguage(Language::German);
  EXPECT_TRUE(ContextMenuTexts().contains(QStringLiteral("Einfügen")));
}

TEST(QtTranslation, AnEnglishWindowLeavesQtsTextsAsTheyAre) {
  WindowUnderTest built(Language::English);
  EXPECT_TRUE(ContextMenuTexts().contains(QStringLiteral("Paste")));
}

}  // namespace
}  // namespace tallowin::testing
