#pragma once

#include <boost/function.hpp>
#include <list>
#include <string>

// Warns in the event log, through the service's log function, when the key file of the stored
// SMTP password may be read or written by other users, or cannot be used.
void warnAboutProgramKeyFile(const boost::function<void(unsigned, std::list<std::string>)>& log);
