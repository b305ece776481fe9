/*
 * Fuzzes the schema index and the load and store passes with random schemas and configurations
 * built from a fixed seed. randomTrees draws both from small shared name lists, so definitions,
 * sets and configuration elements often meet, and echoTransform counts the transform calls the
 * passes make. Each round runs every lookup for every set and element name, then both passes. It
 * checks that the configuration root stays the same node and that its text still parses. The count
 * at the end shows that action lists were reached.
 */
#include "xmlText.h"
#include "xmlconfig/xmlConfiguration.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Builds random schemas in the shape of the schema language, with every attribute left out,
// misspelt or pointing to unknown sets now and then, and random configurations over the same
// names, so that the passes really run lists, and odd trees come up often.
class randomTrees {
public:
    // A fixed seed makes every run build the same trees, so a failing round can be replayed.
    explicit randomTrees(unsigned seed) : random(seed) {}

    wxXmlNode* schema() {
        wxXmlNode* root = withAttributes("schema", {"root-set"});
        // Up to nine children: a template one time in six, stray content one time in six,
        // otherwise a definition.
        for (int i = below(10); i > 0; --i) {
            switch (below(6)) {
            case 0:
                root->AddChild(templateElement());
                break;
            case 1:
                root->AddChild(junk(2));
                break;
            default:
                root->AddChild(definition());
            }
        }
        return root;
    }

    // depth bounds the nesting: at zero no children are added and each child gets one less, so
    // configuration(4) is at most five levels deep.
    wxXmlNode* configuration(int depth) {
        wxXmlNode* e = withAttributes(pick(elementNames), {"a", "b", "c", "text"});
        for (int i = depth > 0 ? below(5) : 0; i > 0; --i) {
            // One child in six is junk, which at depth zero is text, a comment or a childless
            // element.
            e->AddChild(below(6) == 0 ? junk(0) : configuration(depth - 1));
        }
        return e;
    }

    // Uniform over 0 to n-1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    const std::vector<const char*> sets = {"", "s", "t"};
    const std::vector<const char*> elementNames = {"a", "b", "node", "text"};
    // The empty name gives properties and actions a blank attribute name now and then.
    const std::vector<const char*> attributeNames = {"a", "b", "c", "text", ""};

private:
    // from must not be empty.
    const char* pick(const std::vector<const char*>& from) { return from[below(from.size())]; }

    // The element with each of the attributes present with a random value, or absent.
    wxXmlNode* withAttributes(const char* name, const std::vector<const char*>& attributes) {
        const std::vector<const char*> values = {"",  "a",    "b",    "c",      "s",
                                                 "t", "text", "true", "default"};
        wxXmlNode* e = new wxXmlNode(wxXML_ELEMENT_NODE, name);
        for (const char* attribute : attributes) {
            // Each attribute is present three times in four.
            if (below(4) != 0) {
                std::string attributeName = attribute;
                // Attributes whose name contains set (set, from-set, set-name, root-set) take one
                // of the set names; all others take a general value.
                const bool isSet = attributeName.find("set") != std::string::npos;
                e->AddAttribute(attribute, isSet ? pick(sets) : pick(values));
            }
        }
        return e;
    }

    wxXmlNode* definition() {
        // Sequence differs from sequence only by case.
        const std::vector<const char*> rules = {"sequence", "strict-sequence", "none", "Sequence"};
        wxXmlNode* d = new wxXmlNode(wxXML_ELEMENT_NODE, "node");
        if (below(6) != 0) {
            d->AddAttribute("name", pick(elementNames));
        }
        if (below(5) != 0) {
            d->AddAttribute("children", pick(rules));
        }
        if (below(4) != 0) {
            d->AddAttribute("child-set", pick(sets));
        }
        for (int i = below(8); i > 0; --i) {
            // An in element two times in six, child and junk one time in six each, a property two
            // times in six.
            switch (below(6)) {
            case 0:
            case 5:
                d->AddChild(withAttributes("in", {"set"}));
                break;
            case 1:
                d->AddChild(withAttributes("child", {"from-set"}));
                break;
            case 2:
                d->AddChild(junk(1));
                break;
            default:
                d->AddChild(property());
            }
        }
        return d;
    }

    wxXmlNode* property() {
        wxXmlNode* p = withAttributes("property", {"optional"});
        if (below(6) != 0) {
            p->AddAttribute("name", pick(attributeNames));
        }
        for (int i = below(4); i > 0; --i) {
            // below(2) is 0 or 1, so onload and onstore lists are equally likely.
            wxXmlNode* list = new wxXmlNode(wxXML_ELEMENT_NODE, below(2) ? "onload" : "onstore");
            for (int j = below(5); j > 0; --j) {
                switch (below(4)) {
                case 0:
                    list->AddChild(withAttributes("transform", {"name"}));
                    break;
                case 1:
                    list->AddChild(withAttributes("store", {"property"}));
                    break;
                case 2:
                    list->AddChild(withAttributes("delete", {"property"}));
                    break;
                default:
                    list->AddChild(junk(0));
                }
            }
            p->AddChild(list);
        }
        return p;
    }

    // Template content comes from configuration(2), so it is at most three levels deep.
    wxXmlNode* templateElement() {
        wxXmlNode* t = withAttributes("template", {"set-name", "type", "label"});
        for (int i = below(3); i > 0; --i) {
            t->AddChild(configuration(2));
        }
        return t;
    }

    // Text, a comment, or an element in the wrong place.
    wxXmlNode* junk(int depth) {
        switch (below(4)) {
        case 0:
            return new wxXmlNode(wxXML_TEXT_NODE, "text", "node");
        case 1:
            return new wxXmlNode(wxXML_COMMENT_NODE, "comment", "in");
        case 2:
            // Above depth zero a definition in the wrong place, otherwise a childless element.
            return depth > 0 ? definition() : configuration(0);
        default:
            return configuration(depth);
        }
    }

    std::mt19937 random;
};

class echoTransform : public transformClosure {
public:
    std::string operator()(std::pair<std::string, std::string> call) override {
        ++calls;
        // Joins the transform's name and value, so every call returns a plain string that still
        // saves and parses.
        return call.first + call.second;
    }
    int calls = 0;
};

} // namespace

// Whatever the schema and the configuration hold, building, lookups, conformance and both passes
// return, and the configuration stays a document that saves and parses again.
TEST(schemaRobustness, anySchemaAndConfigurationIsHandled) {
    randomTrees trees(4711);
    echoTransform echo;
    // The transform is missing one round in four; the schema root and the configuration root are
    // each missing one round in ten.
    for (int round = 0; round < 3000; ++round) {
        xmlConfiguration configuration;
        configuration.transform = trees.below(4) == 0 ? nullptr : &echo;
        if (trees.below(10) != 0) {
            configuration.schema.SetRoot(trees.schema());
        }
        if (trees.below(10) != 0) {
            configuration.config.SetRoot(trees.configuration(4));
        }

        xmlSchemaIndex index;
        // The schema root may be null here, and build must cope with that.
        index.root = configuration.schema.GetRoot();
        index.build();
        wxXmlNode* root = configuration.config.GetRoot();
        // Every pair of set and element name, including pairs no definition has; the results are
        // ignored, and the calls only have to return.
        for (const char* set : trees.sets) {
            for (const char* name : trees.elementNames) {
                wxXmlNode* definition = index.findNode(set, name);
                index.conforms(root, definition);
                if (root != nullptr) {
                    index.childSet(root->GetChildren(), definition, root);
                }
                // A random child-set position from 0 to 3.
                index.childSetAt(definition, trees.below(4));
            }
        }

        configuration.applyOnLoad();
        configuration.applyOnStore();
        // The passes may change attributes but must not replace or drop the root element.
        EXPECT_EQ(configuration.config.GetRoot(), root) << "round " << round;
        if (root != nullptr) {
            wxXmlDocument reparsed;
            // The text parsing again shows that the passes wrote only well-formed names and
            // values.
            ASSERT_TRUE(parseXml(reparsed, xmlText(configuration.config)))
                << "round " << round << ": " << xmlText(configuration.config);
        }
    }
    // With the fixed seed, this count shows the generator still reaches action lists often enough
    // to test them.
    EXPECT_GT(echo.calls, 100) << "the random schemas hardly ever reach an action list";
}
