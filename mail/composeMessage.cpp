#include "mail/MultipartRelated.h"
#include "mail/lineBreaks.h"
#include "mail/mailerCURLWrapper.h"
#include "mail/messageHeaderFields.h"

#include <ctime>
#include <memory>
#include <mimetic/mimetic.h>
#include <mutex>
#include <sstream>

namespace {

// The MIME library numbers its boundaries through shared counters without a lock, and mailers
// on several threads compose at the same time: one composition at a time.
std::mutex compositionLock;

const char bodyAlternative[] = "<body>";

std::string lastComponent(const std::string& path) {
    std::string::size_type separator = path.rfind('\\');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Appends a part to a multipart entity, which then owns it.
void append(mimetic::MimeEntity& multipart, std::unique_ptr<mimetic::MimeEntity> part) {
    multipart.body().parts().push_back(part.get());
    part.release();
}

// The header fields of the library's attachment, built here because the library's own class
// would read the named file, which is only a name for the part; the content is given.
std::unique_ptr<mimetic::MimeEntity> attachmentPart(const mailAttachment& attachment) {
    std::unique_ptr<mimetic::MimeEntity> part(new mimetic::MimeEntity);
    mimetic::Header& header = part->header();
    std::string name = withoutLineBreaks(lastComponent(attachment.fileName));
    header.contentType(mimetic::ContentType(withoutLineBreaks(attachment.contentType)));
    header.contentType().paramList().push_back(mimetic::ContentType::Param("name", name));
    header.contentTransferEncoding().mechanism(mimetic::Base64::Encoder().name());
    header.contentDisposition().type("attachment");
    header.contentDisposition().paramList().push_back(
        mimetic::ContentDisposition::Param("filename", name));
    part->body().assign(attachment.content);
    return part;
}

} // namespace

void mailerCURLWrapper::composeMessage(std::ostream& out) const {
    std::ostringstream composed;
    {
        std::lock_guard<std::mutex> lock(compositionLock);

        bool related = false;
        for (const mailAttachment& a : attachments) {
            related = related || (!a.contentId.empty() && a.contentId != bodyAlternative);
        }
        std::unique_ptr<mimetic::MimeEntity> root;
        if (related) {
            root.reset(new MultipartRelated);
        } else {
            root.reset(new mimetic::MultipartMixed);
        }

        mimetic::Header& header = root->header();
        header.from(mimetic::MailboxList(withoutLineBreaks(sender)));
        header.to(mimetic::AddressList(withoutLineBreaks(recipient)));
        header.subject(withoutLineBreaks(subject));
        header.mimeVersion(mimetic::MimeVersion("1.0"));
        header.push_back(mimetic::Field("Date", messageDate(std::time(nullptr))));
        header.push_back(mimetic::Field("Message-ID", newMessageId(sender)));

        std::unique_ptr<mimetic::MimeEntity> text(new mimetic::TextPlain(body));
        std::unique_ptr<mimetic::MimeEntity> alternative;
        for (const mailAttachment& a : attachments) {
            if (a.contentId != bodyAlternative) {
                continue;
            }
            if (!alternative) {
                alternative.reset(new mimetic::MultipartAlternative);
                append(*alternative, std::move(text));
            }
            append(*alternative, attachmentPart(a));
        }
        append(*root, alternative ? std::move(alternative) : std::move(text));

        for (const mailAttachment& a : attachments) {
            if (a.contentId == bodyAlternative) {
                continue;
            }
            std::unique_ptr<mimetic::MimeEntity> part = attachmentPart(a);
            if (!a.contentId.empty()) {
                part->header().contentId(mimetic::ContentId(withoutLineBreaks(a.contentId)));
            }
            append(*root, std::move(part));
        }

        // The library folds long header fields by putting a line break in place of a space,
        // which changes the text: write the root's fields here, folded without loss.
        std::ostringstream entity;
        entity << *root;
        std::string written = entity.str();
        for (const mimetic::Field& field : root->header()) {
            composed << foldedField(field.name(), field.value());
        }
        std::string::size_type headerEnd = written.find("\r\n\r\n");
        composed << written.substr(headerEnd == std::string::npos ? 0 : headerEnd + 2);
    }
    out << withCrlfLineEnds(composed.str());
}
