// The command-line form of the engine.
#include "decoder_main.h"

int main(int argc, char** argv) {
  return decoder_main(argc, argv);
}
