#pragma once

#include "service/dirMonitor.h"

// A new polling monitor, owned by the caller.
dirMonitor* makePollingMonitor();
