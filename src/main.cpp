// Program entry: the command-line faces run without a window; otherwise the
// start form and the main window are created and the event loop runs.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/descriptor_limit.h"
#include "base/errors.h"
#include "base/process_setup.h"
#include "app/install_layout.h"
#include "app/program_folder.h"
#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/options.h"
#include "config/configuration_menu.h"
#include "desktop/session.h"
#include "instance/instance_channel.h"
#include "instance/session_commands.h"
#include "lang/language_switch.h"
#include "lang/ui_texts.h"
#include "base/utf.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "backends/qt_text.h"
#include "ui/start_form.h"
#include "ui/window_instance.h"
#include "backends/clipboard_backend.h"

namespace {

// The help pages: installed beside the program, or in the source tree of a build.
std::u16string DocsFolder(const std::string& executableFolder) {
  for (const char* relative : {"/docs/", "/../docs/", "/../share/tallowin/docs/"}) {
    const std::string candidate = executableFolder + relative;
    if (QFileInfo(QString::fromStdString(candidate + "index.html")).exists()) {
      return tallowin::ToU16(QDir::cleanPath(QString::fromStdString(candidate)) + QChar(u'/'));
    }
  }
  return tallowin::Utf8ToUtf16(executableFolder + "/docs/");
}

// A start while an instance runs in this desktop session: the window takes this
// start's command line (configuration files, --set values) and comes to the
// front; a window-less run is named in a box, and this start ends with 1.
int HandOverToRunningInstance(const tallowin::InstancePlace& place, const std::vector<std::string>& args) {
  namespace command = tallowin::instance_command;
  std::string error;
  const std::optional<tallowin::InstanceReply> status = tallowin::AskRunningInstanceStatus(place, &error);
  if (!status) {
    std::fprintf(stderr, "tallowin: %s\n",
                 error.empty() ? "the running Tallowin ended while this one started; start it again" : error.c_str());
    return 1;
  }
  if (status->status != 0) {
    std::fprintf(stderr, "tallowin: %s\n", status->text.c_str());
    return 1;
  }
  const tallowin::RunningInstance running = tallowin::ParseInstanceStatus(status->text);
  if (running.face != "window") {
    const std::string message = tallowin::AlreadyRunningMessage(running);
    std::fprintf(stderr, "tallowin: %s\n", message.c_str());
    QMessageBox::warning(nullptr, QStringLiteral("Tallowin"), QString::fromStdString(message));
    return 1;
  }
  tallowin::InstanceRequest open{command::kOpen, {QDir::currentPath().toStdString()}};
  open.arguments.insert(open.arguments.end(), args.begin(), args.end());
  const std::optional<tallowin::InstanceReply> reply = tallowin::SendToInstance(place, open, &error);
  if (!reply) {
    std::fprintf(stderr, "tallowin: %s\n", error.empty() ? "the running Tallowin ended while this one started" : error.c_str());
    return 1;
  }
  // What the running window could not take, it names; this start is done either way.
  if (reply->status != 0) std::fprintf(stderr, "tallowin: %s\n", reply->text.c_str());
  return 0;
}

int RunProgram(int argc, char** argv, const std::vector<std::string>& args) {
  tallowin::SessionOptions options;
  tallowin::ClipboardChoice clipboardChoice = tallowin::ClipboardChoice::kAuto;
  try {
    const tallowin::CommandOption known[] = {tallowin::ListOption("--set", options.assignments),
                                             tallowin::ClipboardOption(clipboardChoice)};
    tallowin::ReadOptions(args, known, [&options](const std::string& arg) {
      if (!tallowin::ConfigurationArguments({arg}).empty()) {
        options.configurations.push_back(arg);
      } else if (arg.rfind('.') == std::string::npos) {
        throw tallowin::UsageError("unknown argument " + arg);
      }
      // Any other file name is ignored, as the program always did with them.
    });
  } catch (const tallowin::UsageError& e) {
    return tallowin::ReportUsageError("tallowin", e);
  }
  // The windows go through X11 when it is there (XWayland on a Wayland desktop): the X11
  // clipboard backend works only through Qt's X11 connection, and the splash,
  // the centred windows and the confined pointer of the cut-out dialog need
  // what Wayland does not give a client.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  tallowin::TallowinApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("tallowin"));
  app.setQuitOnLastWindowClosed(false);
  const std::string exeFolder = tallowin::ExecutableFolder(argv[0]);
  try {
    options = tallowin::StartSessionOptions(argv[0], std::move(options.configurations), std::move(options.assignments));
  } catch (const tallowin::TallowinError& e) {
    // Started from a menu there is no terminal to read standard error in.
    std::fprintf(stderr, "tallowin: %s\n", e.what());
    QMessageBox::critical(nullptr, QStringLiteral("Tallowin"), QString::fromUtf8(e.what()));
    return 1;
  }
  // One instance per desktop session.
  const tallowin::InstancePlace place = tallowin::FindInstancePlace(tallowin::Utf16ToUtf8(options.programFolder));
  tallowin::InstanceServer instance;
  tallowin::InstanceHandler served;
  std::string claimError;
  const auto claim = instance.Start(place, tallowin::HandlerOnceSet(served), &claimError);
  if (claim == tallowin::InstanceServer::Claim::kTaken) return HandOverToRunningInstance(place, args);
  if (claim == tallowin::InstanceServer::Claim::kFailed) {
    std::fprintf(stderr, "tallowin: warning: %s; commands and further starts will not find this one\n",
                 claimError.c_str());
  }

  tallowin::MainWindowOptions view;
  view.docsFolder = DocsFolder(exeFolder);
  tallowin::ChosenBackend backend = tallowin::MakeFaceClipboardBackend(clipboardChoice, "tallowin");
  if (!backend.clipboard) return 1;
  view.clipboardFallbackNotice = !backend.notice.empty();
  const std::string clipboardName = backend.wayland ? "Wayland" : "X11";

  tallowin::MessageBoxErrorSink errors;
  tallowin::Session session(
      std::move(options), [&backend] { return std::move(backend.clipboard); }, errors);
  tallowin::StartForm start(session.CurrentLanguage());
  tallowin::MainWindow main(session, view, &start);
  session.Backend().SetConnectionHandler([&main](const tallowin::ConnectionReport& report) {
    std::fprintf(stderr, "tallowin: %s\n", report.message.c_str());
    main.ShowClipboardConnection(report.lost);
  });
  served = tallowin::SessionCommands(session, tallowin::WindowInstanceFace(main, clipboardName));
  start.SetMainWindow(&main);
  start.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  tallowin::PrepareProcess();
  tallowin::ProtectStandardStreams();
  // Every face reads clipboard owners, each of whose types being read holds a descriptor.
  tallowin::RaiseDescriptorLimit();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version as options of the program or of a command; a value that
  // happens to read "--help" (after --set or --row) is not an option.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const std::size_t values = tallowin::OptionValueCount(a); values > 0) {
      i += values;
    } else if (a == "--help" || a == "-h") {
      return tallowin::WriteStandardOutput(tallowin::UsageText(), "tallowin") ? 0 : 1;
    } else if (a == "--version") {
      return tallowin::WriteStandardOutput(tallowin::VersionText(), "tallowin") ? 0 : 1;
    }
  }
  if (!args.empty() && args[0] == "apply") {
    QCoreApplication app(argc, argv);
    return tallowin::RunApplyCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (!args.empty() && args[0] == "run") {
    return tallowin::RunRunCommand(argc, argv, std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (!args.empty() && tallowin::IsInstanceCommand(args[0])) {
    QCoreApplication app(argc, argv);
    return tallowin::RunInstanceCommand(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (!args.empty() && args[0] == "check") {
    return tallowin::RunCheckCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (!args.empty() && args[0] == "formats") {
    QCoreApplication app(argc, argv);  // loads the image plugins that decide which pictures count as BITMAP
    return tallowin::RunFormatsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  return RunProgram(argc, argv, args);
}
