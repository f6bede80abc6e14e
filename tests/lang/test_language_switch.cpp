/*
 * Checks how a change of language reaches the windows and the capture settings. LanguageSwitch
 * holds routines registered per window. A switch first sets the current language and then runs the
 * routines window by window in a fixed order, telling each one whether template texts are reset or
 * kept. FollowLanguage applies such a change to CaptureSettings: picture words in format texts and
 * items are exchanged, filter names are exchanged only when they are the whole text, and name
 * templates are replaced unless Keep is passed. Further tests cover the start language chosen from
 * marker files and the completeness of the table of interface texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "image/resize_rules.h"
#include "lang/language_switch.h"
#include "lang/settings_language.h"
#include "lang/ui_texts.h"

namespace tallowin {
namespace {

// Register returns an id that Unregister takes. Routines run grouped by window in the order Tprog,
// Tstart, Teinstausgabe, Teinstregex, Tcutauswahl, and within one window in the order they were
// registered, so core runs before widgets.
TEST(LanguageSwitch, RunsEveryWindowInTheFixedOrderWithTheNewCode) {
  LanguageSwitch language;
  std::vector<std::string> runs;
  // Each routine checks that Current already equals the language it is given, then records its
  // name with that language so the order of runs can be compared.
  auto record = [&](const char* name) {
    return [&runs, &language, name](Language now, TemplateTexts) {
      EXPECT_EQ(language.Current(), now);  // the code is set before any routine runs
      runs.push_back(std::string(name) + (now == Language::German ? ":de" : ":en"));
    };
  };
  // Registered out of order; the switch applies the main window first, the
  // start form next, then the output, expression and cut-out dialogs.
  language.Register(LanguageWindow::Tcutauswahl, record("cut"));
  language.Register(LanguageWindow::Teinstregex, record("regex"));
  // This routine is removed again before the switch, so gone never appears among the runs.
  const int gone = language.Register(LanguageWindow::Tstart, record("gone"));
  language.Register(LanguageWindow::Tprog, record("core"));
  language.Register(LanguageWindow::Teinstausgabe, record("output"));
  language.Register(LanguageWindow::Tstart, record("start"));
  language.Register(LanguageWindow::Tprog, record("widgets"));
  language.Unregister(gone);

  language.SwitchLanguage(Language::German);
  EXPECT_EQ(language.Code(), u"de");
  EXPECT_EQ(runs, (std::vector<std::string>{"core:de", "widgets:de", "start:de", "output:de", "regex:de", "cut:de"}));
  runs.clear();
  language.SwitchLanguage(Language::English);
  EXPECT_EQ(language.Code(), u"en");
  // Switching back runs the same six routines again, starting with the main window.
  EXPECT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs.front(), "core:en");
}

TEST(LanguageSwitch, ARoutineMayRemoveALaterOneWhileTheSwitchRuns) {
  LanguageSwitch language;
  int dialogRuns = 0;
  int dialog = 0;
  // This routine runs for Tprog, which comes before Teinstregex, and removes the dialog routine
  // before its turn, so the dialog routine never runs.
  language.Register(LanguageWindow::Tprog, [&](Language, TemplateTexts) { language.Unregister(dialog); });
  dialog = language.Register(LanguageWindow::Teinstregex, [&](Language, TemplateTexts) { ++dialogRuns; });
  language.SwitchLanguage(Language::German);
  EXPECT_EQ(dialogRuns, 0);
}

TEST(LanguageSwitch, ConfigurationLoadPassesKeepToEveryRoutine) {
  LanguageSwitch language(Language::German);
  std::vector<TemplateTexts> seen;
  language.Register(LanguageWindow::Tprog, [&](Language, TemplateTexts t) { seen.push_back(t); });
  // Switching to the language that is already current still runs every routine, here with Keep;
  // the later call without that argument passes Reset.
  language.SwitchLanguage(language.Current(), TemplateTexts::Keep);
  language.SwitchLanguage(Language::English);
  EXPECT_EQ(seen, (std::vector<TemplateTexts>{TemplateTexts::Keep, TemplateTexts::Reset}));
  EXPECT_EQ(language.Current(), Language::English);
}

// Only an existing file named exactly de makes the start German. Other names such as DE and
// de.txt, and a folder named de, all leave English.
TEST(StartLanguage, GermanMarkerWinsEnglishOtherwise) {
  const struct {
    std::vector<std::string> files;
    bool deIsFolder;
    Language expected;
  } cases[] = {
      {{}, false, Language::English},
      {{"en"}, false, Language::English},
      {{"de"}, false, Language::German},
      {{"en", "de"}, false, Language::German},
      {{"de.txt", "DE"}, false, Language::English},  // only a file named exactly "de"
      {{}, true, Language::English},                 // a folder named "de" is no marker file
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own folder, named after the process id and the case number, so parallel
    // runs and earlier cases do not see each other's files; any leftovers are removed first.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tallowin-markers-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Writing an empty string creates an empty file, since only the file's name matters.
    for (const std::string& f : c.files) std::ofstream(folder / f) << "";
    if (c.deIsFolder) std::filesystem::create_directory(folder / "de");
    // n has already been incremented here, so the message numbers the cases from 1.
    EXPECT_EQ(StartLanguageFromMarkers(folder.string()), c.expected) << n;
    std::filesystem::remove_all(folder);
  }
}

// Each case switches from English to German and back. Only the exact word Image becomes Bild, at
// every place it occurs, and the way back restores the text unchanged.
TEST(FollowLanguage, BildAndImageAreExchangedCaseSensitivelyInTextAndItems) {
  const struct {
    std::u16string english;
    std::u16string german;
  } cases[] = {
      {u"*.psd - Photoshop Image", u"*.psd - Photoshop Bild"},
      {u"*.jpg - JPEG-Image", u"*.jpg - JPEG-Bild"},
      {u"*.png - Portable Network Graphics", u"*.png - Portable Network Graphics"},
      {u"Image Image.bmp", u"Bild Bild.bmp"},         // every occurrence
      {u"*.tga - image IMAGE", u"*.tga - image IMAGE"},  // other cases stay
  };
  for (const auto& c : cases) {
    CaptureSettings settings(Language::English);
    settings.SetText(Setting::saveimg_format, c.english);
    FollowLanguage(settings, OwningWindow::Main, Language::German, TemplateTexts::Reset);
    EXPECT_EQ(settings.Text(Setting::saveimg_format), c.german);
    FollowLanguage(settings, OwningWindow::Main, Language::English, TemplateTexts::Reset);
    EXPECT_EQ(settings.Text(Setting::saveimg_format), c.english);
  }
  // "bild" in lower case is not the word the switch exchanges.
  CaptureSettings settings(Language::German);
  // Starting from German, only the capitalised Bild is exchanged.
  settings.SetText(Setting::saveimg_format, u"*.x - bild Bild");
  FollowLanguage(settings, OwningWindow::Main, Language::English, TemplateTexts::Reset);
  EXPECT_EQ(settings.Text(Setting::saveimg_format), u"*.x - bild Image");
}

TEST(FollowLanguage, EveryFormatItemFollowsTheSwitchAndComesBack) {
  // The item list of the format box follows the switch too: no German item keeps Image, and
  // switching back gives the English list again.
  CaptureSettings settings(Language::English);
  const std::vector<std::u16string> english = settings.Items(Setting::saveimg_format);
  ASSERT_FALSE(english.empty());
  FollowLanguage(settings, OwningWindow::Main, Language::German, TemplateTexts::Reset);
  const std::vector<std::u16string>& german = settings.Items(Setting::saveimg_format);
  ASSERT_EQ(german.size(), english.size());
  for (const std::u16string& item : german) EXPECT_EQ(item.find(u"Image"), std::u16string::npos);
  EXPECT_EQ(german[2], u"*.jpg - JPEG-Bild");
  // The rule takes the word wherever it stands, so the switch also turns the
  // format's own name into "Tagged Bild File Format"; the way back restores it.
  EXPECT_EQ(german[11], u"*.tif - Tagged Bild File Format");
  FollowLanguage(settings, OwningWindow::Main, Language::English, TemplateTexts::Reset);
  EXPECT_EQ(settings.Items(Setting::saveimg_format), english);
}

TEST(FollowLanguage, ASwitchPutsTheDefaultTemplateOverTheUsersOwn) {
  CaptureSettings settings(Language::English);
  int reactions = 0;
  // The reaction is attached only to the text template, so it counts changes of that one setting.
  settings.AttachReaction(Setting::savetxt_name, [&] { ++reactions; });
  settings.SetText(Setting::savetxt_name, u"notes %date%");
  settings.SetText(Setting::saveimg_name, u"shot %num%");
  // With Reset, the switch replaces both user templates with the German defaults and refills their
  // item lists.
  FollowLanguage(settings, OwningWindow::Main, Language::German, TemplateTexts::Reset);
  EXPECT_EQ(settings.Text(Setting::savetxt_name), u"Text aus der Zwischenablage %num%");
  EXPECT_EQ(settings.Text(Setting::saveimg_name), u"Bild aus der Zwischenablage %num%");
  EXPECT_EQ(settings.Items(Setting::savetxt_name), DefaultItems(Setting::savetxt_name, Language::German));
  EXPECT_EQ(settings.Items(Setting::saveimg_name), DefaultItems(Setting::saveimg_name, Language::German));
  EXPECT_EQ(reactions, 2);  // the user's text, then the switch's, each as a real change

  // Reset again puts the English defaults in place of the German ones.
  FollowLanguage(settings, OwningWindow::Main, Language::English, TemplateTexts::Reset);
  EXPECT_EQ(settings.Text(Setting::savetxt_name), u"Clipboard Text %num%");
  EXPECT_EQ(settings.Text(Setting::saveimg_name), u"Clipboard Image %num%");
}

TEST(FollowLanguage, AfterAConfigurationLoadTheLoadedTemplatesStay) {
  CaptureSettings settings(Language::English);
  settings.SetText(Setting::savetxt_name, u"loaded %num%");
  // With Keep the loaded template stays although the language changes, but the item list is still
  // replaced by the German defaults.
  FollowLanguage(settings, OwningWindow::Main, Language::German, TemplateTexts::Keep);
  EXPECT_EQ(settings.Text(Setting::savetxt_name), u"loaded %num%");
  EXPECT_EQ(settings.Items(Setting::savetxt_name), DefaultItems(Setting::savetxt_name, Language::German));
}

// A filter name is exchanged with its counterpart only when the whole text equals it, and Bilinear
// reads the same in both languages. FilterFromName still finds the same filter after the switch,
// and the item list becomes the defaults of the new language.
TEST(FollowLanguage, FilterNamesAreExchangedAndTheFilterStaysChosen) {
  const struct {
    std::u16string german;
    std::u16string english;
    ResampleFilter filter;
  } cases[] = {
      {u"Nächster Nachbar", u"Nearest", ResampleFilter::Nearest},
      {u"Bikubisch", u"Bicubic", ResampleFilter::Bicubic},
      {u"Bilinear", u"Bilinear", ResampleFilter::Bilinear},
  };
  for (const auto& c : cases) {
    CaptureSettings settings(Language::German);
    settings.SetText(Setting::act_sizemethode, c.german);
    FollowLanguage(settings, OwningWindow::OutputSettings, Language::English, TemplateTexts::Reset);
    EXPECT_EQ(settings.Text(Setting::act_sizemethode), c.english);
    EXPECT_EQ(FilterFromName(settings.Text(Setting::act_sizemethode)), c.filter);
    EXPECT_EQ(settings.Items(Setting::act_sizemethode), DefaultItems(Setting::act_sizemethode, Language::English));
    FollowLanguage(settings, OwningWindow::OutputSettings, Language::German, TemplateTexts::Reset);
    EXPECT_EQ(settings.Text(Setting::act_sizemethode), c.german);
    EXPECT_EQ(settings.Items(Setting::act_sizemethode), DefaultItems(Setting::act_sizemethode, Language::German));
  }
  // A text that is not one of the names is the user's own, and stays.
  for (const std::u16string_view typed : {u"Nearest neighbour", u"Bikubisch ", u"bicubic"}) {
    // Nearest neighbour has extra words, Bikubisch has a trailing blank and bicubic differs in
    // case, so none of them equals a name and each stays as typed.
    CaptureSettings settings(Language::English);
    settings.SetText(Setting::act_sizemethode, std::u16string(typed));
    FollowLanguage(settings, OwningWindow::OutputSettings, Language::German, TemplateTexts::Reset);
    EXPECT_EQ(settings.Text(Setting::act_sizemethode), typed);
    EXPECT_EQ(settings.Items(Setting::act_sizemethode), DefaultItems(Setting::act_sizemethode, Language::German));
  }
}

// Every row must have a non-empty text in each language, and no two rows may share both window and
// control; the check compares each row with every later row.
TEST(UiTextTable, EveryRowHasATextInEveryLanguageAndNoKeyTwiceInAWindow) {
  const auto rows = UiTextTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const Language language : AllLanguages()) {
      EXPECT_FALSE(rows[i].In(language).empty()) << rows[i].window << " " << rows[i].control << " "
                                                  << LanguageIndex(language);
    }
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      EXPECT_FALSE(rows[i].window == rows[j].window && rows[i].control == rows[j].control)
          << rows[i].window << " " << rows[i].control;
    }
  }
  // Every language has its entry in the language menu, named by its own name.
  for (const Language language : AllLanguages()) {
    // The key of each language's menu entry comes from LanguageEntryName and must have a text on
    // the main window.
    EXPECT_FALSE(UiText("Tprog", LanguageEntryName(language), language).empty()) << LanguageEntryName(language);
  }
  EXPECT_EQ(LanguageEntryName(Language::German), "einst_spr_de");
  // The same control name on two windows keeps each window's own text.
  EXPECT_EQ(UiText("Tprog", "Label4", Language::English), u"Directory:");
  EXPECT_EQ(UiText("Teinstregex", "Label4", Language::German),
            u"Informationen und Hilfe zur Benutzung von regulären Ausdrücken:");
  EXPECT_EQ(UiText("Tprog", "Label15", Language::German), u"Links");
  EXPECT_EQ(UiText("Tcutauswahl", "Label15", Language::German), u"Links");
  // A control without a row gives an empty text.
  EXPECT_TRUE(UiText("Tprog", "no_such_control", Language::German).empty());
}

}  // namespace
}  // namespace tallowin
