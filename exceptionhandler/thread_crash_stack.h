// What every thread we start does first, so that a fault on it still reaches the crash filter,
// including a fault caused by running out of stack.
#pragma once

// Normal context. Gives the calling thread room to run the crash filter after a stack overflow:
// an alternate signal stack on Linux, a stack guarantee on Windows. Calling it again on the same
// thread does nothing more.
void install_thread_crash_stack();
