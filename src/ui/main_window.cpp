#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <span>
#include <string>

#include "app/window_sizing.h"
#include "base/errors.h"
#include "lang/ui_texts.h"
#include "base/integer_text.h"
#include "base/utf.h"
#include "ui/error_report.h"
#include "ui/help_pages.h"
#include "ui/history_list_model.h"
#include "ui/language_texts.h"
#include "backends/qt_text.h"
#include "ui/marquee_dialog.h"
#include "ui/picture_view.h"
#include "ui/background_work.h"
#include "ui/configuration_actions.h"
#include "ui/menu_table.h"
#include "wayland/backend_choice.h"
#include "backends/raster_qimage.h"
#include "ui/output_settings_dialog.h"
#include "ui/regex_options_dialog.h"
#include "ui/setting_binder.h"
#include "ui/start_form.h"
#include "ui/qt_translation.h"
#include "ui/tray_icon.h"
#include "backends/x11_clipboard.h"

namespace tallowin {
namespace {

constexpr int kHistoryMinWidth = 250;
constexpr int kRightMinWidth = 470;
constexpr int kContentMinHeight = 150;
constexpr int kActionsMinHeight = 250;
constexpr int kHeadingHeight = 24;
constexpr int kFooterHeight = 17;
constexpr int kTabStripHeight = 21;
constexpr int kFooterIntervalMs = 10000;
// The text view holds at most this many units of the content: a text document
// lays out a paragraph whole, so a multi-megabyte text (above all one without
// line breaks) would stall the window for seconds. A note under the view says
// when the text is longer.
constexpr std::size_t kShownTextLimit = 64 * 1024;
// A details cell shows one line of a few hundred pixels; the rest of a longer
// value is never drawn. (Its escapes make the shown text longer than this.)
constexpr std::size_t kDetailsCellLimit = 4096;
const QColor kHeadingText(0x4E, 0x4E, 0x4E);

// The actions area: section headers and bodies are placed by the core's section
// layout, so the canvas only reports its width changes.
class ActionsCanvas : public QWidget {
 public:
  std::function<void()> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onResize) onResize();
  }
};

QColor Darker(QColor c, int by) {
  // Each channel is reduced as an 8-bit value, modulo 256.
  return QColor((c.red() - by) & 0xFF, (c.green() - by) & 0xFF, (c.blue() - by) & 0xFF);
}

QString Key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

MainWindow::MainWindow(Session& session, MainWindowOptions options, StartForm* startForm)
    : session_(session),
      options_(std::move(options)),
      startForm_(startForm),
      core_(&session.Core()) {
  setObjectName(QStringLiteral("Tprog"));
  InstallAccessibleChoiceBoxes();  // before the first box exists
  setAttribute(Qt::WA_QuitOnClose, false);
  QFont base = font();
  base.setFamily(QStringLiteral("Sans Serif"));
  base.setPixelSize(11);
  setFont(base);

  qtTranslation_ = std::make_unique<QtTranslation>(core_->language);
  binder_ = new SettingBinder(core_->settings, this);

  ConfigurationActions::WindowHooks hooks;
  hooks.target = [this] { return ConfigurationTarget(); };
  hooks.captionFits = [this](std::string_view caption) { return ConfigCaptionFits(caption); };
  hooks.reset = [this] { binder_->RefreshAll(); };
  configurations_ = new ConfigurationActions(session_, this, std::move(hooks));
  BuildMenus();
  tray_ = new TrayIcon(session_, TrayFace{[this] { EndProgram(); }, this}, this);
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  splitter1_ = new QSplitter(Qt::Horizontal, central);
  splitter1_->setObjectName(QStringLiteral("Splitter1"));
  splitter1_->setChildrenCollapsible(false);
  QWidget* left = BuildHistoryColumn();
  auto* right = new QWidget;
  binder_->BindVisibility(right, Setting::Panel3);
  right->setMinimumWidth(kRightMinWidth);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  splitter2_ = new QSplitter(Qt::Vertical, right);
  splitter2_->setObjectName(QStringLiteral("Splitter2"));
  splitter2_->setChildrenCollapsible(false);
  splitter2_->addWidget(BuildContentArea());
  splitter2_->addWidget(BuildActionsArea());
  rightLayout->addWidget(splitter2_);
  splitter1_->addWidget(left);
  splitter1_->addWidget(right);
  splitter1_->setStretchFactor(1, 1);
  splitter2_->setStretchFactor(0, 1);
  outer->addWidget(splitter1_, 1);
  outer->addWidget(BuildFooter());
  setCentralWidget(central);

  core_->details.onChanged = [this] { ShowDetails(); };
  core_->views.onChanged = [this] { ShowContent(); };
  core_->history.onChanged = [this] { ShowHistory(); };
  observers_.push_back(core_->settings.AddObserver([this](Setting s) {
    for (const SectionInfo& section : Sections()) {
      if (s == section.toggle || s == section.body) return RelayoutSections();
    }
    if (s == Setting::cb_se_mehrfach) RelayoutSections();
  }));

  // The marquee dialog exists, hidden, before the first pass can need it.
  cutauswahl_ = new MarqueeCutDialog(core_->CurrentLanguage(), this);
  session_.SetMarqueeDialog(cutauswahl_);
  // The pixel work of the image steps runs beside the window's events.
  session_.Core().pipeline->SetWorkRunner(RunWhileHandlingEvents);

  // FormCreate, in order.
  RegisterLanguageRoutines();
  core_->language.SwitchLanguage(core_->CurrentLanguage());
  // The configurations named on the command line, in order, else the start
  // configuration, load at the first showing, once the first pass is over; each
  // named one joins the menu, also one that is missing.
  Session::StartHooks start;
  start.loadConfiguration = [this](const Session::StartConfiguration& c) {
    configurations_->LoadStartConfiguration(c);
  };
  start.configured = [this] { MaximizeWhenTooLarge(); };
  start.waitForFace = true;
  session_.Start(std::move(start));
  ApplyPanelColours();
  binder_->RefreshAll();
  RelayoutSections();
  ApplyStartGeometry();
  // The configuration files of the program folder are offered in the menu.
  configurations_->OfferProgramFolderFiles();

  timer1_.setInterval(kFooterIntervalMs);
  connect(&timer1_, &QTimer::timeout, this, &MainWindow::FooterTick);
  timer1_.start();
}

MainWindow::~MainWindow() {
  delete tray_;  // it watches this window
  tray_ = nullptr;
  captureShown_.Reset();
  // FormDestroy: the stored history texts go with the session's core; the X11
  // selection needs no leaving. The session lives on, so nothing of this window
  // may stay attached to it.
  core_->details.onChanged = nullptr;
  core_->views.onChanged = nullptr;
  core_->history.onChanged = nullptr;
  // The widgets and the binders observe the settings, which die with the core
  // before QWidget's destructor deletes the children: remove them first.
  delete regexOptions_;
  regexOptions_ = nullptr;
  delete outputSettings_;
  outputSettings_ = nullptr;
  session_.SetMarqueeDialog(nullptr);
  session_.Core().pipeline->SetWorkRunner(nullptr);
  delete cutauswahl_;
  cutauswahl_ = nullptr;
  delete binder_;
  binder_ = nullptr;
  delete configurations_;  // it observes the settings and is in the language switch
  configurations_ = nullptr;
  observers_.clear();
  scrollBox2_ = nullptr;
  displayImg_ = nullptr;
  zuletzt_ = nullptr;
  delete centralWidget();
  menuBar()->clear();
}

namespace {

MenuEntry Command(const char* name, std::function<void()> run, QAction** made = nullptr) {
  MenuEntry e;
  e.name = name;
  e.triggered = std::move(run);
  e.made = made;
  return e;
}

}  // namespace

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  // The object names the entries below are made with; alive until the menus stand.
  std::deque<std::string> names;
  MenuEntry captureSwitch;
  captureSwitch.name = "m_einst_aktiv";
  captureSwitch.checkable = true;
  captureSwitch.shortcut = QKeySequence(Qt::Key_F3);
  captureSwitch.shortcutContext = Qt::ApplicationShortcut;
  captureSwitch.toggled = [this](bool on) { session_.Capture().Set(on); };
  captureSwitch.made = &einstAktiv_;
  // One entry per language, "einst_spr_<code>", in the order of the languages'
  // own names; the check marks follow from the routine.
  const auto languages = AllLanguages();
  std::vector<Language> order(languages.begin(), languages.end());
  const auto ownName = [](Language l) { return UiText("Tprog", LanguageEntryName(l), l); };
  std::stable_sort(order.begin(), order.end(), [&](Language a, Language b) { return ownName(a) < ownName(b); });
  languageEntries_.assign(order.size(), {nullptr, Language{}});
  std::vector<MenuEntry> languageChoices;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Language entry = order[i];
    languageEntries_[i].second = entry;
    MenuEntry choice = Command(names.emplace_back(LanguageEntryName(entry)).c_str(),
                               [this, entry] { core_->language.SwitchLanguage(entry); }, &languageEntries_[i].first);
    choice.checkable = true;
    languageChoices.push_back(std::move(choice));
  }

  AddMenu(bar, "Programm1",
          {Command("m_bugreport", [this] { OpenDoc(QStringLiteral("support.html")); }), Separator(),
           Command("m_close", [this] { EndProgram(); })},
          this);
  AddMenu(bar, "einst",
          {captureSwitch, Separator(), Command("einst_akt", [this] { ShowOutputSettings(); }),
           Command("einst_regex", [this] { ShowRegexOptions(); }), Submenu("einst_spr", languageChoices)},
          this);
  einstAktiv_->setChecked(session_.Capture().On());
  captureShown_ = session_.Capture().Observe([this](bool on) { einstAktiv_->setChecked(on); });
  // The configuration menu: eight fixed entries, then one per known file.
  configurations_->Attach(AddMenu(bar, "m_konfig", configurations_->MenuEntries(), this));

  // The link and help menus, one pair per language (named in the table of
  // languages); the language routine shows the pair of the current language.
  // Each opens the pages of its own language.
  constexpr const char* kSoftwareEntries[][2] = {{"_about", "about.html"}, {"_donate", "donate.html"}};
  constexpr const char* kHelpEntries[][2] = {
      {"_index", "index.html"}, {"_regex", "regex.html"}, {"_support", "support.html"}};
  const auto addHelpMenu = [&](std::string_view name, Language own, std::span<const char* const[2]> pages) {
    std::vector<MenuEntry> entries;
    for (const auto& [suffix, page] : pages) {
      const QString file = HelpPageName(QString::fromLatin1(page), own);
      entries.push_back(Command(names.emplace_back(std::string(name) + suffix).c_str(), [this, file] {
        OpenHelpPage(OpenInDefaultBrowser, QUrl::fromLocalFile(ToQString(options_.docsFolder) + file),
                     core_->CurrentLanguage());
      }));
    }
    languageMenus_.emplace_back(AddMenu(bar, names.emplace_back(name).c_str(), entries, this), own);
  };
  for (const Language own : AllLanguages()) {
    addHelpMenu(LanguageRowOf(own).softwareMenu, own, kSoftwareEntries);
    addHelpMenu(LanguageRowOf(own).helpMenu, own, kHelpEntries);
  }
}

void MainWindow::EndProgram() {
  // Ends the program through the start form, without the close query. Qt
  // closes every window on quitting, this one too: that close must not save.
  quitting_ = true;
  // A cut-out being chosen is abandoned, not applied: the copy stays as it was.
  if (cutauswahl_) cutauswahl_->Withdraw();
  if (startForm_) startForm_->close();
  QApplication::quit();
}

void MainWindow::ShowRegexOptions() {
  if (!regexOptions_) {
    regexOptions_ = new Teinstregex(core_->settings, core_->regex.engineDefaults, core_->CurrentLanguage(),
                                    ToQString(options_.docsFolder), this);
  }
  regexOptions_->show();
  regexOptions_->raise();
}

void MainWindow::RegisterLanguageRoutines() {
  // sprachealles: the main window, the start form, then the dialogs. The core
  // registered its own parts (settings, expression messages) before these.
  LanguageSwitch& language = core_->language;
  language.Register(LanguageWindow::Tprog, [this](Language now, TemplateTexts) {
    SetErrorReportLanguage(now);
    Sprache(now);
  });
  language.Register(LanguageWindow::Tstart, [this](Language now, TemplateTexts) {
    if (startForm_) startForm_->Sprache(now);
  });
  language.Register(LanguageWindow::Teinstausgabe, [this](Language now, TemplateTexts) {
    if (outputSettings_) outputSettings_->Sprache(now);
  });
  language.Register(LanguageWindow::Teinstregex, [this](Language now, TemplateTexts) {
    if (regexOptions_) regexOptions_->Sprache(now);
  });
  language.Register(LanguageWindow::Tcutauswahl, [this](Language now, TemplateTexts) {
    if (cutauswahl_) cutauswahl_->Sprache(now);
  });
}

QWidget* MainWindow::Heading(const char* panel) {
  auto* heading = new QLabel;
  heading->setObjectName(Key(panel));
  heading->setFixedHeight(kHeadingHeight);
  heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  heading->setAutoFillBackground(true);
  QFont f = heading->font();
  f.setPixelSize(13);
  f.setBold(true);
  heading->setFont(f);
  QPalette p = heading->palette();
  p.setColor(QPalette::WindowText, kHeadingText);
  heading->setPalette(p);
  return heading;
}

QVBoxLayout* MainWindow::HeadedPanel(QWidget* panel, Setting panelSetting, Setting headingSetting,
                                      QWidget* frame, Setting frameSetting) {
  binder_->BindVisibility(panel, panelSetting);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QWidget* heading = Heading(Describe(headingSetting).name.data());
  binder_->BindVisibility(heading, headingSetting);
  layout->addWidget(heading);
  binder_->BindVisibility(frame, frameSetting);
  layout->addWidget(frame, 1);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(2, 2, 2, 2);
  frameLayout->setSpacing(2);
  return frameLayout;
}

namespace {

// A report-style list with whole-row selection that the user cannot edit.
QTreeWidget* ReportList(const char* name, std::initializer_list<int> widths) {
  auto* list = new QTreeWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setColumnCount(static_cast<int>(widths.size()));
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformRowHeights(true);
  int column = 0;
  for (int width : widths) list->header()->resizeSection(column++, width);
  list->header()->setSectionsClickable(true);
  return list;
}

}  // namespace

QWidget* MainWindow::BuildHistoryColumn() {
  auto* panel2 = new QWidget;
  panel2->setMinimumWidth(kHistoryMinWidth);
  QVBoxLayout* frameLayout = HeadedPanel(panel2, Setting::Panel2, Setting::Panel7, new QWidget, Setting::Panel6);
  zuletzt_ = new QTreeView;
  zuletzt_->setObjectName(QStringLiteral("zuletzt"));
  historyRows_ = new HistoryListModel(core_->history, this);
  zuletzt_->setModel(historyRows_);
  zuletzt_->setRootIsDecorated(false);
  zuletzt_->setSelectionBehavior(QAbstractItemView::SelectRows);
  zuletzt_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  zuletzt_->setUniformRowHeights(true);
  zuletzt_->setAllColumnsShowFocus(true);
  zuletzt_->header()->resizeSection(0, 63);
  zuletzt_->header()->resizeSection(1, 44);
  zuletzt_->header()->resizeSection(2, 100);
  zuletzt_->header()->setSectionsClickable(true);
  zuletzt_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  zuletzt_->setContextMenuPolicy(Qt::CustomContextMenu);
  zuletzt_->installEventFilter(this);
  connect(zuletzt_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::HistorySelectionChanged);
  connect(zuletzt_, &QTreeView::doubleClicked, this, [this] { HistoryRecopy(); });
  connect(zuletzt_, &QTreeView::customContextMenuRequested, this, &MainWindow::HistoryPopup);
  connect(zuletzt_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { core_->history.ColumnClick(core_->sort, column); });
  frameLayout->addWidget(zuletzt_, 1);
  auto* historyText = BoundButton<QCheckBox>(Setting::cb_history_txt);
  auto* historyImages = BoundButton<QCheckBox>(Setting::cb_history_img);
  frameLayout->addWidget(historyText);
  frameLayout->addWidget(historyImages);
  return panel2;
}

QWidget* MainWindow::BuildContentArea() {
  auto* panel5 = new QWidget;
  panel5->setMinimumHeight(kContentMinHeight);
  QVBoxLayout* frameLayout = HeadedPanel(panel5, Setting::Panel5, Setting::Panel11, new QWidget, Setting::Panel10);
  frameLayout->setSpacing(0);
  tabSet1_ = new QTabBar;
  tabSet1_->setObjectName(QStringLiteral("TabSet1"));
  tabSet1_->setFixedHeight(kTabStripHeight);
  tabSet1_->setDrawBase(false);
  tabSet1_->setExpanding(false);
  tabSet1_->addTab(QStringLiteral("Text"));
  tabSet1_->addTab(QStringLiteral("Details"));
  connect(tabSet1_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0) core_->views.SelectTab(index);
  });
  frameLayout->addWidget(tabSet1_);

  pc_ = new QStackedWidget;
  pc_->setObjectName(QStringLiteral("pc"));
  displayTxt_ = new QPlainTextEdit;
  displayTxt_->setObjectName(QStringLiteral("display_txt"));
  displayTxt_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  displayTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  displayTxt_->setTabChangesFocus(true);
  scrollBox2_ = new QScrollArea;
  scrollBox2_->setObjectName(QStringLiteral("ScrollBox2"));
  scrollBox2_->setBackgroundRole(QPalette::Base);
  scrollBox2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  displayImg_ = new PictureView;
  displayImg_->setObjectName(QStringLiteral("display_img"));
  displayImg_->setCursor(Qt::SizeAllCursor);
  displayImg_->installEventFilter(this);
  scrollBox2_->setWidget(displayImg_);
  scrollBox2_->viewport()->installEventFilter(this);
  const auto scrolled = [this] {
    core_->views.ScrollTo(scrollBox2_->horizontalScrollBar()->value(), scrollBox2_->verticalScrollBar()->value());
  };
  connect(scrollBox2_->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  connect(scrollBox2_->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  liste_ = ReportList("liste", {100, 70, 250});
  connect(liste_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { core_->details.ColumnClick(core_->sort, column); });
  textPage_ = new QWidget;
  auto* textPageLayout = new QVBoxLayout(textPage_);
  textPageLayout->setContentsMargins(0, 0, 0, 0);
  textPageLayout->setSpacing(0);
  textPageLayout->addWidget(displayTxt_, 1);
  textCutNote_ = new QLabel;
  textCutNote_->setObjectName(QStringLiteral("display_txt_cut"));
  textCutNote_->setVisible(false);
  textPageLayout->addWidget(textCutNote_);
  pc_->addWidget(textPage_);     // tab_txt
  pc_->addWidget(scrollBox2_);   // tab_img
  pc_->addWidget(liste_);        // tab_details
  frameLayout->addWidget(pc_, 1);
  return panel5;
}

QWidget* MainWindow::BuildActionsArea() {
  auto* panel4 = new QWidget;
  panel4->setMinimumHeight(kActionsMinHeight);
  QVBoxLayout* frameLayout = HeadedPanel(panel4, Setting::Panel4, Setting::Panel9, new QWidget, Setting::Panel8);
  scrollBox1_ = new QScrollArea;
  scrollBox1_->setObjectName(QStringLiteral("ScrollBox1"));
  scrollBox1_->setWidgetResizable(true);
  scrollBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new ActionsCanvas;
  canvas->onResize = [this] { RelayoutSections(); };
  actionsCanvas_ = canvas;
  QWidget* bodies[kSectionCount] = {BuildSearchReplaceBody(), BuildAddTextBody(),     BuildSaveTextBody(),
                                    BuildCutImageBody(),      BuildResizeImageBody(), BuildSaveImageBody()};
  for (int i = 0; i < kSectionCount; ++i) BuildSection(i, bodies[i]);
  scrollBox1_->setWidget(canvas);
  frameLayout->addWidget(scrollBox1_, 1);
  return panel4;
}

QWidget* MainWindow::BuildFooter() {
  auto* panel1 = new QWidget;
  binder_->BindVisibility(panel1, Setting::Panel1);
  panel1->setFixedHeight(kFooterHeight);
  auto* layout = new QHBoxLayout(panel1);
  layout->setContentsMargins(0, 0, 0, 0);
  laspenden_ = new QLabel;
  laspenden_->setObjectName(QStringLiteral("laspenden"));
  laspenden_->setAlignment(Qt::AlignCenter);
  laspenden_->setCursor(Qt::PointingHandCursor);
  laspenden_->setTextFormat(Qt::RichText);
  laspenden_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  laspenden_->setFocusPolicy(Qt::StrongFocus);
  laspenden_->installEventFilter(this);  // Enter and Space open the page
  connect(laspenden_, &QLabel::linkActivated, this, [this](const QString& page) { OpenDoc(page); });
  layout->addWidget(laspenden_);
  return panel1;
}

void MainWindow::Sprache(Language language) {
  // The settings that read differently per language (name templates, "Bild" in
  // the image formats) were changed by the core's part of this routine; the
  // widgets show them once the texts are set.
  RetextWindow(this, "Tprog", language);
  pickerTitle_ = WindowText("Tprog", "folder_picker.title", language);
  // The link and help menus of the current language are shown, the others hidden.
  for (const auto& [menu, own] : languageMenus_) menu->menuAction()->setVisible(own == language);
  for (const auto& [entry, own] : languageEntries_) entry->setChecked(own == language);
  footerTicks_ = 0;
  ShowFooterLink(FooterLink::Donate);
  ShowTextCutNote();
  binder_->RefreshAll();
  ShowClipboardStatus(language);
}

void MainWindow::ShowClipboardConnection(bool lost) {
  clipboardConnectionLost_ = lost;
  ShowClipboardStatus(core_->CurrentLanguage());
}

void MainWindow::ShowClipboardStatus(Language language) {
  const char* key = clipboardConnectionLost_          ? "statusBar.waylandLost"
                    : options_.clipboardFallbackNotice ? "statusBar.waylandFallback"
                                                       : nullptr;
  if (key) {
    statusBar()->showMessage(ToQString(UiText("Tprog", key, language)));
  } else if (auto* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Not statusBar(): that would give a window which never had anything to say there a status line.
    bar->clearMessage();
  }
}

void MainWindow::ShowFooterLink(FooterLink link) {
  static const char* const kPages[] = {"donate.html", "index.html", "support.html"};
  footerPage_ = QString::fromLatin1(kPages[static_cast<int>(link)]);
  const QString caption = ToQString(FooterLinkCaption(link, core_->CurrentLanguage()));
  laspenden_->setText(QStringLiteral("<a href=\"%1\" style=\"color:#B3820F\">%2</a>")
                          .arg(footerPage_, caption.toHtmlEscaped()));
  laspenden_->setAccessibleName(caption);
}

void MainWindow::ApplyPanelColours() {
  const QColor face = QApplication::palette().color(QPalette::Button);
  for (QWidget* heading : findChildren<QWidget*>()) {
    const QString name = heading->objectName();
    QColor colour;
    if (name == QLatin1String("Panel7") || name == QLatin1String("Panel9") || name == QLatin1String("Panel11")) {
      colour = Darker(face, 50);
    } else if (name.startsWith(QLatin1String("pa_"))) {
      colour = Darker(face, 5);
    } else {
      continue;
    }
    QPalette p = heading->palette();
    p.setColor(QPalette::Window, colour);
    heading->setPalette(p);
    heading->setAutoFillBackground(true);
  }
}

void MainWindow::RelayoutSections() {
  if (!actionsCanvas_ || sectionBodies_.size() != kSectionCount) return;
  const ActionsAreaGeometry& g = core_->sectionLayout.Geometry();
  const int width = actionsCanvas_->width();
  for (int i = 0; i < kSectionCount; ++i) {
    const SectionInfo& section = Sections()[static_cast<std::size_t>(i)];
    sectionHeaders_[i]->setGeometry(0, g.headerTop[i], width, kSectionHeaderHeight);
    sectionHeaders_[i]->setVisible(core_->settings.Flag(section.header));
    const bool shown = core_->settings.Flag(section.body);
    sectionBodies_[i]->setGeometry(0, g.bodyTop[i], width, g.bodyHeight[i]);
    sectionBodies_[i]->setVisible(shown);
  }
  actionsCanvas_->setMinimumHeight(g.scrollRange);
}

void MainWindow::ShowHistory() {
  const HistoryModel& history = core_->history;
  if (historyRows_->Refresh()) shownHistorySelection_ = ~history.SelectionRevision();
  if (applyingHistorySelection_ || history.SelectionRevision() == shownHistorySelection_) return;
  shownHistorySelection_ = history.SelectionRevision();
  QItemSelection selection;
  const std::vector<HistoryEntry>& entries = history.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].selected) continue;
    const int row = static_cast<int>(i);
    selection.select(historyRows_->index(row, 0), historyRows_->index(row, 2));
  }
  const QSignalBlocker block(zuletzt_->selectionModel());
  zuletzt_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  zuletzt_->viewport()->update();
}

void MainWindow::HistorySelectionChanged() {
  // The list already shows this selection: the model takes it row by row, and
  // the redraws in between must not push its half-updated state back.
  applyingHistorySelection_ = true;
  const int count = historyRows_->rowCount();
  QItemSelectionModel* selection = zuletzt_->selectionModel();
  for (int i = 0; i < count; ++i) {
    core_->history.SetSelected(static_cast<std::size_t>(i), selection->isRowSelected(i, {}));
  }
  applyingHistorySelection_ = false;
  shownHistorySelection_ = core_->history.SelectionRevision();
}

void MainWindow::HistoryRecopy() {
  const RecopyOutcome outcome = core_->history.Recopy(core_->historySwitches, session_.Board());
  if (outcome != RecopyOutcome::ShowImageMessage) return;
  // Without a parent the box is centred on the screen, not on the window; it
  // takes its final size only when shown, so Qt places it then.
  QMessageBox box(QMessageBox::Information, ToQString(kRecopyMessageCaption),
                  ToQString(RecopyImageMessage(core_->CurrentLanguage())), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("recopy_message"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void MainWindow::HistoryPopup(const QPoint& at) {
  if (!core_->history.PopupAllowed()) return;
  QMenu popup(this);
  const Language language = core_->CurrentLanguage();
  QAction* again = popup.addAction(WindowText("Tprog", "pop1", language));
  again->setObjectName(QStringLiteral("pop1"));
  QAction* remove = popup.addAction(WindowText("Tprog", "pop2", language));
  remove->setObjectName(QStringLiteral("pop2"));
  QAction* chosen = popup.exec(zuletzt_->viewport()->mapToGlobal(at));
  if (chosen == again) HistoryRecopy();
  if (chosen == remove) core_->history.RemoveSelected();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (zuletzt_ && watched == zuletzt_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_A && ctrl) {
      core_->history.KeyDown(HistoryKey::A, true);
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      core_->history.KeyDown(HistoryKey::Delete, ctrl);
      return true;
    }
  }
  if (displayImg_ && watched == displayImg_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint p = mouse->globalPosition().toPoint();
      const ScreenPoint at{p.x(), p.y()};
      if (type == QEvent::MouseButtonPress) core_->views.ImageMouseDown(at);
      if (type == QEvent::MouseMove) core_->views.ImageMouseMove(at, mouse->buttons() & Qt::LeftButton);
      if (type == QEvent::MouseButtonRelease) core_->views.ImageMouseUp();
      return true;
    }
  }
  if (laspenden_ && watched == laspenden_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      OpenDoc(footerPage_);
      return true;
    }
  }
  if (scrollBox2_ && watched == scrollBox2_->viewport() && event->type() == QEvent::Resize) {
    core_->views.SetViewportSize(scrollBox2_->viewport()->width(), scrollBox2_->viewport()->height());
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowDetails() {
  const std::vector<DetailsRow>& rows = core_->details.Rows();
  const int shown = liste_->topLevelItemCount();
  // A pass appends rows one by one; anything else (clearing, sorting) redraws the list.
  if (static_cast<std::size_t>(shown) >= rows.size()) liste_->clear();
  for (std::size_t i = static_cast<std::size_t>(liste_->topLevelItemCount()); i < rows.size(); ++i) {
    const DetailsRow& r = rows[i];
    // A cell shows one line: control characters show as escapes, so a binary
    // value or a text with line breaks does not stretch its row.
    liste_->addTopLevelItem(new QTreeWidgetItem({ToQString(OneLineText(r.format)), QString::number(r.number),
                                                 ToQString(OneLineText(r.value.Prefix(kDetailsCellLimit)))}));
  }
}

void MainWindow::ShowContent() {
  const ContentViewsModel& views = core_->views;
  // The model changes several times per pass; the document is rebuilt only
  // when its text did. The user may type into the view; a processed change
  // replaces that too.
  if (views.TextRevision() != shownTextRevision_) {
    shownTextRevision_ = views.TextRevision();
    std::u16string shown = views.TextPrefix(kShownTextLimit);
    if (shown != shownText_ || displayTxt_->document()->isModified()) {
      shownText_ = std::move(shown);
      displayTxt_->setPlainText(MemoToWidget(shownText_));
    }
    ShowTextCutNote();
  }
  {
    const QSignalBlocker block(tabSet1_);
    for (int i = 0; i < 2 && i < static_cast<int>(views.Tabs().size()); ++i) {
      tabSet1_->setTabText(i, ToQString(views.Tabs()[static_cast<std::size_t>(i)]));
    }
    tabSet1_->setCurrentIndex(views.SelectedTab());
  }
  switch (views.VisiblePage()) {
    case ContentPage::Text: pc_->setCurrentWidget(textPage_); break;
    case ContentPage::Image: pc_->setCurrentWidget(scrollBox2_); break;
    case ContentPage::Details: pc_->setCurrentWidget(liste_); break;
  }
  const SharedRaster& image = views.Image();
  if (image.get() != shownPicture_) {
    shownPicture_ = image.get();
    displayImg_->SetPicture(image);
  }
  const QSignalBlocker blockH(scrollBox2_->horizontalScrollBar());
  const QSignalBlocker blockV(scrollBox2_->verticalScrollBar());
  scrollBox2_->horizontalScrollBar()->setValue(views.HorizontalPosition());
  scrollBox2_->verticalScrollBar()->setValue(views.VerticalPosition());
}

void MainWindow::ShowTextCutNote() {
  const std::size_t size = core_->views.TextSize();
  textCutNote_->setVisible(size > kShownTextLimit);
  if (size <= kShownTextLimit) return;
  const QLocale locale(QString::fromLatin1(LanguageRowOf(core_->CurrentLanguage()).localeName));
  textCutNote_->setText(WindowText("Tprog", "display_txt_cut.format", core_->CurrentLanguage())
                            .arg(locale.toString(static_cast<qulonglong>(kShownTextLimit)),
                                 locale.toString(static_cast<qulonglong>(size))));
}

void MainWindow::FooterTick() {
  ++footerTicks_;
  ShowFooterLink(FooterLinkForTick(footerTicks_));
}

void MainWindow::OpenDoc(const QString& page) {
  OpenHelpPage(OpenInDefaultBrowser, QUrl::fromLocalFile(DocPath(page)), core_->CurrentLanguage());
}

QString MainWindow::DocPath(const QString& page) const {
  // Every page has a version in each language beside it ("<name>_de.html").
  return ToQString(options_.docsFolder) + HelpPageName(page, core_->CurrentLanguage());
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect frame = frameGeometry();
    move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
  }
  FormShow();
}

void MainWindow::FormShow() {
  session_.FaceReady();
}

void MainWindow::MaximizeWhenTooLarge() {
  // Without a screen nothing is too large.
  PixelSize desktop{INT_MAX, INT_MAX};
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    desktop = {screen->virtualGeometry().width(), screen->virtualGeometry().height()};
  }
  const QSize client = centralWidget()->size();
  if (maximize_.Configured({client.width(), client.height()}, desktop, isActiveWindow())) showMaximized();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && maximize_.Activated()) showMaximized();
}

void MainWindow::ApplyStartGeometry() {
  // The client area is measured, not computed from the menu bar's size hint:
  // the bar's height is known only once its captions are set and it is laid out.
  // Hidden widgets are laid out only on demand, so each level is laid out here,
  // and the first showing finds every part at its size (the resize rule then
  // runs on real sizes).
  const auto layOut = [this] {
    for (QLayout* level : {layout(), centralWidget()->layout()}) {
      level->invalidate();  // a hidden window's resize does not
      level->activate();
    }
  };
  resize(kStartClientSize.width, kStartClientSize.height + menuBar()->sizeHint().height());
  layOut();
  resize(kStartClientSize.width, height() + kStartClientSize.height - centralWidget()->height());
  layOut();
  const SplitSizes columns = StartColumns(splitter1_->width() - splitter1_->handleWidth());
  splitter1_->setSizes({columns.first, columns.second});
  if (QWidget* right = splitter1_->widget(1); right && right->layout()) {
    right->layout()->invalidate();
    right->layout()->activate();
  }
  const SplitSizes rows = StartRows(splitter2_->height() - splitter2_->handleWidth());
  splitter2_->setSizes({rows.first, rows.second});
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyResizeRule();
}

void MainWindow::ApplyResizeRule() {
  const QList<int> columns = splitter1_->sizes();
  const QList<int> parts = splitter2_->sizes();
  if (columns.size() == 2) {
    const SplitSizes split = ResizeColumns(columns[0] + columns[1]);
    splitter1_->setSizes({split.first, split.second});
  }
  if (parts.size() == 2) {
    const SplitSizes split = ResizeRows(parts[0] + parts[1]);
    splitter2_->setSizes({split.first, split.second});
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close query may save the start configuration (SavesStartConfigurationOnClose).
  // A failed save keeps the window open and shows why.
  try {
    configurations_->SaveOnClose(quitting_ ? CloseKind::ProgramEnding : CloseKind::CloseBox);
  } catch (const TallowinError& e) {
    event->ignore();
    ShowErrorReport(QString::fromUtf8(e.what()));
    return;
  }
  quitting_ = true;  // the quit below closes every window again
  event->accept();
  if (startForm_) startForm_->close();
  QApplication::quit();
}

void MainWindow::ShowOutputSettings() {
  if (!outputSettings_) {
    outputSettings_ = new Teinstausgabe(core_->settings, core_->CurrentLanguage(), ToQString(options_.docsFolder), this);
  }
  if (!outputSettings_->isVisible()) {
    const QRect frame = frameGeometry();
    const PixelPoint at = CentredOn({frame.x(), frame.y(), frame.width(), frame.height()},
                                    {outputSettings_->width(), outputSettings_->height()});
    outputSettings_->move(at.x, at.y);
  }
  outputSettings_->show();
  outputSettings_->raise();
  outputSettings_->activateWindow();
}

ConfigurationWindow MainWindow::ConfigurationTarget() {
  ConfigurationWindow target;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->virtualGeometry();
    target.screenWidth = desktop.width();
    target.screenHeight = desktop.height();
  }
  target.currentGeometry = [this] {
    WindowState now;
    now.maximized = isMaximized();
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    now.normal = {normal.x(), normal.y(), normal.width(), normal.height()};
    now.client = {centralWidget()->width(), centralWidget()->height()};
    now.frameExtra = height() - centralWidget()->height();
    now.position = {pos().x(), pos().y()};
    return SavedGeometry(now);
  };
  target.maximizeOnActivate = [this] { maximize_.Request(); };
  target.maximizeAtOrigin = [this] {
    move(0, 0);
    showMaximized();
  };
  target.applyGeometry = [this] {
    const PixelRect r =
        AppliedGeometry(core_->settings.Geometry(), height() - centralWidget()->height(), {pos().x(), pos().y()});
    resize(r.width, r.height);
    move(r.left, r.top);
  };
  target.sectionLayout = [this] {
    // Run() hides the bodies before it restacks, so the last change it reports
    // still saw the old stacking: place the sections again.
    core_->sectionLayout.Run(std::nullopt);
    RelayoutSections();
  };
  target.applyLanguage = [this] { ReapplyLanguage(); };
  return target;
}

void MainWindow::ReapplyLanguage() {
  // A load keeps the name templates it has just set.
  core_->ApplyLanguageAfterLoad();
}

bool MainWindow::ConfigCaptionFits(std::string_view caption) const {
  // Measured in the link line's font.
  const int limit = ConfigurationCaptionLimit(laspenden_ ? laspenden_->width() : width());
  const QFontMetrics metrics(laspenden_ ? laspenden_->font() : font());
  return metrics.horizontalAdvance(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()))) <= limit;
}

}  // namespace tallowin
