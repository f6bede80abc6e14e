/*
 * Drives Session over in-memory clipboard backends with no window. A factory given to the
 * constructor builds the backend. Start processes what is already on the clipboard and then
 * finishes start-up, and each later change runs one capture pass with the settings held in Core().
 * The tests cover the capture switch and its observers, start assignments reported to an
 * ErrorSink, and the optional marquee dialog. They also cover when start configurations load
 * relative to the first pass and FaceReady, and which files StartConfigurations lists.
 */
#include "desktop/session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf.h"
#include "clipboard/memory_backend.h"
#include "clipboard/memory_clipboard.h"

namespace tallowin::testing {
namespace {

class RecordingErrors : public ErrorSink {
 public:
  // Keeps every message in arrival order so tests can compare them by index.
  void ShowError(std::string_view message) override { messages.emplace_back(message); }
  std::vector<std::string> messages;
};

// Hands back scripted margins and counts the pictures it was shown.
class ScriptedMarquee : public MarqueeDialog {
 public:
  void Withdraw() override { ++withdrawn; }
  // Always returns the same four margin texts; on a 6-pixel-wide picture they leave a cutout 4
  // pixels wide.
  std::optional<MarginTexts> ChooseCutout(const RasterImage&) override {
    ++shown;
    return MarginTexts{u"1", u"1", u"0", u"0"};
  }
  int shown = 0;
  int withdrawn = 0;
};

RasterImage Picture(int width, int height) {
  RasterImage r = CreateRaster(width, height);
  // Fills each byte with its index, wrapping at 256, so the pixel data is not uniform.
  for (std::size_t i = 0; i < r.pixels.size(); ++i) r.pixels[i] = static_cast<std::uint8_t>(i);
  return r;
}

// A session over an in-memory clipboard: no window, no display.
class SessionTest : public ::testing::Test {
 protected:
  // `present`: text on the clipboard before the session joins it.
  Session& Make(std::vector<std::string> assignments = {}, std::u16string present = {}) {
    SessionOptions options;
    options.programFolder = u"/session-test-folder/";
    options.assignments = std::move(assignments);
    session = std::make_unique<Session>(
        std::move(options),
        [this, &present] {
          auto made = std::make_unique<MemoryBackend>();
          if (!present.empty()) made->PlaceTextFromOtherProgram(present);
          // A plain pointer to the backend the session owns, used to place and read content in
          // tests.
          board = made.get();
          return made;
        },
        errors);
    return *session;
  }

  RecordingErrors errors;
  MemoryBackend* board = nullptr;
  std::unique_ptr<Session> session;
};

TEST_F(SessionTest, StartProcessesTheContentPresentThenFinishesStartUp) {
  Session& s = Make({}, u"there before");
  // Changed before Start to show that finishing start-up puts the program folder into both save
  // folders.
  s.Core().settings.SetText(Setting::savetxt_ordner, u"/elsewhere/");
  EXPECT_TRUE(s.Core().history.Entries().empty());

  s.Start();
  ASSERT_EQ(s.Core().history.Entries().size(), 1u);
  EXPECT_EQ(s.Core().views.Text(), u"there before\r\n");
  EXPECT_EQ(s.Core().settings.Text(Setting::savetxt_ordner), u"/session-test-folder/");
  EXPECT_EQ(s.Core().settings.Text(Setting::saveimg_ordner), u"/session-test-folder/");

  s.Start();  // once only
  EXPECT_EQ(s.Core().history.Entries().size(), 1u);
}

TEST_F(SessionTest, ACopyRunsOneCapturePassThatWritesBack) {
  Session& s = Make({"cb_textadd=1", "act_textadd_vorne=[", "act_textadd_hinten=]"});
  s.Start();
  board->PlaceTextFromOtherProgram(u"copied");
  EXPECT_EQ(board->ReadText(), u"[copied]");
  EXPECT_EQ(s.Board().ReadText(), u"[copied]");
  // Writing the bracketed text back raises its own change notification; the suppress counter
  // absorbs it and is back at zero, so one pass and one history entry result.
  EXPECT_EQ(s.Core().state.suppress.Value(), 0) << "the write-back's own notification was absorbed";
  EXPECT_EQ(s.Core().history.Entries().size(), 1u);
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SessionTest, TheCaptureSwitchGatesPassesAndTellsEachRealChange) {
  Session& s = Make({"cb_textadd=1", "act_textadd_vorne=>"});
  s.Start();
  std::vector<bool> told;
  CaptureSwitch::Subscription watching = s.Capture().Observe([&told](bool on) { told.push_back(on); });

  // The second Set(false) is no change, so observers hear only false and, after Toggle, true.
  s.Capture().Set(false);
  s.Capture().Set(false);
  board->PlaceTextFromOtherProgram(u"left alone");
  EXPECT_EQ(board->ReadText(), u"left alone");
  EXPECT_FALSE(s.Core().state.captureActive);

  s.Capture().Toggle();
  board->PlaceTextFromOtherProgram(u"taken");
  EXPECT_EQ(board->ReadText(), u">taken");
  EXPECT_EQ(told, (std::vector<bool>{false, true}));

  watching.Reset();
  s.Capture().Set(false);
  EXPECT_EQ(told.size(), 2u) << "an ended observation is not told";
}

TEST_F(SessionTest, AnObserverMayEndItsOwnObservationWhileTold) {
  Session& s = Make();
  int calls = 0;
  CaptureSwitch::Subscription first;
  // The first observer ends its own subscription while being told. The first Set reaches both
  // observers and the second reaches only the second one: three calls in all.
  first = s.Capture().Observe([&](bool) {
    ++calls;
    first.Reset();
  });
  CaptureSwitch::Subscription second = s.Capture().Observe([&](bool) { ++calls; });
  s.Capture().Set(false);
  s.Capture().Set(true);
  EXPECT_EQ(calls, 3);
}

TEST_F(SessionTest, BadStartAssignmentsGoToTheErrorSinkAndTheRestStillApply) {
  // One unknown key, one entry without '=' and one non-number for a flag; the errors come in this
  // order, and cb_textadd=1 still applies.
  Session& s = Make({"no_such_key=1", "cb_textadd=1", "cb_textadd", "cb_savetxt=x"});
  s.Start();
  EXPECT_TRUE(s.Core().settings.Flag(Setting::cb_textadd));
  ASSERT_EQ(errors.messages.size(), 3u);
  EXPECT_EQ(errors.messages[0], "unknown setting \"no_such_key\"");
  EXPECT_EQ(errors.messages[1], "expected KEY=VALUE, got \"cb_textadd\"");
  EXPECT_EQ(errors.messages[2], "\"cb_savetxt\" takes a whole number, got \"x\"");
}

TEST_F(SessionTest, TheMarqueeIsAskedOnlyWhenOneIsAttached) {
  Session& s = Make({"cb_cutimg=1", "rb_cutimg_auswahl=1"});
  s.Start();
  const RasterImage picture = Picture(6, 2);

  board->PlaceFromOtherProgram({{kFormatBitmap, {}}}, &picture);  // no dialog: the cut is skipped
  EXPECT_EQ(board->ReadBitmap().width, 6);

  ScriptedMarquee marquee;
  s.SetMarqueeDialog(&marquee);
  // Once attached, the dialog is shown once and its margins shrink the 6-pixel picture to 4.
  board->PlaceFromOtherProgram({{kFormatBitmap, {}}}, &picture);
  EXPECT_EQ(marquee.shown, 1);
  EXPECT_EQ(board->ReadBitmap().width, 4);
  // Detached before the local dialog goes out of scope.
  s.SetMarqueeDialog(nullptr);
}

// A backend whose read of the content present at start comes back only when
// the test says so, as a slow owner's does.
class LateBackend final : public MemoryClipboard, public ClipboardBackend {
 public:
  Clipboard& Board() override { return *this; }
  // The session's suppress counter, content gate and connection handler are ignored by this
  // backend.
  void SetSuppressCounter(CaptureSuppressCounter*) override {}
  void SetContentGate(std::function<bool()>) override {}
  void SetConnectionHandler(std::function<void(const ConnectionReport&)>) override {}
  // Only marks the first pass pending; DeliverFirstPass later raises the change notification.
  void ProcessCurrentContent() override { pending = true; }
  void DeliverFirstPass() {
    pending = false;
    NotifyChanged();
  }
  bool pending = false;
};

// The start configurations and the --set values never reach the first pass,
// however late it comes, and they apply in that order once it is over and the
// face is ready.
TEST(SessionStart, ConfigurationsWaitForTheFirstPassAndTheFace) {
  // Runs once with the face ready at once and once with FaceReady called after the first pass.
  for (const bool waitForFace : {false, true}) {
    SCOPED_TRACE(waitForFace ? "the face is ready later" : "the face is ready at once");
    RecordingErrors errors;
    SessionOptions options;
    options.programFolder = u"/session-test-folder/";
    options.configurations = {"first.twk", "second.twk"};
    options.assignments = {"act_textadd_vorne=>"};
    LateBackend* board = nullptr;
    Session s(std::move(options), [&board] {
      auto made = std::make_unique<LateBackend>();
      made->PlaceTextFromOtherProgram(u"there before");
      board = made.get();
      return made;
    }, errors);
    std::vector<std::string> steps;
    Session::StartHooks hooks;
    hooks.loadConfiguration = [&](const Session::StartConfiguration& c) {
      // What a configuration with add-text on does; the --set value is not there yet.
      steps.push_back(c.path + " front=" + Utf16ToUtf8(s.Core().settings.Text(Setting::act_textadd_vorne)));
      s.Core().settings.SetFlag(Setting::cb_textadd, true);
    };
    hooks.configured = [&] {
      steps.push_back("configured front=" + Utf16ToUtf8(s.Core().settings.Text(Setting::act_textadd_vorne)));
    };
    hooks.waitForFace = waitForFace;
    s.Start(std::move(hooks));
    // Start alone loads nothing while the first pass is pending, yet the program folder is already
    // in the save folder.
    EXPECT_TRUE(steps.empty()) << "no configuration before the first pass";
    EXPECT_EQ(s.Core().settings.Text(Setting::savetxt_ordner), u"/session-test-folder/");

    board->DeliverFirstPass();
    EXPECT_EQ(board->ReadText(), u"there before") << "the first pass ran with the start-up settings";
    ASSERT_EQ(s.Core().history.Entries().size(), 1u);
    if (waitForFace) {
      EXPECT_TRUE(steps.empty()) << "the face is not ready";
      s.FaceReady();
    }
    // Both configurations load in order before the --set value, which applies last and so shows in
    // the configured hook.
    EXPECT_EQ(steps, (std::vector<std::string>{"first.twk front=", "second.twk front=", "configured front=>"}));
    EXPECT_TRUE(s.Configured());

    board->PlaceTextFromOtherProgram(u"copied");
    EXPECT_EQ(board->ReadText(), u">copied");
    // A second FaceReady and a later pass load nothing more.
    s.FaceReady();
    board->DeliverFirstPass();  // a later change
    EXPECT_EQ(steps.size(), 3u) << "configured once only";
    EXPECT_TRUE(errors.messages.empty());
  }
}

TEST(SessionBackend, AFactoryThatMakesNoBackendIsRefused) {
  RecordingErrors errors;
  // The constructor rejects both a factory that returns null and an empty factory with
  // std::invalid_argument.
  EXPECT_THROW(Session(SessionOptions{}, [] { return std::unique_ptr<ClipboardBackend>(); }, errors),
               std::invalid_argument);
  EXPECT_THROW(Session(SessionOptions{}, ClipboardBackendFactory{}, errors), std::invalid_argument);
}

// Every face loads the same configurations at its start: those named on the
// command line (each marked whether it exists), else the program folder's start
// configuration when there is one.
TEST(SessionStartConfigurations, NamedFilesElseTheStartConfiguration) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("session-configurations-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto touch = [&](const std::string& name) {
    // Each file holds only an empty section header.
    std::ofstream(folder / name) << "[PBCH]\r\n";
    return (folder / name).string();
  };
  const std::string first = touch("first.twk"), second = touch("second.twk");
  const std::string missing = (folder / "missing.twk").string();
  RecordingErrors errors;
  using Loaded = std::vector<std::tuple<std::string, bool, bool>>;
  const auto plan = [&](std::vector<std::string> named) {
    SessionOptions options;
    options.programFolder = Utf8ToUtf16(folder.string() + "/");
    options.configurations = std::move(named);
    Session session(std::move(options), [] { return std::make_unique<MemoryBackend>(); }, errors);
    Loaded loaded;
    // Each planned entry's path, whether it was named, and whether it exists.
    for (const auto& c : session.StartConfigurations()) loaded.emplace_back(c.path, c.named, c.exists);
    return loaded;
  };
  EXPECT_EQ(plan({first, missing, second}),
            (Loaded{{first, true, true}, {missing, true, false}, {second, true, true}}));
  EXPECT_EQ(plan({}), Loaded{}) << "no start configuration in the folder";
  // Auto.twk in the program folder is the start configuration, used only when nothing is named.
  const std::string start = touch("Auto.twk");
  EXPECT_EQ(plan({}), (Loaded{{start, false, true}}));
  EXPECT_EQ(plan({missing}), (Loaded{{missing, true, false}})) << "a named file replaces the start file";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallowin::testing
