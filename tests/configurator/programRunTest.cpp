// One run of the editor program inside this test program: what OK saves and starts, what Cancel
// leaves, and the version in the dialog's title.

#include "configuratorTesting.h"
#include "support/passwordTransform.h"

namespace {

// Made when asked, never before main: the program's cipher is built during static initialisation.
std::string enciphered() {
    return passwordTransform({"encrypt-password", "s3cret"});
}

std::string settings(const std::string& server) {
    return "sysid=\"studio\" recipient=\"ops@example.org\" sender=\"qv@example.org\" server=\"" +
           server + "\" port=\"2525\" username=\"recorder\" password=\"" + enciphered() + "\"";
}

} // namespace

// The password stands in plain text in the dialog (the onload pass); OK stores it enciphered
// again (the onstore pass), with an indent of 2, and starts the reload with the program's sc and
// environment. The title shows the version file's whole content, its line break included.
TEST_F(configuratorFixture, okSavesAfterTheOnstorePassAndStartsTheReload) {
    writeConfiguration(mailConfiguration(settings("mail.example.org")));
    whenEditing([&] {
        EXPECT_EQ(dialog->GetTitle(), "Quorvel service configuration 2.5.0.1\n");
        ASSERT_TRUE(select("Quorvel service"));
        EXPECT_EQ(field("SMTP password"), "s3cret");
        type("SMTP server", "relay.example.org");
        guiTest::click(button("OK"));
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(configuration(), mailConfiguration(settings("relay.example.org")));
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !program.scCalls().empty(); }));
    EXPECT_EQ(program.scCalls(),
              (std::vector<std::string>{"control Quorvel paramchange|" + root.path()}));
}

// OK without a change still writes the file, in the program's own form, and reloads.
TEST_F(configuratorFixture, okWithoutAChangeStillRewritesAndReloads) {
    writeConfiguration("<qv-config sysid='studio' recipient='ops@example.org' "
                       "sender='qv@example.org' server='mail.example.org'><monitor "
                       "dir='/tmp'/></qv-config>");
    whenEditing([&] { guiTest::click(button("OK")); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(configuration(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<qv-config sysid=\"studio\" recipient=\"ops@example.org\" "
                               "sender=\"qv@example.org\" server=\"mail.example.org\">\n"
                               "  <monitor dir=\"/tmp\"/>\n"
                               "</qv-config>\n");
    EXPECT_TRUE(guiTest::pumpUntil([&] { return !program.scCalls().empty(); }));
}

// Cancel, or the window's close box, after edits in two panels: qv.xml stays byte for byte and
// nothing is started; the exit code is 0.
TEST_F(configuratorFixture, leavingWithoutOkWritesNothingAndStartsNothing) {
    const std::string original = "<qv-config  server='mail.example.org' recipient='ops@example.org'"
                                 " sender='qv@example.org' password='" +
                                 enciphered() + "'>\n<monitor dir='/tmp'/></qv-config>";
    writeConfiguration(original);
    const std::function<void()> leave[] = {
        [&] { guiTest::click(button("Cancel")); },
        [&] { dialog->Close(); },
    };
    for (const std::function<void()>& leaving : leave) {
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            type("SMTP server", "relay.example.org");
            ASSERT_TRUE(select("<unnamed directory>"));
            type("Silence interval (minutes)", "5");
            leaving();
        });
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(configuration(), original);
        guiTest::pumpEvents();
        EXPECT_TRUE(program.scCalls().empty());
    }
}
