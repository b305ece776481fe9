#pragma once

#include <vector>
#include <wx/dialog.h>
#include <wx/treebase.h>

class wxCheckBox;
class wxTreeCtrl;
class wxXmlNode;
class xmlConfiguratorDialog;

// Lets the user pick the elements that receive a copy: one check box per candidate item, labelled
// with its path in the tree, all ticked but the source's, which cannot be ticked.
class dataDistributionDialog : public wxDialog {
public:
    dataDistributionDialog(xmlConfiguratorDialog* parent, wxXmlNode* element, wxXmlNode* schemaNode,
                           wxTreeCtrl* tree, const std::vector<wxTreeItemId>& candidates);

    const std::vector<wxTreeItemId>& candidateItems() const { return items; }
    const std::vector<wxCheckBox*>& candidateBoxes() const { return checkBoxes; }

private:
    wxXmlNode* element;
    wxXmlNode* schemaNode;
    std::vector<wxTreeItemId> items;
    std::vector<wxCheckBox*> checkBoxes;
};
