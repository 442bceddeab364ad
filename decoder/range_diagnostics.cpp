// Placeholder until the diagnostics land.
#include "range_diagnostics.h"

int decode_with_loss(void*, OpusMSDecoder*, void*, const ogg_packet*, int, int, int, int) {
  return -1;
}
void print_range_line(FILE*, int, const unsigned char*, long, const uint32_t*, int) {}
