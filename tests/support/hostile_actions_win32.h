// For the Windows test build of the decoding process only: what a crafted recording that took
// over the decoder would try, chosen by a mark in the input's name ("hostile-ACTION" in it).
//
//   hostile-fault   write through a bad pointer
#pragma once

#include <cstdint>
#include <cstring>

inline void act_hostile(const char* input_name, int /*output*/) {
  const char* mark = std::strstr(input_name, "hostile-");
  if (mark == nullptr) return;
  const char* action = mark + std::strlen("hostile-");
  auto is = [&](const char* name) { return std::strncmp(action, name, std::strlen(name)) == 0; };
  if (is("fault")) {
    // Through a variable, so that the compiler cannot see the address.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
}
