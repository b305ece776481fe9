#include "xmlconfig/editor/dataDistributionDialog.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/treeWalks.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <memory>

void xmlConfiguratorDialog::onCopyTo(wxCommandEvent&) {
    xmlTreeItemData* data = dataOf(menuItem);
    if (data != nullptr && data->kind == xmlTreeItemData::elementItem &&
        data->definition != nullptr) {
        copyTo(menuItem, data->element, data->definition);
    }
}

void xmlConfiguratorDialog::collectCandidates(std::vector<wxTreeItemId>& candidates,
                                              wxTreeItemId from, wxXmlNode* definition) {
    xmlTreeItemData* data = dataOf(from);
    if (data != nullptr && data->kind == xmlTreeItemData::elementItem &&
        data->definition == definition) {
        candidates.push_back(from);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk();
         c = tree->GetNextChild(from, cookie)) {
        collectCandidates(candidates, c, definition);
    }
}

std::vector<wxTreeItemId>
xmlConfiguratorDialog::collectDestinations(dataDistributionDialog& chooser) {
    std::vector<wxTreeItemId> destinations;
    for (std::size_t i = 0; i < chooser.candidateItems().size(); ++i) {
        if (chooser.isTicked(i)) {
            destinations.push_back(chooser.candidateItems()[i]);
        }
    }
    return destinations;
}

void xmlConfiguratorDialog::copyTo(wxTreeItemId item, wxXmlNode* element, wxXmlNode* schemaNode) {
    if (!checkPanelForClipboard(item)) {
        return;
    }
    bool whole = isElementNamed(schemaNode, "node");
    std::vector<wxTreeItemId> candidates;
    collectCandidates(candidates, tree->GetRootItem(),
                      whole ? schemaNode : schemaNode->GetParent());
    dataDistributionDialog chooser(this, element, schemaNode, tree, candidates);
    if (chooser.ShowModal() != wxID_OK) {
        return;
    }
    std::vector<wxTreeItemId> destinations = collectDestinations(chooser);

    if (!whole) {
        wxString name = schemaNode->GetAttribute("name", wxString());
        wxString value = element->GetAttribute(name, wxString());
        for (wxTreeItemId destination : destinations) {
            xmlTreeItemData* data = dataOf(destination);
            setAttributeValue(data->element, name, value);
            // A label may show the value. The source's panel is the one shown, and the source is
            // never a destination, so no panel holds the old value.
            tree->SetItemText(destination, itemText(data->element, data->definition));
        }
        return;
    }

    // One copy of the source serves every destination: a destination may hold the source, or
    // lie inside it, and replacing it changes the source. A destination inside another one goes
    // with that one.
    std::unique_ptr<wxXmlNode> copy(new wxXmlNode(*element));
    std::vector<wxTreeItemId> outermost;
    for (wxTreeItemId destination : destinations) {
        if (outermost.empty() || !isWithin(tree, destination, outermost.back())) {
            outermost.push_back(destination);
        }
    }
    choiceTreeItemData choice(choiceTreeItemData::copyChoice, copy.get());
    replaceItems(outermost, &choice);
}
