/*
 * Checks the MIME text that mailerCURLWrapper::composeMessage writes by parsing it back with
 * parsedMessage. Each test compares the tree of content types, the order and values of the root's
 * header fields, and each part's fields and body. filledMailer gives a mailer with sender,
 * recipient, subject and body already set, so each test changes only what it is about. composed
 * turns the output into one string that a test can scan byte by byte or parse.
 */
#include "mail/mailerCURLWrapper.h"
#include "tests/fixtures/parsedMessage.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// Writes the whole message into a string stream, so tests get the exact bytes composeMessage
// produced.
std::string composed(const mailerCURLWrapper& m) {
    std::ostringstream out;
    m.composeMessage(out);
    return out.str();
}

// The sender is a display name with an angle-bracketed address. The From check and the Message-ID
// domain check below depend on that form.
mailerCURLWrapper filledMailer(const std::list<mailAttachment>& attachments = {}) {
    mailerCURLWrapper m;
    m.setServer("mail.example.com", 25, "", "", "Quorvel <quorvel@example.com>");
    m.setRecipient("operator@example.com");
    m.setMessage("Silence in studio 2", "No audio since 10:00.\r\n");
    m.setAttachments(attachments);
    return m;
}

// The fourth field is the Content-ID. Whether it is set, together with the type, decides where the
// part lands in the tree, as the shape cases show.
mailAttachment attachment(const std::string& fileName, const std::string& type,
                          const std::string& contentId = "") {
    return mailAttachment{fileName, "Y29udGVudA==", type, contentId};
}

} // namespace

// Each expected tree is written as type[children,...], with children in the order they appear in
// the message.
TEST(composeMessage, eachAttachmentShapeGivesItsMimeTree) {
    struct shapeCase {
        const char* name;
        std::list<mailAttachment> attachments;
        const char* tree;
    };
    const shapeCase cases[] = {
        {"no attachments", {}, "multipart/mixed[text/plain]"},
        {"ordinary attachments",
         {attachment("report.pdf", "application/pdf"), attachment("a.csv", "text/csv")},
         "multipart/mixed[text/plain,application/pdf,text/csv]"},
        {"another form of the text",
         {attachment("body.html", "text/html", "<body>")},
         "multipart/mixed[multipart/alternative[text/plain,text/html]]"},
        {"two other forms of the text",
         {attachment("body.html", "text/html", "<body>"), attachment("a.pdf", "application/pdf"),
          attachment("body.rtf", "text/enriched", "<body>")},
         "multipart/mixed[multipart/alternative[text/plain,text/html,text/enriched],"
         "application/pdf]"},
        {"related part and another form",
         {attachment("logo.png", "image/png", "<logo@quorvel>"),
          attachment("body.html", "text/html", "<body>")},
         "multipart/related[multipart/alternative[text/plain,text/html],image/png]"},
        {"related part without another form",
         {attachment("a.pdf", "application/pdf"),
          attachment("logo.png", "image/png", "<logo@quorvel>")},
         "multipart/related[text/plain,application/pdf,image/png]"},
    };
    // Whatever the shape, Content-Type must be the root's first field.
    for (const shapeCase& c : cases) {
        parsedMessage message(composed(filledMailer(c.attachments)));
        EXPECT_EQ(structure(message.root()), c.tree) << c.name;
        EXPECT_EQ(fieldNames(message.root()).front(), "Content-Type") << c.name;
    }
}

TEST(composeMessage, rootCarriesAddressesSubjectVersionDateAndMessageId) {
    std::string text = composed(filledMailer());
    parsedMessage message(text);
    const mimetic::MimeEntity& root = message.root();
    std::vector<std::string> expectedOrder = {"Content-Type", "From", "To",        "Subject",
                                              "Mime-Version", "Date", "Message-ID"};
    // Comparing the whole list also proves that no field is repeated and none is added.
    EXPECT_EQ(fieldNames(root), expectedOrder);
    EXPECT_EQ(fieldValue(root, "From"), "Quorvel <quorvel@example.com>");
    EXPECT_EQ(fieldValue(root, "To"), "operator@example.com");
    EXPECT_EQ(fieldValue(root, "Subject"), "Silence in studio 2");
    EXPECT_EQ(fieldValue(root, "Mime-Version"), "1.0");
    // Only the date's shape is checked: day name, two-digit day, month name, four-digit year, time
    // and numeric zone offset. The clock and zone at run time are not fixed.
    EXPECT_TRUE(
        std::regex_match(fieldValue(root, "Date"),
                         std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
                                    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 2[0-9]{3} "
                                    "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [+-][0-9]{4}")))
        << fieldValue(root, "Date");
    // The id is 32 lowercase hex digits followed by the domain taken from inside the sender's
    // angle brackets.
    std::regex messageId("<[0-9a-f]{32}@example\\.com>");
    EXPECT_TRUE(std::regex_match(fieldValue(root, "Message-ID"), messageId))
        << fieldValue(root, "Message-ID");

    // A second message composed from identical settings must get a different id, so the id cannot
    // come from the content alone.
    parsedMessage again(composed(filledMailer()));
    EXPECT_NE(fieldValue(again.root(), "Message-ID"), fieldValue(root, "Message-ID"));
}

TEST(composeMessage, textPartHoldsTheBodyByteForByteWithoutCharset) {
    // Non-ASCII bytes pass unchanged; a lone dot is the transfer's business, not the body's.
    std::string body = "Stille in \xC3\xBC"
                       "berwachtem Ordner\r\n.\r\n..two dots\r\n\r\nend";
    mailerCURLWrapper m = filledMailer();
    m.setMessage("s", body);
    parsedMessage message(composed(m));
    // Index 0 is the text part, because filledMailer adds no attachments and the root is
    // multipart/mixed[text/plain].
    const mimetic::MimeEntity& text = *partsOf(message.root()).at(0);
    // The bare type with no parameters shows that no charset is declared.
    EXPECT_EQ(fieldValue(text, "Content-Type"), "text/plain");
    // No transfer encoding means the bytes are placed as they are, which is why bodyText can be
    // compared with the input directly.
    EXPECT_FALSE(text.header().hasField("Content-Transfer-Encoding"));
    EXPECT_EQ(bodyText(text), body);
}

// A Windows-style path is cut after its last backslash for both the name and filename parameters.
// A forward slash is not a separator, so that path is kept whole.
TEST(composeMessage, attachmentPartIsNamedAfterTheLastBackslashComponent) {
    struct nameCase {
        const char* fileName;
        const char* name;
    };
    const nameCase cases[] = {
        {"C:\\Recordings\\Studio 2\\report.pdf", "report.pdf"},
        {"report.pdf", "report.pdf"},
        {"..\\up\\x.bin", "x.bin"},
        {"folder/with/slashes.txt", "folder/with/slashes.txt"},
    };
    for (const nameCase& c : cases) {
        // The content contains a CRLF even though the part is labelled Base64, to show it is
        // copied verbatim and not re-encoded or re-wrapped.
        mailAttachment a{c.fileName, "QUJD\r\nREVG", "application/pdf", "<part1@quorvel>"};
        parsedMessage message(composed(filledMailer({a})));
        // Index 1, because the text part always comes first.
        const mimetic::MimeEntity& part = *partsOf(message.root()).at(1);
        EXPECT_EQ(mimeType(part), "application/pdf") << c.fileName;
        EXPECT_EQ(part.header().contentType().param("name"), c.name) << c.fileName;
        EXPECT_EQ(lowerCase(part.header().contentDisposition().type()), "attachment");
        EXPECT_EQ(part.header().contentDisposition().param("filename"), c.name) << c.fileName;
        EXPECT_EQ(fieldValue(part, "Content-Transfer-Encoding"), "Base64");
        EXPECT_EQ(fieldValue(part, "Content-ID"), "<part1@quorvel>");
        EXPECT_EQ(bodyText(part), "QUJD\r\nREVG") << "the content is placed as it is";
    }
}

TEST(composeMessage, attachmentContentComesFromTheRecordNotFromTheNamedFile) {
    // A name that is a real file on this system: its content must not be read or used.
    mailAttachment a{"/etc/hostname", "Z2l2ZW4=", "text/plain", ""};
    parsedMessage message(composed(filledMailer({a})));
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(1)), "Z2l2ZW4=");
}

// The body mixes LF, lone CR, CRLF and a double LF. The scan fails on any LF not preceded by CR
// and any CR not followed by LF, in headers and boundaries as well as bodies.
TEST(composeMessage, everyLineEndsInCrLf) {
    mailerCURLWrapper m = filledMailer({attachment("a.txt", "text/plain")});
    m.setMessage("s", "one\ntwo\rthree\r\nfour\n\nfive");
    std::string text = composed(m);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare return at " << i;
        }
    }
    parsedMessage message(text);
    // Each ending becomes CRLF: one\ntwo\rthree reads one\r\ntwo\r\nthree. The double LF becomes
    // two CRLFs, so the empty line survives.
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive");
}

TEST(composeMessage, lineBreaksInSubjectAndAddressesStayInsideTheirField) {
    mailerCURLWrapper m;
    m.setServer("h", 25, "", "", "quorvel@example.com\r\nBcc: spy@example.net");
    m.setRecipient("operator@example.com\nX-Injected: recipient");
    m.setMessage("Silence\r\nX-Injected: subject\rReply-To: spy@example.net", "body");
    std::string text = composed(m);
    parsedMessage message(text);
    const mimetic::MimeEntity& root = message.root();
    for (const char* field : {"Bcc", "X-Injected", "Reply-To"}) {
        EXPECT_FALSE(root.header().hasField(field)) << field;
    }
    // Each CRLF or lone CR in the subject becomes one space: Silence\r\nX-Injected reads Silence
    // X-Injected.
    EXPECT_EQ(fieldValue(root, "Subject"), "Silence X-Injected: subject Reply-To: spy@example.net");
    // The address parser may tidy the rest of a malformed address, but only inside its field.
    EXPECT_EQ(fieldValue(root, "From").rfind("quorvel@example.com ", 0), 0u);
    EXPECT_EQ(fieldValue(root, "To").rfind("operator@example.com ", 0), 0u);
    // The body is untouched by the clean-up of the header values.
    EXPECT_EQ(bodyText(*partsOf(root).at(0)), "body");
}
