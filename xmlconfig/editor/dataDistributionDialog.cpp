#include "xmlconfig/editor/dataDistributionDialog.h"

#include "xmlconfig/editor/screenRoom.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include <algorithm>
#include <wx/dataview.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

const int border = 5;
enum { tickColumn = 0, labelColumn = 1 };

} // namespace

// The candidates' rows for a list control that asks only for the rows it shows.
class candidateListModel : public wxDataViewVirtualListModel {
public:
    candidateListModel(std::vector<wxString> l, std::size_t s)
        : wxDataViewVirtualListModel(static_cast<unsigned>(l.size())), labels(std::move(l)),
          ticked(labels.size(), true), source(s) {
        if (source < ticked.size()) {
            ticked[source] = false;
        }
    }

    unsigned GetColumnCount() const override { return 2; }
    wxString GetColumnType(unsigned column) const override {
        return column == tickColumn ? "bool" : "string";
    }

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        if (column == tickColumn) {
            value = static_cast<bool>(ticked[row]);
        } else {
            value = labels[row];
        }
    }

    bool SetValueByRow(const wxVariant& value, unsigned row, unsigned column) override {
        if (column != tickColumn || row == source) {
            return false;
        }
        ticked[row] = value.GetBool();
        return true;
    }

    bool IsEnabledByRow(unsigned row, unsigned) const override { return row != source; }

    // The source's row is greyed as a disabled control is.
    bool GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const override {
        if (row != source) {
            return false;
        }
        attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return true;
    }

    std::vector<wxString> labels;
    std::vector<bool> ticked;
    std::size_t source;
};

dataDistributionDialog::dataDistributionDialog(xmlConfiguratorDialog* parent, wxXmlNode* source,
                                               wxXmlNode* copied, wxTreeCtrl* tree,
                                               const std::vector<wxTreeItemId>& candidates)
    : wxDialog(parent, wxID_ANY, "Copy selected data to...", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      element(source), schemaNode(copied), items(candidates) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select the copy destination(s):"), 0, wxALL,
               border);

    std::vector<wxString> labels;
    labels.reserve(candidates.size());
    std::size_t sourceRow = candidates.size();
    std::size_t longest = 0;
    for (wxTreeItemId candidate : candidates) {
        auto* data = static_cast<xmlTreeItemData*>(tree->GetItemData(candidate));
        if (data != nullptr && data->element == element) {
            sourceRow = labels.size();
        }
        labels.push_back(itemPathLabel(tree, candidate));
        if (labels.back().length() > labels[longest].length()) {
            longest = labels.size() - 1;
        }
    }
    // The label column is as wide as the longest path, measured once: a column that sized itself
    // would measure every row.
    int labelWidth = labels.empty() ? 0 : GetTextExtent(labels[longest] + "MM").x;
    rows = new candidateListModel(std::move(labels), sourceRow);

    list = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxDV_NO_HEADER | wxDV_SINGLE);
    list->AssociateModel(rows);
    wxDataViewColumn* ticks =
        list->AppendToggleColumn(wxString(), tickColumn, wxDATAVIEW_CELL_ACTIVATABLE);
    list->AppendTextColumn(wxString(), labelColumn, wxDATAVIEW_CELL_INERT, labelWidth);

    // As high as the rows, and no higher than the screen allows with the text, OK and Cancel.
    int rowHeight = GetCharHeight() + border;
    wxSize content(ticks->GetWidth() + labelWidth,
                   static_cast<int>(std::max<std::size_t>(candidates.size(), 1)) * rowHeight +
                       border);
    sizer->Add(list, 1, wxEXPAND | wxALL, border);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);
    list->SetMinSize(wxSize(content.x, 0));
    int others = sizer->GetMinSize().y;
    wxSize room = roomOnScreen(parent != nullptr ? static_cast<wxWindow*>(parent) : this);
    content.y = std::max(std::min(content.y, room.y - others), 4 * rowHeight);
    content.x = std::min(content.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list),
                         room.x - 2 * border);
    list->SetMinSize(content);
    SetSizerAndFit(sizer);
}

dataDistributionDialog::~dataDistributionDialog() {
    rows->DecRef();
}

wxString dataDistributionDialog::label(std::size_t row) const {
    return rows->labels[row];
}

bool dataDistributionDialog::isTicked(std::size_t row) const {
    return rows->ticked[row];
}

bool dataDistributionDialog::canTick(std::size_t row) const {
    return row != rows->source;
}

bool dataDistributionDialog::tick(std::size_t row, bool ticked) {
    return rows->ChangeValue(wxVariant(ticked), rows->GetItem(static_cast<unsigned>(row)),
                             tickColumn);
}
