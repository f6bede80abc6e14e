/*
 * Builds the program core. The constructor gives the pipeline pointers to the core's own settings,
 * state and models, then adds the replacement rows, the expression replacer, an image-actions
 * adapter and a language getter. It registers the core's language routines before any window can
 * add its own, and routes clipboard changes and late values into the pipeline. AttachReactions
 * connects setting changes to the quality link, the history, the expression modifiers, the error
 * display and the text-file code page. ApplySettingAssignment handles one command-line KEY=VALUE
 * text.
 */
#include "app/program_core.h"

#include "app/regex_options_logic.h"
#include "image/image_output.h"
#include "settings/setting_values.h"
#include "lang/settings_language.h"

#include "base/integer_text.h"
#include "text/text_file_writer.h"
#include "base/utf.h"

namespace tallowin {
namespace {

// Cropping and resizing by the image steps, saving through the format library.
class CoreImageActions final : public ImageStepActions {
 public:
  // Holds only references to core members (steps, format registry, settings), so the core that
  // creates this adapter keeps them alive for it.
  CoreImageActions(ImageSteps& steps, ImageFormatRegistry& formats, const CaptureSettings& settings)
      : steps_(steps), formats_(formats), settings_(settings) {}
  std::optional<PictureWork> PlanCrop(const RasterImage& picture) override {
    std::optional<CropPlan> plan = steps_.PlanCrop(picture);
    if (!plan) return std::nullopt;
    // The crop plan is moved into the returned work, so the work can run later through RunWork
    // without asking the steps again; no plan means the step is skipped.
    return [plan = std::move(*plan)](const SharedRaster& p) { return ApplyCrop(p, plan); };
  }
  std::optional<PictureWork> PlanResize(const RasterImage& picture) override {
    std::optional<ResizePlan> plan = steps_.PlanResize(picture);
    if (!plan) return std::nullopt;
    return [plan = *plan](const SharedRaster& p) { return ApplyResize(p, plan); };
  }
  void NewerContentArrived(bool cropsPicture) override { steps_.NewerContentArrived(cropsPicture); }
  // Pushes the current output settings into the format registry before a save, so PlanSave works
  // with the options in force at that moment.
  void PushOutputOptions() override { AusgabeWerteSetzen(settings_, formats_); }
  PictureSave PlanSave(std::u16string_view path) override { return PrepareRasterSave(formats_, path); }

 private:
  ImageSteps& steps_;
  ImageFormatRegistry& formats_;
  const CaptureSettings& settings_;
};

}  // namespace

ProgramCore::ProgramCore(Clipboard& clipboard, Language language)
    : language(language), settings(language), views(language), clipboard_(clipboard) {
  // RequiredParts fills only the six mandatory pointers; the optional parts are set one by one
  // below before the pipeline copies the whole struct.
  PipelineParts parts = RequiredParts(settings, clipboard_, state, details, views, history);
  parts.replacementRows = &replacementTable.Rows();
  parts.regex = &regexReplace;
  imageActions_ = std::make_unique<CoreImageActions>(imageSteps, imageFormats, settings);
  // The language is read through a callback at each pass, so a switch made after construction
  // still reaches the pipeline's tab texts and history entries.
  parts.language = [this] { return CurrentLanguage(); };
  parts.images = imageActions_.get();
  pipeline = std::make_unique<CapturePipeline>(parts);
  // The parameter shadows the member in this body, so this line uses the start language, and the
  // switch object itself is reached through this->language.
  regex.language = language;
  this->language.Register(LanguageWindow::Tprog, [this](Language now, TemplateTexts templates) {
    regex.language = now;
    FollowLanguage(settings, OwningWindow::Main, now, templates);
  });
  this->language.Register(LanguageWindow::Teinstausgabe, [this](Language now, TemplateTexts templates) {
    FollowLanguage(settings, OwningWindow::OutputSettings, now, templates);
  });
  this->language.Register(LanguageWindow::Teinstregex, [this](Language now, TemplateTexts templates) {
    FollowLanguage(settings, OwningWindow::RegexOptions, now, templates);
  });
  AttachReactions();
  // The handlers are set only after the pipeline exists, so no clipboard change can reach an empty
  // pointer.
  clipboard_.SetChangeHandler([this] { pipeline->ProcessClipboardChange(); });
  clipboard_.SetLateValuesHandler([this](Clipboard& whole) { pipeline->CompleteDetails(whole); });
}

void ProgramCore::AttachReactions() {
  AttachQualityLink(settings);
  AttachHistoryReactions(settings, history, views);
  AttachModifierReactions(settings, regex.engineDefaults);
  regexErrors.AttachTo(settings);
  // A click on an encoding button sets the code page of the next text file.
  for (Setting button : GroupMembers(RadioGroup::TextEncoding)) {
    // The reaction runs on any change of the button, including when it turns off. The flag check
    // lets only the button that was turned on set the code page.
    settings.AttachReaction(button, [this, button] {
      if (!settings.Flag(button)) return;
      if (auto codePage = CodePageForEncodingButton(Describe(button).name)) state.textFileCodePage = *codePage;
    });
  }
}

void ProgramCore::ReportRegexError(std::u16string_view message) {
  regexErrors.RegExFehlerInMemoMarkieren(message);
  if (onRegexError) onRegexError(message);
}

// Switching to the language already current runs every registered routine in registration order,
// so the core's parts update before the windows' own parts.
void ProgramCore::ApplyLanguageAfterLoad() { language.SwitchLanguage(language.Current(), TemplateTexts::Keep); }

void ProgramCore::FinishStartup(const std::u16string& programFolder) {
  sectionLayout.Run(std::nullopt);
  settings.SetText(Setting::saveimg_ordner, programFolder);
  settings.SetText(Setting::savetxt_ordner, programFolder);
  state.textFileCounter = 0;
  state.imageFileCounter = 0;
}

std::string ApplySettingAssignment(CaptureSettings& settings, std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  // The text is split at the first '=', so a value may itself contain '='. For example,
  // "act_ers_text_suchen=a=b" sets the text to "a=b".
  if (eq == std::string_view::npos) return "expected KEY=VALUE, got \"" + std::string(assignment) + "\"";
  const std::string_view key = assignment.substr(0, eq);
  const std::u16string value = Utf8ToUtf16(assignment.substr(eq + 1));
  const std::optional<Setting> setting = FindSetting(key);
  if (!setting) return "unknown setting \"" + std::string(key) + "\"";
  const SettingDescriptor& d = Describe(*setting);
  const std::optional<CaptureSettings::Value> parsed = ParseSettingValue(d.kind, value);
  if (!parsed) return "\"" + std::string(key) + "\" takes a whole number, got \"" + Utf16ToUtf8(value) + "\"";
  settings.Set(*setting, *parsed);
  return {};
}

}  // namespace tallowin
