#pragma once
// The interface languages as data: one row per language, and a Language is the
// index of its row. Every text that reads differently per language is kept in
// a PerLanguage array indexed by it, so a language is added as one row here and
// one more text in each of those arrays; the compiler holds every array to
// kLanguageCount entries, and the tests refuse an empty one.
// No dependencies, so any layer may include it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallowin {

struct LanguageRow {
  // The language's code, as the start form holds it ("en", "de").
  std::u16string_view code;
  // A file of this name in the start folder chooses the language at start;
  // empty for the language chosen when no marker file is there.
  std::string_view markerFile;
  // A help page "<name>.html" reads "<name><helpSuffix>.html" in this language.
  std::string_view helpSuffix;
  // The locale numbers are written in ("de_DE").
  std::string_view localeName;
  // The link and help menus that read in this language (their object names);
  // the language routine shows the pair of the current language.
  std::string_view softwareMenu;
  std::string_view helpMenu;
};

// Row 0 is the language of a start without a marker file. At start the first
// row whose marker file exists wins.
inline constexpr LanguageRow kLanguages[] = {
    {u"en", "", "", "en_US", "m_soft_en", "Information1"},
    {u"de", "de", "_de", "de_DE", "m_soft_de", "Hilfe1"},
};
inline constexpr std::size_t kLanguageCount = std::size(kLanguages);

// The index of a row of kLanguages. The two named ones are the rows the
// program and its tests refer to by name; any other row is just its index.
enum class Language : std::uint8_t { English = 0, German = 1 };

constexpr std::size_t LanguageIndex(Language language) { return static_cast<std::size_t>(language); }
constexpr const LanguageRow& LanguageRowOf(Language language) { return kLanguages[LanguageIndex(language)]; }

// Every language, in table order.
constexpr std::array<Language, kLanguageCount> AllLanguages() {
  std::array<Language, kLanguageCount> all{};
  for (std::size_t i = 0; i < kLanguageCount; ++i) all[i] = static_cast<Language>(i);
  return all;
}

// One value per language, indexed by Language.
template <class T>
using PerLanguage = std::array<T, kLanguageCount>;

template <class T>
constexpr const T& InLanguage(const PerLanguage<T>& values, Language language) {
  return values[LanguageIndex(language)];
}

// The language of a code; row 0 for a code no row has.
template <class Char>
constexpr Language LanguageFromCode(std::basic_string_view<Char> code) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const std::u16string_view known = kLanguages[i].code;
    bool same = known.size() == code.size();
    for (std::size_t c = 0; same && c < code.size(); ++c) same = known[c] == static_cast<char16_t>(code[c]);
    if (same) return static_cast<Language>(i);
  }
  return static_cast<Language>(0);
}
constexpr Language LanguageFromCode(std::u16string_view code) { return LanguageFromCode<char16_t>(code); }
constexpr Language LanguageFromCode(std::string_view code) { return LanguageFromCode<char>(code); }

constexpr std::u16string_view LanguageCode(Language language) { return LanguageRowOf(language).code; }

static_assert(kLanguages[LanguageIndex(Language::English)].code == u"en");
static_assert(kLanguages[LanguageIndex(Language::German)].code == u"de");
static_assert(kLanguages[0].markerFile.empty(), "the start language without a marker file is row 0");

}  // namespace tallowin
