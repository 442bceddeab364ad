// How many processors this process may really use, as the system limits it.
#pragma once

// The processors the process may be scheduled on (its affinity), lowered by a CPU quota the
// system puts on it, rounded to whole processors; at least 1. Asked once per run: a pin or a
// quota set while a run goes on counts from the next run.
int usable_cpu_count();

// For a process that cannot read the system's limits itself (the confined decoding process reads
// no file): the count its parent found for the next run, which usable_cpu_count() does not
// exceed from then on. 0 takes the limit away.
void limit_usable_cpus(int count);
