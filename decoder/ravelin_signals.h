// ravelin's answer to being interrupted; the window program, which runs the engine on its worker
// thread, does not install it.
#pragma once

// SIGINT, SIGTERM and SIGHUP stop the conversion as Cancel does (by clearing conversion_active),
// so the output is finished with its true sizes; a second request (second_stop.h: a stop signal
// half a second or more after the first) ends the process at once. SIGXFSZ is ignored, so that
// a file size limit is a write error the engine reports. Call once, first.
void install_stop_signals();

// The signal that stopped the run, or 0. On Windows the console's Ctrl-C and Ctrl-Break count as
// SIGINT, a closed console as SIGHUP, the end of the session as SIGTERM.
int stop_signal_received();

// Windows: the run has finished its output; a handler that holds back the end of a closing
// console may now let it go. Nothing to do on Linux.
void stop_signals_run_finished();
