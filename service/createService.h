#pragma once

#include "service/service.h"

#include <boost/shared_ptr.hpp>

// The factory of the program's service object, which the entry point hands to the host. Throws
// std::runtime_error when the service cannot be built.
boost::shared_ptr<service> createService(serviceCallbacks callbacks);
