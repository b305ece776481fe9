/*
 * Only the text after the last slash is searched for a dot, so a dot in a directory name never
 * counts.
 */
#include "service/audioFile.h"

bool isAudioFile(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = name.find_last_of('.');
    // The rest of the name must equal "au", so "x.au" matches, while "x.aux" and a name with no
    // dot do not.
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "au") == 0;
}
