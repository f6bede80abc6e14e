// A configuration written in one language and loaded in another: the window and
// the window-less faces (run, apply) end the load with the same language
// routine, so they leave the same texts and item lists behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_core.h"
#include "app/windowless_run.h"
#include "clipboard/memory_clipboard.h"
#include "config/configuration.h"
#include "text/scratch_folder.h"
#include "ui/configuration_actions.h"
#include "window_under_test.h"

namespace tallowin::testing {
namespace {

struct SettingState {
  CaptureSettings::Value value;
  std::vector<std::u16string> items;
  bool operator==(const SettingState&) const = default;
};

std::vector<SettingState> StateOf(const CaptureSettings& settings) {
  std::vector<SettingState> state;
  for (const SettingDescriptor& d : AllSettings()) state.push_back({settings.Get(d.id), settings.Items(d.id)});
  return state;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(ConfigurationLanguage, TheWindowAndTheWindowlessFacesRewriteTextsAlike) {
  const struct {
    Language written;
    Language loadedIn;
    std::u16string format, method, textName;
    // What both faces show after the load.
    std::u16string formatAfter, methodAfter;
  } cases[] = {
      {Language::German, Language::English, u"*.psd - Photoshop Bild (Bild)", u"Nächster Nachbar",
       u"Text aus der Zwischenablage %num%", u"*.psd - Photoshop Image (Image)", u"Nearest"},
      {Language::English, Language::German, u"*.tga - Truevision Targa Image", u"Bicubic", u"notes %date%",
       u"*.tga - Truevision Targa Bild", u"Bikubisch"},
      // A method name the user typed is theirs in every face.
      {Language::English, Language::German, u"*.png - Portable Network Graphics", u"Nearest neighbour",
       u"Clipboard Text %num%", u"*.png - Portable Network Graphics", u"Nearest neighbour"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    const std::string path = (folder.path() / "written.twk").string();
    CaptureSettings written(c.written);
    written.SetText(Setting::saveimg_format, c.format);
    written.SetText(Setting::act_sizemethode, c.method);
    written.SetText(Setting::savetxt_name, c.textName);
    KonfigurationSpeichern(written, path);

    WindowUnderTest window(c.loadedIn);
    window.window->Configurations().KonfigurationLaden(QString::fromStdString(path), false);
    const CaptureSettings& shown = window.window->Core().settings;

    MemoryClipboard clipboard;
    ProgramCore windowless(clipboard, c.loadedIn);
    KonfigurationLaden(windowless.settings, path, true, WindowlessConfigurationTarget(windowless));

    EXPECT_EQ(shown.Text(Setting::saveimg_format), c.formatAfter) << Narrow(c.format);
    EXPECT_EQ(shown.Text(Setting::act_sizemethode), c.methodAfter) << Narrow(c.method);
    EXPECT_EQ(shown.Text(Setting::savetxt_name), c.textName);  // a load keeps the loaded template
    EXPECT_EQ(shown.Items(Setting::savetxt_name), DefaultItems(Setting::savetxt_name, c.loadedIn));
    const std::vector<SettingState> inWindow = StateOf(shown);
    const std::vector<SettingState> withoutWindow = StateOf(windowless.settings);
    for (const SettingDescriptor& d : AllSettings()) {
      EXPECT_EQ(inWindow[Index(d.id)], withoutWindow[Index(d.id)]) << d.name << " after " << Narrow(c.format);
    }
  }
}

}  // namespace
}  // namespace tallowin::testing
