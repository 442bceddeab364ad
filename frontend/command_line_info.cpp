#include "command_line_info.h"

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

}  // namespace

void CCommandLineInfo::ParseParam(std::string_view parameter, bool is_switch) {
  if (!is_switch) return;
  if (same_name(parameter, "Embedding")) {
    m_bRunEmbedded = true;
  } else if (same_name(parameter, "Automation")) {
    m_bRunAutomated = true;
  } else if (same_name(parameter, "Register") || same_name(parameter, "Regserver")) {
    m_nShellCommand = AppRegister;
  } else if (same_name(parameter, "RegisterPerUser") || same_name(parameter, "RegserverPerUser")) {
    m_nShellCommand = AppRegister;
    m_bRegisterPerUser = true;
  } else if (same_name(parameter, "Unregister") || same_name(parameter, "Unregserver")) {
    m_nShellCommand = AppUnregister;
  } else if (same_name(parameter, "UnregisterPerUser") ||
             same_name(parameter, "UnregserverPerUser")) {
    m_nShellCommand = AppUnregister;
    m_bRegisterPerUser = true;
  }
}

void ParseCommandLine(const std::vector<std::string_view>& arguments, CCommandLineInfo& info) {
  for (std::string_view argument : arguments) {
    const bool is_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
    info.ParseParam(is_switch ? argument.substr(1) : argument, is_switch);
  }
}
