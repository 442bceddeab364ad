// What a decoding process gives up before it reads a byte of a recording: the file system, every
// system call a decode does not need, new privileges, and memory beyond a bound.
#pragma once

// Confines the calling process for good. Call before any thread starts: the filter and the
// file-system rules hold for the threads started after it. Where the kernel lacks a part
// (Landlock, seccomp), says so in one line on standard error and goes on with the rest. False only
// when a part the kernel has could not be put in place: the process must not decode then.
bool confine_decoder_process();
