#pragma once

#include <boost/function.hpp>
#include <list>
#include <string>

// What the service host runs. The host creates it through a factory, tells it the state it wants
// and asks it to read its configuration again.
class service {
public:
    // Reads the configuration again and restarts the work; false when the service cannot go on,
    // and the host then stops it.
    virtual bool reload() = 0;
    // The requested state: 0 stopped, 1 paused, 2 running.
    virtual void setState(int state) = 0;
    virtual ~service() {}
};

// What the host gives the service: functions that return at once and have the host's service
// thread do the work later, in the order of the calls.
struct serviceCallbacks {
    // Queues a task for the service thread.
    boost::function<void(boost::function<void()>)> post;
    // Event 0xC0000064 "Error: %1."
    boost::function<void(std::string)> logError;
    // Event 0x800000C8 "Warning: %1."
    boost::function<void(std::string)> logWarning;
    // Event 300 "%1."
    boost::function<void(std::string)> logInformation;
    // The event with this identifier and these insertion strings.
    boost::function<void(unsigned, std::list<std::string>)> log;
};
