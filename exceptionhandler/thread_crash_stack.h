// What a thread we start asks of the platform's crash filter.
#pragma once

// Normal context. Gives the calling thread what the crash filter needs to catch a fault there,
// stack overflow included (on Linux: an alternate signal stack). Call it first thing in every
// thread we start; calling it again on the same thread does nothing. Released when the thread
// ends.
void install_thread_crash_stack();
