/*
 * Checks the service's configuration schema file against the configuration format it describes. A
 * sample configuration is parsed, and each of its elements is matched to its definition the way
 * the passes find it: through the root set, then through each parent's child set. The propertyCase
 * table then fixes the name, type, optionality, constraint and creation value of every attribute.
 * Further tests check that the file is copied next to the programs, the test email action and the
 * password lists, that new monitors and templates conform, and that the passes decipher and
 * encipher only the root password.
 */
#include "support/passwordTransform.h"
#include "xmlText.h"
#include "xmlconfig/xmlConfiguration.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <vector>

namespace {

// The schema as it lies in the source tree; liesNextToThePrograms compares it with the copy under
// QV_BIN_DIR.
const std::string schemaPath = std::string(QV_SOURCE_DIR) + "/service/qv-service-config-schema.xml";

std::string fileText(const std::string& path) {
    // Binary mode keeps the bytes as they are, so line endings are compared too; a file that
    // cannot be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Uses the same transform name, encrypt-password, that the password's onstore list names.
std::string enciphered(const std::string& plain) {
    return passwordTransform(std::make_pair(std::string("encrypt-password"), plain));
}

// A configuration with every element and attribute of the format, its second monitor as the
// wizard writes one; the password is the placeholder PASSWORD.
const char* const sampleConfig =
    R"(<qv-config sysid="studio-1" server="mail.example.org" port="587" username="rec" password="PASSWORD" sender="qv@example.org" recipient="a@example.org;b@example.org">
<!-- a hand-written note -->
<monitor name="rec" dir="/srv/rec" enable_monitoring="true" check_writable="true" check_silence="true" silence_interval="60" email="ops@example.org" sysid="studio-1-rec" ok_reports="true" error_log="true" log_periodically="true" log_period="30" error_email="true" email_periodically="false" email_period="0">
<time-restriction from_hour="8" from_minute="0" to_hour="18" to_minute="30"/>
<weekday-restriction monday="true" tuesday="true" wednesday="true" thursday="true" friday="true" saturday="false" sunday="false" password="not the SMTP password"/>
</monitor>
<monitor name="second" dir="/srv/second" enable_monitoring="true" check_writable="true" check_silence="true" silence_interval="15" error_log="true" log_periodically="false" log_period="15" error_email="true" email_periodically="false" email_period="15" ok_reports="true" password="not the SMTP password"/>
</qv-config>)";

// Only the root's password changes. The password attributes of the weekday restriction and the
// second monitor keep their text, which the passes must leave alone.
std::string sampleWithPassword(const std::string& password) {
    wxXmlDocument document;
    parseXml(document, sampleConfig);
    xmlAttribute(document.GetRoot(), "password").set(password);
    return xmlText(document);
}

// What the schema must say about each attribute of the configuration file.
struct propertyCase {
    const char* element;
    const char* name;
    const char* type;
    bool optional;
    // Expected constraint text, compared exactly; empty means the attribute is absent.
    const char* constraint;
    // Expected creation-value, compared exactly; empty means the attribute is absent.
    const char* creationValue;
};

// Within each element the order must match the order of the property declarations in the schema,
// since the test compares the names as ordered lists.
const propertyCase formatProperties[] = {
    {"qv-config", "sysid", "string", true, "", ""},
    {"qv-config", "recipient", "string", false, "", ""},
    {"qv-config", "sender", "string", false, "", ""},
    {"qv-config", "server", "string", false, "", ""},
    {"qv-config", "port", "integer", true, "[1;65535]", ""},
    {"qv-config", "username", "string", true, "", ""},
    {"qv-config", "password", "string", true, "", ""},
    {"monitor", "name", "string", true, "", "New directory"},
    {"monitor", "dir", "fs:directory", false, "", ""},
    {"monitor", "enable_monitoring", "boolean", false, "", "true"},
    {"monitor", "check_silence", "boolean", false, "", "true"},
    {"monitor", "silence_interval", "integer", false, "[1;", "60"},
    {"monitor", "check_writable", "boolean", false, "", "true"},
    {"monitor", "email", "string", true, "", ""},
    {"monitor", "sysid", "string", true, "", ""},
    {"monitor", "ok_reports", "boolean", false, "", "true"},
    {"monitor", "error_log", "boolean", false, "", "true"},
    {"monitor", "log_periodically", "boolean", false, "", "false"},
    {"monitor", "log_period", "integer", true, "[0;", "60"},
    {"monitor", "error_email", "boolean", false, "", "true"},
    {"monitor", "email_periodically", "boolean", false, "", "false"},
    {"monitor", "email_period", "integer", true, "[0;", "60"},
    {"time-restriction", "from_hour", "integer", false, "[0;23]", "0"},
    {"time-restriction", "from_minute", "integer", false, "[0;59]", "0"},
    {"time-restriction", "to_hour", "integer", false, "[0;23]", "0"},
    {"time-restriction", "to_minute", "integer", false, "[0;59]", "0"},
    {"weekday-restriction", "monday", "boolean", false, "", "true"},
    {"weekday-restriction", "tuesday", "boolean", false, "", "true"},
    {"weekday-restriction", "wednesday", "boolean", false, "", "true"},
    {"weekday-restriction", "thursday", "boolean", false, "", "true"},
    {"weekday-restriction", "friday", "boolean", false, "", "true"},
    {"weekday-restriction", "saturday", "boolean", false, "", "true"},
    {"weekday-restriction", "sunday", "boolean", false, "", "true"},
};

// defaultValue stands for an absent attribute, as when type defaults to string below.
std::string text(wxXmlNode* node, const char* attribute, const char* defaultValue = "") {
    return xmlAttribute(node, attribute, defaultValue).asString();
}

// Children for which isElementNamed holds, in document order.
std::vector<wxXmlNode*> childrenNamed(wxXmlNode* parent, const char* name) {
    std::vector<wxXmlNode*> result;
    for (wxXmlNode* c = parent->GetChildren(); c != nullptr; c = c->GetNext()) {
        if (isElementNamed(c, name)) {
            result.push_back(c);
        }
    }
    return result;
}

// An action list as "name:value" entries.
std::vector<std::string> actions(wxXmlNode* list) {
    std::vector<std::string> result;
    for (wxXmlNode* a = list->GetChildren(); a != nullptr; a = a->GetNext()) {
        // The name and property attributes are concatenated, so both transform:decrypt-password
        // and store:password come out as a single value after the colon.
        result.push_back(toNarrow(a->GetName()) + ":" + text(a, "name") + text(a, "property"));
    }
    return result;
}

class serviceSchemaFile : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test when the schema file cannot be loaded.
        ASSERT_TRUE(schema.Load(schemaPath)) << schemaPath;
        ASSERT_NE(schema.GetRoot(), nullptr);
        index.root = schema.GetRoot();
        index.build();
        ASSERT_TRUE(parseXml(config, sampleConfig));
    }

    // The definitions of every element of a configuration, found as the passes find them.
    std::map<wxXmlNode*, wxXmlNode*> definitions(wxXmlNode* root) const {
        std::map<wxXmlNode*, wxXmlNode*> result;
        std::vector<wxXmlNode*> pending{root};
        // The root is looked up in the root set, and each child in the set that childSet gives for
        // its parent's definition; a parent without a definition passes null on.
        result[root] = index.findNode(index.rootSet, toNarrow(root->GetName()));
        // Depth first with an explicit stack; each element is visited once, since only children
        // are pushed.
        while (!pending.empty()) {
            wxXmlNode* e = pending.back();
            pending.pop_back();
            for (wxXmlNode* c = e->GetChildren(); c != nullptr; c = c->GetNext()) {
                if (c->GetType() == wxXML_ELEMENT_NODE) {
                    result[c] =
                        index.findNode(index.childSet(c, result[e], e), toNarrow(c->GetName()));
                    pending.push_back(c);
                }
            }
        }
        return result;
    }

    // Gives null when no element has that name; of the two monitors, the one met first in pointer
    // order is used.
    wxXmlNode* definitionOf(const char* name) const {
        for (const auto& found : definitions(config.GetRoot())) {
            if (found.first->GetName() == name) {
                return found.second;
            }
        }
        return nullptr;
    }

    wxXmlDocument schema;
    xmlSchemaIndex index;
    wxXmlDocument config;
};

} // namespace

TEST_F(serviceSchemaFile, liesNextToThePrograms) {
    // The build must place an unchanged copy of the schema beside the binaries.
    EXPECT_EQ(fileText(std::string(QV_BIN_DIR) + "/qv-service-config-schema.xml"),
              fileText(schemaPath));
}

TEST_F(serviceSchemaFile, describesEveryElementAndAttributeOfTheConfigurationFile) {
    std::map<std::string, std::vector<std::string>> expectedNames;
    for (const propertyCase& c : formatProperties) {
        // Property names per element, in table order.
        expectedNames[c.element].push_back(c.name);
    }
    // Every element of the sample reaches its definition through the allowed sets.
    for (const auto& found : definitions(config.GetRoot())) {
        ASSERT_NE(found.second, nullptr) << toNarrow(found.first->GetName());
        EXPECT_EQ(text(found.second, "name"), toNarrow(found.first->GetName()));
    }
    for (const auto& element : expectedNames) {
        wxXmlNode* definition = definitionOf(element.first.c_str());
        ASSERT_NE(definition, nullptr) << element.first;
        // Exactly the attributes of the format, no more.
        std::vector<std::string> declared;
        for (wxXmlNode* p : childrenNamed(definition, "property")) {
            declared.push_back(text(p, "name"));
        }
        // The lists are compared as ordered lists, so order and count both matter.
        EXPECT_EQ(declared, element.second) << element.first;
        // Everything the editor shows has a text of its own.
        EXPECT_NE(text(definition, "label"), "") << element.first;
        EXPECT_NE(text(definition, "caption"), "") << element.first;
        EXPECT_NE(text(definition, "comment"), "") << element.first;
        // The choice tree shows labels unsubstituted.
        std::string choiceLabel =
            text(definition, "new-item-label", text(definition, "label").c_str());
        EXPECT_NE(choiceLabel, "") << element.first;
        // A $ would be a ${...} placeholder, shown unsubstituted in the choice tree.
        EXPECT_EQ(choiceLabel.find('$'), std::string::npos) << element.first;
    }
    for (const propertyCase& c : formatProperties) {
        wxXmlNode* property = nullptr;
        for (wxXmlNode* p : childrenNamed(definitionOf(c.element), "property")) {
            // If a name were declared twice the last would win, but the list comparison above
            // already rules duplicates out.
            property = text(p, "name") == c.name ? p : property;
        }
        ASSERT_NE(property, nullptr) << c.element << " " << c.name;
        // An absent type counts as string.
        EXPECT_EQ(text(property, "type", "string"), c.type) << c.name;
        EXPECT_EQ(xmlAttribute(property, "optional").asBool(), c.optional) << c.name;
        EXPECT_EQ(text(property, "constraint"), c.constraint) << c.name;
        EXPECT_EQ(text(property, "creation-value"), c.creationValue) << c.name;
        EXPECT_NE(text(property, "label"), "") << c.name;
        EXPECT_FALSE(property->HasAttribute("ignore")) << c.name;
    }

    // The structure: monitors below the root, restrictions below a monitor, nothing deeper.
    EXPECT_EQ(index.rootSet, "root");
    // The root set holds only qv-config, and qv-config's child set holds only monitor. A monitor's
    // child set holds the two restrictions.
    EXPECT_EQ(index.nodeListBySet.at("root").size(), 1u);
    EXPECT_EQ(index.nodeListBySet.at(text(definitionOf("qv-config"), "child-set")).size(), 1u);
    EXPECT_EQ(index.nodeListBySet.at(text(definitionOf("monitor"), "child-set")).size(), 2u);
    // A missing children attribute counts as none.
    EXPECT_EQ(text(definitionOf("time-restriction"), "children", "none"), "none");
    EXPECT_EQ(text(definitionOf("weekday-restriction"), "children", "none"), "none");
    EXPECT_TRUE(index.conforms(config.GetRoot(), definitionOf("qv-config")));
}

TEST_F(serviceSchemaFile, offersTheTestEmailOnTheRootAndMasksThePassword) {
    std::vector<wxXmlNode*> rootActions = childrenNamed(definitionOf("qv-config"), "action");
    ASSERT_EQ(rootActions.size(), 1u);
    EXPECT_EQ(text(rootActions[0], "name"), "test_email");
    EXPECT_NE(text(rootActions[0], "label"), "");

    std::map<std::string, int> propertiesWithLists;
    for (const auto& found : definitions(config.GetRoot())) {
        for (wxXmlNode* p : childrenNamed(found.second, "property")) {
            std::string name = text(found.second, "name") + "/" + text(p, "name");
            // The lists are counted per definition name and property name, for example
            // qv-config/password.
            propertiesWithLists[name] +=
                childrenNamed(p, "onload").size() + childrenNamed(p, "onstore").size();
        }
        EXPECT_TRUE(childrenNamed(found.second, "content").empty());
    }
    for (const auto& p : propertiesWithLists) {
        // Only the root password has lists: one onload and one onstore.
        EXPECT_EQ(p.second, p.first == "qv-config/password" ? 2 : 0) << p.first;
    }

    wxXmlNode* password = nullptr;
    for (wxXmlNode* p : childrenNamed(definitionOf("qv-config"), "property")) {
        password = text(p, "name") == "password" ? p : password;
    }
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(text(password, "password"), "true");
    // On load, decipher and store into password; on store, encipher and store back.
    EXPECT_EQ(actions(childrenNamed(password, "onload").at(0)),
              (std::vector<std::string>{"transform:decrypt-password", "store:password"}));
    EXPECT_EQ(actions(childrenNamed(password, "onstore").at(0)),
              (std::vector<std::string>{"transform:encrypt-password", "store:password"}));
}

TEST_F(serviceSchemaFile, newMonitorsAndTemplatesAreSensibleAndConform) {
    // A monitor made from the creation values, as the editor makes a new one.
    wxXmlNode* definition = definitionOf("monitor");
    // Every declared property gets its creation-value; a property without one gets an empty
    // attribute, as GetAttribute returns empty for an absent one.
    wxXmlNode monitor(wxXML_ELEMENT_NODE, "monitor");
    for (wxXmlNode* p : childrenNamed(definition, "property")) {
        monitor.AddAttribute(p->GetAttribute("name"), p->GetAttribute("creation-value"));
    }
    EXPECT_TRUE(index.conforms(&monitor, definition));
    xmlElement m(&monitor);
    EXPECT_TRUE(m.attribute("enable_monitoring").asBool());
    EXPECT_TRUE(m.attribute("check_silence").asBool());
    EXPECT_TRUE(m.attribute("check_writable").asBool());
    EXPECT_EQ(m.attribute("silence_interval").asInt(), 60);
    EXPECT_TRUE(m.attribute("error_log").asBool());
    EXPECT_TRUE(m.attribute("error_email").asBool());
    EXPECT_TRUE(m.attribute("ok_reports").asBool());

    // Every template's content is an element that its set defines.
    ASSERT_FALSE(index.templatesBySet.empty());
    for (const auto& set : index.templatesBySet) {
        for (wxXmlNode* t : set.second) {
            // The template's first child is taken as its content and looked up in the template's
            // own set.
            wxXmlNode* content = t->GetChildren();
            ASSERT_NE(content, nullptr) << text(t, "label");
            EXPECT_NE(text(t, "label"), "");
            EXPECT_TRUE(
                index.conforms(content, index.findNode(set.first, toNarrow(content->GetName()))))
                << text(t, "label");
        }
    }
}

TEST_F(serviceSchemaFile, passesDecipherAndEncipherExactlyThePassword) {
    // The password holds XML special characters, so the round trip covers escaping too.
    const std::string plain = "s3cr&t <\"pass\">";
    const std::string stored = sampleWithPassword(enciphered(plain));

    xmlConfiguration configuration;
    configuration.transform = passwordTransformer;
    ASSERT_TRUE(configuration.schema.Load(schemaPath));
    ASSERT_TRUE(parseXml(configuration.config, stored));
    // After loading, only the root password differs from the stored text, and it is now plain.
    configuration.applyOnLoad();
    EXPECT_EQ(xmlText(configuration.config), sampleWithPassword(plain));

    configuration.applyOnStore();
    // Storing gives the stored text back byte for byte, so enciphering the same plain text must
    // give the same result each time.
    EXPECT_EQ(xmlText(configuration.config), stored);

    // A configuration without a password gets none.
    wxXmlDocument withoutPassword;
    ASSERT_TRUE(parseXml(withoutPassword, stored));
    // Only the root password is removed; the other password attributes stay.
    withoutPassword.GetRoot()->DeleteAttribute("password");
    const std::string text = xmlText(withoutPassword);
    ASSERT_TRUE(parseXml(configuration.config, text));
    configuration.applyOnLoad();
    configuration.applyOnStore();
    // Load and store leave the text unchanged, so no root password appears.
    EXPECT_EQ(xmlText(configuration.config), text);
}
