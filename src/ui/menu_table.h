#pragma once
// Menus written as tables: each entry names its action (the object name, by
// which the language table captions it), what it runs, and whether it is
// checkable or has a shortcut. Separators and submenus are entries too.

#include <QKeySequence>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace tallowin {

struct MenuEntry {
  enum class Kind { Action, Separator, Submenu };
  Kind kind = Kind::Action;
  const char* name = "";  // object name of the action, separator or submenu
  std::function<void()> triggered;    // run when the user chooses the entry
  std::function<void(bool)> toggled;  // run on every change of a checkable entry's mark
  bool checkable = false;
  QKeySequence shortcut;
  Qt::ShortcutContext shortcutContext = Qt::WindowShortcut;
  QAction** made = nullptr;        // receives the action, for the code that keeps it up to date
  std::vector<MenuEntry> entries;  // a submenu's
};

MenuEntry Separator(const char* name = "");
MenuEntry Submenu(const char* name, std::vector<MenuEntry> entries);

// Appends `entries` to `menu`; the handlers run in `context`'s thread and end with it.
void AddMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries, QObject* context);
// A menu of the bar named `name`, holding `entries`.
QMenu* AddMenu(QMenuBar* bar, const char* name, const std::vector<MenuEntry>& entries, QObject* context);

}  // namespace tallowin
