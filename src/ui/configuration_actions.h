#pragma once
// The configuration commands of the main window: the m_konfig menu (save, save
// as start configuration, load, the exit-save choice, reset, load the start
// configuration, one entry per known file), their file dialogs, and the close
// query's save. The files are read and written by config/; this class asks for
// names, keeps the menu's entries and tells the window what a load changed
// through the ConfigurationWindow its owner makes.

#include <QObject>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "config/close_save.h"
#include "config/configuration.h"
#include "config/configuration_menu.h"
#include "desktop/session.h"
#include "lang/ui_texts.h"
#include "ui/menu_table.h"

class QAction;
class QMenu;
class QWidget;

namespace tallowin {

class ConfigurationActions : public QObject {
  Q_OBJECT

 public:
  struct WindowHooks {
    // What a load or save does to the window and reads from it.
    std::function<ConfigurationWindow()> target;
    // Whether a file entry's caption is narrow enough for the menu.
    std::function<bool(std::string_view caption)> captionFits;
    // After the reset: the widgets show the settings again.
    std::function<void()> reset;
  };

  // `session` must outlive this object; `window` is the dialogs' parent and
  // this object's. The language routine of the window's texts updates the
  // dialogs' texts through the session's language switch.
  ConfigurationActions(Session& session, QWidget* window, WindowHooks hooks);
  ~ConfigurationActions() override;

  // The fixed entries of the m_konfig menu; Attach gives it the menu they were added to.
  std::vector<MenuEntry> MenuEntries();
  void Attach(QMenu* menu);
  const ConfigMenu& Menu() const { return configMenu_; }

  void KonfigurationSpeichern(const QString& path);
  void KonfigurationLaden(const QString& path, bool startup);
  void KonfigurationLadenStandard();
  void KonfigurationAddMenu(const QString& path);
  void SaveStartConfiguration();  // m_konfig_save_startClick

  // The session's start hook: loads one start configuration, and offers a
  // named one in the menu (a missing one too, after a warning).
  void LoadStartConfiguration(const Session::StartConfiguration& configuration);
  // The configuration files of the program folder join the menu.
  void OfferProgramFolderFiles();
  // The close query: saves the start configuration when the rule asks for it.
  // Raises the save's TallowinError; the window then stays open.
  void SaveOnClose(CloseKind kind);

 private:
  // sd_konfig or od_konfig, modal; the chosen path or an empty string.
  QString AskForFile(bool save);
  void ShowExitSaveMarks();

  Session& session_;
  QWidget* window_;
  WindowHooks hooks_;
  ConfigMenu configMenu_;
  ConfigDialogTexts dialogTexts_;  // proposed name and filter of the dialogs
  int languageRoutine_ = 0;
  std::vector<ObserverHandle> observers_;
  QMenu* menu_ = nullptr;
  QAction* konfigStart_ = nullptr;
  QAction* saveAll_ = nullptr;
  QAction* saveNever_ = nullptr;
};

}  // namespace tallowin
