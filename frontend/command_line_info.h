// The program's command line. The switches are read the way the platform's parser reads them:
// an argument that begins with "/" or "-" and names a known switch (compared without regard to
// letter case) is that switch. Every other argument is a file or folder to convert, also one that
// begins with "/" (every absolute path) or "-" when it names something that exists; "--" ends the
// switches, so that every argument after it is taken as a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portable_wording.h"

class CCommandLineInfo {
 public:
  // What start-up does besides (or instead of) running the window.
  enum ShellCommand {
    FileNew,        // no registration switch: register, then run the window
    AppRegister,    // register and end
    AppUnregister,  // remove the registration and end
  };

  // Reads one argument; `is_switch` tells that `parameter` is the name after its "/" or "-".
  // A parameter that is not a switch is a file or folder, made absolute against the current
  // folder.
  void ParseParam(std::string_view parameter, bool is_switch);

  ShellCommand m_nShellCommand = FileNew;
  bool m_bRunEmbedded = false;   // started by the bus to serve a client ("Embedding")
  bool m_bRunAutomated = false;  // "Automation"
  // One of the "...PerUser" forms: on Windows the registration goes to the user's own classes.
  bool m_bRegisterPerUser = false;
  // Files and folders to convert, in command-line order, as absolute UTF-8 paths.
  std::vector<std::string> m_files;
  // What the user gave and the program cannot act on, as given, so that it can be named: switches
  // it does not know (that name no existing file either), and files or folders that do not exist
  // (still in m_files, so that the batch's last word counts them).
  std::vector<std::string> m_unknownSwitches;
  std::vector<std::string> m_missingFiles;
};

// One text per unknown switch and missing file of `info`, in that order, each naming the argument.
std::vector<Words> command_line_problems(const CCommandLineInfo& info);

// True when `name` (without its "/" or "-") is one of the switches above.
bool is_known_switch(std::string_view name);

// Feeds every argument after the program name to `info`, in order. Arguments are UTF-8.
void ParseCommandLine(const std::vector<std::string_view>& arguments, CCommandLineInfo& info);
