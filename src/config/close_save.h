#pragma once
// The close query's rule: when closing the main window saves the start
// configuration before the program ends.

#include "settings/capture_settings.h"

namespace tallowin {

// How the window is being closed.
enum class CloseKind {
  CloseBox,       // the user closes the window (its close box, Alt+F4): the close query runs
  ProgramEnding,  // the program is already ending (Close in a menu, or the quit that follows): nothing more is saved
};

// True when "Save all" (m_konfig_autosave_alles) is checked and the close is
// the user's; "Save never" does not outrank a checked "Save all" (a hand-edited
// file may check both).
bool SavesStartConfigurationOnClose(const CaptureSettings& settings, CloseKind kind);

}  // namespace tallowin
