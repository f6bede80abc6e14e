/*
 * Tests for the settings table and the CaptureSettings store, plus the SectionLayout built on top
 * of it. The table tests check descriptor order, name lookup, start values and item lists that
 * depend on the interface language. The store tests check change detection, reactions, observer
 * handles and radio groups. A parse/format round-trip is checked for each setting kind, and the
 * quality box is checked against its scroll bar. The last group tests which section body is open
 * and how the actions area is stacked and scrolled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "image/formats/image_format.h"
#include "settings/capture_settings.h"
#include "app/section_layout.h"
#include "settings/setting_values.h"

namespace tallowin {
namespace {

// One pass over the table checks three things. Each descriptor's id must equal its position, each
// name must be new, and looking the name up must return that same id. The final count must then
// match kSettingCount.
TEST(CaptureSettingsTable, NamesAreUniqueFindableAndInControlOrder) {
  std::set<std::string_view> names;
  std::size_t i = 0;
  for (const SettingDescriptor& d : AllSettings()) {
    EXPECT_EQ(Index(d.id), i++);
    EXPECT_TRUE(names.insert(d.name).second) << d.name;
    EXPECT_EQ(FindSetting(d.name), d.id);
  }
  EXPECT_EQ(i, kSettingCount);
  EXPECT_FALSE(FindSetting("m_einst_aktiv").has_value());  // the capture switch is no setting
  // A name not in the table gives an empty optional rather than an error.
  EXPECT_FALSE(FindSetting("CB_SUCHENERSETZEN").has_value());
}

// The Language passed to the constructor picks both the start texts and the item lists.
TEST(CaptureSettingsTable, StartValuesFollowTheInterfaceLanguage) {
  const CaptureSettings en(Language::English);
  const CaptureSettings de(Language::German);
  EXPECT_EQ(en.Text(Setting::saveimg_name), u"Clipboard Image %num%");
  EXPECT_EQ(de.Text(Setting::saveimg_name), u"Bild aus der Zwischenablage %num%");
  EXPECT_EQ(en.Text(Setting::saveimg_format), u"*.jpg - JPEG-Image");
  EXPECT_EQ(de.Text(Setting::saveimg_format), u"*.jpg - JPEG-Bild");
  EXPECT_EQ(de.Text(Setting::act_sizemethode), u"Bikubisch");
  // The reset text read through Describe is the English text here, with no Language involved.
  EXPECT_EQ(*Describe(Setting::savetxt_name).resetText, u"Clipboard Text %num%");
  // Twenty-six format items, so index 25 below is the last one.
  EXPECT_EQ(de.Items(Setting::saveimg_format).size(), 26u);
  EXPECT_EQ(en.Items(Setting::saveimg_format)[13], u"*.psd - Photoshop Image");
  EXPECT_EQ(de.Items(Setting::saveimg_format)[25], u"*.tga - Truevision Targa Bild");
  EXPECT_EQ(de.Items(Setting::act_sizemethode)[2], u"Nächster Nachbar");
}

// A default-constructed store holds these values.
TEST(CaptureSettingsTable, SelectedStartValues) {
  const CaptureSettings s;
  EXPECT_TRUE(s.Flag(Setting::cb_history_txt));
  EXPECT_FALSE(s.Flag(Setting::cb_suchenersetzen));
  EXPECT_TRUE(s.Flag(Setting::act_ers_casesensitive));
  EXPECT_TRUE(s.Flag(Setting::save_img_nachher));
  EXPECT_TRUE(s.Flag(Setting::rb_beibehalten));
  EXPECT_TRUE(s.Flag(Setting::rb_cutimg_auswahl));
  EXPECT_TRUE(s.Flag(Setting::m_konfig_autosave_nie));
  EXPECT_FALSE(s.Flag(Setting::m_konfig_autosave_alles));
  EXPECT_TRUE(s.Flag(Setting::cb_singleline_s));
  // The scroll bar and the quality box start in step at 90, which the quality-link test relies on.
  EXPECT_EQ(s.Integer(Setting::ScrollBar1), 90);
  EXPECT_EQ(s.Text(Setting::out_quality), u"90");
  // The regex tests expect this same start text after a restore.
  EXPECT_EQ(s.Text(Setting::zk_space), u" $9$A$D$C");
  EXPECT_EQ(s.Text(Setting::act_zuschlinks), u"0");
  EXPECT_FALSE(s.Flag(Setting::pa003b));
  EXPECT_TRUE(s.Flag(Setting::pa_savetxt));
  // A client area of 758x569 is the "fits" size used by the window sizing tests.
  EXPECT_EQ(s.Geometry().clientWidth, 758);
  EXPECT_EQ(s.Geometry().clientHeight, 569);
}

// Setters return true only when the stored value really changes, and only then do the setting's
// reaction and the observers run.
TEST(CaptureSettings, ReactionsAndObserversRunOnlyOnRealChanges) {
  CaptureSettings s;
  int reactions = 0;
  std::vector<Setting> observed;
  s.AttachReaction(Setting::act_ers_text_suchen, [&] { ++reactions; });
  const ObserverHandle handle = s.AddObserver([&](Setting changed) { observed.push_back(changed); });

  EXPECT_TRUE(s.SetText(Setting::act_ers_text_suchen, u"a"));
  EXPECT_FALSE(s.SetText(Setting::act_ers_text_suchen, u"a"));
  // cb_history_txt already starts true, so setting it true is no change and nobody is told.
  EXPECT_FALSE(s.SetFlag(Setting::cb_history_txt, true));
  EXPECT_EQ(reactions, 1);
  EXPECT_EQ(observed, std::vector<Setting>{Setting::act_ers_text_suchen});
}

// An observer's registration lives exactly as long as the handle that holds it.
TEST(CaptureSettings, AnObserverStaysRegisteredExactlyAsLongAsItsHandle) {
  std::vector<int> calls;
  auto settings = std::make_unique<CaptureSettings>();
  ObserverHandle first = settings->AddObserver([&](Setting) { calls.push_back(1); });
  {
    ObserverHandle second = settings->AddObserver([&](Setting) { calls.push_back(2); });
    ObserverHandle moved = std::move(second);  // the move carries the registration
    EXPECT_FALSE(second.Active());
    // Both observers are registered at this point, so this change appends 1 then 2.
    settings->SetFlag(Setting::cb_textadd, true);
  }
  // The moved handle died at the end of the block, so only observer 1 is called here.
  settings->SetFlag(Setting::cb_textadd, false);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  first = settings->AddObserver([&](Setting) { calls.push_back(3); });  // replaces and drops observer 1
  settings->SetFlag(Setting::cb_textadd, true);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 3}));
  // The store is destroyed while `first` still holds a registration; the handle must then report
  // inactive and allow Reset.
  settings.reset();
  EXPECT_FALSE(first.Active());  // outliving the settings is harmless
  first.Reset();
}

// Numeric kinds trim blanks at both ends. They accept "$" or "0x"/"0X" for hex, and any nonzero
// integer counts as a true flag. Text kinds are kept as they are, except that Memo turns each \v
// into a newline.
TEST(SettingValues, EachKindReadsAndWritesItsTextForm) {
  using V = CaptureSettings::Value;
  struct Case {
    SettingKind kind;
    std::u16string_view text;
    std::optional<V> value;
  };
  const Case cases[] = {
      {SettingKind::Flag, u"1", V(true)},         {SettingKind::Flag, u"2", V(true)},
      {SettingKind::Flag, u"-1", V(true)},        {SettingKind::Flag, u"0x10", V(true)},
      {SettingKind::Flag, u"$0", V(false)},       {SettingKind::Flag, u"0x0", V(false)},
      {SettingKind::Flag, u"yes", std::nullopt},  {SettingKind::Flag, u"", std::nullopt},
      {SettingKind::Choice, u"0", V(false)},      {SettingKind::Visibility, u"1", V(true)},
      {SettingKind::MenuFlag, u"7", V(true)},     {SettingKind::Integer, u"-12", V(std::int32_t{-12})},
      {SettingKind::Integer, u"$1F", V(std::int32_t{31})},  {SettingKind::Integer, u"0X10", V(std::int32_t{16})},
      {SettingKind::Integer, u"1.5", std::nullopt},
      // Blanks around a number, as INI files are written by hand; not inside it.
      {SettingKind::Flag, u" 1", V(true)},        {SettingKind::Flag, u"0 \t", V(false)},
      {SettingKind::Integer, u"\t-7 ", V(std::int32_t{-7})},  {SettingKind::Integer, u"1 2", std::nullopt},
      {SettingKind::Flag, u" ", std::nullopt},
      {SettingKind::Text, u" a\vb ", V(std::u16string(u" a\vb "))},
      {SettingKind::EditableChoice, u"x=y", V(std::u16string(u"x=y"))},
      {SettingKind::Memo, u"a\vb\v", V(std::u16string(u"a\nb\n"))},
  };
  // The failure message narrows each UTF-16 unit to a char, which is enough for these ASCII cases.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSettingValue(c.kind, c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(FormatSettingValue(SettingKind::Flag, V(true)), u"1");
  EXPECT_EQ(FormatSettingValue(SettingKind::Choice, V(false)), u"0");
  EXPECT_EQ(FormatSettingValue(SettingKind::Integer, V(std::int32_t{-5})), u"-5");
  // CR LF pairs from the left, then lone CR and LF: the value never leaves its line.
  EXPECT_EQ(FormatSettingValue(SettingKind::Memo, V(std::u16string(u"a\r\nb\nc\rd\r\r\n"))), u"a\vb\vc\vd\v\v");
  EXPECT_EQ(FormatSettingValue(SettingKind::Text, V(std::u16string(u"a\vb"))), u"a\vb");
}

// The items provider is process-wide, so this test puts ImageFormatItems back before ending so
// that later tests see the real list.
TEST(CaptureSettingsTable, ImageFormatItemsComeFromTheProviderWhenOneIsSet) {
  SetImageFormatItemsProvider([](Language language) {
    return std::vector<std::u16string>{language == Language::German ? u"*.png - Bild" : u"*.png - Image"};
  });
  EXPECT_EQ(DefaultItems(Setting::saveimg_format, Language::German), std::vector<std::u16string>{u"*.png - Bild"});
  EXPECT_EQ(CaptureSettings(Language::English).Items(Setting::saveimg_format),
            std::vector<std::u16string>{u"*.png - Image"});
  SetImageFormatItemsProvider(nullptr);
  // With no provider set, the format list is empty.
  EXPECT_TRUE(DefaultItems(Setting::saveimg_format, Language::German).empty());
  SetImageFormatItemsProvider(&ImageFormatItems);
  const std::vector<std::u16string> english = DefaultItems(Setting::saveimg_format, Language::English);
  EXPECT_EQ(english.size(), 26u);
  EXPECT_EQ(english[2], u"*.jpg - JPEG-Image");
  EXPECT_EQ(DefaultItems(Setting::saveimg_format, Language::German)[2], u"*.jpg - JPEG-Bild");
  EXPECT_EQ(DefaultItems(Setting::act_sizemethode, Language::German)[0], u"Bikubisch");
  EXPECT_EQ(DefaultItems(Setting::act_sizemethode, Language::English)[2], u"Nearest");
  EXPECT_EQ(DefaultItems(Setting::act_zuschlinks, Language::German).back(), u"1000");
  // A flag setting has no items.
  EXPECT_TRUE(DefaultItems(Setting::cb_textadd, Language::English).empty());
}

// Switching one radio button on switches each other member of its group off through SetFlag. Their
// own reactions therefore run, and this one counts a single switch-off.
TEST(CaptureSettings, ChoosingARadioButtonTurnsTheOthersOffThroughTheirOwnReactions) {
  CaptureSettings s;
  int beibehaltenOff = 0;
  s.AttachReaction(Setting::rb_beibehalten, [&] { beibehaltenOff += s.Flag(Setting::rb_beibehalten) ? 0 : 1; });

  s.SetFlag(Setting::rb_utf16le, true);
  EXPECT_FALSE(s.Flag(Setting::rb_beibehalten));
  EXPECT_EQ(beibehaltenOff, 1);
  for (Setting other : GroupMembers(RadioGroup::TextEncoding)) {
    EXPECT_EQ(s.Flag(other), other == Setting::rb_utf16le);
  }
  // Turning one off leaves the others alone: a loaded file may leave none on.
  s.SetFlag(Setting::rb_utf16le, false);
  for (Setting other : GroupMembers(RadioGroup::TextEncoding)) EXPECT_FALSE(s.Flag(other));
  // The cut mode group is independent.
  EXPECT_TRUE(s.Flag(Setting::rb_cutimg_auswahl));
}

// AttachQualityLink keeps out_quality and ScrollBar1 in step in both directions.
TEST(CaptureSettings, QualityBoxAndScrollBarFollowEachOther) {
  CaptureSettings s;
  AttachQualityLink(s);
  s.SetInteger(Setting::ScrollBar1, 42);
  EXPECT_EQ(s.Text(Setting::out_quality), u"42");
  s.SetText(Setting::out_quality, u"75");
  EXPECT_EQ(s.Integer(Setting::ScrollBar1), 75);
  s.SetText(Setting::out_quality, u"abc");  // no integer: the bar stays
  EXPECT_EQ(s.Integer(Setting::ScrollBar1), 75);
  s.SetText(Setting::out_quality, u"250");  // the bar clamps to 100 and writes that back
  EXPECT_EQ(s.Integer(Setting::ScrollBar1), 100);
  EXPECT_EQ(s.Text(Setting::out_quality), u"100");
  // SetInteger(100) is no change here, so nothing is written back to the box.
  s.SetText(Setting::out_quality, u"300");  // the bar is already at 100: the typed text stays
  EXPECT_EQ(s.Text(Setting::out_quality), u"300");
  s.SetText(Setting::out_quality, u"$10");
  // "$10" is read as hex, giving 16.
  EXPECT_EQ(s.Integer(Setting::ScrollBar1), 16);
}

// `layout` is declared after `settings`, so it is built from an already constructed store.
class SectionLayoutTest : public ::testing::Test {
 protected:
  // Lists each section's body flag in Sections() order.
  std::vector<bool> Bodies() const {
    std::vector<bool> shown;
    for (const SectionInfo& section : Sections()) shown.push_back(settings.Flag(section.body));
    return shown;
  }
  CaptureSettings settings;
  SectionLayout layout{settings};
};

// In this fixture cb_suchenersetzen is section 0 and cb_savetxt is section 2, and opening one
// closes the others.
TEST_F(SectionLayoutTest, AtMostTheLastClickedSectionIsOpen) {
  settings.SetFlag(Setting::cb_suchenersetzen, true);
  EXPECT_EQ(Bodies(), (std::vector<bool>{true, false, false, false, false, false}));
  settings.SetFlag(Setting::cb_savetxt, true);
  EXPECT_EQ(Bodies(), (std::vector<bool>{false, false, true, false, false, false}));
  // Switching section 3 off leaves every body hidden although section 1 is still on.
  settings.SetFlag(Setting::cb_savetxt, false);
  EXPECT_EQ(Bodies(), std::vector<bool>(6, false));
  settings.SetFlag(Setting::cb_suchenersetzen, false);
  settings.SetFlag(Setting::cb_suchenersetzen, true);
  EXPECT_EQ(Bodies(), (std::vector<bool>{true, false, false, false, false, false}));
  // Running the layout with no clicked section hides every body.
  layout.Run(std::nullopt);
  EXPECT_EQ(Bodies(), std::vector<bool>(6, false));
}

// Every section header is 22 px and 5 px are added at the end, so the closed range is 6*22+5 =
// 137.
TEST_F(SectionLayoutTest, StackingAndScrollRange) {
  const ActionsAreaGeometry& g = layout.Geometry();
  EXPECT_EQ(g.scrollRange, 6 * 22 + 5);
  EXPECT_EQ(g.headerTop[5], 5 * 22);

  settings.SetFlag(Setting::cb_textadd, true);
  EXPECT_EQ(g.bodyTop[1], 2 * 22);
  // Body 1 opens at 44 and is 129 high, so header 2 moves down to 44+129 = 173.
  EXPECT_EQ(g.headerTop[2], 2 * 22 + 129);
  EXPECT_EQ(g.scrollRange, 6 * 22 + 129 + 5);

  settings.SetFlag(Setting::cb_suchenersetzen, true);
  // Opening section 0 closes section 1, so only the 171 px body counts toward the range.
  EXPECT_EQ(g.scrollRange, 6 * 22 + 171 + 5);
  EXPECT_EQ(g.searchGroupHeight, 165);
  // The table option resizes section 1 without changing which body is open.
  settings.SetFlag(Setting::cb_se_mehrfach, true);
  EXPECT_EQ(g.scrollRange, 6 * 22 + 266 + 5);
  EXPECT_EQ(g.searchGroupHeight, 260);
  EXPECT_TRUE(settings.Flag(Setting::pa001b));
  // With the table option on, header 1 sits below section 0's body: 22+266 = 288.
  EXPECT_EQ(g.headerTop[1], 22 + 266);
}

}  // namespace
}  // namespace tallowin
