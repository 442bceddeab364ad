// The access rules a replacement takes on before it gets its name: those of the file it
// replaces (owner, group, permission bits and POSIX ACL), or, for a name new in its folder,
// exactly what a plain create would have given (the umask, or the folder's default ACL).
#pragma once

#include <sys/stat.h>

#include <string>

struct AccessRules {
  bool replaces = false;  // of an older file, not of a new name
  struct stat older = {};
  mode_t mode = 0;  // the permission bits to give
  std::string acl;  // the access ACL to give, as its extended attribute holds it; empty: none
};

// The rules of the regular file `name` in the open folder `folder`, described by `older`.
AccessRules access_rules_of_file(int folder, const std::string& name, const struct stat& older);

// The rules of a file newly created in the open folder `folder`.
AccessRules access_rules_of_new_file(int folder);

// Gives the open file `descriptor` the rules, as far as this process may (the owner only where
// it may give files away).
void apply_access_rules(int descriptor, const AccessRules& rules);
