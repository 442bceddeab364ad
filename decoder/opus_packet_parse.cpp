// Placeholder until the packet parser lands.
#include "opus_packet_parse.h"

int parse_opus_packet(const unsigned char*, int32_t, int, int16_t*, int*, int*) { return -4; }
int parse_frame_size(const unsigned char*, int32_t, int16_t* size) {
  *size = -1;
  return -1;
}
