#include "xmlconfig/editor/dataDistributionDialog.h"

#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

const int border = 5;

} // namespace

dataDistributionDialog::dataDistributionDialog(xmlConfiguratorDialog* parent, wxXmlNode* source,
                                               wxXmlNode* copied, wxTreeCtrl* tree,
                                               const std::vector<wxTreeItemId>& candidates)
    : wxDialog(parent, wxID_ANY, "Copy selected data to...", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      element(source), schemaNode(copied) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select the copy destination(s):"), 0, wxALL,
               border);

    // A long list scrolls rather than push OK and Cancel off the screen.
    auto* list = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    for (wxTreeItemId candidate : candidates) {
        items.push_back(candidate);
        // Escaped: a check box would take an "&" of a label for its shortcut mark and hide it.
        auto* box = new wxCheckBox(
            list, wxID_ANY, wxControl::EscapeMnemonics(itemPathLabel(tree, candidate)),
            wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        auto* data = static_cast<xmlTreeItemData*>(tree->GetItemData(candidate));
        if (data != nullptr && data->element == element) {
            box->Disable();
        } else {
            box->SetValue(true);
        }
        boxes->Add(box, 0, wxALL, border);
        checkBoxes.push_back(box);
    }
    list->SetSizer(boxes);
    wxSize content = boxes->GetMinSize();
    list->SetScrollRate(0, content.y / std::max<std::size_t>(1, candidates.size()));
    sizer->Add(list, 1, wxEXPAND, 0);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);

    // Everything but the list, plus room for a window manager's title bar, must fit the screen.
    int display = wxDisplay::GetFromWindow(parent);
    int screenHeight = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea().height;
    list->SetMinSize(wxSize(content.x, 0));
    int others = sizer->GetMinSize().y;
    int room = std::max(screenHeight - others - 4 * GetCharHeight(), 4 * GetCharHeight());
    if (content.y > room) {
        content.y = room;
        content.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    }
    list->SetMinSize(content);
    SetSizerAndFit(sizer);
}
