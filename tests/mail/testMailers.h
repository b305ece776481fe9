#pragma once

#include "mail/mailerCURLWrapper.h"
#include "tests/fixtures/recordingMailLogger.h"
#include "tests/fixtures/scopedEnvironment.h"
#include "tests/fixtures/smtpTestServer.h"

#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <string>

// The URL a mailer names in its reports for the test server.
inline std::string urlOf(const smtpTestServer& server, const std::string& host = "127.0.0.1") {
    return "smtp://" + host + ":" + std::to_string(server.port());
}

// The report of one failed attempt.
inline std::string transferFailure(const std::string& url, CURLcode code) {
    return "SMTP (" + url + ") failed: " + curl_easy_strerror(code) + "\n";
}

// A mailer filled for the test server, reporting to `logger`.
inline std::unique_ptr<mailerCURLWrapper> mailerFor(const smtpTestServer& server,
                                                    recordingMailLogger* logger,
                                                    const std::string& username = "",
                                                    const std::string& password = "") {
    std::unique_ptr<mailerCURLWrapper> m(new mailerCURLWrapper);
    m->setErrorLogger(logger);
    m->setServer(smtpTestServer::host(), server.port(), username, password, "quorvel@example.com");
    m->setRecipient("operator@example.com");
    m->setMessage("Silence in studio 2", "No audio since 10:00.\r\nPlease check.\r\n");
    return m;
}
