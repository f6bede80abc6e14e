#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace tallowin {

QtTranslation::QtTranslation(LanguageSwitch& language) : language_(language) {
  Install(language_.Current());
  routine_ = language_.Register(LanguageWindow::Tprog, [this](Language now, TemplateTexts) { Install(now); });
}

QtTranslation::~QtTranslation() {
  language_.Unregister(routine_);
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslation::Install(Language language) {
  // A configuration load runs the routines with the language unchanged.
  if (current_ == language) return;
  current_ = language;
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  if (language == Language::English) return;
  // "qt_<code>" gathers the translations of every Qt module the program uses.
  auto translator = std::make_unique<QTranslator>();
  const QLocale locale(QString::fromLatin1(LanguageRowOf(language).localeName));
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;  // not installed: Qt's texts stay English
  }
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

}  // namespace tallowin
