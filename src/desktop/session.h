#pragma once
// One running program: a clipboard backend, the program core over it, the
// start-up sequence and the capture switch. The faces (the main window, a
// window-less run, a tray) attach to a session; none of them owns the program.
//
// Order of use: construct (the core exists, nothing has been processed), let
// the faces attach (models' handlers, the marquee dialog), then Start() runs the
// first pass over the content already on the clipboard, and configures the
// program once that pass is over.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_core.h"
#include "clipboard/clipboard_backend.h"
#include "desktop/capture_switch.h"
#include "desktop/error_sink.h"

namespace tallowin {

struct SessionOptions {
  Language language = Language::English;
  std::u16string programFolder;          // with a trailing "/"
  std::vector<std::string> assignments;     // --set KEY=VALUE, applied after the configurations
  std::vector<std::string> configurations;  // FILE.twk arguments, loaded in order
};

// The options every face starts its session with: the interface language the
// marker files of the working folder choose, the program folder of this start
// (raises TallowinError when it cannot be used), and the configurations and
// --set values the command line names.
SessionOptions StartSessionOptions(const char* argv0, std::vector<std::string> configurations,
                                   std::vector<std::string> assignments);

using ClipboardBackendFactory = std::function<std::unique_ptr<ClipboardBackend>()>;

class Session {
 public:
  // `errors` must outlive the session.
  Session(SessionOptions options, const ClipboardBackendFactory& makeBackend, ErrorSink& errors);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ProgramCore& Core() { return *core_; }
  const ProgramCore& Core() const { return *core_; }
  Clipboard& Board() { return backend_->Board(); }
  ClipboardBackend& Backend() { return *backend_; }
  CaptureSwitch& Capture() { return capture_; }
  ErrorSink& Errors() { return errors_; }
  const SessionOptions& Options() const { return options_; }
  Language CurrentLanguage() const { return core_->CurrentLanguage(); }

  // The dialog the crop step asks in marquee mode; none (the default) makes
  // that mode skip the cut. `dialog` must stay alive until it is replaced.
  void SetMarqueeDialog(MarqueeDialog* dialog);

  // The configurations a start loads, in order, after the first pass: those
  // named on the command line, else the start configuration of the program
  // folder when it exists. Loading a named file that does not exist changes no
  // setting; a face says so.
  struct StartConfiguration {
    std::string path;
    bool named = false;   // named on the command line
    bool exists = false;  // a file is there
  };
  std::vector<StartConfiguration> StartConfigurations() const;

  // A face's part of the start-up.
  struct StartHooks {
    // Loads one start configuration into the settings (the window also offers a
    // named one in its menu). Empty: none is loaded.
    std::function<void(const StartConfiguration&)> loadConfiguration;
    // Runs after the --set values: the face is configured.
    std::function<void()> configured;
    // The configurations wait for FaceReady() too (the window: its first showing).
    bool waitForFace = false;
  };

  // The start-up, once only, after the faces are attached (models' handlers,
  // the marquee dialog): the counter zeroed, the first pass over the content
  // already on the clipboard requested, then the sections collapsed, the output
  // folders set to the program folder and the file counters zeroed.
  //
  // The first pass always runs with the start-up settings: its content may be
  // read late, on the reader's thread, so the configurations and then the --set
  // values (each one that fails reported through the error sink, the rest still
  // applied) come only once that pass is over, and once the face is ready. A
  // copy whose pass runs inside the first one's wait counts as part of it.
  void Start(StartHooks hooks);
  void Start();  // no configurations to load
  bool Started() const { return started_; }
  // For a face that set `waitForFace`: it can take the configurations now.
  void FaceReady();
  // The configurations and the --set values have been applied.
  bool Configured() const { return configured_; }

 private:
  void RunPass();
  void PassEnded();
  void ConfigureWhenDue();

 private:
  SessionOptions options_;
  ErrorSink& errors_;
  std::unique_ptr<ClipboardBackend> backend_;
  std::unique_ptr<ProgramCore> core_;
  CaptureSwitch capture_;
  StartHooks hooks_;
  int passDepth_ = 0;  // passes running, nested ones included
  bool started_ = false;
  bool startupFinished_ = false;
  bool firstPassOver_ = false;
  bool faceReady_ = false;
  bool configured_ = false;
};

}  // namespace tallowin
