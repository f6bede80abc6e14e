/*
 * Connects a Qt window's configuration menu to the settings model. It covers saving and loading
 * configuration files through file dialogs, the start configuration, the reset to standard values,
 * the two exit-save choices and a growing list of used files. MenuEntries describes the entries,
 * and Attach must run after the menu has been built from them, because it uses the QAction
 * pointers those entries filled in. Loading and saving go through the free functions together with
 * the window's hooks.
 */
#include "ui/configuration_actions.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "backends/qt_text.h"
#include "base/utf.h"

namespace tallowin {
namespace {

// A file dialog filter "Caption|*.ext" as Qt writes it: "Caption (*.ext)".
QString DialogFilter(std::u16string_view filter) {
  const QString text = ToQString(filter);
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  return bar < 0 ? text : text.left(bar) + QStringLiteral(" (") + text.mid(bar + 1) + QLatin1Char(')');
}

}  // namespace

// Making the window the QObject parent lets Qt delete this object along with the window. The
// dialog texts start in the current language and are renewed by the registered language routine.
ConfigurationActions::ConfigurationActions(Session& session, QWidget* window, WindowHooks hooks)
    : QObject(window),
      session_(session),
      window_(window),
      hooks_(std::move(hooks)),
      configMenu_(Utf16ToUtf8(session.Options().programFolder)),
      dialogTexts_(ConfigFileDialogTexts(session.CurrentLanguage())) {
  languageRoutine_ = session_.Core().language.Register(
      LanguageWindow::Tprog, [this](Language now, TemplateTexts) { dialogTexts_ = ConfigFileDialogTexts(now); });
}

// Unregistering stops the language code from calling a lambda that captures this after it is gone.
ConfigurationActions::~ConfigurationActions() { session_.Core().language.Unregister(languageRoutine_); }

std::vector<MenuEntry> ConfigurationActions::MenuEntries() {
  const auto command = [](const char* name, std::function<void()> run, QAction** made = nullptr) {
    MenuEntry e;
    e.name = name;
    e.triggered = std::move(run);
    e.made = made;
    return e;
  };
  // m_konfig_autosave_allesClick, m_konfig_autosave_nieClick: the two marks
  // follow the settings, also when an entry that is checked is chosen again.
  const auto exitSave = [this](Setting mine, QAction** made) {
    MenuEntry e;
    e.name = Describe(mine).name.data();
    e.checkable = true;
    // The marks are set again from the settings after each choice. Observers fire only on a real
    // change, so without this call Qt's own toggle of a checkable action would stay when the
    // setting did not change.
    e.triggered = [this, mine] {
      ChooseExitSave(session_.Core().settings, mine);
      ShowExitSaveMarks();
    };
    e.made = made;
    return e;
  };
  return {
      command("m_konfig_save",
              [this] {
                const QString path = AskForFile(true);
                if (path.isEmpty()) return;
                KonfigurationSpeichern(path);
                KonfigurationAddMenu(path);
              }),
      command("m_konfig_save_start", [this] { SaveStartConfiguration(); }),
      command("m_konfig_load",
              [this] {
                const QString path = AskForFile(false);
                if (path.isEmpty()) return;
                KonfigurationLaden(path, false);
                KonfigurationAddMenu(path);
              }),
      Separator("N3"),
      Submenu("m_konfig_autosave", {exitSave(Setting::m_konfig_autosave_alles, &saveAll_),
                                    exitSave(Setting::m_konfig_autosave_nie, &saveNever_)}),
      Separator("N4"),
      command("m_konfig_standard", [this] { KonfigurationLadenStandard(); }),
      command("m_konfig_start",
              [this] {
                // The start configuration's path is read back from this action's tooltip, which
                // Attach and SaveStartConfiguration set.
                const QString path = konfigStart_->toolTip();
                if (QFileInfo::exists(path)) {
                  KonfigurationLaden(path, false);
                } else {
                  QMessageBox::information(
                      window_, window_->windowTitle(),
                      ToQString(UiText("Tprog", "m_konfig_start.missing", session_.CurrentLanguage())),
                      QMessageBox::Ok);
                }
              },
              &konfigStart_),
  };
}

void ConfigurationActions::Attach(QMenu* menu) {
  menu_ = menu;
  menu_->setToolTipsVisible(true);
  // konfigStart_ and the exit-save actions are dereferenced here, so the menu must already be
  // built from MenuEntries.
  konfigStart_->setToolTip(QString::fromStdString(configMenu_.StartConfigurationPath()));
  ShowExitSaveMarks();
  for (Setting mine : {Setting::m_konfig_autosave_alles, Setting::m_konfig_autosave_nie}) {
    // The handles are kept in observers_, so each observer stays registered as long as this object
    // lives. Each one reacts only to its own setting.
    observers_.push_back(session_.Core().settings.AddObserver([this, mine](Setting s) {
      if (s == mine) ShowExitSaveMarks();
    }));
  }
}

void ConfigurationActions::ShowExitSaveMarks() {
  const CaptureSettings& settings = session_.Core().settings;
  saveAll_->setChecked(settings.Flag(Setting::m_konfig_autosave_alles));
  saveNever_->setChecked(settings.Flag(Setting::m_konfig_autosave_nie));
}

QString ConfigurationActions::AskForFile(bool save) {
  // sd_konfig and od_konfig: the filter and proposed name follow the language;
  // the save dialog adds ".twk" to a name without an extension and asks nothing
  // before using an existing file (it is updated in place); the open dialog also
  // takes the name of a file that does not exist (loading it changes nothing).
  auto dialog = std::make_unique<QFileDialog>(window_);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setNameFilter(DialogFilter(dialogTexts_.filter));
  dialog->setDirectory(ToQString(session_.Options().programFolder));
  if (save) {
    dialog->setObjectName(QStringLiteral("sd_konfig"));
    dialog->setDefaultSuffix(QStringLiteral("twk"));
    dialog->selectFile(ToQString(dialogTexts_.proposedName));
  } else {
    dialog->setObjectName(QStringLiteral("od_konfig"));
  }
  // A rejected dialog or an empty selection gives an empty string, which the callers take as a
  // cancel.
  const QStringList chosen = dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
  return chosen.isEmpty() ? QString() : chosen.front();
}

void ConfigurationActions::KonfigurationSpeichern(const QString& path) {
  tallowin::KonfigurationSpeichern(session_.Core().settings, path.toStdString(), hooks_.target());
}

void ConfigurationActions::KonfigurationLaden(const QString& path, bool startup) {
  // A value the file lacks keeps the window as it stands, not as it started.
  const ConfigurationWindow target = hooks_.target();
  CaptureSettings& settings = session_.Core().settings;
  settings.Geometry() = target.currentGeometry();
  tallowin::KonfigurationLaden(settings, path.toStdString(), startup, target);
}

void ConfigurationActions::KonfigurationLadenStandard() {
  tallowin::KonfigurationLadenStandard(session_.Core().settings, session_.Options().programFolder);
  // The reset hook is optional. When it is set, it runs after the settings have been reset.
  if (hooks_.reset) hooks_.reset();
}

void ConfigurationActions::SaveStartConfiguration() {
  const std::string path = configMenu_.StartConfigurationPath();
  KonfigurationSpeichern(QString::fromStdString(path));
  configMenu_.SetStartHint(path);
  // The hint and the tooltip are updated so the start entry loads the file just written.
  if (konfigStart_) konfigStart_->setToolTip(QString::fromStdString(path));
}

void ConfigurationActions::KonfigurationAddMenu(const QString& path) {
  const ConfigMenuEntry* entry = configMenu_.Add(path.toStdString(), hooks_.captionFits);
  // When Add returns no entry, or before Attach has set menu_, no action is added.
  if (!entry || !menu_) return;
  QAction* a = menu_->addAction(QString::fromStdString(entry->caption));
  a->setObjectName(QString::fromStdString(entry->name));
  a->setToolTip(QString::fromStdString(entry->hint));
  // KonfigurationLadenMenu: a file that has vanished does nothing, silently.
  connect(a, &QAction::triggered, this, [this, a] {
    // The action is created and owned by the menu, and its path is taken from its tooltip each
    // time it is triggered.
    if (QFileInfo::exists(a->toolTip())) KonfigurationLaden(a->toolTip(), false);
  });
}

void ConfigurationActions::LoadStartConfiguration(const Session::StartConfiguration& c) {
  // A missing start file only produces a warning. It is still passed to loading with startup set
  // to true, and only a named one enters the menu list.
  if (!c.exists) std::fprintf(stderr, "tallowin: warning: configuration %s not found\n", c.path.c_str());
  KonfigurationLaden(QString::fromStdString(c.path), true);
  if (c.named) KonfigurationAddMenu(QString::fromStdString(c.path));
}

void ConfigurationActions::OfferProgramFolderFiles() {
  for (const std::string& path : ListConfigurationFiles(Utf16ToUtf8(session_.Options().programFolder))) {
    KonfigurationAddMenu(QString::fromStdString(path));
  }
}

void ConfigurationActions::SaveOnClose(CloseKind kind) {
  // Whether closing saves the start configuration depends on the settings and on the kind of
  // close.
  if (SavesStartConfigurationOnClose(session_.Core().settings, kind)) SaveStartConfiguration();
}

}  // namespace tallowin
