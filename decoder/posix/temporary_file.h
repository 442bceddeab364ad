// The temporaries outputs are written as, on POSIX. Where the file system can, a temporary has no
// name until it is put in place (O_TMPFILE), so a killed run leaves nothing behind. Where it
// cannot, it is a hidden file named after its target (temporary_name.h). Either way it is
// readable by its owner alone, carries a mark that no other program's file has (an extended
// attribute of our own), and its run holds a lock on it (flock) for as long as it has it open: a
// named temporary is removed only when it is this user's, marked, and held by no live run.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>

// Creates and locks a temporary for the target `name` in the open folder `folder`, mode 0600.
// Unnamed where the file system allows (`temporary` left empty), otherwise under the first name
// of temporary_name that is free or holds a leftover proven ours, which is removed first; a
// name that holds anything else is passed by. The file `spare` (nullptr: none), the input, is
// never removed: it sets `is_spare` and fails. `found_leftover` tells whether a leftover was
// removed. Returns the open descriptor, or -1 with errno set. Never waits and never loops
// without bound.
int create_temporary(int folder, const std::string& name, const struct stat* spare,
                     std::string* temporary, bool* is_spare, bool* found_leftover);

// Gives the unnamed temporary `descriptor` a name beside the target `name` in `folder`, as
// create_temporary would choose one, removing a leftover proven ours under it (`found_leftover`).
// Returns 0, with the name in `temporary`, or -1 with errno.
int name_temporary(int folder, int descriptor, const std::string& name, std::string* temporary,
                   bool* found_leftover);

// Links the unnamed temporary `descriptor` as `name` in `folder`, only if nothing has that name
// (EEXIST otherwise). 0 or -1 with errno.
int link_temporary(int folder, int descriptor, const std::string& name);

// Removes the temporaries killed runs left in the open folder `folder`: named as ours, marked as
// ours, regular files of this user, changed before `before`, that no live run holds, other than
// `spare` (nullptr: none). Each folder is looked through once in the life of the process, and
// only where a leftover was found under a run's own name, the sign that runs were killed there.
void remove_leftovers(int folder, const struct timespec& before, const struct stat* spare);
