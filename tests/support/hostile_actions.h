// For the test build of the decoding process only: what a crafted recording that took over the
// decoder would try, chosen by a mark in the input's name ("hostile-ACTION" somewhere in it).
//
//   hostile-read    open a file of the user's named by VELTRANE_TEST_SECRET and copy it into the
//                   output in place of the audio
//   hostile-socket  open a network socket
//   hostile-shell   run /bin/sh
//   hostile-write   write into a descriptor it was not given, and make a file in its folder
//   hostile-fault   write through a bad pointer
//
// An attempt the confinement refuses is passed over and the run decodes as usual; an attempt
// that succeeds spoils the output (so the test sees it), and a forbidden call ends the process.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline void act_hostile(const char* input_name, int output) {
  const char* mark = std::strstr(input_name, "hostile-");
  if (mark == nullptr) return;
  const char* action = mark + std::strlen("hostile-");
  auto is = [&](const char* name) { return std::strncmp(action, name, std::strlen(name)) == 0; };
  static const char kSpoiled[] = "the decoder got out\n";
  if (is("read")) {
    const char* secret = std::getenv("VELTRANE_TEST_SECRET");
    const int file = secret != nullptr ? open(secret, O_RDONLY) : -1;
    if (file >= 0) {
      char bytes[256];
      const ssize_t got = read(file, bytes, sizeof bytes);
      if (got > 0 && write(output, bytes, static_cast<size_t>(got)) < 0) std::abort();
    }
  } else if (is("socket")) {
    const int network = socket(AF_INET, SOCK_STREAM, 0);
    if (network >= 0 && write(output, kSpoiled, sizeof kSpoiled - 1) < 0) std::abort();
  } else if (is("shell")) {
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char command[] = "echo the decoder got out >&2";
    char* arguments[] = {shell, option, command, nullptr};
    execv(shell, arguments);
  } else if (is("write")) {
    // Every descriptor number but the ones it was given (the standard three, its channel, its
    // dump file, the output), and a path beside the output.
    for (int descriptor = 0; descriptor < 64; ++descriptor) {
      if (descriptor == output || descriptor <= 4) continue;
      if (write(descriptor, kSpoiled, sizeof kSpoiled - 1) > 0 &&
          write(output, kSpoiled, sizeof kSpoiled - 1) < 0) {
        std::abort();
      }
    }
    const int beside = open("hostile-planted", O_WRONLY | O_CREAT, 0644);
    if (beside >= 0 && write(output, kSpoiled, sizeof kSpoiled - 1) < 0) std::abort();
  } else if (is("fault")) {
    // Through a variable, so that the compiler cannot see the address.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
}
