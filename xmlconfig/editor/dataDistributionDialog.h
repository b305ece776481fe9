#pragma once

#include <vector>
#include <wx/dialog.h>
#include <wx/treebase.h>

class candidateListModel;
class wxDataViewCtrl;
class wxTreeCtrl;
class wxXmlNode;
class xmlConfiguratorDialog;

// Lets the user pick the elements that receive a copy: one row per candidate item, with a check
// box and its path in the tree, all ticked but those that cannot take the copy: the source's,
// and for a whole element those where its descendants would nest deeper than the loader accepts
// (a note says why). The rows are a list that makes only the rows it shows, so that thousands of
// candidates open at once. The dialog is wide enough for its title to show. A screen reader hears
// each row's place and tick as they stand, and for a row that cannot be ticked, why not.
class dataDistributionDialog : public wxDialog {
public:
    dataDistributionDialog(xmlConfiguratorDialog* parent, wxXmlNode* element, wxXmlNode* schemaNode,
                           wxTreeCtrl* tree, const std::vector<wxTreeItemId>& candidates);
    ~dataDistributionDialog() override;

    const std::vector<wxTreeItemId>& candidateItems() const { return items; }
    wxDataViewCtrl* candidateList() const { return list; }

    // The row of each candidate, in the order given: its label, whether it is ticked, and
    // whether it can be ticked at all. tick() changes it as a click on its box does; false
    // for the source's row, which stays unticked.
    wxString label(std::size_t row) const;
    bool isTicked(std::size_t row) const;
    bool canTick(std::size_t row) const;
    bool tick(std::size_t row, bool ticked);

private:
    wxXmlNode* element;
    wxXmlNode* schemaNode;
    std::vector<wxTreeItemId> items;
    candidateListModel* rows = nullptr;
    wxDataViewCtrl* list = nullptr;
};
