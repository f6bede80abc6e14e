/*
 * Turns the backend decision into a clipboard object. Wayland takes over the connection opened
 * while choosing, X11 creates its own, and any other decision leaves the clipboard empty, carrying
 * only the notice and error texts.
 */
#include "backends/clipboard_backend.h"

#include <cstdio>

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

ChosenBackend MakeFaceClipboardBackend(ClipboardChoice choice, const char* name) {
  ChosenBackend backend = MakeClipboardBackend(choice);
  // The error is printed before the notice, each prefixed with the face's name on stderr, and the
  // backend is returned either way.
  if (!backend.error.empty()) std::fprintf(stderr, "%s: %s\n", name, backend.error.c_str());
  if (!backend.notice.empty()) std::fprintf(stderr, "%s: %s\n", name, backend.notice.c_str());
  return backend;
}

}  // namespace tallowin
