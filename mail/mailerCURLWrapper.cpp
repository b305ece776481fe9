#include "mail/mailerCURLWrapper.h"

#include "mail/lineBreaks.h"

#include <algorithm>
#include <cstdlib>
#include <curl/curl.h>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// libcurl's global set-up runs once, here, while the program starts and before any thread can
// send: every program that sends links this file.
struct curlLibrary {
    curlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~curlLibrary() { curl_global_cleanup(); }
};
const curlLibrary initialisedAtStart;

// What the progress callback asks, and why it gave the transfer up.
struct abandonRequest {
    const mailer::abandonFunction& check;
    std::string why;
};

// libcurl calls it each time it looks at the transfer, in every phase of an attempt: a non-zero
// answer abandons the attempt.
int abandonWhenAsked(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    abandonRequest& asked = *static_cast<abandonRequest*>(request);
    asked.why = asked.check();
    return asked.why.empty() ? 0 : 1;
}

// How long libcurl may wait for the server before it looks at the transfer again, and asks the
// abandon check. libcurl's own loop (curl_easy_perform) waits up to a second, so that a stop
// against a server that says nothing took up to a second longer than its grace. Once the message
// is out, libcurl waits for the server's answer to it inside one call, and looks only once a
// second whatever the loop does.
const int lookEveryMs = 100;

// Runs the transfer as curl_easy_perform does, looking at it at least every lookEveryMs.
CURLcode perform(CURL* curl) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLMcode state = curl_multi_add_handle(multi, curl);
    for (int running = 1; state == CURLM_OK;) {
        state = curl_multi_perform(multi, &running);
        if (state != CURLM_OK || running == 0) {
            break;
        }
        state = curl_multi_poll(multi, nullptr, 0, lookEveryMs, nullptr);
    }
    CURLcode result = state == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

// The server's answer to the recipient, for a report. Nothing else of the dialogue is kept; the
// login's lines pass by unseen.
struct recipientAnswer {
    bool awaited = false;
    std::string reply;
};

// libcurl hands every command and every reply line of the session through here.
int noteRecipientAnswer(CURL*, curl_infotype type, char* data, size_t size, void* answer) {
    recipientAnswer& noted = *static_cast<recipientAnswer*>(answer);
    const std::string line(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        noted.awaited = line.compare(0, 8, "RCPT TO:") == 0;
        if (noted.awaited) {
            noted.reply.clear();
        }
    } else if (type == CURLINFO_HEADER_IN && noted.awaited) {
        // The lines of an answer of several lines are joined into one.
        noted.reply +=
            (noted.reply.empty() ? "" : " ") + line.substr(0, line.find_last_not_of("\r\n") + 1);
    }
    return 0;
}

// Verification results of OpenSSL that mean only that no trusted certificate vouches for the
// server's: its issuer, or the certificate itself, is unknown here.
bool lacksTrustedIssuer(long verification) {
    const long unknownIssuer[] = {2, 18, 19, 20, 21};
    return std::find(std::begin(unknownIssuer), std::end(unknownIssuer), verification) !=
           std::end(unknownIssuer);
}

// libcurl's text for the failure; where the user can mend the cause, followed by what happened
// and what to do, else by libcurl's details when it has any. The two causes of the session arise
// only with a login, which goes only over verified TLS. A refused recipient is named with the
// server's answer, which says why.
std::string failureText(CURL* curl, CURLcode code, const char* details,
                        const recipientAnswer& answer, const std::string& recipient) {
    std::string text = curl_easy_strerror(code);
    long verification = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verification);
    if (code == CURLE_USE_SSL_FAILED) {
        text += ". The server offers no STARTTLS, and a login is only ever sent over verified "
                "TLS: choose a server or port that offers STARTTLS, or leave the user name empty "
                "to send without a login.";
    } else if (code == CURLE_PEER_FAILED_VERIFICATION && lacksTrustedIssuer(verification)) {
        text += ". The server's certificate is not trusted: name the file that holds it (or the "
                "certificate of its issuer) in the environment variable QV_CA_FILE.";
    } else if (code == CURLE_PEER_FAILED_VERIFICATION && *details != '\0') {
        text += std::string(" (") + details + ").";
    } else if (!answer.reply.empty() && answer.reply[0] != '2') {
        text += ". The server refused the recipient " + recipient + ": " + answer.reply;
    }
    return text;
}

} // namespace

mailerCURLWrapper::mailerCURLWrapper() : attempts(5), limits(defaultTransferLimits) {}

void mailerCURLWrapper::setAttempts(int count) {
    attempts = count;
}

void mailerCURLWrapper::setTransferLimits(const transferLimits& l) {
    limits = l;
}

bool mailerCURLWrapper::send() {
    std::stringstream message;
    composeMessage(message);
    // The texts of a send are built without a stream formatter: its first uses race on the C++
    // library's shared locale caches when units send, or fail, at once.
    const std::string url = "smtp://" + server + ":" + std::to_string(port);
    for (int n = attempts; n >= 1 && abandoned().empty(); --n) {
        if (transfer(message, url)) {
            return true;
        }
    }
    return false;
}

bool mailerCURLWrapper::transfer(std::istream& message, const std::string& url) {
    message.clear();
    message.seekg(0);

    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    // Each address is one SMTP command: a line break in it must not start another.
    std::string envelopeSender = withoutLineBreaks(sender);
    std::string envelopeRecipient = withoutLineBreaks(recipient);
    curl_slist* recipients = curl_slist_append(nullptr, envelopeRecipient.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!username.empty()) {
        // The password goes only into a session that is encrypted, with a server whose
        // certificate and name have been verified.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_USERNAME, username.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        const char* trusted = std::getenv("QV_CA_FILE");
        if (trusted != nullptr && *trusted != '\0') {
            curl_easy_setopt(curl, CURLOPT_CAINFO, trusted);
        }
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeSender.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &mailerCURLWrapper::readCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, static_cast<std::istream*>(&message));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.replySeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // A connection closed at the end of the transfer puts the goodbye to the server (QUIT and
    // the wait for its answer) inside the transfer, where the abandon check reaches it, instead
    // of into the clean-up.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    char details[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, details);
    // The dialogue goes to noteRecipientAnswer only; nothing is printed.
    recipientAnswer answer;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &noteRecipientAnswer);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    abandonRequest abandon{abandonCheck, ""};
    if (abandonCheck) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &abandonWhenAsked);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abandon);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // An abandoned transfer does not wait for the name lookup under way: libcurl's resolver thread
    // is left to end by itself, where waiting for it held a stop for as long as the name server
    // took to give up (tens of seconds when it never answers).
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

    CURLcode code = perform(curl);
    if (code != CURLE_OK && errorLogger != nullptr) {
        const bool abandoned = code == CURLE_ABORTED_BY_CALLBACK && !abandon.why.empty();
        errorLogger->log("SMTP (" + url + ") failed: " +
                         (abandoned ? abandon.why
                                    : failureText(curl, code, details, answer, envelopeRecipient)) +
                         "\n");
    }

    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}

std::string mailerCURLWrapper::abandoned() const {
    return abandonCheck ? abandonCheck() : std::string();
}

size_t mailerCURLWrapper::readCallback(char* buffer, size_t size, size_t count, void* message) {
    if (size == 0 || count == 0) {
        return 0;
    }
    std::istream* in = static_cast<std::istream*>(message);
    in->read(buffer, static_cast<std::streamsize>(size * count));
    return static_cast<size_t>(in->gcount());
}
