// Where crash dumps go. Beside the executable when this process may create files there (a program
// run from its build or unpacked folder); otherwise, as for an installed program whose folder
// belongs to the system, in the user's state folder. Decided once, when the crash filter is
// installed: nothing here is safe inside a signal handler.
#pragma once

#include <string>

// The user's state folder by the XDG base directory rules: `xdg_state_home` when it is an
// absolute path, else `home`/.local/state. `home` is the HOME variable; when it is missing, empty
// or relative, `account_home` (the account's home from the password database) stands in. Any of
// the three may be null. "" when no absolute folder results.
std::string user_state_folder(const char* xdg_state_home, const char* home,
                              const char* account_home);

// The folder for dumps: `executable_directory` when this process may create files in it (judged
// by its effective rights), else `state_folder`/veltrane/crashes, created with mode 0700 where
// missing. "" when neither can take a dump.
std::string choose_dump_directory(const std::string& executable_directory,
                                  const std::string& state_folder);

// The installer's call: choose_dump_directory with the state folder from this process's
// environment (XDG_STATE_HOME, HOME) and, only when HOME is unusable, its account's entry.
std::string resolve_dump_directory(const std::string& executable_directory);
