// Prints the folder resolve_dump_directory chooses for the executable folder given as the only
// argument, with this process's own rights and environment: the test starts it as an ordinary
// user, with the environment each case needs.
#include <cstdio>
#include <string>

#include "dump_directory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dump_directory_probe EXECUTABLE_FOLDER\n", stderr);
    return 2;
  }
  const std::string answer = resolve_dump_directory(argv[1]);
  return std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() &&
                 std::fflush(stdout) == 0
             ? 0
             : 3;
}
