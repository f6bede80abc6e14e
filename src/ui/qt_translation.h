#pragma once
// Qt's own texts in the interface language: the file dialogs, the context menu
// of every text field, the standard buttons. Debian ships Qt's translations
// (qt6-translations-l10n); the one for the interface language is installed at
// start and replaced on every switch. English is Qt's own.

#include <QTranslator>
#include <memory>
#include <optional>

#include "lang/language_switch.h"

namespace tallowin {

class QtTranslation {
 public:
  // `language` must outlive this object.
  explicit QtTranslation(LanguageSwitch& language);
  ~QtTranslation();
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;

  // Whether Qt's texts are translated now (false for English, and where the
  // translation is not installed).
  bool Installed() const { return translator_ != nullptr; }

 private:
  void Install(Language language);

  LanguageSwitch& language_;
  int routine_ = 0;
  std::optional<Language> current_;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace tallowin
