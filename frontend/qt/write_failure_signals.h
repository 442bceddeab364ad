// SIGPIPE (standard error a pipe whose reader has gone: a closed terminal, a restarted log
// collector) and SIGXFSZ (a file size limit, `ulimit -f`) would end the whole program at its
// next write, in the middle of a batch. Ignored, each is an error return of the write that met
// it: the engine reports it as that file's failure and the batch goes on, as in ravelin.
#pragma once

// Once, at start, before any thread is made (threads inherit the dispositions).
void ignore_write_failure_signals();
