#include "xmlconfig/displayText.h"

#include "xmlText.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(unescapeDisplayText, replacesLineBreaksThenTabsThenBackslashes) {
    struct {
        const char* written;
        const char* shown;
    } cases[] = {
        {R"(a\nb)", "a\nb"},
        {R"(a\tb)", "a\tb"},
        {R"(a\\b)", "a\\b"},
        // Line breaks are replaced first: two backslashes and n give a backslash and a break.
        {R"(a\\nb)", "a\\\nb"},
        {R"(a\\tb)", "a\\\tb"},
        {R"(a\\\\b)", "a\\\\b"},
        {R"(\x\)", "\\x\\"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wxString::FromUTF8(c.shown), unescapeDisplayText(wxString::FromUTF8(c.written)))
            << c.written;
    }
}

// A configuration element and its definition, with the host's variables beside them.
class substitutionFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parseXml(schema, R"(<schema>
  <node name="monitor">
    <property name="port"/>
    <property name="name" empty-property-substitution="&lt;unnamed&gt;"/>
    <property name="count" empty-property-substitution="7"/>
    <property name="interval" substitution-pattern="$@ min, $@"/>
    <property name="mode" type="option">
      <option value="a" label="Alpha" substitution-value="first"/>
      <option value="b" substitution-value=""/>
      <option value="c"/>
    </property>
    <property name="plainMode" substitution-value="ignored">
      <option value="a" substitution-value="first"/>
    </property>
  </node>
</schema>)"));
        ASSERT_TRUE(parseXml(config, R"(<monitor port="25" interval="7" word="abc" neg="-3"
            mode="a" plainMode="a">the text</monitor>)"));
        definition = schema.GetRoot()->GetChildren();
        element = config.GetRoot();
    }

    std::string shown(std::string text, varSubstitution* host = nullptr) {
        substituteDisplayText(element, definition, host, text);
        return text;
    }

    wxXmlDocument schema;
    wxXmlDocument config;
    wxXmlNode* definition = nullptr;
    wxXmlNode* element = nullptr;
};

TEST_F(substitutionFixture, referencesShowTheElementsFormattedValues) {
    struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"${port}", "25"},
        {"${port%05d}", "00025"},
        {"${port%5d}", "25"},
        {"${port%0d}", "25"},
        {"${port%03x}", "25"},
        {"${port%010d}", "0000000025"},
        {"${port%05xd}", "00025"},
        {"${port%05}", "25"},
        // A pattern result that is no number is left as it is, whatever the width.
        {"${interval}", "7 min, 7"},
        {"${interval%03d}", "7 min, 7"},
        {"${name}", "<unnamed>"},
        {"${count%03d}", "007"},
        {"${mode}", "first"},
        {"dir $@", "dir the text"},
        {"${undeclared}", "<undeclared>"},
        {"${undeclared%05d}", "<undeclared%05d>"},
        {"$x", "<x>"},
        {"${port}:${name} ($@)", "25:<unnamed> (the text)"},
        // An unterminated reference stays as written after the earlier ones were replaced.
        {"${port} costs $", "25 costs $"},
        {"${port} and ${na", "25 and ${na"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, shown(c.text)) << c.text;
    }
}

TEST_F(substitutionFixture, optionValuesShowTheirSubstitutionValue) {
    struct {
        const char* value;
        const char* result;
    } cases[] = {{"a", "first"}, {"b", ""}, {"c", "c"}, {"zzz", "zzz"}};
    for (const auto& c : cases) {
        element->DeleteAttribute("mode");
        element->AddAttribute("mode", c.value);
        EXPECT_EQ(c.result, shown("${mode}")) << c.value;
    }
    // Only a property of type "option" looks at its options.
    EXPECT_EQ("a", shown("${plainMode}"));
}

TEST_F(substitutionFixture, widthFillsSignedAndNegativeNumbers) {
    wxXmlNode* neg = new wxXmlNode(wxXML_ELEMENT_NODE, "property");
    neg->AddAttribute("name", "neg");
    definition->AddChild(neg);
    EXPECT_EQ("-0003", shown("${neg%05d}"));
    wxXmlNode* word = new wxXmlNode(wxXML_ELEMENT_NODE, "property");
    word->AddAttribute("name", "word");
    definition->AddChild(word);
    EXPECT_EQ("abc", shown("${word%05d}"));
}

TEST_F(substitutionFixture, theChainAsksTheElementThenTheHostThenShowsTheName) {
    std::map<std::string, std::string> variables{
        {"VERSION", "1.2"}, {"port", "host port"}, {"x", "host x"}};
    varSubstitutionMap host(&variables);
    EXPECT_EQ("25 1.2 host x <y>", shown("${port} ${VERSION} ${x} ${y}", &host));
    EXPECT_EQ("host x", shown("$x", &host));
    // Without an element only the host and the marker answer.
    std::string text = "${port} $@ ${VERSION}";
    substituteDisplayText(nullptr, definition, &host, text);
    EXPECT_EQ("host port <@> 1.2", text);
}

TEST_F(substitutionFixture, otherElementsOfTheSameDefinition) {
    struct {
        const char* element;
        const char* text;
        const char* result;
    } cases[] = {
        // No text and no attributes: empty values, or the empty substitution, filled with zeros.
        {"<monitor/>", "[$@][${port}][${port%03d}][${count%03d}]", "[][][][007]"},
        // The text is the first text child, also after other elements.
        {"<monitor><inner/>after</monitor>", "$@", "after"},
    };
    for (const auto& c : cases) {
        wxXmlDocument other;
        ASSERT_TRUE(parseXml(other, c.element));
        std::string text = c.text;
        substituteDisplayText(other.GetRoot(), definition, nullptr, text);
        EXPECT_EQ(c.result, text) << c.element;
    }
}

} // namespace
