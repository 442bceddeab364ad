// The channel between a program and its decoding process on Windows: two message-mode pipes, one
// each way, so that the process's reader never holds up its writers. Each message is one record
// (decoder_records.h): its kind byte, then its payload. The parent's ends are overlapped, so that
// it can wait for a record, for the process's end and for its own stop together.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "decoder_records.h"

struct ParentPipes {
  HANDLE to_child = INVALID_HANDLE_VALUE;    // overlapped, writes requests and stops
  HANDLE from_child = INVALID_HANDLE_VALUE;  // overlapped, reads the child's records
};

struct ChildPipes {
  HANDLE requests = INVALID_HANDLE_VALUE;  // reads, message by message
  HANDLE records = INVALID_HANDLE_VALUE;   // writes
};

// A new pair of pipes; every handle is this process's own, none inheritable. False with the
// system's error set.
bool make_decoder_pipes(ParentPipes* parent, ChildPipes* child);

// Largest message either way: a record's kind, its payload, and a run's two handle values.
constexpr size_t kMessageBytes = kRecordBytes + 64;

// One record as one message on a handle opened without overlapping (the child's). False when the
// peer is gone.
bool pipe_send(HANDLE pipe, ChannelRecord kind, const void* payload, size_t size);

// A request carries a run's arguments, whose names may be long.
constexpr size_t kLongestRequest = size_t{1} << 20;

// Reads one message into `message` on a handle opened without overlapping. Its size, 0 when the
// peer is gone, -1 for a message longer than kLongestRequest.
long pipe_receive(HANDLE pipe, std::vector<unsigned char>* message);
