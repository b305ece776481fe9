/*
 * Checks that fillCreationValues turns a definition's properties and content into attributes and
 * text of an empty element, and that templateContent gives a template's first child only when that
 * child is an element. Each definition is parsed, applied to a fresh root and compared as
 * serialized text.
 */
#include "xmlconfig/creationValues.h"

#include "xmlText.h"

#include <gtest/gtest.h>

namespace {

// Returns the text of a root element e filled from the definition's root, without its trailing
// line feeds.
std::string created(const std::string& definitionText) {
    wxXmlDocument schema;
    EXPECT_TRUE(parseXml(schema, definitionText));
    wxXmlDocument config;
    config.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "e"));
    fillCreationValues(config.GetRoot(), schema.GetRoot());
    std::string text = xmlText(config);
    // If the text held only line feeds, find_last_not_of gives npos and npos + 1 wraps to zero, so
    // the result is empty.
    return text.substr(0, text.find_last_not_of('\n') + 1);
}

TEST(fillCreationValues, everyPropertyBecomesAnAttributeInOrderAndContentBecomesText) {
    struct {
        const char* definition;
        const char* element;
    } cases[] = {
        {R"(<node><property name="a"/><property name="b" creation-value="25"/>
            <property name="c" type="boolean" ignore="true" optional="true"/></node>)",
         R"(<e a="" b="25" c=""/>)"},
        {R"(<node><content creation-value="hello"/></node>)", "<e>hello</e>"},
        {R"(<node><content/><property name="x" creation-value="1"/></node>)", R"(<e x="1"></e>)"},
        // A property without a name cannot become an attribute; other children add nothing.
        {R"(<node><property creation-value="lost"/><separator/><action name="a"/>
            <child from-set="s"/></node>)",
         "<e/>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.element, created(c.definition)) << c.definition;
    }
}

TEST(templateContent, isTheFirstChildOnlyWhenItIsAnElement) {
    wxXmlDocument schema;
    ASSERT_TRUE(parseXml(schema, R"(<s><template><a/><b/></template><template/>
        <template><!-- note --><a/></template></s>)"));
    wxXmlNode* first = schema.GetRoot()->GetChildren();
    ASSERT_NE(nullptr, templateContent(first));
    EXPECT_EQ("a", templateContent(first)->GetName());
    EXPECT_EQ(nullptr, templateContent(first->GetNext()));
    // The third template starts with a comment, so the element after it does not count.
    EXPECT_EQ(nullptr, templateContent(first->GetNext()->GetNext()));
}

} // namespace
