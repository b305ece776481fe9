/*
 * Sets the header's content type to multipart/related with a mimetic::ContentType::Boundary
 * boundary parameter.
 */
#include "mail/MultipartRelated.h"

MultipartRelated::MultipartRelated() {
    mimetic::ContentType type("multipart", "related");
    type.paramList().push_back(
        mimetic::ContentType::Param("boundary", mimetic::ContentType::Boundary()));
    header().contentType(type);
}
