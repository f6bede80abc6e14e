/*
 * Decides whether closing the main window saves the start configuration first.
 */
#include "config/close_save.h"

namespace tallowin {

bool SavesStartConfigurationOnClose(const CaptureSettings& settings, CloseKind kind) {
  return kind == CloseKind::CloseBox && settings.Flag(Setting::m_konfig_autosave_alles);
}

}  // namespace tallowin
