// Files the program cannot edit: it names the file and the reason in an "Error" box and ends with
// a non-zero exit code, without ever opening the editor over an empty document.

#include "configuratorTesting.h"

namespace {

// One file the program cannot edit, with the schema it is given and the box it must show.
struct loadCase {
    const char* name;
    // Which schema file the case's program folder is made with.
    programFolder::schemaFile schema;
    // Written as qv.xml unless null; "/" makes qv.xml a folder.
    const char* configuration;
    // {schema} and {config} stand for the two paths.
    std::string message;
};

// Replaces every {schema}, then every {config}; each search restarts from the text's start.
std::string withPaths(std::string text, const std::string& schema, const std::string& config) {
    for (auto [name, path] : {std::pair<std::string, std::string>{"{schema}", schema},
                              std::pair<std::string, std::string>{"{config}", config}}) {
        for (std::string::size_type at; (at = text.find(name)) != std::string::npos;) {
            text.replace(at, name.size(), path);
        }
    }
    return text;
}

} // namespace

TEST_F(configuratorFixture, aFileThatCannotBeEditedIsNamedWithItsReason) {
    // Well-formed, so in the two schema cases the schema alone is the reason given.
    const char* usable = "<qv-config server=\"mail.example.org\"/>";
    const loadCase cases[] = {
        {"no schema", programFolder::schemaMissing, usable,
         "The schema file {schema} cannot be loaded: the file does not exist."},
        {"a broken schema", programFolder::schemaDamaged, usable,
         "The schema file {schema} cannot be loaded: it is not well-formed XML (XML parsing "
         "error: 'no element found' at line 1)."},
        {"no configuration", programFolder::schemaInstalled, nullptr,
         "The configuration file {config} cannot be loaded: the file does not exist.\nThe "
         "configuration wizard creates it."},
        {"a folder in its place", programFolder::schemaInstalled, "/",
         "The configuration file {config} cannot be loaded: it is a folder, not a file."},
        {"an empty configuration", programFolder::schemaInstalled, "",
         "The configuration file {config} cannot be loaded: it is not well-formed XML (XML "
         "parsing error: 'no element found' at line 1)."},
        {"a broken configuration", programFolder::schemaInstalled,
         "<qv-config>\n<monitor dir='/tmp'>\n</qv-config>",
         "The configuration file {config} cannot be loaded: it is not well-formed XML (XML "
         "parsing error: 'mismatched tag' at line 3)."},
        {"a root the schema does not describe", programFolder::schemaInstalled,
         "<monitor dir='/tmp'/>",
         "The configuration file {config} cannot be edited: the schema file {schema} does not "
         "describe its root element \"monitor\"."},
    };
    // Each case has a scratchRoot and programFolder built afresh, so no file of one case is left
    // for the next.
    for (const loadCase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchRoot caseRoot;
        programFolder caseProgram(c.schema);
        const std::string config = caseRoot / "etc/Quorvel/qv.xml";
        caseRoot.writeCase("etc/Quorvel/qv.xml", c.configuration);
        // Compared after the run to show that a failed load leaves the file as it was.
        const std::string before = scratchRoot::readAll(config);
        // Not 1 beforehand, so the check below fails if the run never sets it.
        int exitCode = 0;
        // The run must show this Error box; the paths come from this case's folders.
        wxTEST_DIALOG(exitCode = run(),
                      expectBox("Error", withPaths(c.message, caseProgram.schemaPath(), config)));
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(scratchRoot::readAll(config), before);
        // Events are pumped first, as an sc call's end is noticed only while they are; then no sc
        // call may be found.
        guiTest::pumpEvents();
        EXPECT_TRUE(caseProgram.scCalls().empty());
    }
}
