/*
 * Holds the help and version texts of the command line. UsageText describes every face in one
 * block, with synopsis lines indented two spaces and explanations six. It is printed after usage
 * messages, as ReportUsageError and the instance commands do, so the exit statuses it states must
 * stay in step with what those faces return. VersionText is the one-line answer to --version.
 */
#include "cli/command_line.h"

namespace tallowin {

// Adjacent literals join into one string at compile time and add no separators, so every line ends
// in a newline of its own. The final newline lets callers print the text right after a message and
// a blank line. The statuses listed match the shown code: 2 comes from ReportUsageError and from
// RunInstanceCommand's usage checks, 3 is kNoInstance when no instance answers, and 1 comes when a
// run finds another instance already holding the session. A new face or option needs its line here
// as well as in its parser, since nothing derives one from the other.
std::string UsageText() {
  return "Usage:\n"
         "  tallowin [--clipboard=wayland|x11] [--set KEY=VALUE]... [FILE.twk]...\n"
         "      Start the program: it watches the clipboard and acts on every new content.\n"
         "      --set applies a setting (by its configuration key) when the main window first shows;\n"
         "      each FILE.twk is loaded as a configuration then, in order, instead of Auto.twk.\n"
         "      --clipboard forces a clipboard: by default the Wayland one when the compositor lets\n"
         "      programs watch it (data-control), else the X11 one.\n"
         "      One Tallowin runs per desktop session: a second start hands its FILE.twk and --set\n"
         "      values to the running window, brings it to the front and ends (status 0); beside\n"
         "      a running \"tallowin run\" it says so and ends with status 1.\n"
         "  tallowin apply [--config FILE.twk]... [--set KEY=VALUE]... [--row SEARCH REPLACE MARKER]...\n"
         "                 [--write-config FILE.twk] [--image] [--output FILE] [INPUT]\n"
         "      Run one capture pass over INPUT (a UTF-8 text file, or an image file with --image;\n"
         "      standard input when absent) and write the resulting clipboard content to standard\n"
         "      output (text as UTF-8) or to FILE (an image as PNG). Exit status 1 for an error the\n"
         "      program would report in its message box, 2 for bad usage. --config files are applied\n"
         "      in order, then the --set options; --write-config saves the settings as they then\n"
         "      stand (an existing file is updated in place).\n"
         "  tallowin run [--clipboard=wayland|x11] [--tray] [--config FILE.twk]... [--set KEY=VALUE]...\n"
         "      Capture without a window: the same actions and file saving on every new clipboard\n"
         "      content, errors written to standard error, until SIGINT or SIGTERM (exit status 0).\n"
         "      The --config files (else Auto.twk of the program folder) and then the --set options\n"
         "      apply after the first look at the clipboard, as when the main window first shows.\n"
         "      --tray shows the tray icon with the capture switch and Close. Ends with status 1\n"
         "      when another Tallowin already runs in this desktop session.\n"
         "  tallowin toggle | on | off | status | show | load FILE.twk | quit\n"
         "      Drive the Tallowin running in this desktop session (over the session bus name\n"
         "      com.brannickmedia.Tallowin, else a socket in $XDG_RUNTIME_DIR): switch capturing\n"
         "      (prints the new state: on or off), print its state (first line on or off, then\n"
         "      its face, process id, clipboard and program folder), show and raise its window,\n"
         "      load a configuration as its menu does, or end it as its Close entry does.\n"
         "      Exit status 0 done, 1 refused (show in a run, a missing file), 2 bad usage,\n"
         "      3 no instance runs. Bind \"tallowin toggle\" to a key in the desktop's keyboard\n"
         "      settings for a capture switch that works in every window.\n"
         "  tallowin check FILE.twk...\n"
         "      List the lines of configuration files written by hand that loading leaves unused:\n"
         "      text before the first section, unknown sections and keys, repeated ones (the first\n"
         "      counts) and values not valid for their setting, as FILE:LINE: what. Exit status 0\n"
         "      when every line is used, 1 otherwise.\n"
         "  tallowin formats [--clipboard=wayland|x11]\n"
         "      List every format on the clipboard as the details list shows it: name, number and\n"
         "      value separated by tabs, control characters written as \\xNN and a backslash\n"
         "      doubled, so every row is one line.\n"
         "  tallowin --help | --version\n";
}

// TALLOWIN_VERSION is appended to a std::string, so it has to expand to text. The result is one
// line: "tallowin", a space, the version and a newline.
std::string VersionText() { return std::string("tallowin ") + TALLOWIN_VERSION + "\n"; }

}  // namespace tallowin
