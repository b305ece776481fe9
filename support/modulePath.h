#pragma once

// The full path of the running executable, read once and kept for the life of the process. The
// returned text must not be changed or freed. The first call fills it; the service makes that
// call during static initialisation, before any thread exists, because filling is not locked.
const char* modulePath();
