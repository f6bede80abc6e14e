#include "backends/clipboard_backend.h"

#include "backends/x11_clipboard.h"
#include "backends/wayland_clipboard.h"

namespace tallowin {

ChosenBackend MakeClipboardBackend(ClipboardChoice choice) {
  ClipboardBackendChoice chosen = ChooseClipboardBackend(choice);
  ChosenBackend backend;
  backend.notice = chosen.decision.notice;
  backend.error = chosen.decision.error;
  if (chosen.decision.kind == ClipboardBackendKind::kWayland) {
    backend.clipboard = std::make_unique<WaylandClipboard>(std::move(chosen.connection));
    backend.wayland = true;
  } else if (chosen.decision.kind == ClipboardBackendKind::kX11) {
    backend.clipboard = std::make_unique<X11Clipboard>();
  }
  return backend;
}

}  // namespace tallowin
