// The program's side of the session bus that the automation server lives on.
#pragma once

#include <string>

// What is said when the session bus cannot be reached; `program` is the executable's name.
std::string no_session_bus_message(const std::string& program);

// One round trip to the bus: every reply sent before it (a last Release's among them) has then
// left the process. For the program's end.
void flush_bus_replies();
