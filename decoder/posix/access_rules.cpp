#include "access_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The ACL attribute's layout: a 4-byte version, then entries of tag, permissions and id.
constexpr size_t kAclHeaderBytes = 4;
constexpr size_t kAclEntryBytes = 8;
constexpr uint16_t kUserObject = 0x01;
constexpr uint16_t kGroupObject = 0x04;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;

// Read once, before any thread starts: asking for the umask sets it for a moment.
const mode_t g_umask = [] {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}();

std::string attribute(int descriptor_or_folder, const char* path, const char* name) {
  char value[4096];
  const ssize_t length = path == nullptr
                             ? fgetxattr(descriptor_or_folder, name, value, sizeof value)
                             : lgetxattr(path, name, value, sizeof value);
  if (length <= 0) return {};
  return std::string(value, static_cast<size_t>(length));
}

uint16_t read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void write16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// What the system gives a file created with `mode` in a folder with the default ACL `acl`:
// the owner, the mask (or the owning group where there is no mask) and others keep only the
// bits that `mode` allows. The mode bits follow from the result.
std::string created_under(std::string acl, mode_t mode, mode_t* result) {
  if (acl.size() < kAclHeaderBytes || (acl.size() - kAclHeaderBytes) % kAclEntryBytes != 0)
    return {};
  bool has_mask = false;
  for (size_t at = kAclHeaderBytes; at < acl.size(); at += kAclEntryBytes)
    has_mask = has_mask || read16(acl, at) == kMask;
  mode_t bits = 0;
  for (size_t at = kAclHeaderBytes; at < acl.size(); at += kAclEntryBytes) {
    const uint16_t tag = read16(acl, at);
    const uint16_t permissions = read16(acl, at + 2);
    int shift = -1;
    if (tag == kUserObject) shift = 6;
    if (tag == (has_mask ? kMask : kGroupObject)) shift = 3;
    if (tag == kOther) shift = 0;
    if (shift < 0) continue;
    const uint16_t kept = static_cast<uint16_t>(permissions & ((mode >> shift) & 7));
    write16(acl, at + 2, kept);
    bits |= static_cast<mode_t>(kept) << shift;
  }
  *result = bits;
  return acl;
}

}  // namespace

AccessRules access_rules_of_file(int folder, const std::string& name, const struct stat& older) {
  AccessRules rules;
  rules.replaces = true;
  rules.older = older;
  rules.mode = older.st_mode & 07777;
  // The file by its folder's descriptor, not by a name that may lead elsewhere by now.
  const std::string path = std::string("/proc/self/fd/") + std::to_string(folder) + "/" + name;
  rules.acl = attribute(-1, path.c_str(), kAccessAcl);
  return rules;
}

AccessRules access_rules_of_new_file(int folder) {
  AccessRules rules;
  rules.mode = 0666 & ~g_umask;
  const std::string inherited = attribute(folder, nullptr, kDefaultAcl);
  if (!inherited.empty()) {
    // A default ACL takes the umask's place.
    mode_t bits = 0;
    rules.acl = created_under(inherited, 0666, &bits);
    if (!rules.acl.empty()) rules.mode = bits;
  }
  return rules;
}

void apply_access_rules(int descriptor, const AccessRules& rules) {
  if (rules.replaces && fchown(descriptor, rules.older.st_uid, rules.older.st_gid) != 0) {
    // fchown changes nothing when it fails; the group alone may still be given.
    [[maybe_unused]] const int group_only =
        fchown(descriptor, static_cast<uid_t>(-1), rules.older.st_gid);
  }
  // The set-user and set-group bits are not carried over: no WAV is a program.
  fchmod(descriptor, rules.mode & 0777);
  if (!rules.acl.empty()) fsetxattr(descriptor, kAccessAcl, rules.acl.data(), rules.acl.size(), 0);
}
