/*
 * Turns tables of MenuEntry values into Qt menus. AddMenu adds an uncaptioned menu to the bar and
 * hands it to AddMenuEntries. AddMenuEntries appends the entries in table order and recurses into
 * each submenu's own table. Items get object names but no text, so captions have to be applied by
 * name afterwards.
 */
#include "ui/menu_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tallowin {

MenuEntry Separator(const char* name) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Separator;
  e.name = name;
  return e;
}

MenuEntry Submenu(const char* name, std::vector<MenuEntry> entries) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Submenu;
  e.name = name;
  e.entries = std::move(entries);
  return e;
}

void AddMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries, QObject* context) {
  for (const MenuEntry& e : entries) {
    const QString name = QString::fromLatin1(e.name);
    if (e.kind == MenuEntry::Kind::Separator) {
      QAction* separator = menu->addSeparator();
      // An unnamed separator keeps Qt's default object name.
      if (!name.isEmpty()) separator->setObjectName(name);
      continue;
    }
    if (e.kind == MenuEntry::Kind::Submenu) {
      QMenu* sub = menu->addMenu(QString());
      sub->setObjectName(name);
      AddMenuEntries(sub, e.entries, context);
      // For a submenu, the pointer receives the action that shows it in its parent menu.
      if (e.made) *e.made = sub->menuAction();
      continue;
    }
    QAction* a = menu->addAction(QString());
    a->setObjectName(name);
    a->setCheckable(e.checkable);
    if (!e.shortcut.isEmpty()) {
      a->setShortcut(e.shortcut);
      a->setShortcutContext(e.shortcutContext);
    }
    // The lambda drops the checked argument of triggered; both connections end when context is
    // destroyed.
    if (e.triggered) QObject::connect(a, &QAction::triggered, context, [run = e.triggered] { run(); });
    if (e.toggled) QObject::connect(a, &QAction::toggled, context, e.toggled);
    if (e.made) *e.made = a;
  }
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const std::vector<MenuEntry>& entries, QObject* context) {
  QMenu* menu = bar->addMenu(QString());
  menu->setObjectName(QString::fromLatin1(name));
  AddMenuEntries(menu, entries, context);
  return menu;
}

}  // namespace tallowin
