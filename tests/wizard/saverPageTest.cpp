// The saver page: the test e-mail against the real SMTP test server, the question before an
// untested commit, the file the commit writes, and the commits that must not claim success.

#include "mail/transferLimits.h"
#include "support/hexText.h"
#include "support/passwordCipher.h"
#include "support/passwordTransform.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/childTest.h"
#include "tests/fixtures/managedFile.h"
#include "tests/fixtures/progressDialogs.h"
#include "tests/fixtures/saveFaults.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testEmailMessage.h"
#include "tests/fixtures/testMailers.h"
#include "wizardTesting.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>

namespace {

const wxString passedText =
    "The mail sending system indicates the message has been sent. Please check your inbox and "
    "press Next if you see the test email, otherwise press Back twice to change your settings.";

// The question before a commit without a passed test, answered Yes or No.
expectBox question(int answer) {
    return expectBox("Test not passed", "OK to continue without passing the email test?", wxYES_NO,
                     answer);
}

class saverPageTest : public testing::Test {
protected:
    saverPageTest() { writeStation(root); }

    void open() { w = std::make_unique<wizardDriver>(); }

    bool noticeShown() {
        wxStaticText* notice = w->saver().failureNotice;
        return notice->IsShown() && w->saver().GetSizer()->IsShown(notice);
    }

    void commit() { wxTEST_DIALOG(w->next(), question(wxID_YES)); }

    std::string configuration() { return scratchRoot::readAll(configurationFile(root)); }

    scratchRoot root;
    programFolder program;
    std::unique_ptr<wizardDriver> w;
};

} // namespace

TEST_F(saverPageTest, aPassedTestSendsTheTestEmailAndSaysSo) {
    smtpTestServer server;
    open();
    w->goToSaver(hostAndPort(server));
    EXPECT_FALSE(w->saver().testPassed);
    EXPECT_FALSE(noticeShown());
    wxTEST_DIALOG(w->testEmail(), expectBox("Test passed", passedText));
    EXPECT_TRUE(w->saver().testPassed);
    EXPECT_FALSE(noticeShown());

    ASSERT_EQ(server.messages().size(), 1u) << "one attempt, one message";
    receivedMessage sent = server.messages().front();
    EXPECT_EQ(sent.mailFrom, "qv@example.org");
    EXPECT_EQ(sent.recipients, (std::vector<std::string>{"ops@example.org"}));
    expectTestEmail(sent);
}

// A failed test shows the transfer's own text in one "Mail error" box (one attempt), then the
// notice; a later test that passes hides it again, and one that fails shows it again.
TEST_F(saverPageTest, theFailureNoticeFollowsTheLastTest) {
    smtpTestServerOptions options;
    options.refuseConnections = 1;
    auto server = std::make_unique<smtpTestServer>(options);
    std::string url = urlOf(*server);
    open();
    w->goToSaver(hostAndPort(*server));

    wxTEST_DIALOG(w->testEmail(),
                  expectBox("Mail error", transferFailure(url, CURLE_WEIRD_SERVER_REPLY)));
    EXPECT_FALSE(w->saver().testPassed);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(server->count("refuse"), 1);

    wxTEST_DIALOG(w->testEmail(), expectBox("Test passed", passedText));
    EXPECT_TRUE(w->saver().testPassed);
    EXPECT_FALSE(noticeShown());

    server->stop();
    wxTEST_DIALOG(w->testEmail(),
                  expectBox("Mail error", transferFailure(url, CURLE_COULDNT_CONNECT)));
    EXPECT_FALSE(w->saver().testPassed);
    EXPECT_TRUE(noticeShown());
    wxTEST_DIALOG(w->next(), question(wxID_NO));
    EXPECT_EQ(w->current(), &w->saver());
}

// Every address of the destination list gets the test e-mail, as the service mails each of them,
// and one box says which the server took; a failed address also has its "Mail error" box.
TEST_F(saverPageTest, everyAddressOfTheListGetsTheTestEmailAndTheBoxSaysHowEachFared) {
    for (int refused : {0, 1}) {
        SCOPED_TRACE(refused);
        smtpTestServerOptions options;
        options.refuseConnections = refused;
        smtpTestServer server(options);
        open();
        w->goToSaver(hostAndPort(server));
        w->mail().recipientText->SetValue("a@example.org; b@example.org");
        if (refused == 0) {
            wxTEST_DIALOG(w->testEmail(),
                          expectBox("Test passed",
                                    "The test email went to each address as follows:\n"
                                    "a@example.org: sent\n b@example.org: sent\n"
                                    "Please check the inboxes and press Next if you see the test "
                                    "email, otherwise press Back twice to change your settings."));
            EXPECT_EQ(server.messages().size(), 2u);
        } else {
            wxTEST_DIALOG(
                w->testEmail(),
                expectBox("Mail error", transferFailure(urlOf(server), CURLE_WEIRD_SERVER_REPLY)),
                expectBox("Test failed", "The test email went to each address as follows:\n"
                                         "a@example.org: not sent\n b@example.org: sent\n"
                                         "Press Back twice to change the email configuration, or "
                                         "proceed at your own risk."));
        }
        std::vector<std::string> recipients;
        for (const receivedMessage& m : server.messages()) {
            recipients.insert(recipients.end(), m.recipients.begin(), m.recipients.end());
        }
        const std::vector<std::string> taken =
            refused == 0 ? std::vector<std::string>{"a@example.org", "b@example.org"}
                         : std::vector<std::string>{"b@example.org"};
        EXPECT_EQ(recipients, taken);
        EXPECT_EQ(w->saver().testPassed, refused == 0);
        EXPECT_EQ(noticeShown(), refused != 0);
        w.reset();
    }
}

// A destination list of separators only passes the mail page but holds no address: the test
// says so, sends nothing, and has not passed.
TEST_F(saverPageTest, aListWithoutAnAddressSaysSoAndSendsNothing) {
    smtpTestServer server;
    open();
    w->goToSaver(hostAndPort(server));
    w->mail().recipientText->SetValue(";;");
    wxTEST_DIALOG(
        w->testEmail(),
        expectBox("Error", "The destination email holds no address to send the test email to."));
    EXPECT_FALSE(w->saver().testPassed);
    EXPECT_TRUE(noticeShown());
    server.stop();
    EXPECT_EQ(server.count("connect"), 0);
}

// A keyboard user presses Test email with Space: after the "Test passed" box the focus is back on
// the button, and Escape ends the wizard.
TEST_F(saverPageTest, afterTheTestTheFocusIsBackOnTheButtonAndEscapeWorks) {
    smtpTestServer server;
    open();
    w->goToSaver(hostAndPort(server));
    auto* test = dynamic_cast<wxButton*>(w->saver().FindWindow(1));
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(guiTest::pressKeyOnAndConfirm(test, WXK_SPACE), "Test passed");
    EXPECT_TRUE(w->saver().testPassed);
    guiTest::pumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), test);
    guiTest::pressKey(w->wizard(), WXK_ESCAPE);
    EXPECT_TRUE(guiTest::pumpUntil([&] { return w->ended(); })) << "Escape ends the wizard";
}

// A server that never answers holds the test while a progress dialog names the address; the
// wizard keeps being painted, and Cancel ends the test at once instead of after the transfer's
// 30-second bound. The addresses after it are not tried.
TEST_F(saverPageTest, aTestHeldByASilentServerKeepsTheWizardPaintedAndCanBeCancelled) {
    smtpTestServerOptions options;
    options.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(options);
    open();
    w->goToSaver(hostAndPort(server));
    w->mail().recipientText->SetValue("a@example.org;b@example.org");

    auto paints = std::make_shared<int>(0);
    std::string shownMessage;
    std::chrono::steady_clock::time_point cancelledAt;
    std::unique_ptr<guiTest::whenReady> thenCancel;
    guiTest::whenReady held(
        [&] { return server.count("connect") == 1 && guiTest::shownProgressDialog(); },
        [&] {
            shownMessage = guiTest::shownProgressDialog()->GetMessage().utf8_string();
            w->saver().Bind(wxEVT_PAINT, [paints](wxPaintEvent& event) {
                ++*paints;
                event.Skip();
            });
            w->saver().Refresh();
            thenCancel =
                std::make_unique<guiTest::whenReady>([paints] { return *paints > 0; },
                                                     [&] {
                                                         cancelledAt =
                                                             std::chrono::steady_clock::now();
                                                         guiTest::cancelProgress();
                                                     });
        });
    wxTEST_DIALOG(w->testEmail(),
                  expectBox("Test failed", "The test email went to each address as follows:\n"
                                           "a@example.org: cancelled\nb@example.org: not tried\n"
                                           "Press Back twice to change the email configuration, "
                                           "or proceed at your own risk."));
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(shownMessage, "Sending a test e-mail to a@example.org");
    EXPECT_GT(*paints, 0) << "the wizard was painted while the server held the test";
    ASSERT_NE(cancelledAt, std::chrono::steady_clock::time_point()) << "Cancel was never pressed";
    // Well within the transfer's own bound, with room for a busy machine.
    EXPECT_LT(ended - cancelledAt, std::chrono::seconds(defaultTransferLimits.connectSeconds) / 2);
    EXPECT_EQ(guiTest::shownProgressDialog(), nullptr);
    EXPECT_FALSE(w->saver().testPassed);
    EXPECT_TRUE(noticeShown());
    server.stop();
    EXPECT_EQ(server.count("connect"), 1) << "the second address is not tried";
}

// Without a passed test the commit asks first: No writes nothing and stays, Yes commits and
// starts the reload with the program's environment.
TEST_F(saverPageTest, anUntestedCommitAsksFirst) {
    open();
    w->goToSaver();
    wxTEST_DIALOG(w->next(), question(wxID_NO));
    EXPECT_EQ(w->current(), &w->saver());
    EXPECT_FALSE(exists(configurationFile(root)));
    EXPECT_TRUE(program.scCalls().empty());

    commit();
    EXPECT_EQ(w->current(), w->last());
    EXPECT_TRUE(exists(configurationFile(root)));
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !program.scCalls().empty(); }));
    EXPECT_EQ(program.scCalls(),
              (std::vector<std::string>{"control Quorvel paramchange|" + root.path()}));
}

// A commit that would watch no folder, whether the page lists folders on disk, a root that does
// not exist yet, or none at all, asks first and says why; No keeps the wizard on the page and
// writes nothing, Yes writes the file without a monitor.
TEST_F(saverPageTest, aCommitThatWouldWatchNoFolderAsksFirstAndSaysWhy) {
    const std::string notNamed = " is not valid UTF-8 text, so the configuration cannot name this "
                                 "folder. Rename the folder to watch it";
    struct nothingCase {
        const char* name;
        std::function<std::string()> arrange; // gives the reason asked about
        std::function<void(wizardDriver&)> change;
    };
    auto station = [this](const std::string& name, const std::vector<std::string>& channels) {
        for (const std::string& channel : channels) {
            root.makeDirectories("recordings/" + name + "/" + channel);
        }
        root.write("etc/logger.ini",
                   "[storage paths]\nLocalPath=" + root / ("recordings/" + name) + "\n");
    };
    auto untickAll = [](wizardDriver& wizard) {
        for (std::size_t row = 0; row < wizard.dirs().channels().size(); ++row) {
            wizard.dirs().tick(row, false);
        }
    };
    auto nothing = [](wizardDriver&) {};
    const nothingCase cases[] = {
        {"a root whose name is not valid text",
         [&] {
             station("caf\xE9root", {"ch1", "ch2"});
             return "No folder would be watched: the configuration cannot name any of the 3 "
                    "folders. The name of " +
                    root / "recordings/caf\xEF\xBF\xBDroot" + notNamed + ".";
         },
         nothing},
        {"every folder unticked",
         [&] {
             station("station", {"ch1"});
             return std::string("No folder would be watched: no folder is ticked.");
         },
         untickAll},
        {"the folders that can be named unticked",
         [&] {
             station("station", {"ch1", "ch\x01name"});
             return "No folder would be watched: no folder is ticked, and the configuration "
                    "cannot name 1 folder. The name of " +
                    root / "recordings/station/ch\xEF\xBF\xBDname" +
                    " holds the character U+0001, which an XML file cannot carry, so the "
                    "configuration cannot name this folder. Rename the folder to watch it on its "
                    "own.";
         },
         untickAll},
        {"a root that does not exist yet, its tick cleared with Space",
         [&] {
             root.write("etc/logger.ini",
                        "[storage paths]\nLocalPath=" + root / "recordings/not yet" + "\n");
             return std::string("No folder would be watched: no folder is ticked.");
         },
         [](wizardDriver& wizard) {
             ASSERT_EQ(wizard.dirs().channels().size(), 1u);
             wizard.selectRowWithKeys(0);
             wxUIActionSimulator().Char(WXK_SPACE);
             ASSERT_TRUE(guiTest::pumpUntil([&] { return !wizard.dirs().channels()[0].ticked; }));
         }},
        {"no root, as there is no logger.ini",
         [&] {
             ::unlink((root / "etc/logger.ini").c_str());
             return "No folder would be watched: no folder was chosen, and the recorder's "
                    "settings file " +
                    root / "etc/logger.ini" + " names none, as it does not exist.";
         },
         nothing},
        {"no root, as logger.ini has no LocalPath",
         [&] {
             root.write("etc/logger.ini", "[storage paths]\nRemotePath=/srv/rec\n");
             return "No folder would be watched: no folder was chosen, and the recorder's "
                    "settings file " +
                    root / "etc/logger.ini" +
                    " names none, as its section [storage paths] has no key LocalPath.";
         },
         nothing},
    };
    for (const nothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(configurationFile(root).c_str());
        const std::string reason = c.arrange();
        open();
        w->goToDirectories();
        c.change(*w);
        w->next();
        ASSERT_EQ(w->current(), &w->saver());
        const wxString asked =
            wxString::FromUTF8(reason + "\n\nSave a configuration that watches no folder?");
        wxTEST_DIALOG(w->next(), question(wxID_YES),
                      expectBox("No folder to watch", asked, wxYES_NO, wxID_NO, wxICON_QUESTION));
        ASSERT_EQ(w->current(), &w->saver());
        EXPECT_FALSE(exists(configurationFile(root)));
        wxTEST_DIALOG(w->next(), question(wxID_YES),
                      expectBox("No folder to watch", asked, wxYES_NO, wxID_YES));
        EXPECT_EQ(w->current(), w->last());
        EXPECT_EQ(configuration().find("<monitor"), std::string::npos) << configuration();
        EXPECT_NE(configuration().find("<qv-config"), std::string::npos);
        w.reset();
    }
}

TEST_F(saverPageTest, aPassedTestStillCountsAfterTheSettingsChanged) {
    smtpTestServer server;
    open();
    w->goToSaver(hostAndPort(server));
    wxTEST_DIALOG(w->testEmail(), expectBox("Test passed", passedText));
    w->back();
    w->back();
    w->mail().serverText->SetValue("other.example.org");
    w->next();
    w->next();
    w->next(); // no question
    EXPECT_EQ(w->current(), w->last());
}

// A filled-in wizard writes this file: the root's mail attributes, then one monitor per ticked
// row, indent 2, the password enciphered by the schema's onstore actions. An older file with
// settings the wizard does not know is replaced whole, and keeps its mode.
TEST_F(saverPageTest, theCommitWritesTheWholeConfiguration) {
    scratchFolder recordings;
    recordings.makeDirectories("ch1");
    recordings.makeDirectories("ch2");
    root.write("etc/logger.ini", "[storage paths]\nLocalPath=" + recordings.path() + "\n");
    root.write("etc/Quorvel/qv.xml",
               "<qv-config sysid='old'><monitor dir='/old'><day days='1'/></monitor></qv-config>");
    ::chmod(configurationFile(root).c_str(), 0640);
    open();
    w->next();
    w->fillMail("mail.example.org:+0587", "a@example.org;b@example.org");
    w->mail().usernameText->SetValue("recorder");
    w->mail().passwordText->SetValue("s3cret \"&<pass>");
    w->next();
    ASSERT_EQ(w->dirs().channels().size(), 3u);
    w->dirs().tick(1, false);
    w->dirs().setMinutes(2, "15");
    w->next();
    commit();
    ASSERT_EQ(w->current(), w->last());

    const std::string r = recordings.path();
    const std::string name = r.substr(r.rfind('/') + 1);
    // The password under the built-in key, which this test program uses.
    const std::string enciphered = "D72780476CC17981B00F3473A0526F46";
    EXPECT_EQ(configuration(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<qv-config sysid=\"studio\" server=\"mail.example.org\" port=\"587\" "
              "username=\"recorder\" password=\"" +
                  enciphered +
                  "\" sender=\"qv@example.org\" recipient=\"a@example.org;b@example.org\">\n" +
                  monitorLine(name, r, "60") + monitorLine("ch2", r + "/ch2", "15") +
                  "</qv-config>\n");
    EXPECT_EQ(passwordTransform({"decrypt-password", enciphered}), "s3cret \"&<pass>");
    struct stat info;
    ASSERT_EQ(::stat(configurationFile(root).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(saverPageTest, aNewConfigurationIsReadableByItsOwnerOnly) {
    open();
    w->goToSaver();
    commit();
    struct stat info;
    ASSERT_EQ(::stat(configurationFile(root).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "it holds the enciphered password";
}

// A qv.xml linked to a file that an administrator manages in another folder: the commit writes
// the new configuration into that file, which keeps its mode and owner, and the link stays.
TEST_F(saverPageTest, aCommitThroughALinkWritesTheLinkedFile) {
    root.write("srv/managed/qv.xml", "<qv-config sysid='managed'/>");
    managedFile managed(root / "srv/managed/qv.xml");
    root.makeDirectories("etc/Quorvel");
    std::filesystem::create_symlink(managed.path(), configurationFile(root));
    open();
    w->goToSaver();
    commit();
    ASSERT_EQ(w->current(), w->last());

    EXPECT_EQ(std::filesystem::read_symlink(configurationFile(root)), managed.path());
    EXPECT_NE(scratchRoot::readAll(managed.path()).find("<qv-config sysid=\"studio\""),
              std::string::npos)
        << scratchRoot::readAll(managed.path());
    managed.expectKept();
}

// A commit that cannot write qv.xml says why in an "Error" box and keeps the wizard on the saver
// page: nothing is claimed, nothing reloaded, and an older file stays as it was.
TEST_F(saverPageTest, aCommitThatCannotSaveSaysWhyAndStays) {
    for (const saveFault& fault : saveFaults()) {
        SCOPED_TRACE(fault.name);
        scratchRoot caseRoot;
        std::shared_ptr<void> keptUp = fault.arrange(caseRoot.path());
        if (!keptUp) {
            std::cout << "[  NOTE    ] " << fault.name << ": not tried, " << fault.untried << "\n";
            continue;
        }
        bool hadOldFile = exists(configurationFile(caseRoot));
        scratchFolder station;
        station.makeDirectories("ch1");
        wizardDriver wizard;
        wizard.goToDirectories();
        wizard.chooseRoot(station.path());
        wizard.next();
        ASSERT_EQ(wizard.current(), &wizard.saver());
        wxTEST_DIALOG(wizard.next(), question(wxID_YES),
                      expectBox("Error", "The configuration could not be saved to " +
                                             configurationFile(caseRoot) + ": " +
                                             fault.reasonBelow(caseRoot.path()) + "."));
        EXPECT_EQ(wizard.current(), &wizard.saver());
        if (hadOldFile) {
            EXPECT_EQ(scratchRoot::readAll(configurationFile(caseRoot)), "old");
        }
        EXPECT_TRUE(program.scCalls().empty());
    }
}

// Without the schema's onstore actions the password would be stored in plain text: the commit
// says so and saves nothing.
TEST_F(saverPageTest, withoutAReadableSchemaNothingIsSaved) {
    struct schemaCase {
        programFolder::schemaFile schema;
        const char* problem;
    };
    const schemaCase cases[] = {
        {programFolder::schemaMissing, "cannot be loaded: the file does not exist."},
        {programFolder::schemaDamaged, "cannot be loaded: it is not well-formed XML (XML parsing "
                                       "error: 'no element found' at line 1)."}};
    for (const schemaCase& c : cases) {
        SCOPED_TRACE(c.problem);
        programFolder elsewhere(c.schema);
        std::string schemaPath = elsewhere.schemaPath();
        open();
        w->goToSaver();
        w->mail().passwordText->SetValue("s3cret");
        wxTEST_DIALOG(w->next(), question(wxID_YES),
                      expectBox("Error", "The schema file " + schemaPath + " " + c.problem +
                                             "\nWithout it the password would be stored in "
                                             "plain text, so the configuration was not saved."));
        EXPECT_EQ(w->current(), &w->saver());
        EXPECT_FALSE(exists(configurationFile(root)));
        EXPECT_TRUE(elsewhere.scCalls().empty());
    }
}

// A schema that has no pass encipher the password (one that describes nothing, an install gone
// wrong, or one without the password's onstore list) would leave it in the file in plain text:
// the commit says so and saves nothing. An empty password is no secret, and is saved.
TEST_F(saverPageTest, aPasswordThatNoPassEnciphersIsNeverWritten) {
    const std::string installed =
        scratchRoot::readAll(QV_BIN_DIR "/" + std::string(programFiles::schemaName));
    const std::string::size_type listStart = installed.find("<onstore>");
    const std::string::size_type listEnd = installed.find("</onstore>", listStart);
    ASSERT_NE(listEnd, std::string::npos);
    const std::string withoutOnstore =
        installed.substr(0, listStart) + installed.substr(listEnd + std::strlen("</onstore>"));
    struct schemaCase {
        const char* name;
        std::string schema;
        const char* password;
        bool saved;
    };
    const schemaCase cases[] = {
        {"a schema that describes nothing", "<schema root-set=\"root\"/>", "s3cret", false},
        {"no onstore list for the password", withoutOnstore, "s3cret", false},
        {"no onstore list, and no password", withoutOnstore, "", true},
    };
    for (const schemaCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(configurationFile(root).c_str());
        programFolder elsewhere(programFolder::schemaMissing);
        std::ofstream(elsewhere.schemaPath()) << c.schema;
        open();
        w->goToSaver();
        w->mail().passwordText->SetValue(c.password);
        if (c.saved) {
            commit();
            EXPECT_EQ(w->current(), w->last());
            EXPECT_NE(configuration().find("password=\"\""), std::string::npos) << configuration();
            w.reset();
            continue;
        }
        wxTEST_DIALOG(w->next(), question(wxID_YES),
                      expectBox("Error", "The schema file " + elsewhere.schemaPath() +
                                             " does not have the SMTP password enciphered: it "
                                             "would be stored in plain text, so the "
                                             "configuration was not saved."));
        EXPECT_EQ(w->current(), &w->saver());
        EXPECT_FALSE(exists(configurationFile(root)));
        EXPECT_TRUE(elsewhere.scCalls().empty());
        w.reset();
    }
}

namespace {

// The child's half of the key-file test below: this test exists only in the copy of this program
// that the test starts, with QV_ROOT set before the program starts and so before it takes its
// cipher key.
const childTest keyFileChild{"keyFileChild"};

class commitWithFolderKey : public testing::Test {
    void TestBody() override {
        programFolder program;
        wizardDriver w;
        w.goToSaver();
        w.mail().passwordText->SetValue("s3cret");
        wxTEST_DIALOG(w.next(), question(wxID_YES));
        EXPECT_EQ(w.current(), w.last());
    }
};

const bool childRegistered = keyFileChild.registerIn<commitWithFolderKey>(__FILE__, __LINE__);

} // namespace

// With a password.key in the configuration folder the password is enciphered under that key, so
// that the service, which reads the same file, deciphers it.
TEST_F(saverPageTest, thePasswordIsEncipheredWithTheKeyFileOfTheConfigurationFolder) {
    const std::string keyText = "00112233445566778899AABBCCDDEEFF";
    root.write("etc/Quorvel/password.key", keyText + "\n");
    auto child = keyFileChild.start(root.path(), {"QV_ROOT=" + root.path()});
    ASSERT_EQ(child->exitCode(), 0) << child->output() << child->errors();

    wxXmlDocument written(configurationFile(root));
    ASSERT_TRUE(written.IsOk());
    std::string stored = written.GetRoot()->GetAttribute("password").utf8_string();
    unsigned char key[16];
    std::string bytes = hexDecode(keyText);
    std::copy(bytes.begin(), bytes.end(), key);
    EXPECT_EQ(passwordCipher(key).decrypt(hexDecode(stored)), "s3cret");
    EXPECT_NE(passwordTransform({"decrypt-password", stored}), "s3cret")
        << "not under the built-in key";
}

// Minutes typed into the list and left with a click on Next, without Enter, are the ones the
// commit writes.
TEST_F(saverPageTest, minutesTypedThenLeftWithAClickAreWritten) {
    scratchFolder recordings;
    recordings.makeDirectories("ch1");
    root.write("etc/logger.ini", "[storage paths]\nLocalPath=" + recordings.path() + "\n");
    open();
    w->goToDirectories();
    ASSERT_EQ(w->dirs().channels().size(), 2u);
    w->typeMinutes(1, "25");
    guiTest::clickWithMouse(w->button(wxID_FORWARD));
    ASSERT_TRUE(guiTest::pumpUntil([&] { return w->current() == &w->saver(); }));
    commit();
    ASSERT_EQ(w->current(), w->last());
    const std::string r = recordings.path();
    EXPECT_NE(configuration().find(monitorLine(r.substr(r.rfind('/') + 1), r, "60") +
                                   monitorLine("ch1", r + "/ch1", "25")),
              std::string::npos)
        << configuration();
}
