#pragma once

#include <list>
#include <string>

// Cuts a recipient text at every ";". Empty pieces are dropped; nothing is trimmed.
std::list<std::string> splitRecipients(const std::string& text);
