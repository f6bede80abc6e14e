/*
 * Window-less counterparts for a run without the main window: a list of start-up warnings built
 * from the settings, and a configuration target whose two routines call into the core.
 */
#include "app/windowless_run.h"

#include <optional>

#include "app/program_core.h"

namespace tallowin {

std::vector<std::string> WindowlessRunWarnings(const CaptureSettings& settings) {
  std::vector<std::string> warnings;
  // The warning is given only when cropping is on and marquee mode is chosen; cropping by fixed
  // margins works without a window.
  if (settings.Flag(Setting::cb_cutimg) && settings.Flag(Setting::rb_cutimg_auswahl)) {
    warnings.push_back(
        "cropping by marquee (rb_cutimg_auswahl) needs the window; without it the crop step is skipped "
        "(choose rb_cutimg_direkt to crop by fixed margins)");
  }
  return warnings;
}

ConfigurationWindow WindowlessConfigurationTarget(ProgramCore& core) {
  ConfigurationWindow target;
  target.sectionLayout = [&core] { core.sectionLayout.Run(std::nullopt); };
  target.applyLanguage = [&core] { core.ApplyLanguageAfterLoad(); };
  return target;
}

}  // namespace tallowin
