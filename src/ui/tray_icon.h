#pragma once
// The program's icon in the desktop's system tray, where the desktop has one.
//
// It attaches to the session, as any face does: its menu holds its own capture
// switch entry (on the session's capture switch, so its check mark and the icon
// follow whoever flips it), an entry that shows or hides the face's window, and
// Close. A click on the icon shows or hides the window as well. The captions
// are the window menu's, in the session's language. The window itself behaves
// as without a tray: closing it ends the program.

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "desktop/capture_switch.h"
#include "desktop/session.h"
#include "lang/ui_texts.h"

class QAction;
class QWidget;

namespace tallowin {

// What the tray does for the face it belongs to.
struct TrayFace {
  std::function<void()> close;  // Close: ends the program
  // The window the tray shows and hides, with its dialogs; none: the menu has
  // no such entry and a click on the icon does nothing.
  QWidget* window = nullptr;
};

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // `session` and the face's window must outlive the tray icon.
  TrayIcon(Session& session, TrayFace face, QObject* parent = nullptr);
  ~TrayIcon() override;

  QMenu* Menu() { return &menu_; }
  QAction* CaptureAction() { return capture_; }
  QAction* ShowHideAction() { return showHide_; }
  QAction* CloseAction() { return close_; }
  QSystemTrayIcon* Icon() { return &icon_; }
  // Shows the hidden window (raised and activated) or hides the shown one.
  void ToggleWindow();

  // The icon drawn for a capture switch that is on or off.
  static QIcon DrawIcon(bool capturing);

 private:
  void SetLanguage(Language language);
  void Refresh();

  Session& session_;
  TrayFace face_;
  Language language_;
  int languageRoutine_ = 0;
  CaptureSwitch::Subscription captureShown_;
  QMenu menu_;
  QAction* capture_ = nullptr;
  QAction* showHide_ = nullptr;
  QAction* close_ = nullptr;
  QSystemTrayIcon icon_;
};

}  // namespace tallowin
