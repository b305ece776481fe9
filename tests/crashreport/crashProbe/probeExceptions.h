#pragma once

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>
#include <exception>
#include <string>

// Exceptions that the crash probe leaves uncaught; the tests build the same to know what the
// report must say of them.
namespace probe {

struct deviceTag;
typedef boost::error_info<deviceTag, std::string> deviceName;

// Both bases virtual: the report must find them through the object's virtual table.
struct diskFull : virtual std::exception, virtual boost::exception {
    const char* what() const noexcept override { return "disk full"; }
};

} // namespace probe
