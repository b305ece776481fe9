#pragma once

#include <mimetic/mimetic.h>

// The multipart/related entity that the MIME library lacks; like the library's own multipart
// entities it deletes its parts when destroyed.
struct MultipartRelated : public mimetic::MultipartEntity {
    MultipartRelated();
};
