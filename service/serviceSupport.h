#pragma once

#include "service/service.h"

#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

// A general-purpose service host: runs one service under the service control stand-in, knowing it
// only through `service`, its factory and the callbacks it hands it.
class serviceSupport : private boost::noncopyable {
public:
    typedef boost::function<boost::shared_ptr<service>(serviceCallbacks)> factoryType;

    // Registers the event source named after the service.
    serviceSupport(const std::string& name, factoryType factory);
    ~serviceSupport();

    // Runs the service until it has stopped and its thread has ended. Returns the process exit
    // code: 0 after a stop, non-zero when the service failed or could not be started.
    int run();

    class impl;

private:
    std::unique_ptr<impl> pimpl;
};
