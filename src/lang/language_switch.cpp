/*
 * Keeps the registered language routines and runs them in window order when a language is set.
 * Also picks a start language from marker files.
 */
#include "lang/language_switch.h"

#include <algorithm>
#include <filesystem>

namespace tallowin {

int LanguageSwitch::Register(LanguageWindow window, Routine routine) {
  const int handle = nextHandle_++;
  entries_.push_back({handle, window, std::move(routine)});
  return handle;
}

void LanguageSwitch::Unregister(int handle) {
  std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

void LanguageSwitch::SwitchLanguage(Language language, TemplateTexts templates) {
  // This is set first, so a routine that asks Current() already sees the new language.
  current_ = language;
  // A routine may register or remove routines (a dialog created or destroyed by
  // it), so the order is taken from a snapshot of the handles.
  std::vector<Entry> order = entries_;
  // stable_sort keeps the registration order within one window.
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry& a, const Entry& b) { return a.window < b.window; });
  for (const Entry& e : order) {
    const bool stillThere =
        std::any_of(entries_.begin(), entries_.end(), [&e](const Entry& now) { return now.handle == e.handle; });
    // A routine removed during the switch is skipped, and one added during it waits for the next
    // switch.
    if (stillThere) e.routine(current_, templates);
  }
}

Language StartLanguageFromMarkers(const std::string& folder) {
  std::error_code ignored;
  const std::filesystem::path base(folder.empty() ? "." : folder);
  for (const Language language : AllLanguages()) {
    const std::string_view name = LanguageRowOf(language).markerFile;
    if (name.empty()) continue;
    const std::filesystem::path marker = base / name;
    // A check that errors counts as no marker, and the first language in table order wins.
    if (std::filesystem::exists(marker, ignored) && !std::filesystem::is_directory(marker, ignored)) return language;
  }
  return Language{};
}

}  // namespace tallowin
