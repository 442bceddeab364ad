#include "decoder_main.h"
int decoder_main(int, char**) { return 1; }
