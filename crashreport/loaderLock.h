#pragma once

// Runs body while the loader's lock is held: no module of the process is loaded or unloaded
// meanwhile, so the module list and every module's code and symbols stay where they are. The lock
// is re-entrant for its holder, which may still walk the module list. The loader offers its lock
// only for the length of a call of dl_iterate_phdr's visitor, so the body runs inside one.
void runWithLoaderLock(void (*body)(void*), void* context);
