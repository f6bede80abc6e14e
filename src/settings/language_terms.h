#pragma once
// Words that settings texts carry in the interface language (the image formats'
// "Image", the scaling methods' names) and their exchange when the language
// switches.

#include <span>
#include <string>
#include <string_view>

#include "base/language.h"

namespace tallowin {

// One word in every language, in the order of kLanguages.
using Term = PerLanguage<std::u16string_view>;

// The word for a picture: a history entry's type, the content tab's caption,
// and the word the image format texts read in.
inline constexpr Term kImageWord = {u"Image", u"Bild"};
// The word for a text: a history entry's type and the content tab's caption.
inline constexpr Term kTextWord = {u"Text", u"Text"};
// The caption of the tab of the clipboard's formats.
inline constexpr Term kDetailsWord = {u"Details", u"Details"};

// Whether `word` is the word of `term` in any language.
constexpr bool IsTermInAnyLanguage(std::u16string_view word, const Term& term) {
  for (const std::u16string_view known : term) {
    if (!known.empty() && known == word) return true;
  }
  return false;
}

// `text` with every word of `terms`, in whichever language it reads, replaced by
// its word in `language`. One pass from the left: at each position the longest
// word of any language is taken, case-sensitively, and the text put in is not
// looked at again, so words of several languages cannot chain.
std::u16string ExchangeTerms(std::u16string_view text, std::span<const Term> terms, Language language);

// The same for the words of `from` only, for a text known to be written in it.
std::u16string ExchangeTerms(std::u16string_view text, std::span<const Term> terms, Language from, Language to);

// The term `text` is in any language, in `language`; `text` itself when it is
// none of them.
std::u16string ExchangeName(std::u16string_view text, std::span<const Term> terms, Language language);

}  // namespace tallowin
