// The section bodies of the actions area: each body's controls are made from
// a table of cells and bound to their settings; the core's section layout
// places the headers and bodies (MainWindow::RelayoutSections).

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "backends/qt_text.h"
#include "text/output_naming.h"
#include "ui/main_window.h"
#include "ui/regex_error_view.h"
#include "ui/replacement_table_widget.h"
#include "ui/setting_binder.h"

namespace tallowin {
namespace {

QString Key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Forwards to the binder, so binder_ must already exist when any section body is built, because
// BoundButton calls this for every check box and radio button.
void MainWindow::BindCheck(QAbstractButton* button, Setting s) { binder_->BindCheck(button, s); }

// Returns only the header; the body is reached through sectionBodies_. Both vectors grow by one
// per call, so entry i of sectionHeaders_ and entry i of sectionBodies_ always come from the same
// call.
QWidget* MainWindow::BuildSection(int index, QWidget* body) {
  const SectionInfo& section = Sections()[static_cast<std::size_t>(index)];
  auto* header = new QWidget(actionsCanvas_);
  binder_->BindVisibility(header, section.header);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(6, 0, 6, 0);
  // The header's only control is the section's toggle check box, set in bold and pushed to the
  // left by the stretch after it.
  auto* toggle = BoundButton<QCheckBox>(section.toggle);
  QFont bold = toggle->font();
  bold.setBold(true);
  toggle->setFont(bold);
  headerLayout->addWidget(toggle);
  headerLayout->addStretch(1);
  // The header and the body are children of the canvas but are put in no layout, because the
  // section layout gives them their places.
  body->setParent(actionsCanvas_);
  body->setObjectName(SettingObjectName(section.body));
  sectionHeaders_.push_back(header);
  sectionBodies_.push_back(body);
  return header;
}

namespace {

// A section body holding its inner group (pa_...), whose grid carries the
// controls; `top` is the grid's top margin, `spacing` its row spacing (-1: the style's).
QWidget* SectionBody(QGridLayout*& grid, Setting groupSetting, SettingBinder* binder, int top, int spacing) {
  // Fills `grid` with the inner group's grid for the caller. For example, search and replace
  // passes top 6 and spacing 3, while adding text passes -1 and keeps the style's row spacing.
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(3, 0, 3, 6);
  auto* group = new QWidget;
  group->setAutoFillBackground(true);
  binder->BindVisibility(group, groupSetting);
  layout->addWidget(group);
  grid = new QGridLayout(group);
  grid->setContentsMargins(8, top, 8, 4);
  if (spacing >= 0) grid->setVerticalSpacing(spacing);
  return body;
}

}  // namespace

// Each of the two rows holds a caption, a memo 42 pixels high and a side column with its regex
// check box over an error mark. After the loop, the memos and marks go to one RegexErrorView.
QWidget* MainWindow::BuildSearchReplaceBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_suchenersetzen, binder_, 6, 3);
  const struct {
    const char* label;
    Setting field;
    Setting regex;
    const char* mark;
  } rows[] = {{"act_ers_la1", Setting::act_ers_text_suchen, Setting::act_ers_text_suchen_regex,
               "act_ers_text_suchen_regfehler"},
              {"act_ers_la2", Setting::act_ers_text_ersetzen, Setting::act_ers_text_ersetzen_regex,
               "act_ers_text_ersetzen_regfehler"}};
  int row = 0;
  QPlainTextEdit* fields[2] = {};
  QLabel* marks[2] = {};
  // `row` is both the grid row and the index into fields and marks, so rows[] must hold exactly
  // two entries to fit those arrays.
  for (const auto& r : rows) {
    auto* label = new QLabel;
    label->setObjectName(Key(r.label));
    auto* memo = new QPlainTextEdit;
    fields[row] = memo;
    memo->setFixedHeight(42);
    binder_->BindMemo(memo, r.field);
    label->setBuddy(memo);
    auto* regex = BoundButton<QCheckBox>(r.regex);
    auto* mark = new ElidingLabel;  // styled and shown by the error view
    mark->setObjectName(Key(r.mark));
    // The mark stays hidden until the error view shows it.
    mark->hide();
    marks[row] = mark;
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(memo, row, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(regex);
    side->addWidget(mark);
    side->addStretch(1);
    grid->addLayout(side, row, 2);
    ++row;
  }
  new RegexErrorView(core_->regexErrors, fields[0], marks[0], fields[1], marks[1], this);
  // The loop leaves row at 2, so the two check boxes take grid rows 2 and 3 under the memos.
  // Adding 2 then puts the table area on row 4.
  PlaceCells(grid, {{Cell::Check, "", Setting::act_ers_casesensitive, row, 1},
                    {Cell::Check, "", Setting::cb_se_mehrfach, row + 1, 1}});
  row += 2;

  // The replacement table area: shown with cb_se_mehrfach.
  auto* tableArea = new QWidget;
  tableArea->setObjectName(QStringLiteral("act_ers_tabelle"));
  auto* tableLayout = new QHBoxLayout(tableArea);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  replacementTable_ = new ReplacementTableWidget(core_->replacementTable);
  replacementTable_->setFixedHeight(88);
  tableLayout->addWidget(replacementTable_, 1);
  auto* buttons = new QVBoxLayout;
  ReplacementTable& table = core_->replacementTable;
  // Each entry pairs a button's object name with the ReplacementTable member the button runs.
  const std::pair<const char*, void (ReplacementTable::*)()> actions[] = {
      {"act_ers_text_add", &ReplacementTable::act_ers_text_addClick},
      {"act_ers_text_delete", &ReplacementTable::act_ers_text_deleteClick},
      {"act_ers_text_delmark", &ReplacementTable::act_ers_text_delmarkClick}};
  for (const auto& [key, click] : actions) {
    auto* button = new QPushButton;
    button->setObjectName(Key(key));
    // A structured binding cannot be captured by a C++17 lambda, hence the init-capture `click =
    // click`. `&table` refers to core_->replacementTable itself, so clicks act on the core's
    // table.
    connect(button, &QPushButton::clicked, this, [&table, click = click] { (table.*click)(); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  tableLayout->addLayout(buttons);
  // The table area spans all three columns. Column 1 (the memos) takes the spare width.
  grid->addWidget(tableArea, row, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  observers_.push_back(core_->settings.AddObserver([this, tableArea](Setting s) {
    if (s == Setting::cb_se_mehrfach) tableArea->setVisible(core_->settings.Flag(Setting::cb_se_mehrfach));
  }));
  tableArea->setVisible(core_->settings.Flag(Setting::cb_se_mehrfach));
  return body;
}

// A Caption waits in `caption` for the next cell. Any control cell becomes its buddy; a Label or
// another Caption leaves it without one. In the resize body, Label10 gets the x combo as buddy,
// but Label11 is a Label, so the proportion check box after it has no caption. Cells are added in
// list order, which sets the focus order.
void MainWindow::PlaceCells(QGridLayout* grid, std::initializer_list<Cell> cells) {
  QLabel* caption = nullptr;  // waits for the control it names
  for (const Cell& cell : cells) {
    QWidget* widget = nullptr;
    switch (cell.kind) {
      case Cell::Caption:
      case Cell::Label: {
        auto* label = new QLabel;
        label->setObjectName(Key(cell.name));
        widget = label;
        break;
      }
      case Cell::Memo: {
        auto* memo = new QPlainTextEdit;
        binder_->BindMemo(memo, cell.setting);
        widget = memo;
        break;
      }
      case Cell::Line: {
        auto* line = new QLineEdit;
        binder_->BindLine(line, cell.setting);
        widget = line;
        break;
      }
      case Cell::Combo: {
        auto* combo = new QComboBox;
        binder_->BindCombo(combo, cell.setting);
        widget = combo;
        break;
      }
      case Cell::Check: widget = BoundButton<QCheckBox>(cell.setting); break;
      case Cell::Radio: widget = BoundButton<QRadioButton>(cell.setting); break;
      case Cell::FolderPick: {
        auto* pick = new QPushButton;
        pick->setObjectName(Key(cell.name));
        // For a FolderPick cell, `setting` is the folder box's setting, copied into the lambda so
        // the button changes that box.
        connect(pick, &QPushButton::clicked, this, [this, folder = cell.setting] { PickFolder(folder); });
        widget = pick;
        break;
      }
    }
    if (caption && cell.kind != Cell::Caption && cell.kind != Cell::Label) caption->setBuddy(widget);
    caption = cell.kind == Cell::Caption ? static_cast<QLabel*>(widget) : nullptr;
    grid->addWidget(widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.align);
  }
}

// `before` is read before the dialog opens. If the setting is empty afterwards, it gets the text
// it had when the picker opened.
void MainWindow::PickFolder(Setting folder) {
  // SelectOutputFolder: a confirmed folder replaces the text; cancelling keeps it.
  // The picker starts in the box's folder, or the nearest one above it that exists.
  CaptureSettings& settings = core_->settings;
  const QString before = ToQString(settings.Text(folder));
  const QString start = ToQString(PickerStartFolder(settings.Text(folder)));
  const QString chosen = QFileDialog::getExistingDirectory(this, pickerTitle_, start, QFileDialog::ShowDirsOnly);
  // A cancelled dialog returns an empty string, so the setting is left as it was.
  if (!chosen.isEmpty()) settings.SetText(folder, ToU16(chosen));
  if (settings.Text(folder).empty()) settings.SetText(folder, ToU16(before));
}

QWidget* MainWindow::BuildAddTextBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_textadd, binder_, 6, -1);
  // Both captions are top-aligned because the memos beside them are taller than one line.
  PlaceCells(grid, {{Cell::Caption, "Label2", {}, 0, 0, 1, 1, Qt::AlignTop},
                    {Cell::Memo, "", Setting::act_textadd_vorne, 0, 1},
                    {Cell::Caption, "Label3", {}, 1, 0, 1, 1, Qt::AlignTop},
                    {Cell::Memo, "", Setting::act_textadd_hinten, 1, 1}});
  grid->setColumnStretch(1, 1);
  return body;
}

void MainWindow::AddSaveRows(QGridLayout* grid, const SaveRows& rows) {
  // The folder line and its pick button share row 0. The name and format combos span columns 1 and
  // 2, so they end where the button ends. The focus order is line, button, name, format.
  PlaceCells(grid, {{Cell::Caption, rows.folderLabel, {}, 0, 0},
                    {Cell::Line, "", rows.folder, 0, 1},
                    {Cell::FolderPick, rows.pickButton, rows.folder, 0, 2},
                    {Cell::Caption, rows.nameLabel, {}, 1, 0},
                    {Cell::Combo, "", rows.name, 1, 1, 1, 2},
                    {Cell::Caption, rows.formatLabel, {}, 2, 0},
                    {Cell::Combo, "", rows.format, 2, 1, 1, 2}});
  grid->setColumnStretch(1, 1);
}

QWidget* MainWindow::BuildSaveTextBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_savetxt, binder_, 6, -1);
  // The text section uses Label9, Label7 and Label8 for its folder, name and format captions. The
  // image section uses Label4, Label5 and Label6.
  AddSaveRows(grid, {Setting::savetxt_ordner, Setting::savetxt_name, Setting::savetxt_format, "Label9",
                     "savetxt_ordnerwahl", "Label7", "Label8"});
  return body;
}

QWidget* MainWindow::BuildCutImageBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_cutimg, binder_, 4, 2);
  // The two radio buttons span all eight columns. Row 2 holds four caption and combo pairs, one
  // each for left, right, top and bottom, in columns 0 to 7.
  PlaceCells(grid, {{Cell::Radio, "", Setting::rb_cutimg_auswahl, 0, 0, 1, 8},
                    {Cell::Radio, "", Setting::rb_cutimg_direkt, 1, 0, 1, 8},
                    {Cell::Caption, "Label15", {}, 2, 0},
                    {Cell::Combo, "", Setting::act_zuschlinks, 2, 1},
                    {Cell::Caption, "Label16", {}, 2, 2},
                    {Cell::Combo, "", Setting::act_zuschrechts, 2, 3},
                    {Cell::Caption, "Label17", {}, 2, 4},
                    {Cell::Combo, "", Setting::act_zuschoben, 2, 5},
                    {Cell::Caption, "Label18", {}, 2, 6},
                    {Cell::Combo, "", Setting::act_zuschunten, 2, 7}});
  return body;
}

QWidget* MainWindow::BuildResizeImageBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_resizeimg, binder_, 4, 2);
  // Label1 and Label11 stand alone in column 0, and Label13 and Label14 stand alone after the
  // combos in column 3. None of the four takes a buddy.
  PlaceCells(grid, {{Cell::Label, "Label1", {}, 0, 0},
                    {Cell::Caption, "Label10", {}, 0, 1},
                    {Cell::Combo, "", Setting::act_sizebenutzer_x, 0, 2},
                    {Cell::Label, "Label13", {}, 0, 3},
                    {Cell::Caption, "Label12", {}, 1, 1},
                    {Cell::Combo, "", Setting::act_sizebenutzer_y, 1, 2},
                    {Cell::Label, "Label14", {}, 1, 3},
                    {Cell::Label, "Label11", {}, 2, 0},
                    {Cell::Check, "", Setting::act_resizeimg_prop, 2, 1, 1, 3}});
  // Column 4 holds no cell; stretching it keeps columns 0 to 3 at their natural width.
  grid->setColumnStretch(4, 1);
  return body;
}

QWidget* MainWindow::BuildSaveImageBody() {
  QGridLayout* grid = nullptr;
  QWidget* body = SectionBody(grid, Setting::pa_saveimg, binder_, 4, 2);
  AddSaveRows(grid, {Setting::saveimg_ordner, Setting::saveimg_name, Setting::saveimg_format, "Label4",
                     "saveimg_ordnerwahl", "Label5", "Label6"});
  // The save rows fill grid rows 0 to 2, so these check boxes continue at rows 3 and 4. They sit
  // under the combos in columns 1 and 2.
  PlaceCells(grid, {{Cell::Check, "", Setting::save_img_vorher, 3, 1, 1, 2},
                    {Cell::Check, "", Setting::save_img_nachher, 4, 1, 1, 2}});
  return body;
}

}  // namespace tallowin
