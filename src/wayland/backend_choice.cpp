#include "wayland/backend_choice.h"

#include <cstdlib>

#include "wayland/data_control.h"

namespace tallowin {

std::optional<ClipboardChoice> ParseClipboardChoice(std::string_view value) {
  if (value == "wayland") return ClipboardChoice::kWayland;
  if (value == "x11") return ClipboardChoice::kX11;
  return std::nullopt;
}

BackendDecision DecideClipboardBackend(ClipboardChoice choice, bool waylandSession,
                                       const std::function<std::string()>& probeProblem) {
  BackendDecision decision;
  if (choice == ClipboardChoice::kX11 || (choice == ClipboardChoice::kAuto && !waylandSession)) return decision;
  const std::string problem =
      waylandSession || choice == ClipboardChoice::kWayland ? probeProblem() : std::string("no Wayland session");
  if (problem.empty()) {
    decision.kind = ClipboardBackendKind::kWayland;
  } else if (choice == ClipboardChoice::kWayland) {
    decision.kind = ClipboardBackendKind::kNone;
    decision.error = "--clipboard=wayland: " + problem;
  } else {
    decision.notice = problem +
                      "; the clipboard is watched through X11 (XWayland), which sees the copies of Wayland "
                      "programs only while a window of this program has the focus";
  }
  return decision;
}

ClipboardBackendChoice::ClipboardBackendChoice() = default;
ClipboardBackendChoice::ClipboardBackendChoice(ClipboardBackendChoice&&) noexcept = default;
ClipboardBackendChoice& ClipboardBackendChoice::operator=(ClipboardBackendChoice&&) noexcept = default;
ClipboardBackendChoice::~ClipboardBackendChoice() = default;

ClipboardBackendChoice ChooseClipboardBackend(ClipboardChoice choice) {
  ClipboardBackendChoice chosen;
  const char* display = std::getenv("WAYLAND_DISPLAY");
  chosen.decision = DecideClipboardBackend(choice, display && *display, [&chosen]() -> std::string {
    chosen.connection = std::make_unique<WaylandDataControl>();
    return chosen.connection->Protocol() == DataControlProtocol::kNone ? chosen.connection->Problem() : std::string();
  });
  if (chosen.decision.kind != ClipboardBackendKind::kWayland) chosen.connection.reset();
  return chosen;
}

}  // namespace tallowin
