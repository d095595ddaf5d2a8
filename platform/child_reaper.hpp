#pragma once
// The one thread that reaps the programs `start_detached` started, so that
// none is left a zombie. It waits on a process descriptor per child and on
// its stop at once; the program's exit stops and joins it, and children
// still running then are left to the system.

#include <sys/types.h>

namespace platform {

// Hands `child` (a child of this process) to the reaper, started with the
// first. When the system gives no thread or descriptor, the child is left
// for the system to reap once this program ends.
void reap_child(pid_t child);

}  // namespace platform
