/*
 * Saves, loads and resets the program's settings through an IniDocument. Saving first reads the
 * existing file so that its other lines survive. It then writes every setting, the window geometry
 * and the two exit-save flags, and replaces the file through AtomicFileSink. Loading parses the
 * bytes, applies only values that parse, and then calls the ConfigurationWindow hooks. Both
 * directions walk the settings table window by window in kWalkOrder and name sections through
 * ConfigSection, so a saved file loads back to the same keys. KonfigurationLadenStandard resets
 * values from the descriptors alone and touches no file.
 */
#include "config/configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/errors.h"
#include "settings/setting_values.h"
#include "config/ini_file.h"
#include "base/atomic_file.h"
#include "base/integer_text.h"

namespace tallowin {
namespace {

std::u16string_view WindowLetters(OwningWindow w) {
  switch (w) {
    case OwningWindow::Main:
      return u"PB";
    case OwningWindow::RegexOptions:
      return u"RX";
    case OwningWindow::OutputSettings:
      return u"EA";
  }
  // An out-of-range enum value falls back to the main window's letters.
  return u"PB";
}

std::u16string_view KindLetters(SettingKind k) {
  switch (k) {
    case SettingKind::Flag:
      return u"CH";
    case SettingKind::Choice:
      return u"RB";
    case SettingKind::Text:
      return u"ED";
    case SettingKind::EditableChoice:
      return u"CB";
    case SettingKind::Memo:
      return u"ME";
    case SettingKind::Integer:
      return u"SB";
    case SettingKind::Visibility:
      return u"PA";
    case SettingKind::MenuFlag:
      return u"AS";
  }
  return u"";
}

// Each byte becomes one UTF-16 unit, which is a faithful conversion only for ASCII names.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// The windows in the order the file walks them.
constexpr OwningWindow kWalkOrder[] = {OwningWindow::Main, OwningWindow::RegexOptions, OwningWindow::OutputSettings};

// Missing means nothing is at the name, or a path component is not a folder. Unreadable covers
// every other failure, including something present that is not a regular file.
enum class FileState { Missing, Read, Unreadable };

// The whole file, when it is a regular file (or a link to one) that can be
// read. Anything else at the name (a folder, FIFO, device or socket) is never
// opened: opening a device alone can act on it.
FileState ReadFile(const std::string& path, std::string& bytes) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file passes the check.
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  }
  if (!S_ISREG(info.st_mode)) return FileState::Unreadable;
  int fd;
  do {
    // O_NONBLOCK keeps open from waiting if a FIFO has taken the name since the stat. The fstat
    // below then checks the file actually opened.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  FileState state = FileState::Read;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    state = FileState::Unreadable;
  } else {
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // A read error makes the whole file Unreadable, even though `bytes` may already hold part of
      // it.
      if (n < 0) {
        state = FileState::Unreadable;
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return state;
}

[[noreturn]] void RaiseUnableToWrite(const std::string& path) {
  throw TallowinError("Unable to write to " + path);
}

void ApplyDocument(CaptureSettings& settings, const IniDocument& doc, bool startup, const ConfigurationWindow& window) {
  for (OwningWindow w : kWalkOrder) {
    for (const SettingDescriptor& d : AllSettings()) {
      // Menu flags have no section of their own. Their two entries are read from AS further down.
      if (d.window != w || d.kind == SettingKind::MenuFlag) continue;
      const std::optional<std::u16string> text = doc.Read(ConfigSection(d), Ascii(d.name));
      if (!text) continue;
      // A value that does not parse leaves the setting as it was.
      if (const std::optional<CaptureSettings::Value> value = ParseSettingValue(d.kind, *text)) {
        settings.Set(d.id, *value);  // a scroll bar position is brought into its range here
      }
    }
  }

  const auto readInt = [&doc](std::u16string_view section, std::u16string_view key) -> std::optional<std::int32_t> {
    const std::optional<std::u16string> text = doc.Read(section, key);
    return text ? ParseIntegerText(TrimBlanks(*text)) : std::nullopt;
  };
  WindowGeometry& geometry = settings.Geometry();
  const std::optional<std::int32_t> pf = readInt(u"SP", u"PF");
  // Without a PF key, the current maximized state decides which branch runs.
  const bool maximized = pf ? *pf != 0 : geometry.maximized;
  // When maximized, the PB/PH/PT/PL numbers are not read at all.
  if (maximized) {
    geometry.maximized = true;
    if (startup) {
      if (window.maximizeOnActivate) window.maximizeOnActivate();
    } else if (window.maximizeAtOrigin) {
      window.maximizeAtOrigin();
    }
  } else {
    // Each number only within the screen; there is no lower bound.
    if (auto v = readInt(u"SP", u"PB"); v && *v <= window.screenWidth) geometry.clientWidth = *v;
    if (auto v = readInt(u"SP", u"PH"); v && *v <= window.screenHeight) geometry.clientHeight = *v;
    if (auto v = readInt(u"SP", u"PT"); v && *v <= window.screenHeight) geometry.top = *v;
    if (auto v = readInt(u"SP", u"PL"); v && *v <= window.screenWidth) geometry.left = *v;
    // This is called even when no number passed the screen check.
    if (window.applyGeometry) window.applyGeometry();
  }

  for (Setting s : {Setting::m_konfig_autosave_nie, Setting::m_konfig_autosave_alles}) {
    // Any nonzero number checks the entry. Nothing here keeps the two entries exclusive, so both
    // can end up checked.
    if (auto v = readInt(u"AS", ExitSaveKey(s))) settings.SetFlag(s, *v != 0);
  }
  // These hooks run last, after every value is in place.
  if (window.sectionLayout) window.sectionLayout();
  if (window.applyLanguage) window.applyLanguage();
}

}  // namespace

// Any setting other than m_konfig_autosave_nie maps to "A".
std::u16string_view ExitSaveKey(Setting s) { return s == Setting::m_konfig_autosave_nie ? u"N" : u"A"; }

std::u16string ConfigSection(const SettingDescriptor& d) {
  // For example, a Main-window Flag goes to "PBCH", while a MenuFlag goes to "AS" whatever its
  // window.
  if (d.kind == SettingKind::MenuFlag) return u"AS";
  return std::u16string(WindowLetters(d.window)) + std::u16string(KindLetters(d.kind));
}

void KonfigurationSpeichern(CaptureSettings& settings, const std::string& path, const ConfigurationWindow& window) {
  std::string bytes;
  const FileState state = ReadFile(path, bytes);
  // An existing file that cannot be read is never rewritten, because its other lines would be
  // lost.
  if (state == FileState::Unreadable) RaiseUnableToWrite(path);
  IniDocument doc = state == FileState::Read ? IniDocument::Parse(bytes) : IniDocument();

  for (OwningWindow w : kWalkOrder) {
    for (const SettingDescriptor& d : AllSettings()) {
      if (d.window != w || d.kind == SettingKind::MenuFlag) continue;
      // Write changes the value of an existing key line, or adds the key to its section.
      doc.Write(ConfigSection(d), Ascii(d.name), FormatSettingValue(d.kind, settings.Get(d.id)));
    }
  }
  // The live window's geometry is preferred when the hook is set.
  const WindowGeometry geometry = window.currentGeometry ? window.currentGeometry() : settings.Geometry();
  doc.Write(u"SP", u"PF", geometry.maximized ? u"1" : u"0");
  doc.Write(u"SP", u"PB", DecimalText(geometry.clientWidth));
  doc.Write(u"SP", u"PH", DecimalText(geometry.clientHeight));
  // A position not known yet (no window was shown) is not written.
  if (geometry.top) doc.Write(u"SP", u"PT", DecimalText(*geometry.top));
  if (geometry.left) doc.Write(u"SP", u"PL", DecimalText(*geometry.left));
  for (Setting s : {Setting::m_konfig_autosave_nie, Setting::m_konfig_autosave_alles}) {
    doc.Write(u"AS", ExitSaveKey(s), settings.Flag(s) ? u"1" : u"0");
  }

  const std::string content = doc.Serialize();
  try {
    // A configuration kept elsewhere and linked to (a dotfiles folder) stays
    // linked, and a private one stays private: the file the name leads to is
    // rewritten with its mode and owner, and a hard-linked one in place.
    AtomicFileSink file(path, TargetLinks::Follow);
    file.Put(content);
    file.Commit();
  } catch (const AtomicFileError& e) {
    // The "Cannot create" message is used only when no file existed and the sink failed while
    // creating it. Every other failure gets the generic message.
    if (state == FileState::Missing && e.stage() == AtomicFileError::Stage::Create) {
      throw TallowinError("Cannot create file \"" + path + "\". " + std::strerror(e.error()));
    }
    RaiseUnableToWrite(path);
  }
}

void ApplyConfigurationBytes(CaptureSettings& settings, std::string_view bytes, bool startup,
                             const ConfigurationWindow& window) {
  ApplyDocument(settings, IniDocument::Parse(bytes), startup, window);
}

void KonfigurationLaden(CaptureSettings& settings, const std::string& path, bool startup,
                        const ConfigurationWindow& window) {
  std::string bytes;
  // An empty document yields no keys, but the window hooks still run. For example, maximized then
  // follows geometry.maximized.
  if (ReadFile(path, bytes) != FileState::Read) bytes.clear();  // every value counts as absent
  ApplyConfigurationBytes(settings, bytes, startup, window);
}

void KonfigurationLadenStandard(CaptureSettings& settings, const std::u16string& programFolder) {
  const auto each = [&settings](OwningWindow w, SettingKind kind, auto apply) {
    for (const SettingDescriptor& d : AllSettings()) {
      if (d.window == w && d.kind == kind) apply(d);
    }
  };
  const auto startFlag = [&settings](const SettingDescriptor& d) { settings.SetFlag(d.id, d.startOn); };
  const auto resetText = [&settings](const SettingDescriptor& d) {
    // A descriptor without resetText falls back to its start text.
    settings.SetText(d.id, std::u16string(d.resetText ? *d.resetText : d.StartText()));
  };
  constexpr OwningWindow M = OwningWindow::Main;
  constexpr OwningWindow R = OwningWindow::RegexOptions;
  constexpr OwningWindow O = OwningWindow::OutputSettings;
  each(M, SettingKind::Visibility, startFlag);                                                         // 1
  each(M, SettingKind::Flag, startFlag);                                                               // 2
  each(M, SettingKind::EditableChoice, resetText);                                                     // 3
  // Every Text setting of the main window, i.e. the output folders, becomes the program folder.
  each(M, SettingKind::Text, [&](const SettingDescriptor& d) { settings.SetText(d.id, programFolder); });  // 4
  each(M, SettingKind::Choice, startFlag);                                                             // 5
  each(M, SettingKind::Memo, [&](const SettingDescriptor& d) { settings.SetText(d.id, u""); });       // 6
  each(R, SettingKind::Flag, startFlag);                                                               // 7
  each(R, SettingKind::Text, resetText);
  each(O, SettingKind::EditableChoice, resetText);                                                     // 8
  each(O, SettingKind::Integer, [&](const SettingDescriptor& d) { settings.SetInteger(d.id, d.startInt); });
  each(O, SettingKind::Flag, startFlag);
  each(O, SettingKind::Choice, startFlag);
  // Menu flags come last, after every window's controls.
  each(M, SettingKind::MenuFlag, startFlag);                                                           // 9
}

void ChooseExitSave(CaptureSettings& settings, Setting chosen) {
  settings.SetFlag(Setting::m_konfig_autosave_nie, false);
  settings.SetFlag(Setting::m_konfig_autosave_alles, false);
  // When `chosen` is one of the two entries, exactly one of them ends up checked.
  settings.SetFlag(chosen, true);
}

}  // namespace tallowin
