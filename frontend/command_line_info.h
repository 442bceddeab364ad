// The program's command line, read the way the platform's parser reads it: every argument that
// begins with "/" or "-" is a switch, its name compared without regard to letter case. Other
// arguments are not used.
#pragma once

#include <string_view>
#include <vector>

class CCommandLineInfo {
 public:
  // What start-up does besides (or instead of) running the window.
  enum ShellCommand {
    FileNew,        // no registration switch: register, then run the window
    AppRegister,    // register and end
    AppUnregister,  // remove the registration and end
  };

  // Reads one argument; `is_switch` tells that `parameter` is the name after its "/" or "-".
  void ParseParam(std::string_view parameter, bool is_switch);

  ShellCommand m_nShellCommand = FileNew;
  bool m_bRunEmbedded = false;   // started by the bus to serve a client ("Embedding")
  bool m_bRunAutomated = false;  // "Automation"
  // One of the "...PerUser" forms: on Windows the registration goes to the user's own classes.
  bool m_bRegisterPerUser = false;
};

// Feeds every argument after the program name to `info`, in order. Arguments are UTF-8.
void ParseCommandLine(const std::vector<std::string_view>& arguments, CCommandLineInfo& info);
