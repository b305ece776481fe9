/*
 * Checks xmlSchemaIndex. Its build walks the schema root: it groups `node` definitions under each
 * set named by their `in` children, groups templates by set-name with a default per set, and reads
 * root-set. indexedSchema parses a schema text, points the index at its root and builds, and each
 * label attribute tells equal names apart in assertions. The tests then cover the lookups
 * (findNode, rootDefinition, definitionOf), the child-set rules (childSet, childSetAt) and
 * conforms, which checks a configuration element against a definition.
 */
#include "xmlconfig/xmlSchemaIndex.h"

#include "xmlText.h"
#include "xmlconfig/xmlElement.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A schema document with an index built over it.
class indexedSchema {
public:
    explicit indexedSchema(const std::string& text) {
        // loaded records whether parsing worked; build runs either way, over whatever root the
        // document has.
        loaded = parseXml(document, text);
        // root has to be set before build, which reads the schema from it.
        index.root = document.GetRoot();
        index.build();
    }
    // The label of a definition or template, to tell equal names apart.
    static std::string label(wxXmlNode* node) {
        // A null node gives "(null)", so a failed lookup shows up in a failure message instead of
        // being dereferenced.
        return node ? xmlAttribute(node, "label").asString() : "(null)";
    }
    // Labels keep list order, so tests can compare against schema order.
    std::vector<std::string> labels(const std::list<wxXmlNode*>& nodes) const {
        std::vector<std::string> result;
        for (wxXmlNode* n : nodes) {
            result.push_back(label(n));
        }
        return result;
    }

    bool loaded;
    wxXmlDocument document;
    xmlSchemaIndex index;
};

// The cases include the following: a name defined twice, a definition without `in`, `in` children
// without a usable set attribute, an empty set, no name, two defaults for one template set, a
// "Default" spelled with a capital, and definitions nested below other elements.
const char* const setsSchema = R"(<schema root-set="top">
  <node name="a" label="a"><in set="s1"/><in set="s2"/></node>
  <node name="dup" label="dup1"><in set="s1"/></node>
  <!-- a comment between definitions -->
  <node name="dup" label="dup2"><in set="s1"/></node>
  <node name="orphan" label="orphan"/>
  <node name="noSet" label="noSet"><in/><in name="s1"/></node>
  <node name="emptySet" label="emptySet"><in set=""/></node>
  <node label="unnamed"><in set="s3"/></node>
  <template set-name="t" label="one"><x/></template>
  <template set-name="t" type="default" label="two"><x/></template>
  <template set-name="t" type="default" label="three"><x/></template>
  <template type="Default" label="anonymous"><y/></template>
  <other><node name="nested" label="nested"><in set="s1"/></node>
    <template set-name="t" type="default" label="nestedTemplate"/></other>
  <node name="outer" label="outer"><in set="s4"/>
    <node name="inner" label="inner"><in set="s1"/></node></node>
</schema>)";

} // namespace

TEST(xmlSchemaIndex, buildGroupsDefinitionsAndTemplatesBySet) {
    indexedSchema s(setsSchema);
    ASSERT_TRUE(s.loaded);
    const xmlSchemaIndex& index = s.index;

    EXPECT_EQ(index.rootSet, "top");
    // A definition listed in two sets is the same node under both.
    EXPECT_EQ(index.findNode("s1", "a"), index.findNode("s2", "a"));
    EXPECT_EQ(indexedSchema::label(index.findNode("s2", "a")), "a");
    // The later definition of a name wins the lookup; both stay listed, in schema order.
    EXPECT_EQ(indexedSchema::label(index.findNode("s1", "dup")), "dup2");
    EXPECT_EQ(s.labels(index.nodeListBySet.at("s1")),
              (std::vector<std::string>{"a", "dup1", "dup2"}));
    EXPECT_EQ(s.labels(index.nodeListBySet.at("s2")), (std::vector<std::string>{"a"}));
    // The empty text is a set name like any other, for definitions and templates alike.
    EXPECT_EQ(indexedSchema::label(index.findNode("", "emptySet")), "emptySet");
    EXPECT_EQ(s.labels(index.templatesBySet.at("")), (std::vector<std::string>{"anonymous"}));
    // The anonymous template's type is "Default", which does not match "default", so the empty set
    // has no default.
    EXPECT_EQ(index.defaultTemplateBySet.count(""), 0u) << "type is compared exactly";
    // A definition without a name describes elements of the empty name.
    EXPECT_EQ(indexedSchema::label(index.findNode("s3", "")), "unnamed");

    EXPECT_EQ(s.labels(index.templatesBySet.at("t")),
              (std::vector<std::string>{"one", "two", "three"}));
    // Of the two defaults in set t, the later one, "three", is kept; nestedTemplate below `other`
    // is not considered.
    EXPECT_EQ(indexedSchema::label(index.defaultTemplateBySet.at("t")), "three");

    // Definitions without a set, and definitions below anything but the root, are never found
    // nor listed.
    for (const auto& set : index.nodeListBySet) {
        for (wxXmlNode* n : set.second) {
            std::string label = indexedSchema::label(n);
            EXPECT_TRUE(label != "orphan" && label != "noSet" && label != "nested" &&
                        label != "inner")
                << label << " listed in set '" << set.first << "'";
        }
    }
    // Only direct children of the schema root are indexed, so nested and inner stay unknown while
    // outer is found.
    EXPECT_EQ(index.findNode("s1", "nested"), nullptr);
    EXPECT_EQ(index.findNode("s1", "inner"), nullptr);
    EXPECT_EQ(indexedSchema::label(index.findNode("s4", "outer")), "outer");

    // Exact, case-sensitive lookups; unknown sets and names give null.
    EXPECT_EQ(index.findNode("s1", "A"), nullptr);
    EXPECT_EQ(index.findNode("S1", "a"), nullptr);
    EXPECT_EQ(index.findNode("nowhere", "a"), nullptr);
    // The comment node between definitions is not taken as a definition.
    EXPECT_EQ(index.findNode("s1", "comment"), nullptr);
}

TEST(xmlSchemaIndex, rebuildingStartsAfreshAndNoRootGivesAnEmptyIndex) {
    indexedSchema s(setsSchema);
    // After a second build the counts stay at 3, so build clears the maps before filling them
    // instead of appending.
    s.index.build();
    EXPECT_EQ(s.index.nodeListBySet.at("s1").size(), 3u);
    EXPECT_EQ(s.index.templatesBySet.at("t").size(), 3u);

    // The index of a schema file that was missing: every lookup comes back empty.
    s.index.root = nullptr;
    s.index.build();
    EXPECT_TRUE(s.index.nodesBySet.empty());
    EXPECT_TRUE(s.index.nodeListBySet.empty());
    EXPECT_TRUE(s.index.templatesBySet.empty());
    EXPECT_TRUE(s.index.defaultTemplateBySet.empty());
    EXPECT_EQ(s.index.rootSet, "");
    EXPECT_EQ(s.index.findNode("", ""), nullptr);

    // A default-constructed wxXmlDocument has no root, so this index is built from null.
    wxXmlDocument empty;
    xmlSchemaIndex fresh;
    fresh.root = empty.GetRoot();
    fresh.build();
    EXPECT_EQ(fresh.findNode("top", "a"), nullptr);
    // A null element gives the empty set, while the configuration root with no parent gets
    // rootSet.
    EXPECT_EQ(fresh.childSet(nullptr, nullptr, nullptr), "");
}

TEST(xmlSchemaIndex, childSetFollowsTheParentsChildrenRule) {
    // seq and seqNoSet differ only in child-set, strict lists its children's sets one by one, and
    // plain spells its children rule with a capital.
    indexedSchema s(R"(<schema root-set="top">
      <node name="seq" children="sequence" child-set="kids"><in set="top"/></node>
      <node name="seqNoSet" children="sequence"><in set="top"/></node>
      <node name="strict" children="strict-sequence"><in set="top"/>
        <child from-set="first"/><property name="p"/><child from-set="second"/><child/></node>
      <node name="plain" children="Sequence" child-set="kids"><in set="top"/></node>
    </schema>)");
    wxXmlDocument config;
    ASSERT_TRUE(parseXml(config, "<c><seq><k/></seq><seqNoSet><k/></seqNoSet>"
                                 "<strict><k/><!--c--><k/>text<k/></strict>"
                                 "<plain><k/></plain></c>"));
    wxXmlNode* seq = config.GetRoot()->GetChildren();
    wxXmlNode* seqNoSet = seq->GetNext();
    wxXmlNode* strict = seqNoSet->GetNext();
    wxXmlNode* plain = strict->GetNext();
    const xmlSchemaIndex& index = s.index;
    // Each configuration element is looked up by name in the set "top".
    auto definition = [&](wxXmlNode* e) { return index.findNode("top", toNarrow(e->GetName())); };

    EXPECT_EQ(index.childSet(config.GetRoot(), nullptr, nullptr), "top");
    // Under a sequence parent every child gets the parent's child-set.
    EXPECT_EQ(index.childSet(seq->GetChildren(), definition(seq), seq), "kids");
    EXPECT_EQ(index.childSet(seqNoSet->GetChildren(), definition(seqNoSet), seqNoSet), "");
    EXPECT_EQ(index.childSet(plain->GetChildren(), definition(plain), plain), "")
        << "children is compared exactly";
    EXPECT_EQ(index.childSet(seq->GetChildren(), nullptr, seq), "") << "no definition";
    // Passing an element together with a parent it does not belong to gives the empty set.
    EXPECT_EQ(index.childSet(seq->GetChildren(), definition(seq), plain), "")
        << "not a child of that parent";

    // Positions count every kind of child node; entries count only `child` elements.
    const char* const expected[] = {"first", "second", "", "", ""};
    int position = 0;
    for (wxXmlNode* c = strict->GetChildren(); c != nullptr; c = c->GetNext(), ++position) {
        EXPECT_EQ(index.childSet(c, definition(strict), strict), expected[position])
            << "position " << position;
        // childSetAt gives the same answer from the definition and position alone.
        EXPECT_EQ(index.childSetAt(definition(strict), position), expected[position]);
    }
    EXPECT_EQ(position, 5);
}

TEST(xmlSchemaIndex, conformsChecksNamesRequiredAttributesAndChildren) {
    // flag is marked optional="True", which the cases below still treat as required, whereas note
    // with "true" may be left out. leaf uses children="none".
    indexedSchema s(R"(<schema root-set="r">
      <node name="list" children="sequence" child-set="items"><in set="r"/>
        <property name="id"/><property name="note" optional="true"/>
        <property name="flag" optional="True"/><content/></node>
      <node name="item"><in set="items"/><property name="v"/></node>
      <node name="triple" children="strict-sequence"><in set="r"/>
        <child from-set="items"/><child from-set="items"/><child from-set="ends"/></node>
      <node name="end"><in set="ends"/></node>
      <node name="text"><in set="ends"/></node>
      <node name="leaf" children="none"><in set="r"/><property name="v"/></node>
    </schema>)");
    struct conformCase {
        const char* xml;
        const char* definition;
        bool expected;
    };
    // An empty value counts as present, extra attributes are allowed, and text, comments and CDATA
    // pass under list while an element from outside its child set fails. Under triple a comment or
    // text takes one of the three positions, so those cases fail. leaf's child elements are not
    // checked.
    const conformCase cases[] = {
        {"<list id='1' flag=''/>", "list", true},
        {"<list id='' flag=''/>", "list", true},
        {"<list flag=''/>", "list", false},
        {"<list id='1'/>", "list", false},
        {"<list id='1' flag='' note='x' extra='y'>text</list>", "list", true},
        {"<list id='1' flag=''><item v='1'/><item v='2'/></list>", "list", true},
        {"<list id='1' flag=''><item v='1'/><item/></list>", "list", false},
        {"<list id='1' flag=''><end/></list>", "list", false},
        {"<list id='1' flag=''><!--c--><item v='1'/></list>", "list", true},
        {"<list id='1' flag=''>text</list>", "list", true},
        {"<list id='1' flag=''>text<item v='1'/><![CDATA[x]]></list>", "list", true},
        {"<list id='1' flag=''>text<comment/></list>", "list", false},
        {"<other id='1' flag=''/>", "list", false},
        {"<triple><item v=''/><item v=''/><end/></triple>", "triple", true},
        {"<triple><item v=''/><item v=''/></triple>", "triple", false},
        {"<triple><item v=''/><item v=''/><end/><end/></triple>", "triple", false},
        {"<triple><item v=''/><item v=''/><item v=''/></triple>", "triple", false},
        {"<triple><item v=''/><end/><end/></triple>", "triple", false},
        {"<triple><item v=''/><item/><end/></triple>", "triple", false},
        {"<triple><item v=''/><!--c--><item v=''/><end/></triple>", "triple", false},
        {"<triple><item v=''/><item v=''/><text/></triple>", "triple", true},
        {"<triple><item v=''/><item v=''/>text</triple>", "triple", false},
        {"<leaf v='1'><x/><y/></leaf>", "leaf", true},
        {"<leaf v='1'>text<!--c--></leaf>", "leaf", true},
        {"<leaf/>", "leaf", false},
        {"<leaf v='1'/>", "nothing", false},
    };
    for (const conformCase& c : cases) {
        wxXmlDocument element;
        ASSERT_TRUE(parseXml(element, c.xml)) << c.xml;
        wxXmlNode* definition =
            s.index.findNode(std::string(c.definition) == "item" ? "items" : "r", c.definition);
        EXPECT_EQ(s.index.conforms(element.GetRoot(), definition), c.expected)
            << c.xml << " as " << c.definition;
    }
    // A null element never conforms, even against a real definition.
    EXPECT_FALSE(s.index.conforms(nullptr, s.index.findNode("r", "leaf")));
}

TEST(xmlSchemaIndex, rootDefinitionIsTheRootSetsDefinitionOfTheRootsName) {
    indexedSchema s(R"(<schema root-set="top"><node name="r" label="root"><in set="top"/></node>
        <node name="other" label="other"><in set="s1"/></node></schema>)");
    ASSERT_TRUE(s.loaded);
    // These nodes are built directly and belong to no document.
    wxXmlNode root(wxXML_ELEMENT_NODE, "r");
    wxXmlNode elsewhere(wxXML_ELEMENT_NODE, "other");
    EXPECT_EQ(indexedSchema::label(s.index.rootDefinition(&root)), "root");
    // "other" is defined only in s1, not in the root set "top", so it is no root definition.
    EXPECT_EQ(s.index.rootDefinition(&elsewhere), nullptr);
    EXPECT_EQ(s.index.rootDefinition(nullptr), nullptr);
}

TEST(xmlSchemaIndex, onlyElementsHaveDefinitionsWhateverTheSchemaNames) {
    indexedSchema s(R"(<schema root-set="top"><node name="text" label="t"><in set="s"/></node>
        <node name="comment" label="c"><in set="s"/></node></schema>)");
    ASSERT_TRUE(s.loaded);
    wxXmlNode element(wxXML_ELEMENT_NODE, "text");
    // A text node named "text" gets no definition even though the schema defines that name in the
    // same set.
    wxXmlNode text(wxXML_TEXT_NODE, "text", "words");
    wxXmlNode comment(wxXML_COMMENT_NODE, "comment", "note");
    EXPECT_EQ(indexedSchema::label(s.index.definitionOf("s", &element)), "t");
    EXPECT_EQ(s.index.definitionOf("s", &text), nullptr);
    EXPECT_EQ(s.index.definitionOf("s", &comment), nullptr);
    EXPECT_EQ(s.index.definitionOf("s", nullptr), nullptr);
}
