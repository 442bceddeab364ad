// The decoding process's side of a run, the same on every system: the run a request asks for,
// with its words sent to the caller as they happen, and the stops that reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "decoder_records.h"
#include "run_messages.h"

// Sends one record to the caller, whole: its kind and payload.
using RecordSender = void (*)(ChannelRecord kind, const std::vector<unsigned char>& payload);

// Each message, reason, damage and the count of draws of run `run` goes to the caller as it
// happens.
class RecordForwarder final : public RunMessageReceiver {
 public:
  RecordForwarder(RecordSender send, uint32_t run) : send_(send), run_(run) {}
  void message(std::string_view text) override;
  void failed(RunFailure reason, int system_error) override;
  void damage_passed_over() override;
  void draws_planned(uint64_t draws) override;

 private:
  RecordSender send_;
  uint32_t run_;
};

// Which run a stop is for. A stop ends the run it names and no other: the process serves the
// next request as a fresh one would, and a stop read before its run begins still ends that run.
// Any thread may call any member.
class RunStops {
 public:
  // Run `run` begins: conversion_active is set for it, unless its stop came first.
  void begin(uint32_t run);
  // A stop for run `run`, read from the channel.
  void stop(uint32_t run);
  // The run is over: a stop for it that comes later changes nothing.
  void end();

 private:
  std::mutex mutex_;
  uint32_t running_ = 0;  // 0: none
  uint32_t stopped_ = 0;  // the last run a stop named
};

// Runs the engine as `request` asks, from descriptor `input` to descriptor `output`, which it
// closes; with either missing (-1) the run fails unstarted. The dither generator goes on from the
// request's, and the end carries where it got to.
RunEnd serve_request(RunRequest& request, int input, int output, RecordForwarder& forwarder);

// Progress as the process's watcher sends it: only the run's own, never a value left over from
// the run before, which would be no count of this run's.
class ProgressSender {
 public:
  // At the run's start: the values the globals hold now are the last run's.
  void begin();
  // The record to send now (`even_unchanged`: at the run's end), or false for none.
  bool next(uint32_t run, bool even_unchanged, std::vector<unsigned char>* payload);

 private:
  int64_t sent_decoded_ = -1;
  int64_t sent_total_ = -1;
  bool any_ = false;
};
