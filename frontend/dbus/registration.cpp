#include "registration.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Characters the bus's command-line parser takes literally outside quotes. Anything else (space,
// quotes, backslash, $, `, #, ...) makes us quote the path.
bool is_plain(unsigned char c) {
  if (c >= 0x80) return true;  // part of a UTF-8 sequence
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '/':
    case '.':
    case '_':
    case '-':
    case '+':
    case ',':
    case ':':
    case '@':
    case '%':
    case '=': return true;
    default: return false;
  }
}

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// Makes every missing folder of `folder`, each with mode 0700.
bool make_folders(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !make_folders(folder.parent_path()))
    return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool write_all(int fd, std::string_view contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool remove_file(const std::string& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

std::string user_data_home() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative value is invalid and must be ignored.
  if (data_home != nullptr && data_home[0] == '/') return data_home;
  const char* home = std::getenv("HOME");
  std::string home_folder = home != nullptr && home[0] == '/' ? home : "";
  if (home_folder.empty()) {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return "";
    home_folder = entry->pw_dir;
  }
  return home_folder + "/.local/share";
}

std::string service_file_path(const std::string& data_home) {
  return data_home + "/dbus-1/services/" + kBusName + ".service";
}

std::string interface_file_path(const std::string& data_home) {
  return data_home + "/dbus-1/interfaces/" + kInterfaceName + ".xml";
}

std::optional<std::string> service_exec_line(std::string_view executable) {
  if (executable.empty() || executable[0] != '/' || !is_valid_utf8(executable)) return std::nullopt;
  bool plain = true;
  for (const char c : executable) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (!is_plain(byte)) plain = false;
  }
  std::string line;
  if (plain) {
    line = executable;
  } else {
    // Two layers of escaping: the bus first reads the key as a desktop-entry string, where a
    // backslash is written twice, and then splits the result like a shell, where inside double
    // quotes these four characters need a backslash in front.
    line = "\"";
    for (const char c : executable) {
      if (c == '"' || c == '\\' || c == '$' || c == '`') line += "\\\\";
      if (c == '\\')
        line += "\\\\";
      else
        line += c;
    }
    line += '"';
  }
  return line + " -Embedding";
}

std::optional<std::string> service_file_text(std::string_view executable) {
  const std::optional<std::string> exec = service_exec_line(executable);
  if (!exec) return std::nullopt;
  return std::string("[D-BUS Service]\nName=") + kBusName + "\nExec=" + *exec + "\n";
}

bool write_file_atomically(const std::string& path, std::string_view contents) {
  const std::filesystem::path target(path);
  if (!make_folders(target.parent_path())) return false;
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  bool written = fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, contents) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int folder = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

bool register_server(const std::string& data_home, std::string_view executable,
                     std::string_view interface_xml) {
  if (data_home.empty()) return false;
  const std::optional<std::string> service = service_file_text(executable);
  if (!service) return false;
  const bool interface_written =
      write_file_atomically(interface_file_path(data_home), interface_xml);
  return write_file_atomically(service_file_path(data_home), *service) && interface_written;
}

bool unregister_server(const std::string& data_home) {
  if (data_home.empty()) return false;
  const bool service_removed = remove_file(service_file_path(data_home));
  return remove_file(interface_file_path(data_home)) && service_removed;
}
