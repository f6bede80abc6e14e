/*
 * Copies the first selected history entry back to the clipboard when recopying is switched on. A
 * text entry is looked up in the stored texts by the number in its index cell and then written; an
 * image entry only produces the message that images are not kept. Recopy marks the model as busy
 * for the whole call. The switch for adding texts is turned off during the write and restored
 * afterwards, including when the write throws.
 */
#include "history/history_model.h"

#include <algorithm>

#include "base/integer_text.h"

namespace tallowin {

std::u16string_view RecopyImageMessage(Language language) {
  // One message per language; InLanguage returns the one for the caller's language.
  constexpr PerLanguage<std::u16string_view> kMessage = {
      u"At the moment only texts can be copied to the clipboard again.\r\n"
      u"Older clipboard images are not kept because of their high memory consumption.",
      u"Im Moment können nur Texte erneut zur Zwischenablage hinzugefügt werden.\r\n"
      u"Alter Bilder aus der Zwischenablage werden wegen Ihres hohen Speicherverbrauchs nicht gespeichert.",
  };
  return InLanguage(kMessage, language);
}

RecopyOutcome HistoryModel::Recopy(HistorySwitches& switches, Clipboard& clipboard) {
  // The flag is cleared on every exit: by the catch before it rethrows, or after a normal return.
  recopyInProgress_ = true;
  RecopyOutcome outcome;
  try {
    outcome = RecopyFirstSelected(switches, clipboard);
  } catch (...) {
    recopyInProgress_ = false;
    throw;
  }
  recopyInProgress_ = false;
  return outcome;
}

// The pass caused by the write runs inside WriteClipboardText and may change the
// list, so nothing here refers into entries_ once the write has begun.
RecopyOutcome HistoryModel::RecopyFirstSelected(HistorySwitches& switches, Clipboard& clipboard) {
  if (!switches.RecopyEnabled()) return RecopyOutcome::NothingCopied;
  const auto first = std::find_if(entries_.begin(), entries_.end(), [](const HistoryEntry& e) { return e.selected; });
  if (first == entries_.end()) return RecopyOutcome::NothingCopied;
  if (!first->IsText()) return RecopyOutcome::ShowImageMessage;

  const SharedText text = StoredText(first->index);
  const bool textsAdded = switches.TextsAdded();
  switches.SetTextsAdded(false);
  try {
    if (text) WriteClipboardText(clipboard, text);
  } catch (...) {
    switches.SetTextsAdded(textsAdded);
    throw;
  }
  switches.SetTextsAdded(textsAdded);
  return text ? RecopyOutcome::TextCopied : RecopyOutcome::NothingCopied;
}

SharedText HistoryModel::StoredText(std::u16string_view indexCell) const {
  const std::optional<std::int32_t> index = ParseIntegerText(indexCell);
  // A cell that is not a number, is negative or points past the end gives nullptr (for example "3"
  // with three stored texts), and RecopyFirstSelected then reports NothingCopied.
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= texts_.size()) return nullptr;
  return texts_[static_cast<std::size_t>(*index)];
}

}  // namespace tallowin
