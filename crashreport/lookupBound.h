#pragma once

// The symbol and line lookups of a crash report run the debug-help library and the libraries
// under it, which allocate. After a crash inside the allocator its lock may never be freed, and a
// damaged heap may fault or abort any allocation. So each lookup runs under a bound: one that
// faults, that makes no progress (its thread uses no processor time) for half a second, or that is
// still running five seconds after the first lookup of the report began, is given up, and so is
// every later one: the report goes on, its frames without names.
namespace lookupBound {

// Starts the lookups of a report afresh: none given up, and the seconds not yet counting.
void beginReport();

// Runs lookup on this thread; false when it was given up, now or by an earlier lookup.
bool run(void (*lookup)(void*), void* context);

} // namespace lookupBound
