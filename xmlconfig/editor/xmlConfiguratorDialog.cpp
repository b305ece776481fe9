/*
 * A modal dialog edits an XML configuration. On the left is the configuration tree; on the right,
 * a panel is rebuilt for each selection, either for an element's properties or for inserting a
 * child. editXmlConfiguration indexes the schema, refuses a configuration whose root the schema
 * does not describe, runs the dialog and reports its placement back. Before anything is shown, the
 * panel area is sized to the largest panel built for any schema definition, and fitOnScreen then
 * shrinks it to scroll when the screen is too low. clearPanel records whether the panel had the
 * keyboard focus, and settleFocus later moves the focus into the new panel.
 */
#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include "xmlconfig/displayText.h"
#include "xmlconfig/editor/elementContextMenuHandler.h"
#include "xmlconfig/editor/screenRoom.h"
#include "xmlconfig/editor/scrolledPanelArea.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

// Routes the configuration tree's events, the panel buttons and the item menu commands to their
// handlers.
wxBEGIN_EVENT_TABLE(xmlConfiguratorDialog, wxDialog)
    EVT_TREE_SEL_CHANGING(configurationTreeId, xmlConfiguratorDialog::onSelectionChanging)
    EVT_TREE_SEL_CHANGED(configurationTreeId, xmlConfiguratorDialog::onSelectionChanged)
    EVT_TREE_ITEM_MENU(configurationTreeId, xmlConfiguratorDialog::onItemMenu)
    EVT_BUTTON(insertButtonId, xmlConfiguratorDialog::onInsert)
    EVT_BUTTON(deleteButtonId, xmlConfiguratorDialog::onDeleteButton)
    EVT_BUTTON(replaceButtonId, xmlConfiguratorDialog::onReplace)
    EVT_MENU(cutCommandId, xmlConfiguratorDialog::onCut)
    EVT_MENU(copyCommandId, xmlConfiguratorDialog::onCopy)
    EVT_MENU(copyToCommandId, xmlConfiguratorDialog::onCopyTo)
    EVT_MENU(pasteCommandId, xmlConfiguratorDialog::onPaste)
    EVT_MENU(deleteCommandId, xmlConfiguratorDialog::onDeleteItem)
wxEND_EVENT_TABLE()

namespace {

const char* const refusalCaption = "Configuration editor";

// Why a configuration cannot be edited; the empty text when it can.
wxString refusalReason(const xmlSchemaIndex& index, wxXmlDocument* config) {
    // A null document is refused in the same way as one without a root.
    wxXmlNode* root = config ? config->GetRoot() : nullptr;
    if (root == nullptr) {
        return "The configuration cannot be edited: it has no root element.";
    }
    // The root element must have a definition in the schema, since everything below is edited
    // through definitions.
    if (index.rootDefinition(root) == nullptr) {
        return "The configuration cannot be edited: the schema does not describe its root "
               "element \"" +
               root->GetName() + "\".";
    }
    return wxString();
}

} // namespace

bool editXmlConfiguration(wxXmlDocument* schema, wxXmlDocument* config,
                          actionHandlerClosure* actionHandler, varSubstitution* hostVariables,
                          wxRect* placement) {
    xmlSchemaIndex index;
    // An index is built here only for the check; the dialog builds its own.
    index.root = schema->GetRoot();
    index.build();
    wxString reason = refusalReason(index, config);
    if (!reason.empty()) {
        wxMessageBox(reason, refusalCaption, wxOK | wxICON_ERROR);
        return false;
    }
    xmlConfiguratorDialog dialog(schema->GetRoot(), config, actionHandler, hostVariables);
    // An empty placement rectangle means no remembered placement, so the dialog is centred.
    if (placement != nullptr && !placement->IsEmpty()) {
        dialog.SetSize(*placement);
    } else {
        dialog.CentreOnScreen(wxBOTH);
    }
    bool ok = dialog.ShowModal() == wxID_OK;
    // The placement is written back whether the dialog was confirmed or cancelled.
    if (placement != nullptr) {
        *placement = dialog.GetRect();
    }
    return ok;
}

xmlConfiguratorDialog::xmlConfiguratorDialog(wxXmlNode* root, wxXmlDocument* c,
                                             actionHandlerClosure* handler,
                                             varSubstitution* variables)
    : wxDialog(nullptr, wxID_ANY, "XML Configuration Editor", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      schemaRoot(root), config(c), actionHandler(handler), hostVariables(variables),
      actionForwarder(this, &xmlConfiguratorDialog::onAction) {
    SetDoubleBuffered(true);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    tree = new mouseReportingTreeCtrl;
    tree->Create(this, configurationTreeId, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, wxDefaultValidator, "treeCtrl");
    tree->setObserver(this);
    // The tree's own size would follow its items, and a long configuration would make the dialog
    // taller than the screen: it scrolls instead.
    tree->SetMinSize(wxSize(GetCharWidth() * 30, GetCharHeight() * 10));
    // The index has to exist before buildTree and maxPanelSize, both of which look up definitions.
    index.root = schemaRoot;
    index.build();
    buildTree();
    // The toolkit's tree marks a new root selected without telling anyone; unmarked, the tree
    // selects it properly once the dialog is idle, and its panel shows.
    tree->Unselect();

    wxXmlNode* configRoot = config->GetRoot();
    wxXmlNode* rootDefinition = index.rootDefinition(configRoot);
    wxString caption;
    // Without a "window-caption" attribute the default title stays; the caption goes through
    // display-text substitution with the root element and the host variables.
    if (rootDefinition != nullptr && rootDefinition->GetAttribute("window-caption", &caption)) {
        std::string title = toNarrow(caption);
        substitute(configRoot, rootDefinition, title);
        SetTitle(toWide(title));
    }

    row->Add(tree, 3, wxEXPAND | wxALL, 3);
    // The panels are built in a window of their own, which scrolls when the screen is too low for
    // the largest of them. Made before OK and Cancel, so that Tab goes from the tree to the panel.
    panelArea = new scrolledPanelArea(this);
    panelBox = new wxBoxSizer(wxHORIZONTAL);
    panelSizer = new wxBoxSizer(wxVERTICAL);
    // The border of 3 on every side is the 6 added to the minimum size just below.
    panelBox->Add(panelSizer, 1, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    // The border around the panel counts: without it the area would grow by it for the largest
    // panel, and take that from the tree.
    panelBox->SetMinSize(maxPanelSize() + wxSize(6, 6));
    panelArea->SetSizer(panelBox);
    // The area starts exactly as large as the largest panel needs; fitOnScreen may then lower it.
    panelArea->SetMinSize(panelBox->GetMinSize());
    row->Add(panelArea, 5, wxEXPAND | wxALL, 3);
    outer->Add(row, 1, wxEXPAND | wxALL, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(this, wxID_OK), 0, 0, 0);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, 0, 0);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 3);
    // The dialog is fitted to its content first, because fitOnScreen compares the sizer's minimum
    // size with the screen.
    SetSizerAndFit(outer);
    fitOnScreen();
}

void xmlConfiguratorDialog::fitOnScreen() {
    // What the content needs; the toolkit has already cut the dialog itself to the screen.
    int excess = ClientToWindowSize(GetSizer()->GetMinSize()).y - roomOnScreen(this).y;
    if (excess <= 0) {
        return;
    }
    // Lower by what is missing, and wider by the scroll bar, so that the panel keeps its width.
    wxSize visible = panelArea->GetMinSize();
    // Never lower than four text lines, so on a very low screen part of the excess can remain.
    visible.y = std::max(visible.y - excess, 4 * GetCharHeight());
    // The vertical scroll bar takes width from inside the area, so that width is added.
    visible.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panelArea);
    panelArea->SetMinSize(visible);
    // Recomputes the dialog's minimum size from the new panel area minimum and fits the dialog to
    // it.
    GetSizer()->SetSizeHints(this);
}

xmlConfiguratorDialog::~xmlConfiguratorDialog() {
    // removePushedHandlers empties its list, so the earlier call in Destroy leaves nothing to do
    // here.
    removePushedHandlers();
}

bool xmlConfiguratorDialog::Destroy() {
    removePushedHandlers();
    return wxDialog::Destroy();
}

void xmlConfiguratorDialog::substitute(wxXmlNode* element, wxXmlNode* definition,
                                       std::string& text) {
    substituteDisplayText(element, definition, hostVariables, text);
}

wxSize xmlConfiguratorDialog::measureElementPanel(wxXmlNode* definition) {
    // A panel is built with no item and no element into a throwaway sizer, only to read its
    // minimum size.
    auto* scratch = new wxBoxSizer(wxVERTICAL);
    buildElementPanel(panelArea, scratch, nullptr, nullptr, definition);
    wxSize size = scratch->GetMinSize();
    // Clear(true) destroys the windows the build created in panelArea; the sizer itself is then
    // deleted.
    scratch->Clear(true);
    delete scratch;
    return size;
}

wxSize xmlConfiguratorDialog::measureInsertPanel(wxXmlNode* definition) {
    auto* scratch = new wxBoxSizer(wxVERTICAL);
    buildInsertPanel(panelArea, scratch, nullptr, definition);
    wxSize size = scratch->GetMinSize();
    scratch->Clear(true);
    delete scratch;
    return size;
}

wxSize xmlConfiguratorDialog::maxPanelSize() {
    wxSize largest(0, 0);
    // Only "node" children of the schema root are measured.
    for (wxXmlNode* n = schemaRoot ? schemaRoot->GetChildren() : nullptr; n != nullptr;
         n = n->GetNext()) {
        if (isElementNamed(n, "node")) {
            // IncTo keeps the larger value in each dimension: 300x200 and 250x400 give 300x400.
            largest.IncTo(measureElementPanel(n));
            largest.IncTo(measureInsertPanel(n));
        }
    }
    return largest;
}

void xmlConfiguratorDialog::removePushedHandlers() {
    // Each handler is removed from its window before being deleted, because the window does not
    // delete pushed handlers.
    for (auto& [window, handler] : pushedHandlers) {
        window->RemoveEventHandler(handler);
        delete handler;
    }
    pushedHandlers.clear();
}

void xmlConfiguratorDialog::clearPanel() {
    wxWindow* focused = FindFocus();
    // The flag accumulates over several clears and is consumed only by settleFocus.
    panelHadFocus = panelHadFocus || (focused != nullptr && panelArea->IsDescendant(focused));
    removePushedHandlers();
    // The choice tree is a window of the panel that goes now.
    choiceTree = nullptr;
    if (panelSizer != nullptr) {
        // Clear(true) deletes the panel's windows along with their sizer items.
        panelSizer->Clear(true);
    }
}

void xmlConfiguratorDialog::showElementPanel(wxTreeItemId item, wxXmlNode* element,
                                             wxXmlNode* definition) {
    clearPanel();
    choiceTree = buildElementPanel(panelArea, panelSizer, &item, element, definition);
    showPanelTop();
    // Loads the element's values into the new controls through their validators.
    TransferDataToWindow();
    settleFocus();
}

void xmlConfiguratorDialog::showInsertPanel(wxXmlNode* parentElement, wxXmlNode* parentDefinition) {
    clearPanel();
    choiceTree = buildInsertPanel(panelArea, panelSizer, parentElement, parentDefinition);
    showPanelTop();
    settleFocus();
}

wxWindow* xmlConfiguratorDialog::panelWindow() const {
    return panelArea;
}

void xmlConfiguratorDialog::showPanelTop() {
    // Back to the top, with the virtual size recomputed for the new panel before layout.
    panelArea->Scroll(0, 0);
    panelArea->FitInside();
    panelArea->Layout();
}

void xmlConfiguratorDialog::settleFocus() {
    if (!panelHadFocus) {
        return;
    }
    panelHadFocus = false;
    // The first direct child that can take the focus gets it; if there is none, the tree does, so
    // that the focus is not lost with the removed controls.
    for (wxWindow* w : panelArea->GetChildren()) {
        if (w->IsShown() && w->IsEnabled() && w->AcceptsFocus()) {
            w->SetFocus();
            return;
        }
    }
    tree->SetFocus();
}

bool xmlConfiguratorDialog::validatePanel() {
    // Nothing is stored if any control's validation fails.
    if (!Validate()) {
        return false;
    }
    TransferDataFromWindow();
    wxTreeItemId selected = tree->GetSelection();
    if (xmlTreeItemData* data = dataOf(selected)) {
        // Stored values may change the item's label, so it is rebuilt; placeholders and
        // undescribed elements keep their text.
        if (data->kind == xmlTreeItemData::elementItem && data->definition != nullptr) {
            tree->SetItemText(selected, itemText(data->element, data->definition));
        }
    }
    return true;
}

null xmlConfiguratorDialog::onAction(actionData data) {
    // The action handler runs only once the panel's values are valid and stored, so it sees the
    // current element; null is returned either way.
    if (validatePanel() && actionHandler != nullptr) {
        (*actionHandler)(data);
    }
    return null();
}
