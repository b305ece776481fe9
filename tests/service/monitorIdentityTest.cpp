/*
 * Tests how monitor elements are reduced to an identity and how the monitors of a new
 * configuration are paired with those of the old one. `identify` parses an XML string and hands
 * its root element to `identifyMonitor`, while `m` builds identities directly so the matching
 * cases need no XML. The first test checks which differences between two monitor elements change
 * their settings. The second checks the index list `matchMonitors` returns for pairs of old and
 * new monitor lists.
 */
#include "service/monitorIdentity.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

// The whole string must be one monitor element, since only the document's root is identified.
monitorIdentity identify(const std::string& monitor) {
    wxStringInputStream in(wxString::FromUTF8(monitor.c_str()));
    wxXmlDocument document(in);
    return identifyMonitor(document.GetRoot());
}

// An empty name stands for a monitor without a name attribute; the fields are filled in the order
// dir, settings, name.
monitorIdentity m(const std::string& dir, std::size_t settings, const std::string& name = "") {
    return {dir, settings, name};
}

} // namespace

// The settings are what the service acts on: neither the label nor the order of the attributes
// makes a monitor another one, any value or restriction does.
TEST(monitorIdentity, theSettingsAreEveryAttributeButTheNameAndTheRestrictions) {
    // Each case differs from this base in one way: its name, its formatting, an attribute value, a
    // restriction, or an extra attribute or restriction.
    const std::string base = "<monitor name='a' dir='/rec' check_silence='true' "
                             "silence_interval='10'><time-restriction from_hour='6'/></monitor>";
    struct settingsCase {
        const char* name;
        std::string other;
        bool same;
    };
    // The last two cases add attributes with empty values, and these still count as different
    // settings.
    const settingsCase cases[] = {
        {"another name",
         "<monitor name='b' dir='/rec' check_silence='true' silence_interval='10'>"
         "<time-restriction from_hour='6'/></monitor>",
         true},
        {"attributes in another order, text and comments between the children",
         "<monitor silence_interval='10' check_silence='true' dir='/rec'> <!-- night -->"
         "<time-restriction from_hour='6'/>\n</monitor>",
         true},
        {"another interval",
         "<monitor name='a' dir='/rec' check_silence='true' "
         "silence_interval='11'><time-restriction from_hour='6'/></monitor>",
         false},
        {"another restriction",
         "<monitor name='a' dir='/rec' check_silence='true' "
         "silence_interval='10'><time-restriction from_hour='7'/></monitor>",
         false},
        {"a restriction more",
         "<monitor name='a' dir='/rec' check_silence='true' "
         "silence_interval='10'><time-restriction from_hour='6'/>"
         "<weekday-restriction/></monitor>",
         false},
        {"an attribute more",
         "<monitor name='a' dir='/rec' check_silence='true' "
         "silence_interval='10' email=''><time-restriction from_hour='6'/>"
         "</monitor>",
         false},
        {"a value that reads as two",
         "<monitor name='a' dir='/rec' check_silence='true' "
         "silence_interval='10'><time-restriction "
         "from_hour='6' to_hour=''/></monitor>",
         false},
    };
    // The directory and the name are kept apart from the settings, so the loop compares only
    // settings.
    const monitorIdentity before = identify(base);
    EXPECT_EQ(before.dir, "/rec");
    EXPECT_EQ(before.name, "a");
    for (const settingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(identify(c.other).settings == before.settings, c.same);
    }
}

TEST(monitorIdentity, eachMonitorTakesTheStateOfTheMonitorItIs) {
    // `taking[i]` is the index in `before` whose state `after[i]` takes, or -1 when `after[i]`
    // starts afresh.
    struct matchCase {
        const char* name;
        std::vector<monitorIdentity> before, after;
        std::vector<int> taking;
    };
    // The cases give this order: identical settings in the same directory come first, then the
    // same name, then the place left. For example, in "unchanged settings before the same name",
    // after[0] has settings 2 like before[1] and so takes 1, even though its name 'a' matches
    // before[0]; after[1] then gets before[0], giving {1, 0}.
    const matchCase cases[] = {
        {"swapped",
         {m("/rec", 1, "a"), m("/rec", 2, "b")},
         {m("/rec", 2, "b"), m("/rec", 1, "a")},
         {1, 0}},
        {"swapped without names",
         {m("/rec", 1), m("/rec", 2)},
         {m("/rec", 2), m("/rec", 1)},
         {1, 0}},
        {"swapped and both changed: by name",
         {m("/rec", 1, "a"), m("/rec", 2, "b")},
         {m("/rec", 3, "b"), m("/rec", 4, "a")},
         {1, 0}},
        {"both changed without names: by place",
         {m("/rec", 1), m("/rec", 2)},
         {m("/rec", 3), m("/rec", 4)},
         {0, 1}},
        {"an unchanged one first, then the changed one in the place left",
         {m("/rec", 1), m("/rec", 2)},
         {m("/rec", 3), m("/rec", 1)},
         {1, 0}},
        {"unchanged settings before the same name",
         {m("/rec", 1, "a"), m("/rec", 2, "b")},
         {m("/rec", 2, "a"), m("/rec", 5, "b")},
         {1, 0}},
        {"a monitor without a name matches none by name",
         {m("/rec", 1), m("/rec", 2, "b")},
         {m("/rec", 3, "b"), m("/rec", 4)},
         {1, 0}},
        {"identical ones keep their order",
         {m("/rec", 1), m("/rec", 1)},
         {m("/rec", 1), m("/rec", 1)},
         {0, 1}},
        {"one identical more starts afresh",
         {m("/rec", 1), m("/rec", 1)},
         {m("/rec", 1), m("/rec", 1), m("/rec", 1)},
         {0, 1, -1}},
        {"one fewer: the first goes on",
         {m("/rec", 1, "a"), m("/rec", 1, "a")},
         {m("/rec", 1, "a")},
         {0}},
        {"the same name twice, in order",
         {m("/rec", 1, "a"), m("/rec", 2, "a")},
         {m("/rec", 3, "a"), m("/rec", 4, "a")},
         {0, 1}},
        {"a new monitor in front", {m("/rec", 1)}, {m("/rec", 2), m("/rec", 1)}, {-1, 0}},
        {"another spelling of the directory is another monitor",
         {m("/rec", 1, "a")},
         {m("/rec/", 1, "a")},
         {-1}},
        {"directories never mix",
         {m("/one", 1, "a"), m("/two", 1, "a")},
         {m("/two", 1, "a"), m("/one", 1, "a"), m("/three", 1, "a")},
         {1, 0, -1}},
        {"nothing handed over", {}, {m("/rec", 1)}, {-1}},
    };
    // The whole index list is compared, so its length must equal the number of monitors in
    // `after`.
    for (const matchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchMonitors(c.before, c.after), c.taking);
    }
}
