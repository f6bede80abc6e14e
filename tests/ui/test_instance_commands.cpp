// The commands another process sends to the running instance, as the window
// answers them: the capture switch, the state, loading, a second start's
// command line, and what a face without a window refuses.

#include <gtest/gtest.h>

#include <QMenu>

#include <unistd.h>

#include <fstream>
#include <string>

#include "instance/session_commands.h"
#include "text/scratch_folder.h"
#include "ui/window_instance.h"
#include "window_under_test.h"

namespace tallowin::testing {
namespace {

// Packs a command name and its arguments into one InstanceRequest and hands it to the handler, as
// a request from another process arrives; the tests then read the reply's status and text.
InstanceReply Send(const InstanceHandler& handler, std::string command, std::vector<std::string> arguments = {}) {
  return handler(InstanceRequest{std::move(command), std::move(arguments)});
}

class InstanceCommandsTest : public ::testing::Test {
 protected:
  // The handler wraps built.session and a window face named "X11". This works only because built
  // is declared before handler: members are constructed in declaration order, whatever the
  // initializer list says.
  InstanceCommandsTest() : handler(SessionCommands(built.session, WindowInstanceFace(*built.window, "X11"))) {
    built.window->show();
    // Waits until the session reports Configured, so that the start-up load cannot overwrite
    // settings a test sets afterwards.
    ProcessEventsUntil([this] { return built.session.Configured(); });
  }
  void Write(const std::string& name, const std::string& ini) {
    // Binary mode writes the text exactly as given, keeping each "\r\n" as two bytes.
    std::ofstream(folder.path() / name, std::ios::binary) << ini;
  }
  CaptureSettings& Settings() { return built.session.Core().settings; }

  WindowUnderTest built;
  InstanceHandler handler;
  ScratchFolder folder;
};

TEST_F(InstanceCommandsTest, TheCaptureSwitchAndItsStateAnswerAsTheCommandLinePrintsThem) {
  struct Case {
    const char* command;
    bool before;
    const char* answer;
  };
  // The reply is the state after the command. For example, toggle from on answers "off", while
  // "on" and "off" answer the same whatever the state was before.
  const Case cases[] = {{"toggle", true, "off"}, {"toggle", false, "on"}, {"off", true, "off"},
                        {"off", false, "off"},   {"on", false, "on"},     {"on", true, "on"}};
  for (const Case& c : cases) {
    built.session.Capture().Set(c.before);
    const InstanceReply reply = Send(handler, c.command);
    EXPECT_EQ(reply.status, 0) << c.command;
    EXPECT_EQ(reply.text, c.answer) << c.command << " from " << c.before;
    EXPECT_EQ(built.session.Capture().On(), std::string(c.answer) == "on");
  }
  built.session.Capture().Set(false);
  const std::string status = Send(handler, "status").text;
  // The first line of the status is the capture state, here "off" after Set(false).
  EXPECT_EQ(status.substr(0, status.find('\n')), "off");
  const RunningInstance running = ParseInstanceStatus(status);
  EXPECT_EQ(running.face, "window");
  EXPECT_EQ(running.pid, std::to_string(::getpid()));
  // The clipboard line carries the name the face was given in the fixture's constructor.
  EXPECT_NE(status.find("\nclipboard: X11\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\nprogram folder: /nonexistent-test-folder/"), std::string::npos) << status;
}

TEST_F(InstanceCommandsTest, LoadAppliesAFileAsTheMenuDoesAndNamesAMissingOne) {
  Write("x.twk", "[PBME]\r\nact_textadd_vorne=loaded\r\n");
  const std::string path = (folder.path() / "x.twk").string();
  EXPECT_EQ(Send(handler, "load", {path}).status, 0);
  EXPECT_EQ(Settings().Text(Setting::act_textadd_vorne), u"loaded");
  // A loaded file is appended as the last entry of the configuration menu, as the menu's own load
  // does.
  const QAction* listed = built.window->findChild<QMenu*>(QStringLiteral("m_konfig"))->actions().back();
  EXPECT_EQ(listed->toolTip().toStdString(), path);

  const InstanceReply missing = Send(handler, "load", {(folder.path() / "gone.twk").string()});
  // A missing file gives status 1, and the reply names the file.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("gone.twk not found"), std::string::npos) << missing.text;
}

TEST_F(InstanceCommandsTest, ASecondStartsFilesAndSetValuesApplyInItsFolderAndBadOnesAreNamed) {
  Write("a.twk", "[PBCH]\r\ncb_textadd=1\r\n[PBME]\r\nact_textadd_vorne=a\r\n");
  Write("b.twk", "[PBME]\r\nact_textadd_hinten=b\r\n");
  built.window->hide();
  const InstanceReply reply =
      Send(handler, "open",
           {folder.path().string(), "a.twk", "--set", "act_textadd_vorne=set", "b.twk", "gone.twk", "--set", "nokey=1",
            "--clipboard=x11"});
  // The status is 1 because of the missing file and the unknown key, yet everything valid is still
  // applied. The first argument is the folder in which the relative names are found.
  EXPECT_EQ(reply.status, 1);
  EXPECT_NE(reply.text.find("gone.twk not found"), std::string::npos) << reply.text;
  EXPECT_NE(reply.text.find("--set: "), std::string::npos) << reply.text;
  EXPECT_TRUE(Settings().Flag(Setting::cb_textadd));
  // a.twk sets this setting to "a", but the --set value wins even though it stands before b.twk.
  EXPECT_EQ(Settings().Text(Setting::act_textadd_vorne), u"set");  // the --set values after the files
  EXPECT_EQ(Settings().Text(Setting::act_textadd_hinten), u"b");
  EXPECT_TRUE(built.window->isVisible());

  // An open with only the folder still succeeds.
  EXPECT_EQ(Send(handler, "open", {folder.path().string()}).status, 0);  // nothing to take: just shown
}

TEST(InstanceCommands, AFaceWithoutAWindowRefusesWhatNeedsOneAndUnknownCommandsAreRefused) {
  WindowUnderTest built;
  InstanceFace face;
  face.name = "run";
  face.clipboard = "Wayland";
  const InstanceHandler handler = SessionCommands(built.session, face);
  // Each request fails with status 1 and a non-empty text. show and open need a window, status
  // takes no arguments, bogus is unknown, and load has no path.
  for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"show", {}}, {"open", {"/"}}, {"status", {"extra"}}, {"bogus", {}}, {"load", {}}}) {
    const InstanceReply reply = Send(handler, command, arguments);
    EXPECT_EQ(reply.status, 1) << command;
    EXPECT_FALSE(reply.text.empty()) << command;
  }
  EXPECT_EQ(Send(handler, "show").text, "tallowin run has no window to show");
  EXPECT_EQ(ParseInstanceStatus(Send(handler, "status").text).face, "run");
  // rfind(..., 0) == 0 checks that the message starts with the face name and the process number.
  EXPECT_EQ(AlreadyRunningMessage({"run", "42"}).rfind("tallowin run (process 42) already captures", 0), 0u);
}

}  // namespace
}  // namespace tallowin::testing
