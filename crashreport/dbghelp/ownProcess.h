#pragma once

#include <sys/types.h>

// The id of this process without a system call each time: every function of the library checks
// the process it is given, and a crash report calls several of them for every frame of thousands
// of threads. A child made by fork learns its own id afresh.
pid_t ownProcess();
