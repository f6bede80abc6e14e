/*
 * Checks whether SavesStartConfigurationOnClose asks for a save, for a close-box close and for the
 * program ending. The exit-save entries are set up in three ways: through ChooseExitSave, through
 * a loaded configuration, or by setting both flags directly. Each case starts from fresh
 * CaptureSettings, runs its prepare step and compares the answer, naming the case on failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/close_save.h"
#include "config/configuration.h"
#include "settings/capture_settings.h"

namespace tallowin {
namespace {

// One table row: a label for failure output, a step that alters fresh settings, the way the window
// closes, and whether a save is expected.
struct CloseCase {
  const char* what;
  std::function<void(CaptureSettings&)> prepare;
  CloseKind kind;
  bool saves;
};

// The exit-save entries as the menu, a configuration file or both flags set by
// hand leave them, against the two ways the window closes.
TEST(CloseSaveRule, SavesOnlyWhenSaveAllIsCheckedAndTheUserCloses) {
  const auto untouched = [](CaptureSettings&) {};
  const auto saveAll = [](CaptureSettings& s) { ChooseExitSave(s, Setting::m_konfig_autosave_alles); };
  const auto saveNever = [](CaptureSettings& s) { ChooseExitSave(s, Setting::m_konfig_autosave_nie); };
  const auto loadedSaveAll = [](CaptureSettings& s) {
    ApplyConfigurationBytes(s, "[AS]\r\nA=1\r\nN=0\r\n", false);
  };
  const auto bothChecked = [](CaptureSettings& s) {
    s.SetFlag(Setting::m_konfig_autosave_nie, true);
    s.SetFlag(Setting::m_konfig_autosave_alles, true);
  };
  // Choosing save never after save all must clear save all, so this row expects no save.
  const auto saveAllThenNever = [](CaptureSettings& s) {
    ChooseExitSave(s, Setting::m_konfig_autosave_alles);
    ChooseExitSave(s, Setting::m_konfig_autosave_nie);
  };
  const CloseCase cases[] = {
      {"start-up settings (save never)", untouched, CloseKind::CloseBox, false},
      {"save all chosen", saveAll, CloseKind::CloseBox, true},
      {"save all chosen, program ending", saveAll, CloseKind::ProgramEnding, false},
      {"save never chosen", saveNever, CloseKind::CloseBox, false},
      {"save all from a configuration file", loadedSaveAll, CloseKind::CloseBox, true},
      {"both checked by hand", bothChecked, CloseKind::CloseBox, true},
      {"save all, then save never", saveAllThenNever, CloseKind::CloseBox, false},
  };
  for (const CloseCase& c : cases) {
    CaptureSettings settings;
    c.prepare(settings);
    EXPECT_EQ(SavesStartConfigurationOnClose(settings, c.kind), c.saves) << c.what;
  }
}

}  // namespace
}  // namespace tallowin
