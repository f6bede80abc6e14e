/*
 * Rewrites the texts and item lists of one window's settings for a language. Each descriptor
 * chooses whether they are replaced, translated word by word, translated as names or left alone.
 */
#include "lang/settings_language.h"

#include <vector>

namespace tallowin {
namespace {

// Applies `exchange` to every item and to the text of `d`.
template <class Exchange>
void ExchangeTextAndItems(CaptureSettings& settings, const SettingDescriptor& d, Exchange exchange) {
  std::vector<std::u16string> items = settings.Items(d.id);
  for (std::u16string& item : items) item = exchange(item);
  // The whole list goes back in one SetItems call before the text is exchanged.
  settings.SetItems(d.id, std::move(items));
  settings.SetText(d.id, exchange(settings.Text(d.id)));
}

}  // namespace

void FollowLanguage(CaptureSettings& settings, OwningWindow window, Language language, TemplateTexts templates) {
  for (const SettingDescriptor& d : AllSettings()) {
    if (d.window != window) continue;
    switch (d.follow) {
      case LanguageFollow::None:
        break;
      case LanguageFollow::Template:
        // The items are always replaced, but the text only on Reset, so a configuration load with
        // Keep keeps the text it loaded.
        settings.SetItems(d.id, DefaultItems(d.id, language));
        if (templates == TemplateTexts::Reset) settings.SetText(d.id, std::u16string(d.StartText(language)));
        break;
      case LanguageFollow::Words:
        ExchangeTextAndItems(settings, d, [&](const std::u16string& t) { return ExchangeTerms(t, d.terms, language); });
        break;
      case LanguageFollow::Names:
        ExchangeTextAndItems(settings, d, [&](const std::u16string& t) { return ExchangeName(t, d.terms, language); });
        break;
    }
  }
}

}  // namespace tallowin
