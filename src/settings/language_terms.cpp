/*
 * Replaces known words in a text with the same words in another language. Both ExchangeTerms
 * overloads run one left-to-right scan that differs only in which languages' words may match.
 * ExchangeName swaps a text only when it equals a whole term.
 */
#include "settings/language_terms.h"

#include <optional>

namespace tallowin {
namespace {

// `from` unset: the words of every language.
std::u16string Exchange(std::u16string_view text, std::span<const Term> terms, std::optional<Language> from,
                        Language to) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::u16string_view rest = text.substr(at);
    std::size_t matched = 0;
    std::u16string_view replacement;
    // At each position every term is tried in every allowed language and the longest match wins. A
    // later word of the same length does not replace an earlier one, because the test needs a
    // strictly longer word.
    for (const Term& term : terms) {
      for (const Language language : AllLanguages()) {
        if (from && language != *from && language != to) continue;
        // The target language's own word matches too, so no shorter word inside it is taken.
        const std::u16string_view word = InLanguage(term, language);
        // With from set to German and to set to English, the text "BildImage" becomes
        // "ImageImage": both the source word and the target word match.
        if (word.empty() || word.size() <= matched || !rest.starts_with(word)) continue;
        matched = word.size();
        replacement = InLanguage(term, to);
      }
    }
    if (matched == 0) {
      // No word starts at this position, so one character is copied and the scan moves on by one.
      out.push_back(text[at++]);
    } else {
      out.append(replacement);
      at += matched;
    }
  }
  return out;
}

}  // namespace

std::u16string ExchangeTerms(std::u16string_view text, std::span<const Term> terms, Language language) {
  return Exchange(text, terms, std::nullopt, language);
}

std::u16string ExchangeTerms(std::u16string_view text, std::span<const Term> terms, Language from, Language to) {
  return Exchange(text, terms, from, to);
}

std::u16string ExchangeName(std::u16string_view text, std::span<const Term> terms, Language language) {
  for (const Term& term : terms) {
    for (const std::u16string_view name : term) {
      if (!name.empty() && name == text) return std::u16string(InLanguage(term, language));
    }
  }
  return std::u16string(text);
}

}  // namespace tallowin
