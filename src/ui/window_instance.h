#pragma once
// The main window as the running instance: the commands of another process
// (tallowin show, load, quit, a second start's command line) reach it here.

#include <string>

#include "instance/session_commands.h"

namespace tallowin {

class MainWindow;

// `window` must outlive the face's functions.
InstanceFace WindowInstanceFace(MainWindow& window, std::string clipboard);

}  // namespace tallowin
