#pragma once
// The part of the windows' language routines that changes settings: the texts
// and item lists that read differently per language, as each setting's
// descriptor says (LanguageFollow). They change the settings through
// CaptureSettings, so the reactions run as on a user's change, and only when a
// value really changes.
//
// This is the one rewrite of setting texts: the core registers it for each
// window, so a switch from the menu, the routine at the end of a configuration
// load, the window and the window-less faces all apply the same rules.

#include "settings/capture_settings.h"
#include "lang/language_switch.h"

namespace tallowin {

// Every setting `window` owns follows `language`:
// - LanguageFollow::Template (the two file-name templates): the items become the
//   language's; with TemplateTexts::Reset the text becomes the language's start
//   text too, whatever the user had typed;
// - LanguageFollow::Words (the image format): each of the setting's words, in
//   whichever language it reads, becomes the language's word, case-sensitively
//   and wherever it stands, in the text and in each item; the rest of each text
//   is kept ("*.psd - Photoshop Bild" and "*.psd - Photoshop Image");
// - LanguageFollow::Names (the scaling method): a text or item that is one of the
//   method names in any language becomes that name in the language ("Bikubisch"
//   and "Bicubic"), so the chosen filter survives the switch; a text the user
//   typed stays as it is.
void FollowLanguage(CaptureSettings& settings, OwningWindow window, Language language, TemplateTexts templates);

}  // namespace tallowin
