/*
 * Describes every capture setting in one compile-time table and keeps a session's live values.
 * BuildTable pushes one descriptor per setting through small helper constructors, and static
 * assertions check that each row sits at the index of its identifier, so Describe needs no map.
 * CaptureSettings takes its start values and item lists from those rows for one language. Every
 * setter ends in Store, which runs the setting's attached reactions and then the observers, and
 * only on a real change. An ObserverHandle keeps a weak link to the observer list and drops its
 * own entry on Reset, so a handle may outlive the settings.
 */
#include "settings/capture_settings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "base/integer_text.h"

namespace tallowin {
namespace {

// The setting names come from the same TALLOWIN_SETTINGS list as the enum. Name i therefore
// belongs to the identifier with index i.
constexpr std::string_view kNames[] = {
#define TALLOWIN_SETTING_NAME(name) #name,
    TALLOWIN_SETTINGS(TALLOWIN_SETTING_NAME)
#undef TALLOWIN_SETTING_NAME
};
// A name for each identifier: a mismatch here would shift every later lookup by FindSetting.
static_assert(std::size(kNames) == kSettingCount);

using S = Setting;
using K = SettingKind;
using W = OwningWindow;

// Fills the fields every row needs. The name is taken from kNames, so a row's name can never
// disagree with its identifier.
constexpr SettingDescriptor Base(S id, K kind, W window) {
  SettingDescriptor d{};
  d.id = id;
  d.name = kNames[Index(id)];
  d.kind = kind;
  d.window = window;
  return d;
}

// Panels are visibility settings of the main window. Here `shown` is the start state.
constexpr SettingDescriptor Panel(S id, bool shown) {
  SettingDescriptor d = Base(id, K::Visibility, W::Main);
  d.startOn = shown;
  return d;
}

// Flags, menu flags and radio choices all store a bool. The group matters only for choices, where
// SetFlag uses it to switch the other members off.
constexpr SettingDescriptor Bool(S id, K kind, W window, bool on, RadioGroup group = RadioGroup::None) {
  SettingDescriptor d = Base(id, kind, window);
  d.startOn = on;
  d.group = group;
  return d;
}

// Only the first language column gets the start text. InEachLanguage overwrites the whole row for
// texts that differ per language.
constexpr SettingDescriptor TextOf(S id, K kind, W window, std::u16string_view text, InputFilter filter = InputFilter::None) {
  SettingDescriptor d = Base(id, kind, window);
  d.startText[0] = text;
  d.filter = filter;
  return d;
}

// A text that reads differently per language and follows a switch as `follow` says.
constexpr SettingDescriptor InEachLanguage(SettingDescriptor d, const Term& start, LanguageFollow follow,
                                          std::u16string_view reset) {
  // Replaces the whole start row set by TextOf, so every language column gets its own start text.
  d.startText = start;
  d.follow = follow;
  d.resetText = reset;
  return d;
}

// Texts and item lists that read differently per language, one row per text.
constexpr Term kImageFormatStart = {u"*.jpg - JPEG-Image", u"*.jpg - JPEG-Bild"};
// The term list for the image format setting, used by the Words follow mode.
constexpr Term kImageWords[] = {kImageWord};
// Three file-name templates per language. Row 0 is the start text and reset text, and all three
// are the setting's items.
constexpr Term kImageNames[] = {{u"Clipboard Image %num%", u"Bild aus der Zwischenablage %num%"},
                                {u"Clipboard Image %date% %time%", u"Bild aus der Zwischenablage %date% %time%"},
                                {u"%date% %time%", u"%date% %time%"}};
constexpr Term kTextNames[] = {{u"Clipboard Text %num%", u"Text aus der Zwischenablage %num%"},
                               {u"Clipboard Text %date% %time%", u"Text aus der Zwischenablage %date% %time%"},
                               {u"%date% %time%", u"%date% %time%"}};
// One row per scaling method, in the order FilterFromName reads them: bicubic, bilinear, nearest.
constexpr Term kMethods[] = {{u"Bicubic", u"Bikubisch"}, {u"Bilinear", u"Bilinear"}, {u"Nearest", u"Nächster Nachbar"}};

// Item lists that read the same in every language.
constexpr std::u16string_view kTextFormats[] = {u".txt", u".log", u".php", u".htm", u".html"};
// Offered widths and heights in pixels. The field itself accepts any digits (DigitsOnly), not just
// these values.
constexpr std::u16string_view kImageSizes[] = {u"100",  u"240",  u"320",  u"480",  u"600",  u"640",  u"720",
                                               u"768",  u"800",  u"864",  u"1024", u"1152", u"1280", u"1366",
                                               u"1440", u"1600", u"1792", u"1920", u"2048"};
constexpr std::u16string_view kMargins[] = {u"0", u"10", u"25", u"50", u"75", u"100", u"250", u"500", u"1000"};
constexpr std::u16string_view kQualities[] = {u"100", u"90", u"85", u"80", u"75",
                                              u"70",  u"60", u"40", u"20", u"1"};

// Fixed items that read the same in every language. The other overload fills itemsByLanguage
// instead, and DefaultItems prefers that list when it is not empty.
constexpr SettingDescriptor WithItems(SettingDescriptor d, std::span<const std::u16string_view> items) {
  d.items = items;
  return d;
}

constexpr SettingDescriptor WithItems(SettingDescriptor d, std::span<const Term> items) {
  d.itemsByLanguage = items;
  return d;
}

using Table = std::array<SettingDescriptor, kSettingCount>;

// Rows must be pushed in exactly the order of the Setting enum. InControlOrder checks this at
// compile time, so reordering a push breaks the build instead of the lookups.
constexpr Table BuildTable() {
  constexpr W M = W::Main;
  constexpr W O = W::OutputSettings;
  constexpr W R = W::RegexOptions;
  constexpr auto Cut = RadioGroup::CutMode;
  constexpr auto Enc = RadioGroup::TextEncoding;
  constexpr auto Name = InputFilter::FileNamePart;
  constexpr auto Folder = InputFilter::FolderPath;
  constexpr auto Digits = InputFilter::DigitsOnly;

  Table t{};
  std::size_t n = 0;
  // Writes past the end are dropped but still counted, so a wrong count is caught below without
  // undefined behaviour in a constant expression.
  const auto push = [&t, &n](const SettingDescriptor& d) {
    if (n < t.size()) t[n] = d;
    ++n;
  };
  // Panels: every section body starts hidden; everything else is shown.
  for (S p : {S::Panel1, S::Panel2, S::Panel6, S::Panel7, S::Panel3, S::Panel4, S::Panel8, S::Panel9, S::pa001a,
              S::pa006b, S::pa_saveimg, S::pa006a, S::pa005b, S::pa_resizeimg, S::pa005a, S::pa003b, S::pa_savetxt,
              S::pa003a, S::pa002b, S::pa_textadd, S::pa002a, S::pa001b, S::pa_suchenersetzen, S::pa004b,
              S::pa_cutimg, S::pa004a, S::Panel5, S::Panel10, S::Panel11}) {
    // The six "b" panels are the section bodies and start hidden. Every other panel in the list
    // starts shown.
    const bool body = p == S::pa001b || p == S::pa002b || p == S::pa003b || p == S::pa004b || p == S::pa005b ||
                      p == S::pa006b;
    push(Panel(p, !body));
  }

  push(Bool(S::cb_history_txt, K::Flag, M, true));
  push(Bool(S::cb_history_img, K::Flag, M, true));
  push(Bool(S::cb_history_dblclick, K::Flag, M, true));
  push(Bool(S::cb_suchenersetzen, K::Flag, M, false));
  // The image format's items are not fixed: itemsFromImageFormats makes DefaultItems ask the
  // registered provider. Its start text follows a language switch word by word, using kImageWords.
  SettingDescriptor format = InEachLanguage(TextOf(S::saveimg_format, K::EditableChoice, M, {}, Name),
                                            kImageFormatStart, LanguageFollow::Words, kImageFormatStart[0]);
  format.itemsFromImageFormats = true;
  format.terms = kImageWords;
  push(format);
  push(WithItems(InEachLanguage(TextOf(S::saveimg_name, K::EditableChoice, M, {}, Name), kImageNames[0],
                                LanguageFollow::Template, kImageNames[0][0]),
                 kImageNames));
  push(TextOf(S::saveimg_ordner, K::Text, M, u"", Folder));
  push(Bool(S::save_img_vorher, K::Flag, M, false));
  push(Bool(S::save_img_nachher, K::Flag, M, true));
  push(Bool(S::cb_saveimg, K::Flag, M, false));
  push(WithItems(TextOf(S::act_sizebenutzer_x, K::EditableChoice, M, u"640", Digits), kImageSizes));
  push(WithItems(TextOf(S::act_sizebenutzer_y, K::EditableChoice, M, u"480", Digits), kImageSizes));
  push(Bool(S::act_resizeimg_prop, K::Flag, M, true));
  push(Bool(S::cb_resizeimg, K::Flag, M, false));
  push(WithItems(TextOf(S::savetxt_format, K::EditableChoice, M, u".txt", Name), kTextFormats));
  push(WithItems(InEachLanguage(TextOf(S::savetxt_name, K::EditableChoice, M, {}, Name), kTextNames[0],
                                LanguageFollow::Template, kTextNames[0][0]),
                 kTextNames));
  push(TextOf(S::savetxt_ordner, K::Text, M, u"", Folder));
  push(Bool(S::cb_savetxt, K::Flag, M, false));
  push(TextOf(S::act_textadd_vorne, K::Memo, M, u""));
  push(TextOf(S::act_textadd_hinten, K::Memo, M, u""));
  push(Bool(S::cb_textadd, K::Flag, M, false));
  push(TextOf(S::act_ers_text_suchen, K::Memo, M, u""));
  push(TextOf(S::act_ers_text_ersetzen, K::Memo, M, u""));
  push(Bool(S::act_ers_text_suchen_regex, K::Flag, M, false));
  push(Bool(S::act_ers_casesensitive, K::Flag, M, true));
  push(Bool(S::act_ers_text_ersetzen_regex, K::Flag, M, false));
  push(Bool(S::cb_se_mehrfach, K::Flag, M, false));
  // The two cut modes form one radio group, and the selection mode starts selected.
  push(Bool(S::rb_cutimg_auswahl, K::Choice, M, true, Cut));
  push(Bool(S::rb_cutimg_direkt, K::Choice, M, false, Cut));
  for (S margin : {S::act_zuschlinks, S::act_zuschrechts, S::act_zuschoben, S::act_zuschunten}) {
    push(WithItems(TextOf(margin, K::EditableChoice, M, u"0", Digits), kMargins));
  }
  push(Bool(S::cb_cutimg, K::Flag, M, false));
  push(Bool(S::m_konfig_autosave_nie, K::MenuFlag, M, true));
  push(Bool(S::m_konfig_autosave_alles, K::MenuFlag, M, false));

  // The quality text and ScrollBar1 show the same value. AttachQualityLink keeps them in step, and
  // both start at 90.
  push(WithItems(TextOf(S::out_quality, K::EditableChoice, O, u"90", InputFilter::Quality), kQualities));
  // Only Integer rows set a range. SetInteger clamps to 1..100 here; for example, 150 is stored as
  // 100.
  SettingDescriptor bar = Base(S::ScrollBar1, K::Integer, O);
  bar.startInt = 90;
  bar.minInt = 1;
  bar.maxInt = 100;
  push(bar);
  push(Bool(S::progressivaktiv, K::Flag, O, true));
  for (S rb : {S::rb_ansi, S::rb_utf7, S::rb_utf8, S::rb_beibehalten, S::rb_utf7ansi, S::rb_utf16le, S::rb_utf_be,
               S::rb_utf32le, S::rb_utf32be}) {
    // Nine encoding choices in one group. Only rb_beibehalten starts on, so exactly one member is
    // on at start.
    push(Bool(rb, K::Choice, O, rb == S::rb_beibehalten, Enc));
  }
  push(Bool(S::act_sizehochquerformat, K::Flag, O, true));
  push(Bool(S::act_sizekleiner, K::Flag, O, true));
  push(Bool(S::act_sizebigger, K::Flag, O, true));
  // The scaling method follows a language switch by name. kMethods serves both as items and as
  // terms, in the order FilterFromName reads them.
  SettingDescriptor method = WithItems(InEachLanguage(TextOf(S::act_sizemethode, K::EditableChoice, O, {}),
                                                     kMethods[0], LanguageFollow::Names, kMethods[0][0]),
                                      kMethods);
  method.terms = kMethods;
  push(method);

  push(Bool(S::cb_caseinsensitive_i, K::Flag, R, false));
  push(Bool(S::cb_multiline_m, K::Flag, R, false));
  push(Bool(S::cb_singleline_s, K::Flag, R, true));
  push(Bool(S::cb_greedymode_g, K::Flag, R, true));
  push(Bool(S::cb_whitespacecomments_x, K::Flag, R, false));
  // The zk_ texts are regex character classes edited as plain text. The $-codes in the next two
  // rows are kept literally as they are here.
  push(TextOf(S::zk_word, K::Text, R, u"0123456789aäbcdefghijklmnoöpqrsßtuüvwxyzAÄBCDEFGHIJKLMNOÖPQRSTUÜVWXYZ_"));
  push(TextOf(S::zk_space, K::Text, R, u" $9$A$D$C"));
  push(TextOf(S::zk_lineseparators, K::Text, R, u"$d$a$b$c$85$2028$2029"));
  // One row too many or too few leaves a row default-made: the order check sees it.
  if (n != t.size()) t[0] = SettingDescriptor{};
  // A wrong row count has emptied row 0, so the static_assert below fails instead of the table
  // shipping with a gap.
  return t;
}

// Built at compile time, so no setting is read before its table exists.
constexpr Table kTable = BuildTable();

// Every row stands at the index of its identifier, so the table is in control
// order (the configuration writer and reader walk it) and Describe() is one lookup.
constexpr bool InControlOrder(const Table& t) {
  // Checks both the identifier and the name, catching a row pushed out of order as well as a
  // default-made row.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (Index(t[i].id) != i || t[i].name != kNames[i]) return false;
  }
  return true;
}
static_assert(InControlOrder(kTable), "the settings table must list every setting once, in control order");

const Table& TableRows() { return kTable; }

}  // namespace

// All rows in control order, the order the configuration writer and reader walk.
std::span<const SettingDescriptor> AllSettings() { return TableRows(); }

// Constant-time lookup, valid because of InControlOrder.
const SettingDescriptor& Describe(Setting s) { return TableRows()[Index(s)]; }

// Linear search by exact, case-sensitive name. It returns empty for an unknown name, including an
// empty one.
std::optional<Setting> FindSetting(std::string_view name) {
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    if (kNames[i] == name) return static_cast<Setting>(i);
  }
  return std::nullopt;
}

// Members come back in table order. RadioGroup::None yields nothing, so plain flags never switch
// one another off.
std::vector<Setting> GroupMembers(RadioGroup group) {
  std::vector<Setting> members;
  if (group == RadioGroup::None) return members;
  for (const SettingDescriptor& d : TableRows()) {
    if (d.group == group) members.push_back(d.id);
  }
  return members;
}

namespace {
// Stays null until SetImageFormatItemsProvider is called. Until then the image format setting gets
// an empty item list.
ImageFormatItemsProvider imageFormatItems = nullptr;
}  // namespace

void SetImageFormatItemsProvider(ImageFormatItemsProvider provider) { imageFormatItems = provider; }

// Per-language items take precedence over fixed items. A setting with neither gets an empty list.
std::vector<std::u16string> DefaultItems(Setting s, Language language) {
  const SettingDescriptor& d = Describe(s);
  if (d.itemsFromImageFormats) return imageFormatItems ? imageFormatItems(language) : std::vector<std::u16string>{};
  if (!d.itemsByLanguage.empty()) {
    std::vector<std::u16string> items;
    for (const Term& item : d.itemsByLanguage) items.emplace_back(InLanguage(item, language));
    return items;
  }
  return {d.items.begin(), d.items.end()};
}

// Reads start values for the given language only. Switching language later does not re-read them
// here.
CaptureSettings::CaptureSettings(Language language)
    : values_(kSettingCount), items_(kSettingCount), reactions_(kSettingCount) {
  for (const SettingDescriptor& d : TableRows()) {
    const std::size_t i = Index(d.id);
    if (d.IsBool()) {
      values_[i] = d.startOn;
    } else if (d.IsText()) {
      values_[i] = std::u16string(d.StartText(language));
    } else {
      values_[i] = d.startInt;
    }
    items_[i] = DefaultItems(d.id, language);
  }
}

// The accessors expect a setting of the matching kind. Asking for the wrong kind makes std::get
// throw bad_variant_access.
bool CaptureSettings::Flag(Setting s) const { return std::get<bool>(values_[Index(s)]); }

const std::u16string& CaptureSettings::Text(Setting s) const { return std::get<std::u16string>(values_[Index(s)]); }

std::int32_t CaptureSettings::Integer(Setting s) const { return std::get<std::int32_t>(values_[Index(s)]); }

// Turning a choice on first switches every other group member off, each through its own Store, so
// reactions fire in that order. For example, setting rb_utf8 on while rb_beibehalten is on:
// rb_beibehalten is stored false and notifies, the other members are already false and stay
// silent, then rb_utf8 is stored. The recursive calls pass false, so they do not recurse further.
bool CaptureSettings::SetFlag(Setting s, bool on) {
  const SettingDescriptor& d = Describe(s);
  assert(d.IsBool());
  if (d.kind == SettingKind::Choice && on && !Flag(s)) {
    for (Setting other : GroupMembers(d.group)) {
      if (other != s) SetFlag(other, false);
    }
  }
  return Store(s, on);
}

bool CaptureSettings::SetText(Setting s, std::u16string text) {
  assert(Describe(s).IsText());
  return Store(s, std::move(text));
}

// Rows without a range (minInt not below maxInt, as in a default-made row) are stored unclamped.
bool CaptureSettings::SetInteger(Setting s, std::int32_t value) {
  const SettingDescriptor& d = Describe(s);
  assert(d.kind == SettingKind::Integer);
  if (d.minInt < d.maxInt) value = std::clamp(value, d.minInt, d.maxInt);
  return Store(s, value);
}

// Dispatches on the alternative held, so a value of one kind goes through that kind's setter and
// its checks.
bool CaptureSettings::Set(Setting s, const Value& value) {
  if (const bool* b = std::get_if<bool>(&value)) return SetFlag(s, *b);
  if (const std::u16string* t = std::get_if<std::u16string>(&value)) return SetText(s, *t);
  return SetInteger(s, std::get<std::int32_t>(value));
}

void CaptureSettings::SetItems(Setting s, std::vector<std::u16string> items) { items_[Index(s)] = std::move(items); }

// Reactions accumulate and are never removed. Attaching the same link twice runs it twice.
void CaptureSettings::AttachReaction(Setting s, Reaction reaction) {
  reactions_[Index(s)].push_back(std::move(reaction));
}

// Handle id 0 marks an empty handle (see Reset), so ids in use are non-zero.
ObserverHandle CaptureSettings::AddObserver(Observer observer) {
  const int id = nextObserverHandle_++;
  observers_->emplace_back(id, std::move(observer));
  return ObserverHandle(observers_, id);
}

// The moved-from handle gets id 0, so resetting it does not remove the observer now owned by this
// handle.
ObserverHandle::ObserverHandle(ObserverHandle&& other) noexcept
    : entries_(std::move(other.entries_)), id_(std::exchange(other.id_, 0)) {}

// Releases this handle's own observer before taking over the other's.
ObserverHandle& ObserverHandle::operator=(ObserverHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    entries_ = std::move(other.entries_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

// If the settings object is already gone, the lock fails and there is nothing to erase. The handle
// is emptied either way.
void ObserverHandle::Reset() {
  if (id_ == 0) return;
  if (const std::shared_ptr<Entries> entries = entries_.lock()) {
    std::erase_if(*entries, [id = id_](const auto& entry) { return entry.first == id; });
  }
  entries_.reset();
  id_ = 0;
}

// Equal values end here without notifying. This is what stops linked reactions, such as the
// quality link, from calling each other forever.
bool CaptureSettings::Store(Setting s, Value value) {
  Value& slot = values_[Index(s)];
  if (slot == value) return false;
  slot = std::move(value);
  Changed(s);
  return true;
}

// Reactions run before observers, so observers see the settings after the reactions have brought
// dependent values into step.
void CaptureSettings::Changed(Setting s) {
  // Copies: a reaction or observer may attach further ones or change other settings.
  const std::vector<Reaction> reactions = reactions_[Index(s)];
  for (const Reaction& r : reactions) r();
  const auto observers = *observers_;
  for (const auto& [handle, observer] : observers) observer(s);
}

// The two reactions call each other but settle. For example, typing "150" parses to 150, which is
// clamped to 100 on ScrollBar1; the bar writes "100", which parses back to 100, and Store sees no
// change. When the text yields no value (for example, if it is empty), the bar keeps its value.
void AttachQualityLink(CaptureSettings& settings) {
  settings.AttachReaction(Setting::ScrollBar1, [&settings] {
    settings.SetText(Setting::out_quality, DecimalText(settings.Integer(Setting::ScrollBar1)));
  });
  settings.AttachReaction(Setting::out_quality, [&settings] {
    if (auto value = ParseIntegerText(settings.Text(Setting::out_quality))) {
      settings.SetInteger(Setting::ScrollBar1, *value);
    }
  });
}

}  // namespace tallowin
