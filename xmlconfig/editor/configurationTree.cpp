#include "xmlconfig/displayText.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/treeWalks.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <wx/sizer.h>

namespace {

const char* const defaultPlaceholderTooltip =
    "Click here, select an option and push `Insert' to add a new node.";

// A display text of a definition, unescaped (the caller substitutes it); false, and the text left
// as it was, when there is no definition or it lacks the attribute.
bool displayAttribute(wxXmlNode* definition, const char* name, std::string& text) {
    wxString value;
    if (definition == nullptr || !definition->GetAttribute(name, &value)) {
        return false;
    }
    text = toNarrow(unescapeDisplayText(value));
    return true;
}

// The text on one line, each line break in it shown as a mark.
wxString onOneLine(wxString text) {
    const wxString lineBreak(L"\u21B5");
    text.Replace("\r\n", lineBreak);
    for (const wchar_t* breaking : {L"\n", L"\r", L"\u2028", L"\u2029"}) {
        text.Replace(breaking, lineBreak);
    }
    return text;
}

} // namespace

xmlTreeItemData* xmlConfiguratorDialog::dataOf(wxTreeItemId item) const {
    return item.IsOk() ? static_cast<xmlTreeItemData*>(tree->GetItemData(item)) : nullptr;
}

void xmlConfiguratorDialog::buildTree() {
    wxXmlNode* root = config->GetRoot();
    if (root == nullptr) {
        return;
    }
    wxXmlNode* definition = index.rootDefinition(root);
    // Frozen, the tree lays its items out once instead of after every expansion.
    tree->Freeze();
    wxTreeItemId rootItem = tree->AddRoot(itemText(root, definition));
    populateItem(rootItem, root, definition);
    tree->Thaw();
}

void xmlConfiguratorDialog::populateItem(wxTreeItemId item, wxXmlNode* element,
                                         wxXmlNode* definition) {
    tree->SetItemData(item, new xmlTreeItemData(xmlTreeItemData::elementItem, element, definition));
    // A node that no definition describes (an unknown name, a comment or a text between the
    // elements) gets an item of its own, so that positions keep matching, but nothing below it.
    if (definition == nullptr || element->GetType() != wxXML_ELEMENT_NODE) {
        return;
    }
    std::string children = xmlAttribute(definition, "children", "none").asString();
    if (children == "sequence") {
        std::string set = xmlAttribute(definition, "child-set").asString();
        for (wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext()) {
            wxXmlNode* d = index.definitionOf(set, c);
            wxTreeItemId child = tree->AppendItem(item, itemText(c, d));
            populateItem(child, c, d);
        }
        appendInsertPlaceholder(item, element, definition);
    } else if (children == "strict-sequence") {
        wxXmlNode* entry = definition->GetChildren();
        for (wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext()) {
            while (entry != nullptr && !isElementNamed(entry, "child")) {
                entry = entry->GetNext();
            }
            if (entry == nullptr) {
                break;
            }
            wxXmlNode* d = index.definitionOf(xmlAttribute(entry, "from-set").asString(), c);
            wxTreeItemId child = tree->AppendItem(item, itemText(c, d));
            populateItem(child, c, d);
            entry = entry->GetNext();
        }
    }
    if (xmlAttribute(definition, "expand").asBool()) {
        tree->Expand(item);
    }
}

void xmlConfiguratorDialog::showPanelForItem(wxTreeItemId item) {
    xmlTreeItemData* data = dataOf(item);
    if (data == nullptr || data->definition == nullptr) {
        clearPanel();
        showPanelTop();
        settleFocus();
    } else if (data->kind == xmlTreeItemData::elementItem) {
        showElementPanel(item, data->element, data->definition);
    } else {
        showInsertPanel(data->element, data->definition);
    }
}

std::string xmlConfiguratorDialog::itemLabel(wxXmlNode* element, wxXmlNode* definition) {
    wxString value;
    if (definition == nullptr ||
        (!definition->GetAttribute("label", &value) && !definition->GetAttribute("name", &value))) {
        return "<unknown>";
    }
    std::string label = toNarrow(value);
    if (element != nullptr) {
        substitute(element, definition, label);
    } else if (definition->GetAttribute("new-item-label", &value)) {
        label = toNarrow(value);
    }
    return label;
}

wxString xmlConfiguratorDialog::itemText(wxXmlNode* element, wxXmlNode* definition) {
    // The tree gives every row the height of its tallest label: one name with a line break (a
    // value pasted with one) would make every row twice as high. The element keeps the value.
    return onOneLine(toWide(itemLabel(element, definition)));
}

wxString xmlConfiguratorDialog::elementCaption(wxXmlNode* element, wxXmlNode* definition) {
    std::string text;
    if (!displayAttribute(definition, "caption", text) &&
        !displayAttribute(definition, "label", text) &&
        !displayAttribute(definition, "name", text)) {
        return wxString();
    }
    // The schema's own line breaks stay; a value put into a line (a name pasted with a line
    // break) stays on that line, as the tree shows it.
    wxString caption;
    for (std::string::size_type start = 0;;) {
        const std::string::size_type end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        substitute(element, definition, line);
        caption += onOneLine(toWide(line));
        if (end == std::string::npos) {
            return caption;
        }
        caption += '\n';
        start = end + 1;
    }
}

std::string xmlConfiguratorDialog::elementComment(wxXmlNode* element, wxXmlNode* definition) {
    std::string text;
    if (displayAttribute(definition, "comment", text)) {
        substitute(element, definition, text);
    }
    return text;
}

std::string xmlConfiguratorDialog::tooltipFor(xmlTreeItemData* data) {
    if (data->kind == xmlTreeItemData::insertPlaceholder) {
        wxString tip;
        return data->definition->GetAttribute("new-item-tooltip", &tip)
                   ? toNarrow(unescapeDisplayText(tip))
                   : std::string(defaultPlaceholderTooltip);
    }
    std::string text;
    if (displayAttribute(data->definition, "tooltip", text) ||
        displayAttribute(data->definition, "comment", text)) {
        substitute(data->element, data->definition, text);
    }
    return text;
}

void xmlConfiguratorDialog::mouseOver(wxTreeCtrl* from, wxTreeItemId item) {
    if (from == tree) {
        xmlTreeItemData* data = dataOf(item);
        tree->SetToolTip(data ? toWide(tooltipFor(data)) : wxString());
    }
}

void xmlConfiguratorDialog::mouseLeft(wxTreeCtrl* from) {
    from->SetToolTip(wxString());
}

void xmlConfiguratorDialog::onSelectionChanging(wxTreeEvent& event) {
    if (replacing || !validatePanel()) {
        event.Veto();
    }
}

void xmlConfiguratorDialog::onSelectionChanged(wxTreeEvent& event) {
    if (!replacing) {
        showPanelForItem(event.GetItem());
    }
}

std::string xmlConfiguratorDialog::allowedSet(wxTreeItemId item) {
    wxTreeItemId parent = tree->GetItemParent(item);
    if (!parent.IsOk()) {
        return index.rootSet;
    }
    xmlTreeItemData* data = dataOf(parent);
    return index.childSetAt(data ? data->definition : nullptr, positionAmongSiblings(tree, item));
}

bool xmlConfiguratorDialog::conforms(wxXmlNode* element, wxXmlNode* definition) {
    return index.conforms(element, definition);
}

wxString itemPathLabel(wxTreeCtrl* tree, wxTreeItemId item) {
    wxString path = tree->GetItemText(item);
    wxTreeItemId root = tree->GetRootItem();
    for (wxTreeItemId a = tree->GetItemParent(item); a.IsOk() && a != root;
         a = tree->GetItemParent(a)) {
        path = tree->GetItemText(a) + "/" + path;
    }
    return path;
}
