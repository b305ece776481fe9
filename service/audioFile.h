#pragma once

#include <string>

// Whether a new entry counts as audio: the text after the last dot of its own name is exactly
// "au".
bool isAudioFile(const std::string& path);
