/*
 * Tests the xmlAttribute and xmlElement readers and writers on elements parsed from text: asInt
 * takes the leading decimal number, asBool only "true", and a default serves only an absent
 * attribute. set edits the first occurrence or appends, and texts the C locale cannot represent
 * read as empty.
 */
#include "xmlconfig/xmlElement.h"

#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

// An element parsed from XML text, kept with its document.
class element {
public:
    // loaded records whether parsing succeeded; the root returned by node() lives only as long as
    // this object.
    explicit element(const char* xml) {
        wxStringInputStream in(wxString::FromUTF8(xml));
        loaded = document.Load(in);
    }
    wxXmlNode* node() { return document.GetRoot(); }
    std::string saved() {
        wxStringOutputStream out;
        document.Save(out, wxXML_NO_INDENTATION);
        return out.GetString().ToStdString(wxConvUTF8);
    }
    bool loaded;

private:
    wxXmlDocument document;
};

// Switches LC_CTYPE for one test, so that a locale without the character can be tried.
class scopedCtype {
public:
    // Copies the old locale name, because the text setlocale returns may be overwritten by the
    // next call.
    explicit scopedCtype(const char* locale) : old(std::setlocale(LC_CTYPE, nullptr)) {
        std::setlocale(LC_CTYPE, locale);
    }
    ~scopedCtype() { std::setlocale(LC_CTYPE, old.c_str()); }

private:
    std::string old;
};

} // namespace

// Reading stops at the first non-digit ("4.5" gives 4); text without a leading number, or one
// outside the 32-bit signed range, gives 0, not a clamped value.
TEST(xmlAttribute, asIntReadsTheLeadingDecimalNumber) {
    struct intCase {
        const char* value;
        long expected;
    };
    const intCase cases[] = {
        {"  42", 42},
        {"+7", 7},
        {"-3", -3},
        {"4.5", 4},
        {"12abc", 12},
        {"x", 0},
        {"", 0},
        {"12345678901", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648L},
        {"2147483648", 0},
        {"99999999999999999999999", 0},
        {"- 3", 0},
        {"0x1A", 0},
        {"15 minutes", 15},
    };
    for (const intCase& c : cases) {
        element e("<m/>");
        xmlAttribute(e.node(), "v").set(c.value);
        EXPECT_EQ(xmlAttribute(e.node(), "v").asInt(), c.expected) << "value: '" << c.value << "'";
    }
}

// Only the exact, case-sensitive "true" is true; a default counts only when the attribute is
// absent, so an empty value is false.
TEST(xmlAttribute, asBoolIsTrueOnlyForTheExactText) {
    struct boolCase {
        const char* xml;
        const char* defaultValue;
        bool expected;
    };
    const boolCase cases[] = {
        {"<m v='true'/>", "", true}, {"<m v='TRUE'/>", "", false},  {"<m v='1'/>", "", false},
        {"<m v='yes'/>", "", false}, {"<m v=' true'/>", "", false}, {"<m/>", "", false},
        {"<m/>", "true", true},      {"<m v=''/>", "true", false},
    };
    for (const boolCase& c : cases) {
        element e(c.xml);
        EXPECT_EQ(xmlAttribute(e.node(), "v", c.defaultValue).asBool(), c.expected) << c.xml;
    }
}

TEST(xmlAttribute, presentButEmptyIsNotTheDefault) {
    element e("<qv-config port=''/>");
    xmlAttribute port(e.node(), "port", "25");
    EXPECT_EQ(port.asString(), "");
    EXPECT_EQ(port.asInt(), 0);
    EXPECT_EQ(xmlAttribute(e.node(), "missing", "25").asInt(), 25);
    EXPECT_EQ(xmlElement(e.node()).attribute("missing").asString(), "");
}

TEST(xmlAttribute, setChangesTheFirstOccurrenceOrAppends) {
    // The toolkit's parser refuses duplicate attributes, so build the malformed element by hand.
    element e("<m a='1' b='2'/>");
    e.node()->AddAttribute("a", "3");
    xmlAttribute(e.node(), "a").set("changed");
    xmlAttribute(e.node(), "c").set("new");
    // set rewrote the first a in place, left the duplicate, and appended c last.
    EXPECT_EQ(e.saved().substr(e.saved().find("<m")),
              "<m a=\"changed\" b=\"2\" a=\"3\" c=\"new\"/>\n");

    setAttributeValue(e.node(), "b", "");
    EXPECT_EQ(xmlAttribute(e.node(), "b", "default").asString(), "");

    // A nameless attribute would make the saved text unreadable: it is never written.
    std::string before = e.saved();
    setAttributeValue(e.node(), "", "x");
    xmlAttribute(e.node(), "").set("y");
    EXPECT_EQ(before, e.saved());
}

TEST(xmlElement, textsBeyondAsciiSurviveAndUnrepresentableOnesReadEmpty) {
    element e("<r\xc3\xa9 dir='/rec/caf\xc3\xa9'/>");
    ASSERT_TRUE(e.loaded);
    EXPECT_EQ(xmlElement(e.node()).name(), "r\xc3\xa9");
    EXPECT_EQ(xmlElement(e.node()).attribute("dir").asString(), "/rec/caf\xc3\xa9");

    // Under the C locale the é cannot be represented, so both readers return an empty string.
    scopedCtype ascii("C");
    EXPECT_EQ(xmlElement(e.node()).name(), "");
    EXPECT_EQ(xmlElement(e.node()).attribute("dir").asString(), "");
}

// No attribute text can make the readers crash or throw.
TEST(xmlAttribute, anyTextReads) {
    // A fixed seed makes the random texts the same on every run, so a failure can be repeated.
    std::srand(1213);
    const char alphabet[] = "0123456789+- \t.xe";
    element e("<m/>");
    for (int round = 0; round < 200000; ++round) {
        std::string text(std::rand() % 24, ' ');
        for (char& c : text) {
            // sizeof alphabet - 1 leaves out the terminating null, so it is never picked.
            c = alphabet[std::rand() % (sizeof alphabet - 1)];
        }
        xmlAttribute v(e.node(), "v");
        v.set(text);
        long value = v.asInt();
        EXPECT_GE(value, INT32_MIN);
        EXPECT_LE(value, INT32_MAX);
        v.asBool();
    }
}
