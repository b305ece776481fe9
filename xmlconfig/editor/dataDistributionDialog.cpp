#include "xmlconfig/editor/dataDistributionDialog.h"

#include "support/gtk/screenReaderNames.h"
#include "xmlconfig/editor/screenRoom.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElementDepth.h"
#include "xmlconfig/xmlNesting.h"
#include "xmlconfig/xmlNodeName.h"

#include <algorithm>
#include <wx/dataview.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

const int border = 5;
enum { tickColumn = 0, labelColumn = 1 };

} // namespace

// The candidates' rows for a list control that asks only for the rows it shows. A row that cannot
// take the copy (the source's, and one where the copy would nest too deep) starts unticked and
// cannot be ticked.
class candidateListModel : public wxDataViewVirtualListModel {
public:
    candidateListModel(std::vector<wxString> l, std::vector<bool> t)
        : wxDataViewVirtualListModel(static_cast<unsigned>(l.size())), labels(std::move(l)),
          ticked(t), tickable(std::move(t)) {}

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
        if (column != tickColumn || !tickable[row]) {
            return false;
        }
        ticked[row] = value.GetBool();
        // The toolkit itself only repaints the cell: GTK's accessible cells would keep telling the
        // old tick.
        RowChanged(row);
        return true;
    }

    bool IsEnabledByRow(unsigned row, unsigned) const override { return tickable[row]; }

    // A row that cannot be ticked is greyed as a disabled control is.
    bool GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const override {
        if (tickable[row]) {
            return false;
        }
        attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return true;
    }

    std::vector<wxString> labels;
    std::vector<bool> ticked;
    const std::vector<bool> tickable;
};

namespace {

// A window manager writes the title in bold between the window's buttons, centred: a dialog too
// narrow for it shows a shortened title. Room for the title and a button on either side.
int titleBarWidth(wxDialog* dialog) {
    int width = 0;
    wxFont bold = dialog->GetFont().Bold();
    dialog->GetTextExtent(dialog->GetTitle(), &width, nullptr, nullptr, nullptr, &bold);
    return width + 2 * 3 * dialog->GetCharHeight();
}

} // namespace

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
    std::vector<bool> tickable;
    tickable.reserve(candidates.size());
    // Why a row cannot take the copy, for a screen reader; empty where it can.
    std::vector<wxString> refusals;
    refusals.reserve(candidates.size());
    // A whole copy brings the source's descendants along: where they would nest deeper than the
    // loader accepts, the file could not be saved.
    bool whole = isElementNamed(schemaNode, "node");
    bool tooDeepSomewhere = false;
    std::size_t longest = 0;
    for (wxTreeItemId candidate : candidates) {
        auto* data = static_cast<xmlTreeItemData*>(tree->GetItemData(candidate));
        bool isSource = data != nullptr && data->element == element;
        bool tooDeep =
            whole && data != nullptr && !fitsLoadableDepth(elementLevel(data->element), element);
        tooDeepSomewhere = tooDeepSomewhere || (tooDeep && !isSource);
        tickable.push_back(!isSource && !tooDeep);
        refusals.push_back(isSource  ? "The copy cannot go here: it is copied from here."
                           : tooDeep ? "The copy cannot go here: its elements would nest deeper "
                                       "than " +
                                           std::to_string(deepestXmlNesting) +
                                           " levels, and the configuration could not be saved."
                                     : "");
        labels.push_back(itemPathLabel(tree, candidate));
        if (labels.back().length() > labels[longest].length()) {
            longest = labels.size() - 1;
        }
    }
    // The label column is as wide as the longest path, measured once: a column that sized itself
    // would measure every row.
    int labelWidth = labels.empty() ? 0 : GetTextExtent(labels[longest] + "MM").x;
    rows = new candidateListModel(std::move(labels), std::move(tickable));
    if (tooDeepSomewhere) {
        sizer->Add(new wxStaticText(this, wxID_ANY,
                                    "Greyed places other than the source cannot take the copy: "
                                    "there its elements would nest deeper than " +
                                        std::to_string(deepestXmlNesting) +
                                        " levels,\nand the configuration could not be saved."),
                   0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    }

    list = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxDV_NO_HEADER | wxDV_SINGLE);
    list->AssociateModel(rows);
    // The ticks' width is fixed: the toolkit tells a column's own only once the list is shown.
    // The titles are not shown; a screen reader says them.
    list->AppendToggleColumn("Copy here", tickColumn, wxDATAVIEW_CELL_ACTIVATABLE,
                             wxDVC_TOGGLE_DEFAULT_WIDTH);
    wxDataViewColumn* paths =
        list->AppendTextColumn("Place", labelColumn, wxDATAVIEW_CELL_INERT, labelWidth);
    for (unsigned row = 0; row < rows->labels.size(); ++row) {
        setScreenReaderCell(list, row, tickColumn, "Copy to " + rows->labels[row], refusals[row]);
        setScreenReaderCell(list, row, labelColumn, rows->labels[row], refusals[row]);
    }
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);

    // As high as the rows, and no higher than the screen allows with the text, OK and Cancel.
    int rowHeight = GetCharHeight() + border;
    wxSize content(wxDVC_TOGGLE_DEFAULT_WIDTH + labelWidth,
                   static_cast<int>(std::max<std::size_t>(candidates.size(), 1)) * rowHeight +
                       border);
    sizer->Add(list, 1, wxEXPAND | wxALL, border);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);
    list->SetMinSize(wxSize(content.x, 0));
    int others = sizer->GetMinSize().y;
    wxSize room = roomOnScreen(parent != nullptr ? static_cast<wxWindow*>(parent) : this);
    content.y = std::max(std::min(content.y, room.y - others), 4 * rowHeight);
    content.x = std::min(content.x + scrollBar, room.x - 2 * border);
    list->SetMinSize(content);
    sizer->SetMinSize(std::min(titleBarWidth(this), room.x), 0);
    SetSizerAndFit(sizer);
    // Paths wider than the screen give up their middle, which deep places share, so that each
    // row still shows where it ends: the column takes what the list has beside the ticks.
    paths->GetRenderer()->EnableEllipsize(wxELLIPSIZE_MIDDLE);
    list->Bind(wxEVT_SIZE, [this, paths, labelWidth, scrollBar](wxSizeEvent& event) {
        paths->SetWidth(
            std::min(labelWidth, list->GetClientSize().x - wxDVC_TOGGLE_DEFAULT_WIDTH - scrollBar));
        event.Skip();
    });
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
    return rows->tickable[row];
}

bool dataDistributionDialog::tick(std::size_t row, bool ticked) {
    return rows->ChangeValue(wxVariant(ticked), rows->GetItem(static_cast<unsigned>(row)),
                             tickColumn);
}
