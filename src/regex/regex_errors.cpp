/*
 * Maps the regex error codes to a message in each supported language. ErrorText searches the table
 * for the code and uses a generic text for any code the table does not list.
 */
#include "regex/regex_errors.h"

namespace tallowin {
namespace {

// One table row: an error code and its message in each language.
struct ErrorTexts {
  int code;
  PerLanguage<std::u16string_view> texts;  // in the order of kLanguages
};

// Some codes share a message: the unmatched-group and unmatched-close-paren codes both read
// "Unmatched ()", and both trailing-backslash codes read "Trailing \". Such a text alone does not
// tell which code was raised.
constexpr ErrorTexts kTexts[] = {
    {kRegexNoErrors, u"No Errors", u"Keine Fehler"},
    {kRegexNullArgument, u"Null Argument", u"Null Argument"},
    {kRegexTooBig, u"RegExp Too Big", u"RegExp zu lang"},
    {kRegexTooManyGroups, u"Too Many ()", u"Zu viele ()"},
    {kRegexUnmatchedGroup, u"Unmatched ()", u"Fehlende Klammer ()"},
    {kRegexUnmatchedCloseParen, u"Unmatched ()", u"Fehlende Klammer ()"},
    {kRegexJunkOnEnd, u"Junk On End", u"Fehlerhaftes Ende"},
    {kRegexOperandCouldBeEmpty, u"*+ Operand Could Be Empty", u"*+ Operant kann leer sein"},
    {kRegexNestedQuantifier, u"Nested *?+", u"Verschachteltes *?+"},
    {kRegexBadHexDigit, u"Bad Hex Digit", u"Falsche HEX Zahl"},
    {kRegexInvalidRange, u"Invalid [] Range", u"Invalide Menge []"},
    {kRegexClassTrailingBackslash, u"Trailing \\", u"Abschließendes \\"},
    {kRegexNoHexCodeAfterX, u"No Hex Code After \\x", u"Kein HEX Code nach \\x"},
    {kRegexHexCodeTooBig, u"Hex Code After \\x Too Big", u"HEX Code nach \\x zu groß"},
    {kRegexUnmatchedBracket, u"Unmatched []", u"Fehlende Klammer []"},
    {kRegexInternalUrp, u"Internal Urp", u"Internal Urp"},
    {kRegexQuantifierFollowsNothing, u"?+*{ Follows Nothing", u"?+*{ folgt nichts"},
    {kRegexTrailingBackslash, u"Trailing \\", u"Abschließendes \\"},
    {kRegexParseAtomDisaster, u"RarseAtom Internal Disaster", u"RarseAtom Internal Disaster"},
    {kRegexBracesArgTooBig, u"Braces Argument Too Big", u"Quantor {} zu groß"},
    {kRegexBracesMinGreaterMax, u"Brace Min Param Greater then Max",
     u"Min-Quantor größer als Max-Quantor"},
    {kRegexUnclosedComment, u"Unclosed (?#Comment)", u"Ungeschlossener (?#Kommentar)"},
    {kRegexUnrecognizedModifier, u"Urecognized Modifier", u"Unbekannter Modifikator"},
    {kRegexBadPairedSeparator,
     u"LinePairedSeparator must countain two different chars or no chars at all",
     u"LinePairedSeparator muss zwei verschiedene oder kein Char enthalten"},
    {kRegexStepBudgetExhausted,
     u"Expression too complex for this text: search stopped after too many steps",
     u"Ausdruck zu aufwendig f\u00FCr diesen Text: Suche nach zu vielen Schritten abgebrochen"},
    {kRegexBacktrackMemoryExhausted,
     u"Expression too complex for this text: search stopped, too much backtracking memory",
     u"Ausdruck zu aufwendig f\u00FCr diesen Text: Suche wegen zu hohen Speicherbedarfs abgebrochen"},
};

// Returned for any code missing from kTexts, so ErrorText always yields some text, even for codes
// added to the engine later.
constexpr PerLanguage<std::u16string_view> kUnknownError = {u"Unknown Error", u"Unbekannter Fehler"};

}  // namespace

// Linear search, which is enough for a table of about two dozen rows. The first row with a
// matching code wins. The view is copied into an owned string, so callers never hold a view into
// the table.
std::u16string ErrorText(int code, Language language) {
  for (const ErrorTexts& t : kTexts) {
    if (t.code == code) return std::u16string(InLanguage(t.texts, language));
  }
  return std::u16string(InLanguage(kUnknownError, language));
}

}  // namespace tallowin
