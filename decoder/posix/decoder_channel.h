// The records (decoder_records.h) between a program and its decoding process, one per datagram
// on a sequenced-packet socket pair.
#pragma once

#include <sys/types.h>

#include <vector>

#include "decoder_records.h"

// The descriptor the decoding process finds its channel at.
constexpr int kChannelDescriptor = 3;
// Where it finds the file its crash dump goes to, when its parent keeps dumps.
constexpr int kDumpDescriptor = 4;

// Sends one record, with `descriptors` (count 0..2) passed along. False when the peer is gone.
bool channel_send(int channel, ChannelRecord kind, const void* payload, size_t size,
                  const int* descriptors = nullptr, int count = 0);

// Receives one record into `payload` (its kind first); descriptors that came with it are put in
// `descriptors` (up to 2, the rest -1). 0 when the peer is gone, -1 on an error, else the size.
ssize_t channel_receive(int channel, std::vector<unsigned char>* payload, int descriptors[2]);
