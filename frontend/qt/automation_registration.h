// The automation server's registration as start-up does it: the -Register and -Unregister
// switches, and the repair of a missing registration at a plain start. The interface description
// comes from the program's resources. Plain file work: no bus, no display needed.
#pragma once

#include <string>

// Makes the program's resources (the interface description) available; once, after the toolkit's
// application object exists.
void load_automation_resources();

// -Register: writes this user's registration for the program at `executable`.
void register_for_user(const std::string& executable);

// -Unregister: removes this user's registration.
void unregister_for_user();

// A start without switches: repairs a registration that is missing or names a program that is
// gone, and leaves an installed or working one as it is.
void register_at_plain_start(const std::string& executable);
