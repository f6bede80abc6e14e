/*
 * Builds the non-modal output settings window: a fixed-size column of three group boxes for image
 * quality, resizing and text encoding. Each control is bound to a setting through the
 * SettingBinder, which writes edits into CaptureSettings and redraws the control when the setting
 * changes. The quality scroll bar is wired by hand: it writes its position into the setting, and a
 * settings observer moves it back without re-emitting. Sprache applies the captions, rebuilds the
 * help link in Label7 and then refreshes every bound control.
 */
#include "ui/output_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "lang/ui_texts.h"
#include "backends/qt_text.h"
#include "ui/language_texts.h"
#include "ui/setting_binder.h"

namespace tallowin {
namespace {

// Client size in pixels, fixed by setFixedSize so the window cannot be resized.
constexpr int kClientWidth = 347;
constexpr int kClientHeight = 473;
// The window keeps the fixed client size of its design; its texts are set a
// little smaller than the main window's so the longest captions (German, and
// the UTF-16 button) fit without clipping.
constexpr int kTextPixelSize = 10;
// Left, top, right and bottom margins inside each group box.
constexpr QMargins kGroupMargins{4, 1, 1, 2};

// Top to bottom; the code page each sets is the core's reaction to the click.
constexpr Setting kEncodingButtons[] = {Setting::rb_ansi,    Setting::rb_utf7,    Setting::rb_utf7ansi,
                                        Setting::rb_utf8,    Setting::rb_utf16le, Setting::rb_utf_be,
                                        Setting::rb_utf32le, Setting::rb_utf32be, Setting::rb_beibehalten};

QLabel* WrappedLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  // Word wrap lets long captions break inside the fixed width.
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The binder is a child of the window and is destroyed with it.
Teinstausgabe::Teinstausgabe(CaptureSettings& settings, Language language, QString docsFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      settings_(settings),
      docsFolder_(std::move(docsFolder)),
      binder_(new SettingBinder(settings, this)),
      language_(language) {
  setObjectName(QStringLiteral("Teinstausgabe"));
  setModal(false);
  setFixedSize(kClientWidth, kClientHeight);
  QFont base = font();
  base.setPixelSize(kTextPixelSize);
  setFont(base);
  setStyleSheet(QStringLiteral("QCheckBox, QRadioButton { spacing: 3px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(BuildImageGroup());
  layout->addWidget(BuildResizeGroup());
  layout->addWidget(BuildTextGroup());
  // The stretch takes the spare height, keeping the groups at the top.
  layout->addStretch(1);
  // Called last, since it writes label7_ and refreshes every bound control.
  Sprache(language);
}

Teinstausgabe::~Teinstausgabe() = default;

QWidget* Teinstausgabe::BuildImageGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(kGroupMargins);
  column->setSpacing(3);
  column->addWidget(WrappedLabel("Label1"));
  auto* row = new QHBoxLayout;
  auto* quality = new QComboBox;
  // BindCombo makes the box editable, fills its items from the setting and installs that setting's
  // key filter.
  binder_->BindCombo(quality, Setting::out_quality);
  quality->setFixedWidth(60);
  // No completion from the item list: typing "1" must leave "1" in the box (the
  // key rules look at the text as typed, and the slider follows every key).
  quality->setCompleter(nullptr);
  scrollBar1_ = new QScrollBar(Qt::Horizontal);
  scrollBar1_->setObjectName(SettingObjectName(Setting::ScrollBar1));
  const SettingDescriptor& bar = Describe(Setting::ScrollBar1);
  // The bar's limits come from the setting's descriptor, so the bar and the setting share one
  // range.
  scrollBar1_->setRange(bar.minInt, bar.maxInt);
  scrollBar1_->setValue(settings_.Integer(Setting::ScrollBar1));
  // The setting clamps the position and reports only a real move; its reaction
  // writes the position into the quality box.
  connect(scrollBar1_, &QScrollBar::valueChanged, this,
          [this](int value) { settings_.SetInteger(Setting::ScrollBar1, value); });
  // The observer hears every setting, so it ignores all but ScrollBar1. The blocker keeps the new
  // position from firing valueChanged and writing the same value back.
  scrollObserver_ = settings_.AddObserver([this](Setting s) {
    if (s != Setting::ScrollBar1) return;
    const QSignalBlocker block(scrollBar1_);
    scrollBar1_->setValue(settings_.Integer(Setting::ScrollBar1));
  });
  row->addWidget(quality);
  row->addWidget(scrollBar1_, 1);
  column->addLayout(row);
  auto* progressive = new QCheckBox;
  // The longest caption of the window; set a trace tighter so it fits.
  QFont tight = progressive->font();
  tight.setLetterSpacing(QFont::PercentageSpacing, 96);
  progressive->setFont(tight);
  binder_->BindCheck(progressive, Setting::progressivaktiv);
  column->addWidget(progressive);
  return group;
}

QWidget* Teinstausgabe::BuildResizeGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("GroupBox3"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(kGroupMargins);
  column->setSpacing(3);
  // Three independent rule boxes, each bound to its own flag.
  for (Setting s : {Setting::act_sizehochquerformat, Setting::act_sizekleiner, Setting::act_sizebigger}) {
    auto* box = new QCheckBox;
    binder_->BindCheck(box, s);
    column->addWidget(box);
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* label2 = new QLabel;
  label2->setObjectName(QStringLiteral("Label2"));
  auto* method = new QComboBox;
  binder_->BindCombo(method, Setting::act_sizemethode);
  // The label's mnemonic moves focus to the method box; the label keeps its width and the box
  // takes the rest of the row.
  label2->setBuddy(method);
  label2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(label2);
  row->addWidget(method, 1);
  column->addLayout(row);
  return group;
}

QWidget* Teinstausgabe::BuildTextGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("GroupBox2"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(kGroupMargins);
  column->setSpacing(2);
  column->addWidget(WrappedLabel("Label5"));
  // BindCheck turns auto-exclusion off. The settings keep the group exclusive, and a click on a
  // checked button leaves it checked.
  for (Setting s : kEncodingButtons) {
    auto* button = new QRadioButton;
    binder_->BindCheck(button, s);
    column->addWidget(button);
  }
  column->addWidget(WrappedLabel("Label4"));
  label7_ = new QLabel;
  label7_->setObjectName(QStringLiteral("Label7"));
  label7_->setTextFormat(Qt::RichText);
  label7_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label7_->setCursor(Qt::PointingHandCursor);
  // The link text is turned back into a URL. language_ is read at click time, so a failure report
  // matches the texts shown.
  connect(label7_, &QLabel::linkActivated, this,
          [this](const QString& link) { OpenHelpPage(openPage_, QUrl(link), language_); });
  column->addWidget(label7_);
  return group;
}

void Teinstausgabe::Sprache(Language language) {
  language_ = language;
  RetextWindow(this, "Teinstausgabe", language);
  const QString address = InformationPage(language).toString();
  // The address is both href and visible text. It is HTML-escaped so characters such as & or < in
  // the folder path do not break the markup.
  label7_->setText(QStringLiteral("<a href=\"%1\" style=\"color:#B3820F; font-weight:bold; text-decoration:underline\">"
                                  "%2</a>")
                       .arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
  // Re-reads every bound setting, so combo items that depend on the language replace the old ones.
  binder_->RefreshAll();
}

QUrl Teinstausgabe::InformationPage(Language language) const {
  // docsFolder_ ends in "/", so the page name is appended directly; HelpPageName chooses the page
  // for the language.
  return QUrl::fromLocalFile(docsFolder_ + HelpPageName(QStringLiteral("image-formats.html"), language));
}

}  // namespace tallowin
