#pragma once

#include <string>

// One attachment or related part of a message.
struct mailAttachment {
    // A path; only its last backslash-separated component names the part.
    std::string fileName;
    // The part's body text, placed as it is.
    std::string content;
    std::string contentType;
    // Empty: an ordinary attachment. "<body>": another form of the message text. Anything else:
    // the part's Content-ID, which makes the message multipart/related.
    std::string contentId;
};
