/*
 * Keeps the expression engine's defaults in step with the regex option settings. Each of the five
 * modifier boxes is paired with its engine modifier, and a reaction copies a box's flag into the
 * defaults whenever the box changes. ApplyRegexOptions copies all the boxes and the three
 * character lists at once. RestoreRegexOptionDefaults resets the same settings to their described
 * start values.
 */
#include "app/regex_options_logic.h"

#include <utility>

namespace tallowin {
namespace {

constexpr std::pair<Setting, RegexModifier> kModifierBoxes[] = {
    {Setting::cb_caseinsensitive_i, kModifierI}, {Setting::cb_multiline_m, kModifierM},
    {Setting::cb_singleline_s, kModifierS},      {Setting::cb_greedymode_g, kModifierG},
    {Setting::cb_whitespacecomments_x, kModifierX},
};

constexpr Setting kCharacterLists[] = {Setting::zk_word, Setting::zk_space, Setting::zk_lineseparators};

void CopyModifier(const CaptureSettings& settings, EngineDefaults& defaults, Setting box, RegexModifier modifier) {
  defaults.SetModifier(modifier, settings.Flag(box));
}

}  // namespace

void AttachModifierReactions(CaptureSettings& settings, EngineDefaults& defaults) {
  for (const auto& [box, modifier] : kModifierBoxes) {
    // The box and the modifier are captured as copies for each reaction; settings and defaults are
    // captured by reference, so both must outlive the reactions.
    settings.AttachReaction(box, [&settings, &defaults, box = box, modifier = modifier] {
      CopyModifier(settings, defaults, box, modifier);
    });
  }
}

void ApplyRegexOptions(const CaptureSettings& settings, EngineDefaults& defaults) {
  StringUserToComp(settings.Text(Setting::zk_space));
  for (const auto& [box, modifier] : kModifierBoxes) CopyModifier(settings, defaults, box, modifier);
  defaults.wordChars = StringUserToComp(settings.Text(Setting::zk_word));
  defaults.spaceChars = StringUserToComp(settings.Text(Setting::zk_space));
  defaults.lineSeparators = StringUserToComp(settings.Text(Setting::zk_lineseparators));
}

void RestoreRegexOptionDefaults(CaptureSettings& settings) {
  for (const auto& [box, modifier] : kModifierBoxes) settings.SetFlag(box, Describe(box).startOn);
  // The same three lists that ApplyRegexOptions converts are reset here, each to its descriptor's
  // start text.
  for (Setting list : kCharacterLists) settings.SetText(list, std::u16string(Describe(list).StartText()));
}

}  // namespace tallowin
