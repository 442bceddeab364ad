/*
 * Builds the help and version texts and chooses which of them, if either, answers the command
 * line; CVeltraneApp::Run prints the answer and returns before the toolkit starts.
 */
#include "information_switches.h"

std::string usage_text(const std::string& program) {
  return "Usage: " + program + " [-Register | -Unregister | -Embedding] [FILE | FOLDER]...\n" +
         "Converts Ogg Opus recordings into 16 kHz WAV files beside them: the files and folders\n"
         "named on the command line at once, then any dropped on its window. A folder stands for\n"
         "the .opus files beneath it.\n"
         "\n"
         "  -Register     register the automation service for this user, then end\n"
         "  -Unregister   remove this user's registration of it, then end\n"
         "  -Embedding    serve an automation client (the session bus starts it so)\n"
         "  --help        show this help, then end\n"
         "  --version     show the version, then end\n"
         "  --            every argument after it is a file or folder, also one that begins with\n"
         "                \"-\"\n"
         "\n"
         "ravelin converts Ogg Opus files on the command line.\n";
}

// The newline belongs to the text because the caller prints it with fputs, which adds none.
std::string version_text(const std::string& program) {
  return program + " " + VELTRANE_VERSION + "\n";
}

std::optional<std::string> information_answer(const std::vector<std::string>& arguments,
                                              const std::string& program) {
  // The first match decides: "--version --help" gives the version, "a.opus --help" gives the help,
  // and "-- --help" gives nothing since the scan stops at "--".
  for (const std::string& argument : arguments) {
    if (argument == "--") return std::nullopt;
    if (argument == "--help") return usage_text(program);
    if (argument == "--version") return version_text(program);
  }
  return std::nullopt;
}
