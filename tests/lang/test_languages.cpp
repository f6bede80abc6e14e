// The table of languages and the per-language texts of the settings: every
// language is complete, and the words a switch exchanges find their way back.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/language.h"
#include "history/history_model.h"
#include "image/formats/image_format.h"
#include "image/resize_rules.h"
#include "settings/capture_settings.h"
#include "settings/language_terms.h"

namespace tallowin {
namespace {

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(LanguageTable, CodesMarkersAndSuffixesAreDistinctAndFound) {
  std::set<std::u16string_view> codes;
  std::set<std::string_view> markers, suffixes;
  for (const Language language : AllLanguages()) {
    const LanguageRow& row = LanguageRowOf(language);
    EXPECT_TRUE(codes.insert(row.code).second) << Narrow(row.code);
    EXPECT_EQ(LanguageFromCode(row.code), language);
    EXPECT_EQ(LanguageCode(language), row.code);
    EXPECT_FALSE(row.localeName.empty());
    EXPECT_FALSE(row.softwareMenu.empty());
    EXPECT_FALSE(row.helpMenu.empty());
    if (language == Language{}) continue;  // the language of a start without a marker
    EXPECT_TRUE(markers.insert(row.markerFile).second && !row.markerFile.empty()) << Narrow(row.code);
    EXPECT_TRUE(suffixes.insert(row.helpSuffix).second && !row.helpSuffix.empty()) << Narrow(row.code);
  }
  EXPECT_EQ(LanguageFromCode(u"xx"), Language{});
  EXPECT_EQ(LanguageFromCode(std::string_view("de")), Language::German);
  EXPECT_EQ(LanguageFromCode(u"DE"), Language{});  // codes are compared exactly
}

TEST(LanguageTerms, WordsAreExchangedWhereverTheyStandAndNeverChain) {
  const Term terms[] = {{u"Image", u"Bild"}, {u"Nearest", u"Nächster Nachbar"}};
  const struct {
    std::u16string_view text;
    Language to;
    std::u16string_view expected;
  } cases[] = {
      {u"*.psd - Photoshop Image", Language::German, u"*.psd - Photoshop Bild"},
      {u"Image Image.bmp", Language::German, u"Bild Bild.bmp"},
      {u"BildImage", Language::German, u"BildBild"},
      {u"Bild Image", Language::English, u"Image Image"},
      {u"image IMAGE bild", Language::German, u"image IMAGE bild"},  // case counts
      {u"Bilder", Language::English, u"Imageer"},                    // inside a longer word too
      {u"Nächster Nachbar Image", Language::English, u"Nearest Image"},
      {u"", Language::German, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExchangeTerms(c.text, terms, c.to), c.expected) << Narrow(c.text);
  }
  // A text known to be in one language: only that language's words are taken.
  EXPECT_EQ(ExchangeTerms(u"Tagged Image File Format - Bild", terms, Language::German, Language::English),
            u"Tagged Image File Format - Image");
  EXPECT_EQ(ExchangeTerms(u"Tagged Image File Format - Bild", terms, Language::German, Language::German),
            u"Tagged Image File Format - Bild");
}

TEST(LanguageTerms, ANameIsExchangedOnlyWhenItIsTheWholeText) {
  const Term names[] = {{u"Bicubic", u"Bikubisch"}, {u"Nearest", u"Nächster Nachbar"}};
  EXPECT_EQ(ExchangeName(u"Bikubisch", names, Language::English), u"Bicubic");
  EXPECT_EQ(ExchangeName(u"Nearest", names, Language::German), u"Nächster Nachbar");
  EXPECT_EQ(ExchangeName(u"Nearest", names, Language::English), u"Nearest");
  EXPECT_EQ(ExchangeName(u"Nearest neighbour", names, Language::German), u"Nearest neighbour");
  EXPECT_EQ(ExchangeName(u"", names, Language::German), u"");
}

// A language added to the table and left without one of these texts would show
// an empty box or item; the start texts and items fall back to the first
// language only where a text reads the same in all.
TEST(SettingTexts, EveryLanguageFollowingTextHasEveryLanguage) {
  for (const SettingDescriptor& d : AllSettings()) {
    if (d.follow == LanguageFollow::None) {
      for (std::size_t i = 1; i < kLanguageCount; ++i) EXPECT_TRUE(d.startText[i].empty()) << d.name;
      continue;
    }
    for (const Language language : AllLanguages()) {
      EXPECT_FALSE(InLanguage(d.startText, language).empty()) << d.name << " " << LanguageIndex(language);
      for (const Term& item : d.itemsByLanguage) EXPECT_FALSE(InLanguage(item, language).empty()) << d.name;
      for (const Term& term : d.terms) EXPECT_FALSE(InLanguage(term, language).empty()) << d.name;
      EXPECT_FALSE(DefaultItems(d.id, language).empty()) << d.name;
    }
    if (d.follow != LanguageFollow::Template) EXPECT_FALSE(d.terms.empty()) << d.name;
  }
}

TEST(SettingTexts, EachLanguagesMethodNamesChooseTheirFilter) {
  const ResampleFilter order[] = {ResampleFilter::Bicubic, ResampleFilter::Bilinear, ResampleFilter::Nearest};
  for (const Language language : AllLanguages()) {
    const std::vector<std::u16string> names = DefaultItems(Setting::act_sizemethode, language);
    ASSERT_EQ(names.size(), std::size(order));
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(FilterFromName(names[i]), order[i]) << Narrow(names[i]);
    }
  }
}

TEST(SettingTexts, ImageFormatsReadThePictureWordOfTheirLanguage) {
  // The writers' texts are German.
  const std::vector<std::u16string> german = ImageFormatItems(Language::German);
  EXPECT_EQ(german[13], u"*.psd - Photoshop Bild");
  for (const Language language : AllLanguages()) {
    const std::vector<std::u16string> items = ImageFormatItems(language);
    ASSERT_EQ(items.size(), german.size());
    EXPECT_EQ(items[13], u"*.psd - Photoshop " + std::u16string(InLanguage(kImageWord, language)));
    EXPECT_EQ(items[11], u"*.tif - Tagged Image File Format");  // a format's own name stays
    EXPECT_FALSE(RecopyImageMessage(language).empty());
  }
}

TEST(SettingTexts, TheWordsOfTheViewsAndTheHistoryAreThereInEveryLanguage) {
  for (const Language language : AllLanguages()) {
    for (const Term* word : {&kTextWord, &kImageWord, &kDetailsWord}) {
      EXPECT_FALSE(InLanguage(*word, language).empty()) << LanguageIndex(language);
    }
    // A history entry and a content tab tell a text from a picture by their word.
    EXPECT_FALSE(IsTermInAnyLanguage(InLanguage(kImageWord, language), kTextWord)) << LanguageIndex(language);
    HistoryModel history;
    history.AddTextEntry(u"a\r\n", nullptr, language, std::tm{});
    history.AddImageEntry(2, 3, language, std::tm{});
    EXPECT_TRUE(history.Entries()[0].IsText());
    EXPECT_FALSE(history.Entries()[1].IsText());
  }
}

}  // namespace
}  // namespace tallowin
