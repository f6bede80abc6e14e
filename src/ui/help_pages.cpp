/*
 * Builds a help page's file name for a language and opens pages through a given opener; when the
 * opener reports failure, the error message box names the page instead.
 */
#include "ui/help_pages.h"

#include <QDesktopServices>

#include "lang/ui_texts.h"
#include "ui/error_report.h"
#include "backends/qt_text.h"

namespace tallowin {

QString HelpPageName(const QString& page, Language language) {
  const QString suffix = QString::fromLatin1(LanguageRowOf(language).helpSuffix);
  static const QString kExtension = QStringLiteral(".html");
  // With suffix "_de": "regex.html" gives stem "regex" and returns "regex_de.html"; a page without
  // ".html" is returned unchanged.
  if (suffix.isEmpty() || !page.endsWith(kExtension)) return page;
  QString stem = page.chopped(kExtension.size());
  if (stem.endsWith(suffix)) return page;
  return stem + suffix + kExtension;
}

bool OpenInDefaultBrowser(const QUrl& page) { return QDesktopServices::openUrl(page); }

QString NoBrowserMessage(const QUrl& page, Language language) {
  // A file page is named by its local path, any other URL by its display form.
  const QString shown = page.isLocalFile() ? page.toLocalFile() : page.toDisplayString();
  return ToQString(UiText("Tprog", "noBrowser.format", language)).arg(shown);
}

void OpenHelpPage(const PageOpener& open, const QUrl& page, Language language) {
  if (!open(page)) ShowErrorReport(NoBrowserMessage(page, language));
}

}  // namespace tallowin
