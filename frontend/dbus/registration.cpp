/*
 * Writes, removes and reads back the files that tell the bus which program to start for the
 * automation name. register_at_start() makes the decision: it extracts the programs named by the
 * user's and the system's activation files, then keeps, removes or writes the user's files.
 * Writing quotes the path in service_exec_line() and goes through write_file_atomically(); reading
 * undoes that quoting in desktop_entry_value() and first_word(). The two sides must stay matched,
 * or a registered program would be taken for one that is gone.
 */
#include "registration.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Characters the bus's command-line parser takes literally outside quotes. Anything else (space,
// quotes, backslash, $, `, #, ...) makes us quote the path.
bool is_plain(unsigned char c) {
  // Accepted without a further look because service_exec_line() has already checked the whole path
  // with is_valid_utf8().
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
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits. For E2 82 AC, code goes from 0x2 to 0x82 and then to
      // 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by the sequence length, which is 2 to 4 here. C0 AF decodes to 0x2F,
    // below the 0x80 that two bytes must reach, so it is refused.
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
  // Parents are made first, by recursion. The root folder is its own parent, and the inequality
  // test stops the recursion there.
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !make_folders(folder.parent_path()))
    return false;
  // EEXIST passes because another process may make the folder after the check above. If something
  // other than a folder has the name, creating the temporary file inside it fails later.
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool write_all(int fd, std::string_view contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    // An interrupted write is repeated from the same position. A result of 0 counts as failure, so
    // the loop cannot spin without progress.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool remove_file(const std::string& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The process's umask, read from /proc: umask() could only read it by setting it, which races
// with every thread that creates a file meanwhile. 022 when it cannot be read.
mode_t current_umask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return 022;
  mode_t mask = 022;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value = 0;
    // The number is octal: "Umask: 0022" gives 022, which is 18 in decimal.
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

std::optional<std::string> read_small_file(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  // Stops once 1 MiB (256 full buffers) is held. A longer file is cut off there, not refused, and
  // a read error ends the text like the end of the file.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 20))
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The first word of a shell-like command line, as the bus splits it: double quotes (where a
// backslash escapes " \ $ `), single quotes (literal), and a backslash outside quotes.
std::string first_word(std::string_view line) {
  std::string word;
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // The quote character that is open, or 0 outside quotes. A quote left open runs to the end of
  // the line.
  char quote = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        word += c;
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < line.size() &&
                 (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' ||
                  line[i + 1] == '`')) {
        word += line[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      // Only an unquoted blank ends the word: "/opt/My App/v" -Embedding, with those quotes, gives
      // /opt/My App/v.
      break;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else {
      word += c;
    }
  }
  return word;
}

// The value of a desktop-entry string: \s, \n, \t, \r and \\ stand for what they name.
std::string desktop_entry_value(std::string_view raw) {
  std::string value;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      value += raw[i];
      continue;
    }
    switch (raw[++i]) {
      case 's': value += ' '; break;
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case '\\': value += '\\'; break;
      // An unknown escape keeps its backslash, so that first_word() can still interpret it in the
      // second layer.
      default: value += '\\'; value += raw[i];
    }
  }
  return value;
}

// The program named by the activation file at `path`, when that file exists and names one.
std::optional<std::string> registered_program(const std::string& path) {
  const std::optional<std::string> text = read_small_file(path);
  if (!text) return std::nullopt;
  return service_file_program(*text);
}

bool is_program(const std::string& path) {
  struct stat info {};
  // A relative path would depend on the current folder, so it does not count. The regular-file
  // test is needed because folders usually carry execute permission too.
  return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool same_file(const std::string& a, std::string_view b) {
  std::error_code error;
  // Compares the files themselves, not the spelling of the paths, so a symbolic link matches its
  // target. An error, such as a missing file, gives false.
  return std::filesystem::equivalent(a, std::filesystem::path(b), error);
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
    // Where char is signed, bytes from 0x80 up are negative and would be refused as control
    // characters without this cast.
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
      // A dollar sign is written with two backslashes in front; the first layer reduces them to
      // one and the second removes it. A backslash itself is written as four, which become two and
      // then one.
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
  // mkostemp() creates the file with mode 0600, so the final mode is set here: umask 022 gives
  // 0644. The data is flushed before the rename, so that after a crash the final name does not
  // lead to an incomplete file.
  bool written =
      fchmod(fd, 0666 & ~current_umask()) == 0 && write_all(fd, contents) && fsync(fd) == 0;
  // close() stands first so that the descriptor is closed even after a failed write; its own error
  // counts as a failure too.
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int folder = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here does not change the result, since the new file is already in place under its
  // final name.
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

bool register_server(const std::string& data_home, std::string_view executable,
                     std::string_view interface_xml) {
  if (data_home.empty()) return false;
  // Built before anything is written, so a refused path leaves both existing files untouched.
  const std::optional<std::string> service = service_file_text(executable);
  if (!service) return false;
  const bool interface_written =
      write_file_atomically(interface_file_path(data_home), interface_xml);
  // The activation file is attempted even when the interface file failed, but the result is true
  // only when both were written.
  return write_file_atomically(service_file_path(data_home), *service) && interface_written;
}

bool unregister_server(const std::string& data_home) {
  if (data_home.empty()) return false;
  const bool service_removed = remove_file(service_file_path(data_home));
  return remove_file(interface_file_path(data_home)) && service_removed;
}

std::vector<std::string> system_data_dirs() {
  std::vector<std::string> folders;
  const char* value = std::getenv("XDG_DATA_DIRS");
  const std::string_view list = value != nullptr ? value : "";
  size_t start = 0;
  // The <= lets an empty last entry through, which is then skipped. With "/a:b:/c", start takes
  // the values 0, 3, 5 and 8, and the result is /a and /c.
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const std::string_view entry = list.substr(start, end - start);
    // Relative entries are invalid and ignored.
    if (!entry.empty() && entry[0] == '/') folders.emplace_back(entry);
    start = end + 1;
  }
  if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
  return folders;
}

std::optional<std::string> service_file_program(std::string_view service_text) {
  size_t start = 0;
  while (start < service_text.size()) {
    size_t end = service_text.find('\n', start);
    if (end == std::string_view::npos) end = service_text.size();
    const std::string_view line = service_text.substr(start, end - start);
    // Moved on before the tests below, because a line that fails them continues the loop.
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    // The whole key must match, so TryExec is passed over. The first Exec line decides, and later
    // ones are not read.
    if (key != "Exec") continue;
    std::string_view raw = line.substr(equals + 1);
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    // The escapes are undone before the words are split, the reverse of the order in which
    // service_exec_line() applies them.
    const std::string program = first_word(desktop_entry_value(raw));
    if (program.empty()) return std::nullopt;
    return program;
  }
  return std::nullopt;
}

StartRegistration register_at_start(const std::string& data_home,
                                    const std::vector<std::string>& data_dirs,
                                    std::string_view executable, std::string_view interface_xml) {
  if (data_home.empty()) return StartRegistration::Failed;
  const std::optional<std::string> user_program = registered_program(service_file_path(data_home));
  // Stale means that the file names a program that can no longer be run. A missing file, or one
  // without a usable Exec key, leaves user_program empty and is not stale.
  const bool user_file_stale = user_program && !is_program(*user_program);
  for (const std::string& folder : data_dirs) {
    const std::optional<std::string> system_program = registered_program(service_file_path(folder));
    // A system file that names some other program does not end the search; a later folder may
    // still name this one.
    if (!system_program || !same_file(*system_program, executable)) continue;
    // Whether the removal succeeds does not change the answer.
    if (user_file_stale) unregister_server(data_home);
    return StartRegistration::Installed;
  }
  // Reached only when no system file names this program. A user file naming any runnable program
  // is kept, even if it is a different one; a stale or absent one is written anew.
  if (user_program && !user_file_stale) return StartRegistration::Kept;
  return register_server(data_home, executable, interface_xml) ? StartRegistration::Written
                                                               : StartRegistration::Failed;
}
