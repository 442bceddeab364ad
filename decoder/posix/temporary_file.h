// The temporaries outputs are written as, on POSIX. A run holds a lock (flock) on its temporary
// for as long as it has it open; a temporary nobody holds was left by a run that was killed.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>

// Creates and locks a temporary for the target `name` in the open folder `folder`, with the mode
// a new file gets (0666 less the umask), under the first name of temporary_name that no live run
// holds. A leftover under that name is removed first, whatever it is, and never followed. The
// file `spare` (nullptr: none), the input, is never removed: it sets `is_spare` and fails.
// `found_leftover` tells whether a leftover was removed. Returns the open descriptor, and its
// name in `temporary`, or -1 with errno set.
int create_temporary(int folder, const std::string& name, const struct stat* spare,
                     std::string* temporary, bool* is_spare, bool* found_leftover);

// Removes the temporaries killed runs left in the open folder `folder`: regular files of this
// user, changed before `before`, that no live run holds, other than `spare` (nullptr: none).
// Each folder is looked through once in the life of the process. Reading a folder costs in
// proportion to its size, so it is done where create_temporary found a leftover, the sign that
// runs were killed there.
void remove_leftovers(int folder, const struct timespec& before, const struct stat* spare);
