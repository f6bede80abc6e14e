#include "ui/window_instance.h"

#include <QFileInfo>
#include <QTimer>

#include <filesystem>

#include "app/program_core.h"
#include "config/configuration_menu.h"
#include "ui/configuration_actions.h"
#include "ui/main_window.h"

namespace tallowin {
namespace {

void ShowAndRaise(MainWindow& window) {
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

// As the menu loads a file: loaded, then listed in the menu.
void Load(MainWindow& window, const std::string& path) {
  const QString file = QString::fromStdString(path);
  window.Configurations().KonfigurationLaden(file, false);
  window.Configurations().KonfigurationAddMenu(file);
}

}  // namespace

InstanceFace WindowInstanceFace(MainWindow& window, std::string clipboard) {
  InstanceFace face;
  face.name = "window";
  face.clipboard = std::move(clipboard);
  face.show = [&window] { ShowAndRaise(window); };
  face.load = [&window](const std::string& path) { Load(window, path); };
  face.quit = [&window] { window.EndProgram(); };
  // A second start: its configuration files, then its --set values, as a first
  // start would apply them; the window comes to the front.
  face.open = [&window](const std::string& folder, const std::vector<std::string>& arguments) {
    std::string problems;
    const auto note = [&problems](const std::string& text) { problems += (problems.empty() ? "" : "\n") + text; };
    std::vector<std::string> assignments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      if (a == "--set" && i + 1 < arguments.size()) {
        assignments.push_back(arguments[++i]);
        continue;
      }
      if (ConfigurationArguments({a}).empty()) continue;  // options and other names, as at a first start
      const std::filesystem::path path = std::filesystem::path(folder) / a;
      std::error_code error;
      if (!std::filesystem::is_regular_file(path, error)) {
        note("configuration " + path.lexically_normal().string() + " not found");
        continue;
      }
      Load(window, path.lexically_normal().string());
    }
    for (const std::string& assignment : assignments) {
      const std::string error = ApplySettingAssignment(window.Core().settings, assignment);
      if (!error.empty()) note("--set: " + error);
    }
    ShowAndRaise(window);
    return InstanceReply{problems.empty() ? 0 : 1, problems};
  };
  return face;
}

}  // namespace tallowin
