/*
 * Tests the onload and onstore passes of xmlConfiguration. Each test parses a schema and a
 * configuration from text and installs a transform that records its calls. It then runs a pass and
 * compares the saved text or the recorded calls. The cases cover action lists working on a copy of
 * the value read, which lists each pass runs, and the order of the walk. They also cover documents
 * without a usable root or schema, a missing or throwing transform, and a nesting deep enough to
 * overflow a recursive walk on a small stack.
 */
#include "xmlconfig/xmlConfiguration.h"

#include "xmlText.h"
#include "xmlconfig/xmlActionPass.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <vector>
#include <wx/log.h>

namespace {

// Writes op(value) for every call and records the calls in order; "boom" throws.
class recordingTransform : public transformClosure {
public:
    // Records name:value before acting, so a throwing call still shows in calls; returning
    // name(value) makes each applied transform visible in the saved attribute.
    std::string operator()(std::pair<std::string, std::string> call) override {
        calls.push_back(call.first + ":" + call.second);
        if (call.first == "boom") {
            throw std::runtime_error("boom");
        }
        return call.first + "(" + call.second + ")";
    }
    std::vector<std::string> calls;
};

// A configuration with its schema, both parsed from text, and the recording transform.
class passes : public testing::Test {
protected:
    // The fixture's transform is declared before configuration, so it is destroyed after the
    // configuration that points at it.
    void load(const std::string& schemaText, const std::string& configText) {
        ASSERT_TRUE(parseXml(configuration.schema, schemaText)) << schemaText;
        ASSERT_TRUE(parseXml(configuration.config, configText)) << configText;
        configuration.transform = &transform;
    }
    std::string config() const { return xmlText(configuration.config); }

    recordingTransform transform;
    xmlConfiguration configuration;
};

// A schema whose root element e has one property a with the given lists.
std::string propertySchema(const std::string& lists) {
    // Element e is the only member of the root set r, so in a document <e .../> the lists of its
    // attribute a run.
    return "<schema root-set='r'><node name='e'><in set='r'/><property name='a'>" + lists +
           "</property></node></schema>";
}

// Runs a function on a thread with a small stack, where deep recursion would crash.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A walk that recursed once per level of a 20000-level document would overflow a 256 KiB
    // stack.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto body = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    // The const_cast only fits pthread_create's void* parameter; body calls work through a const
    // pointer, and the join keeps the caller's function alive for the thread.
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

TEST_F(passes, actionListsWorkOnACopyOfTheValueRead) {
    struct listCase {
        const char* list;
        const char* before;
        const char* after;
    };
    // First case traced: v is read once and x gives x(v), stored in a; y then works on that
    // working copy, giving y(x(v)) in b, not y(v).
    const listCase cases[] = {
        {"<transform name='x'/><store property='a'/><transform name='y'/><store property='b'/>",
         "<e a='v'/>", "<e a=\"x(v)\" b=\"y(x(v))\"/>"},
        // Moving a value to another attribute.
        {"<store property='b'/><delete property='a'/>", "<e a='v' c='1'/>", "<e c=\"1\" b=\"v\"/>"},
        // A delete of the attribute read does not touch the working value.
        {"<delete property='a'/><store property='a'/>", "<e a='v' z='1'/>", "<e z=\"1\" a=\"v\"/>"},
        // Absent attributes are never created on their own behalf.
        {"<transform name='x'/><store property='a'/>", "<e c='1'/>", "<e c=\"1\"/>"},
        {"<transform name='x'/><store property='a'/>", "<e a=''/>", "<e a=\"x()\"/>"},
        {"<transform name='x'/><transform name='y'/>", "<e a='v'/>", "<e a=\"v\"/>"},
        {"<transform/><store property='a'/>", "<e a='v'/>", "<e a=\"(v)\"/>"},
        {"<delete property='q'/>", "<e a='v'/>", "<e a=\"v\"/>"},
        {"<!--c-->text<bogus property='a'/><store property='b'/>", "<e a='v'/>",
         "<e a=\"v\" b=\"v\"/>"},
        // An attribute without a name would make the saved file malformed: nothing happens.
        {"<store/><store property=''/><delete/><delete property=''/>", "<e a='v'/>",
         "<e a=\"v\"/>"},
    };
    for (const listCase& c : cases) {
        transform.calls.clear();
        // Each case reloads both documents and clears calls, so nothing carries over from the
        // previous case.
        load(propertySchema(std::string("<onload>") + c.list + "</onload>"), c.before);
        configuration.applyOnLoad();
        EXPECT_EQ(config(), std::string(c.after) + "\n") << c.list << " over " << c.before;
        wxXmlDocument reparsed;
        // Reparsing the saved text checks that no case, the nameless stores and deletes included,
        // leaves text a parser refuses.
        EXPECT_TRUE(parseXml(reparsed, config())) << c.list;
    }
}

TEST_F(passes, eachPassRunsOnlyItsOwnListsAndEveryListOfThatKind) {
    load(propertySchema("<onload><transform name='x'/><store property='a'/></onload>"
                        "<onstore><transform name='s'/><store property='a'/></onstore>"
                        "<onload><transform name='y'/><store property='a'/></onload>"
                        "<onLoad><transform name='z'/><store property='a'/></onLoad>"),
         "<e a='v'/>");
    // Both onload lists run in document order, giving y(x(v)); the onstore list and the one
    // spelled onLoad are not run by this pass.
    configuration.applyOnLoad();
    EXPECT_EQ(config(), "<e a=\"y(x(v))\"/>\n");
    // Nothing marks a document as done: a second pass applies the lists again.
    configuration.applyOnLoad();
    EXPECT_EQ(config(), "<e a=\"y(x(y(x(v))))\"/>\n");
    configuration.applyOnStore();
    EXPECT_EQ(config(), "<e a=\"s(y(x(y(x(v)))))\"/>\n");
}

TEST_F(passes, walkIsDepthFirstInDocumentOrderWithPositionalStrictChildren) {
    // Every element reports its attribute n through the transform when visited.
    const std::string visit =
        "<property name='n'><onload><transform name='visit'/></onload></property>";
    // In p1 the comment takes position 0, so x falls at 1 (set sb) and y at 2 (set sc). In p2, x
    // sits at 0, whose set sa defines nothing, so it is not visited. The undefined element unknown
    // is skipped with its whole subtree, kid included, as is the text node.
    load("<schema root-set='r'>"
         "<node name='root' children='sequence' child-set='kids'><in set='r'/>" +
             visit +
             "</node>"
             "<node name='group' children='sequence' child-set='kids'><in set='kids'/>" +
             visit +
             "</node>"
             "<node name='pair' children='strict-sequence'><in set='kids'/>" +
             visit +
             "<child from-set='sa'/><child from-set='sb'/><child from-set='sc'/></node>"
             "<node name='x'><in set='sb'/>" +
             visit + "</node><node name='y'><in set='sc'/>" + visit +
             "</node>"
             "<node name='kid'><in set=''/>" +
             visit + "</node></schema>",
         "<root n='root'>"
         "<group n='g1'><group n='g1a'/><group n='g1b'/></group>"
         "<pair n='p1'><!--c--><x n='x at 1'/><y n='y at 2'/></pair>"
         "<pair n='p2'><x n='x at 0 is undefined'/></pair>"
         "<unknown n='u'><kid n='below an undefined element'/></unknown>"
         "text<group n='g2'/></root>");
    configuration.applyOnLoad();
    EXPECT_EQ(transform.calls, (std::vector<std::string>{"visit:root", "visit:g1", "visit:g1a",
                                                         "visit:g1b", "visit:p1", "visit:x at 1",
                                                         "visit:y at 2", "visit:p2", "visit:g2"}));
}

TEST_F(passes, documentsWithoutARootOrASchemaAreLeftAlone) {
    const std::string schema = propertySchema("<onload><store property='b'/></onload>");
    {
        // A configuration file that was missing: the pass returns and adds no root.
        wxLogNull quiet;
        xmlConfiguration missing;
        missing.transform = &transform;
        ASSERT_TRUE(parseXml(missing.schema, schema));
        // Load fails and leaves the document without a root; wxLogNull keeps that failure out of
        // the log.
        EXPECT_FALSE(missing.config.Load("/nonexistent/qv.xml"));
        missing.applyOnLoad();
        missing.applyOnStore();
        EXPECT_EQ(missing.config.GetRoot(), nullptr);
    }
    {
        // A schema file that was missing: nothing to run.
        xmlConfiguration noSchema;
        noSchema.transform = &transform;
        ASSERT_TRUE(parseXml(noSchema.config, "<e a='v'/>"));
        noSchema.applyOnLoad();
        noSchema.applyOnStore();
        EXPECT_EQ(xmlText(noSchema.config), "<e a=\"v\"/>\n");
    }
    // A root whose name the root set does not define.
    load(schema, "<other a='v'><e a='v'/></other>");
    configuration.applyOnLoad();
    EXPECT_EQ(config(), "<other a=\"v\"><e a=\"v\"/></other>\n");
    EXPECT_TRUE(transform.calls.empty());
}

TEST_F(passes, withoutATransformNoLaterActionStoresAnUntransformedValue) {
    load(propertySchema("<onstore><store property='copy'/><transform name='encrypt-password'/>"
                        "<store property='a'/><delete property='copy'/></onstore>"),
         "<e a='plain'/>");
    // The store before the transform still copies plain, but no action after the transform in that
    // list runs: a keeps plain and copy is not deleted.
    configuration.transform = nullptr;
    configuration.applyOnStore();
    EXPECT_EQ(config(), "<e a=\"plain\" copy=\"plain\"/>\n");
}

TEST_F(passes, aThrowingTransformEndsThePassAndKeepsEarlierChanges) {
    load("<schema root-set='r'>"
         "<node name='e' children='sequence' child-set='r'><in set='r'/>"
         "<property name='a'><onload><transform name='x'/><store property='a'/></onload></property>"
         "<property name='b'><onload><transform name='boom'/><store property='b'/></onload>"
         "<onload><transform name='y'/><store property='b'/></onload></property>"
         "</node></schema>",
         "<e a='1' b='2'><e a='3'/></e>");
    // Property a's list finishes first, giving x(1). b's first list throws at boom, so b keeps 2,
    // and neither b's second list nor the nested e is reached.
    EXPECT_THROW(configuration.applyOnLoad(), std::runtime_error);
    EXPECT_EQ(config(), "<e a=\"x(1)\" b=\"2\"><e a=\"3\"/></e>\n");
}

TEST_F(passes, deeplyNestedDocumentsNeitherExhaustTheStackNorStop) {
    const int depth = 20000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a n='" + std::to_string(i) + "'>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    load("<schema root-set='r'><node name='a' children='sequence' child-set='r'><in set='r'/>"
         "<property name='n'><onload><store property='seen'/></onload></property></node>"
         "</schema>",
         text);
    // The index is built apart from the pass to check afterwards that the processed document still
    // conforms; that check also walks all 20000 levels on the small stack.
    xmlSchemaIndex index;
    index.root = configuration.schema.GetRoot();
    index.build();
    bool conforms = false;
    onSmallStack([&] {
        configuration.applyOnLoad();
        conforms = index.conforms(configuration.config.GetRoot(), index.findNode("r", "a"));
    });
    EXPECT_TRUE(conforms);
    wxXmlNode* deepest = configuration.config.GetRoot();
    while (deepest->GetChildren() != nullptr) {
        deepest = deepest->GetChildren();
    }
    // The deepest a has n = 19999, so its seen copy shows the pass reached the bottom level.
    EXPECT_EQ(deepest->GetAttribute("seen"), std::to_string(depth - 1));
}
