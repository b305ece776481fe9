#include "service/monitorIdentity.h"

#include "xmlconfig/xmlElement.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <wx/xml/xml.h>

namespace {

// Each text with its length in front, so that no value can pass for a part of another.
void appendField(std::string& text, const std::string& field) {
    text += std::to_string(field.size());
    text += ':';
    text += field;
}

// The element's attributes sorted by name, as attribute order means nothing, and its element
// children in their order; text and comments are never read.
void appendElement(std::string& text, wxXmlNode* element, bool withoutName) {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (wxXmlAttribute* a = element->GetAttributes(); a != nullptr; a = a->GetNext()) {
        std::string attributeName = toNarrow(a->GetName());
        if (!(withoutName && attributeName == "name")) {
            attributes.emplace_back(attributeName, toNarrow(a->GetValue()));
        }
    }
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    text += '<';
    appendField(text, toNarrow(element->GetName()));
    for (const auto& attribute : attributes) {
        appendField(text, attribute.first);
        appendField(text, attribute.second);
    }
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            appendElement(text, child, false);
        }
    }
    text += '>';
}

// What a step of the matching compares: the directory, and one more part of the identity.
typedef std::function<std::string(const monitorIdentity&)> partOf;

std::string keyOf(const monitorIdentity& m, const partOf& part) {
    std::string key;
    appendField(key, m.dir);
    appendField(key, part(m));
    return key;
}

} // namespace

monitorIdentity identifyMonitor(wxXmlNode* monitor) {
    monitorIdentity identity;
    identity.dir = xmlAttribute(monitor, "dir").asString();
    std::string settings;
    appendElement(settings, monitor, true);
    identity.settings = std::hash<std::string>()(settings);
    identity.name = xmlAttribute(monitor, "name").asString();
    return identity;
}

std::vector<int> matchMonitors(const std::vector<monitorIdentity>& before,
                               const std::vector<monitorIdentity>& after) {
    std::vector<int> taking(after.size(), -1);
    std::vector<bool> taken(before.size(), false);
    // Each step matches, on its key, the monitors that the steps before it left; a monitor without
    // a name has nothing to match by name.
    auto step = [&](const partOf& part, bool byName) {
        std::map<std::string, std::deque<int>> untaken; // each in the order of the old file
        for (int i = 0; i < static_cast<int>(before.size()); ++i) {
            if (!taken[i] && !(byName && before[i].name.empty())) {
                untaken[keyOf(before[i], part)].push_back(i);
            }
        }
        for (std::size_t j = 0; j < after.size(); ++j) {
            if (taking[j] >= 0 || (byName && after[j].name.empty())) {
                continue;
            }
            auto found = untaken.find(keyOf(after[j], part));
            if (found != untaken.end() && !found->second.empty()) {
                taking[j] = found->second.front();
                taken[taking[j]] = true;
                found->second.pop_front();
            }
        }
    };
    step([](const monitorIdentity& m) { return std::to_string(m.settings); }, false);
    step([](const monitorIdentity& m) { return m.name; }, true);
    step([](const monitorIdentity&) { return std::string(); }, false);
    return taking;
}
