#include "command_line_info.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "path_rules.h"
#include "utf8_path.h"

namespace {

// ASCII only: the switch names are ASCII, and the locale must not change which bytes match.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view given, std::string_view name) {
  if (given.size() != name.size()) return false;
  for (size_t i = 0; i < given.size(); ++i)
    if (ascii_lower(given[i]) != ascii_lower(name[i])) return false;
  return true;
}

template <size_t N>
bool one_of(std::string_view given, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names)
    if (same_name(given, name)) return true;
  return false;
}

constexpr std::array<std::string_view, 2> kRegisterNames = {"Register", "Regserver"};
constexpr std::array<std::string_view, 2> kRegisterPerUserNames = {"RegisterPerUser",
                                                                   "RegserverPerUser"};
constexpr std::array<std::string_view, 2> kUnregisterNames = {"Unregister", "Unregserver"};
constexpr std::array<std::string_view, 2> kUnregisterPerUserNames = {"UnregisterPerUser",
                                                                     "UnregserverPerUser"};

bool names_existing_path(std::string_view argument) {
  std::error_code error;
  // A dangling symbolic link still names something the user pointed at.
  return std::filesystem::exists(std::filesystem::symlink_status(path_from_utf8(argument), error));
}

std::string absolute_path(std::string_view argument) {
  const std::filesystem::path path = path_from_utf8(argument);
  if (path.is_absolute()) return std::string(argument);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return std::string(argument);
  // "./name" reads as "name": the status line and the summary show the folder once.
  std::filesystem::path rest;
  bool leading = true;
  for (const std::filesystem::path& part : path) {
    if (leading && part == ".") continue;
    leading = false;
    rest /= part;
  }
  return utf8_from_path(folder / rest);
}

}  // namespace

bool is_known_switch(std::string_view name) {
  return same_name(name, "Embedding") || same_name(name, "Automation") ||
         one_of(name, kRegisterNames) || one_of(name, kRegisterPerUserNames) ||
         one_of(name, kUnregisterNames) || one_of(name, kUnregisterPerUserNames);
}

void CCommandLineInfo::ParseParam(std::string_view parameter, bool is_switch) {
  if (!is_switch) {
    if (parameter.empty()) return;
    if (!names_existing_path(parameter)) m_missingFiles.emplace_back(parameter);
    m_files.push_back(absolute_path(parameter));
    return;
  }
  if (same_name(parameter, "Embedding")) {
    m_bRunEmbedded = true;
  } else if (same_name(parameter, "Automation")) {
    m_bRunAutomated = true;
  } else if (one_of(parameter, kRegisterNames)) {
    m_nShellCommand = AppRegister;
  } else if (one_of(parameter, kRegisterPerUserNames)) {
    m_nShellCommand = AppRegister;
    m_bRegisterPerUser = true;
  } else if (one_of(parameter, kUnregisterNames)) {
    m_nShellCommand = AppUnregister;
  } else if (one_of(parameter, kUnregisterPerUserNames)) {
    m_nShellCommand = AppUnregister;
    m_bRegisterPerUser = true;
  }
}

void ParseCommandLine(const std::vector<std::string_view>& arguments, CCommandLineInfo& info) {
  bool switches_ended = false;
  for (std::string_view argument : arguments) {
    if (switches_ended) {
      info.ParseParam(argument, false);
      continue;
    }
    if (argument == "--") {
      switches_ended = true;
      continue;
    }
    const bool looks_like_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
    if (!looks_like_switch) {
      info.ParseParam(argument, false);
    } else if (is_known_switch(argument.substr(1))) {
      info.ParseParam(argument.substr(1), true);
    } else if (names_existing_path(argument) || argument[0] == kPathSeparator ||
               argument.find('/', 1) != std::string_view::npos) {
      // A desktop passes absolute paths, and a file may be called "-take1.opus". No switch name
      // holds a '/', and where "/" is the path separator an argument that begins with it and is
      // no switch names a path: such an argument is a path even when nothing is there, so that
      // the last word can say it was not found.
      info.ParseParam(argument, false);
    } else {
      // An unknown switch changes nothing, but the user is told.
      info.m_unknownSwitches.emplace_back(argument);
      info.ParseParam(argument.substr(1), true);
    }
  }
}

std::vector<Words> command_line_problems(const CCommandLineInfo& info) {
  std::vector<Words> problems;
  for (const std::string& argument : info.m_unknownSwitches)
    problems.push_back({WordId::kNeitherSwitchNorPath, {}, argument});
  for (const std::string& argument : info.m_missingFiles)
    problems.push_back({WordId::kArgumentNotFound, {}, argument});
  return problems;
}
