#include "xmlconfig/editor/clipboardText.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/treeWalks.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlElementDepth.h"

#include <memory>
#include <wx/msgdlg.h>

bool xmlConfiguratorDialog::containsSelection(wxTreeItemId item) {
    return isWithin(tree, tree->GetSelection(), item);
}

bool xmlConfiguratorDialog::checkPanelForClipboard(wxTreeItemId item) {
    if (!containsSelection(item) || validatePanel()) {
        return true;
    }
    wxMessageBox(
        "The current properties contain invalid information, so they cannot be put into the "
        "clipboard.",
        "Clipboard operation", wxOK | wxICON_ERROR, this);
    return false;
}

bool xmlConfiguratorDialog::copyToClipboard() {
    wxTreeItemId item = menuItem;
    xmlTreeItemData* data = dataOf(item);
    if (data == nullptr || data->kind != xmlTreeItemData::elementItem ||
        !checkPanelForClipboard(item)) {
        return false;
    }
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(*data->element));
    return putOnClipboard(document);
}

bool xmlConfiguratorDialog::readClipboard() {
    return loadClipboard(clipboard);
}

bool xmlConfiguratorDialog::canPaste(const std::string& set) {
    wxXmlNode* root = clipboard.GetRoot();
    wxXmlNode* definition = index.definitionOf(set, root);
    return definition != nullptr && conforms(root, definition);
}

bool xmlConfiguratorDialog::canPasteAt(wxTreeItemId item) {
    xmlTreeItemData* data = dataOf(item);
    if (data == nullptr || !canPaste(allowedSet(item))) {
        return false;
    }
    // The file must load again: the pasted element may not take the document deeper than the
    // loader accepts. It takes the element's place, or becomes a child of the placeholder's.
    std::size_t level =
        elementLevel(data->element) + (data->kind == xmlTreeItemData::insertPlaceholder ? 1 : 0);
    return fitsLoadableDepth(level, clipboard.GetRoot());
}

void xmlConfiguratorDialog::onCopy(wxCommandEvent&) {
    copyToClipboard();
}

void xmlConfiguratorDialog::onCut(wxCommandEvent&) {
    wxTreeItemId item = menuItem;
    if (canDelete(item) && copyToClipboard()) {
        deleteItem(item);
    }
}

void xmlConfiguratorDialog::onPaste(wxCommandEvent&) {
    wxTreeItemId item = menuItem;
    xmlTreeItemData* data = dataOf(item);
    if (data == nullptr || data->definition == nullptr || !canPasteAt(item)) {
        return;
    }
    // Applied like a template: each paste puts a copy of it in place. The next paste reads the
    // clipboard anew.
    std::unique_ptr<wxXmlNode> pasted(clipboard.DetachRoot());
    choiceTreeItemData choice(choiceTreeItemData::copyChoice, pasted.get());
    if (data->kind == xmlTreeItemData::insertPlaceholder) {
        // The insert panel holds nothing to keep.
        bool affected = containsSelection(item);
        if (affected) {
            clearPanel();
        }
        wxTreeItemId added = insertBefore(item, &choice);
        if (affected) {
            tree->SelectItem(added);
        }
    } else {
        replaceItems({item}, &choice);
    }
}
