#pragma once

#include <string>

// Receives the text of each mail delivery failure; every program reports them its own way.
class mailErrorLogger {
public:
    virtual void log(const std::string& message) = 0;
    virtual ~mailErrorLogger() {}
};
