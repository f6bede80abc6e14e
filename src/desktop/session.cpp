/*
 * Builds a session from its options and a backend factory, then runs the start-up in the order the
 * backend allows. The constructor gives the backend the core's suppress counter and a content
 * gate. Start installs RunPass as the clipboard's change handler and requests the first pass.
 * Configuring needs three flags, set by Start, by the end of the outermost pass and by FaceReady
 * (preset when the face need not wait), and it happens on whichever ConfigureWhenDue call first
 * finds all three set. The destructor clears the handlers and the gate before the members go.
 */
#include "desktop/session.h"

#include <filesystem>
#include <stdexcept>

#include "base/utf.h"
#include "app/install_layout.h"
#include "config/configuration_menu.h"
#include "lang/language_switch.h"

namespace tallowin {
namespace {

// An empty factory and a factory that returns null both throw, so backend_ is never null
// afterwards.
std::unique_ptr<ClipboardBackend> MakeBackend(const ClipboardBackendFactory& makeBackend) {
  std::unique_ptr<ClipboardBackend> backend = makeBackend ? makeBackend() : nullptr;
  if (!backend) throw std::invalid_argument("a session needs a clipboard backend");
  return backend;
}

}  // namespace

SessionOptions StartSessionOptions(const char* argv0, std::vector<std::string> configurations,
                                   std::vector<std::string> assignments) {
  SessionOptions options;
  options.language = StartLanguageFromMarkers(".");
  options.programFolder = Utf8ToUtf16(StartProgramFolder(argv0));
  options.configurations = std::move(configurations);
  options.assignments = std::move(assignments);
  return options;
}

// backend_ is declared before core_, so the backend exists before the core is built over its
// board; capture_ is bound to the core's captureActive flag.
Session::Session(SessionOptions options, const ClipboardBackendFactory& makeBackend, ErrorSink& errors)
    : options_(std::move(options)),
      errors_(errors),
      backend_(MakeBackend(makeBackend)),
      core_(std::make_unique<ProgramCore>(backend_->Board(), options_.language)),
      capture_(core_->state.captureActive) {
  backend_->SetSuppressCounter(&core_->state.suppress);
  // The gate is true only while capture is active and the suppress counter stands at zero; a count
  // of 1 gives false even with capture on.
  backend_->SetContentGate([this] { return core_->state.captureActive && core_->state.suppress.Value() == 0; });
}

Session::~Session() {
  // The backend may still deliver a change while it shuts down; the core goes first.
  backend_->Board().SetChangeHandler({});
  backend_->Board().SetLateValuesHandler({});
  backend_->SetContentGate({});
  core_->imageSteps.SetMarqueeDialog(nullptr);
}

void Session::SetMarqueeDialog(MarqueeDialog* dialog) { core_->imageSteps.SetMarqueeDialog(dialog); }

// A second call returns at once and its hooks are ignored; faceReady_ starts true when the face
// does not ask to wait.
void Session::Start(StartHooks hooks) {
  if (started_) return;
  started_ = true;
  hooks_ = std::move(hooks);
  faceReady_ = !hooks_.waitForFace;
  Board().SetChangeHandler([this] { RunPass(); });
  core_->state.suppress.Reset();
  backend_->ProcessCurrentContent();  // the first pass sees the start-up settings
  core_->FinishStartup(options_.programFolder);
  startupFinished_ = true;
  ConfigureWhenDue();  // a backend may have delivered the first pass already
}

void Session::Start() { Start(StartHooks()); }

void Session::FaceReady() {
  faceReady_ = true;
  ConfigureWhenDue();
}

// Depth counts nested passes: a copy handled during the first pass's wait takes the depth from 1
// to 2, its end brings it back to 1, and only the outer end reaches 0.
void Session::RunPass() {
  ++passDepth_;
  try {
    core_->pipeline->ProcessClipboardChange();
  } catch (...) {
    PassEnded();  // a pass that fails is over as well
    throw;
  }
  PassEnded();
}

void Session::PassEnded() {
  if (--passDepth_ > 0) return;
  firstPassOver_ = true;
  ConfigureWhenDue();
}

// configured_ is set before any hook runs, so a pass triggered while loading or assigning cannot
// configure a second time.
void Session::ConfigureWhenDue() {
  if (configured_ || !startupFinished_ || !firstPassOver_ || !faceReady_) return;
  configured_ = true;
  if (hooks_.loadConfiguration) {
    for (const StartConfiguration& c : StartConfigurations()) hooks_.loadConfiguration(c);
  }
  // An empty error text means the assignment applied; a failing one is reported and the loop goes
  // on.
  for (const std::string& assignment : options_.assignments) {
    const std::string error = ApplySettingAssignment(core_->settings, assignment);
    if (!error.empty()) errors_.ShowError(error);
  }
  if (hooks_.configured) hooks_.configured();
}

// Named files are listed whether or not they exist, flagged by exists; the program folder's start
// configuration is looked at only when none is named, and only added if it is a regular file. The
// error_code overload keeps is_regular_file from throwing.
std::vector<Session::StartConfiguration> Session::StartConfigurations() const {
  std::vector<StartConfiguration> plan;
  std::error_code ec;
  for (const std::string& path : options_.configurations) {
    plan.push_back({path, true, std::filesystem::is_regular_file(path, ec)});
  }
  if (options_.configurations.empty()) {
    const std::string start = ConfigMenu(Utf16ToUtf8(options_.programFolder)).StartConfigurationPath();
    if (std::filesystem::is_regular_file(start, ec)) plan.push_back({start, false, true});
  }
  return plan;
}

}  // namespace tallowin
