#pragma once

// A crash report reads memory that the crash may have damaged. A fault of the reporting thread
// while it writes one block of the report ends that block instead of the whole report.
namespace reportRecovery {

// Runs block; false when a fault ended it early. Blocks nest a few deep: a fault ends the
// innermost one, and the block around it goes on.
bool runGuarded(void (*block)(void*), void* context);

// Called by the fatal-signal handler on the reporting thread: returns into the innermost
// runGuarded when a block is running, and returns here otherwise.
void recoverFromFault();

} // namespace reportRecovery
