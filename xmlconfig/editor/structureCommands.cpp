/*
 * Inserts, replaces and deletes elements in the configuration tree, keeping the XML document and
 * the tree items in step. A choice tree built from the schema index offers templates and
 * definitions for an allowed set. applyChoice turns a chosen entry into a new element, links it
 * into the parent's XML children at the tree item's position, and then either completes it from
 * its definition or mirrors a copied template's children into the tree. Replacing and deleting
 * first clear the panel whose controls may refer to the element that goes. The item menu records
 * the item it was opened for, and the cut and delete commands act on that item.
 */
#include "xmlconfig/creationValues.h"
#include "xmlconfig/editor/choiceTreeName.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/treeWalks.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <memory>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Pixel border used around each control of the insert panel.
const int border = 3;
const char* const messageCaption = "Configuration editor";

// The chosen entry of a choice tree; null for no selection or a group item.
choiceTreeItemData* chosenIn(wxTreeCtrl* choices) {
    // Gives an invalid id, and so null, when no panel currently holds a choice tree.
    wxTreeItemId selected = choices ? choices->GetSelection() : wxTreeItemId();
    // The group items carry no data, so null comes back for them; every item that does carry data
    // here is a choiceTreeItemData.
    return selected.IsOk() ? static_cast<choiceTreeItemData*>(choices->GetItemData(selected))
                           : nullptr;
}

} // namespace

void xmlConfiguratorDialog::appendInsertPlaceholder(wxTreeItemId parentItem,
                                                    wxXmlNode* parentElement,
                                                    wxXmlNode* parentDefinition) {
    // The placeholder's text comes from the parent definition, with a generic default.
    std::string label =
        xmlAttribute(parentDefinition, "new-node-creation-label", "<Insert new node>").asString();
    // The placeholder carries the parent element and definition, so an insert made from it knows
    // where the new element goes.
    tree->AppendItem(
        parentItem, toWide(label), -1, -1,
        new xmlTreeItemData(xmlTreeItemData::insertPlaceholder, parentElement, parentDefinition));
}

// Returns the panel's choice tree so the dialog can read the chosen entry; null when the parent
// definition does not allow free children.
mouseReportingTreeCtrl* xmlConfiguratorDialog::buildInsertPanel(wxWindow* parent, wxSizer* sizer,
                                                                wxXmlNode*,
                                                                wxXmlNode* parentDefinition) {
    const char* const heading = "Insert new item";
    mouseReportingTreeCtrl* choices = nullptr;
    sizer->Add(new wxStaticText(parent, wxID_ANY, heading), 0, wxEXPAND | wxALL, border);
    sizer->AddSpacer(6);
    sizer->Add(new wxStaticText(parent, wxID_ANY, heading), 0, wxEXPAND | wxALL, border);
    // Only a parent whose definition has "sequence" children lets the user pick what to insert;
    // otherwise no choice tree is built and null is returned.
    if (xmlAttribute(parentDefinition, "children", "none").asString() == "sequence") {
        choices = buildChoiceTree(parent, xmlAttribute(parentDefinition, "child-set").asString());
        nameChoiceTree(choices, heading);
        sizer->Add(choices, 1, wxEXPAND | wxALL, border);
    }
    sizer->Add(new wxButton(parent, insertButtonId, "Insert"), 0, wxALL, border);
    return choices;
}

mouseReportingTreeCtrl* xmlConfiguratorDialog::buildChoiceTree(wxWindow* parent,
                                                               const std::string& set) {
    // Reports its mouse events to the dialog, as the configuration tree does.
    auto* choices = new mouseReportingTreeCtrl;
    choices->Create(parent, choiceTreeId, wxDefaultPosition, wxDefaultSize,
                    wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT, wxDefaultValidator, "treeCtrl");
    choices->setObserver(this);
    // A fixed size: the panel area is measured without a set to list, and a tree's own size
    // would follow its entries.
    choices->SetMinSize(wxSize(GetCharWidth() * 30, GetCharHeight() * 6));
    // The root is hidden, so the two groups show at the top level.
    wxTreeItemId root = choices->AddRoot("<Root>");
    auto templates = index.templatesBySet.find(set);
    if (templates != index.templatesBySet.end()) {
        // The "Templates" group appears only when the set has templates, whereas the "Items" group
        // below is always added, even when it is empty.
        wxTreeItemId group = choices->AppendItem(root, "Templates");
        for (wxXmlNode* t : templates->second) {
            // A template that holds no element has nothing to insert and is not offered.
            if (wxXmlNode* content = templateContent(t)) {
                choices->AppendItem(
                    group, toWide(xmlAttribute(t, "label", "<unlabeled template>").asString()), -1,
                    -1, new choiceTreeItemData(choiceTreeItemData::copyChoice, content));
            }
        }
    }
    wxTreeItemId group = choices->AppendItem(root, "Items");
    auto definitions = index.nodeListBySet.find(set);
    if (definitions != index.nodeListBySet.end()) {
        for (wxXmlNode* d : definitions->second) {
            choices->AppendItem(group, itemText(nullptr, d), -1, -1,
                                new choiceTreeItemData(choiceTreeItemData::definitionChoice, d));
        }
    }
    // Expanded so that every choice is visible without opening a group.
    choices->ExpandAll();
    return choices;
}

// Needs an item already placed in the tree where the new element belongs. The tree owns item data,
// so the old data is detached and deleted before any new data is set.
void xmlConfiguratorDialog::applyChoice(wxTreeItemId item, choiceTreeItemData* choice) {
    if (wxTreeItemData* old = tree->GetItemData(item)) {
        tree->SetItemData(item, nullptr);
        delete old;
    }
    wxXmlNode* element;
    wxXmlNode* definition;
    if (choice->kind == choiceTreeItemData::definitionChoice) {
        definition = choice->node;
        // A new element named after the definition's "name" attribute, left empty when that
        // attribute is missing.
        element = new wxXmlNode(wxXML_ELEMENT_NODE, definition->GetAttribute("name", wxString()));
    } else {
        // A template entry is copied, children and all, and its definition is then looked up in
        // the set allowed at this item.
        element = new wxXmlNode(*choice->node);
        definition = index.definitionOf(allowedSet(item), element);
    }

    wxTreeItemId parentItem = tree->GetItemParent(item);
    if (parentItem.IsOk()) {
        wxXmlNode* parent = dataOf(parentItem)->element;
        // The element's index among the parent's XML children is taken to equal the item's
        // position among its tree siblings.
        std::size_t position = positionAmongSiblings(tree, item);
        wxXmlNode* preceding = nullptr;
        wxXmlNode* c = parent->GetChildren();
        // For position 2 the loop runs for i = 0 and 1, so preceding ends as the second child and
        // the element becomes the third. When the parent has fewer children than that, preceding
        // is the last child and the element is appended.
        for (std::size_t i = 0; i < position && c != nullptr; ++i, c = c->GetNext()) {
            preceding = c;
        }
        if (preceding != nullptr) {
            parent->InsertChildAfter(element, preceding);
        } else if (parent->GetChildren() != nullptr) {
            parent->InsertChild(element, parent->GetChildren());
        } else {
            parent->AddChild(element);
        }
    } else {
        // An item without a parent is the root, so the document takes the element as its new root.
        config->SetRoot(element);
    }

    // An element made from a definition still needs its creation values and mandatory children,
    // whereas a copy already has its children, which only need tree items.
    if (choice->kind == choiceTreeItemData::definitionChoice) {
        initializeNewElement(item, element, definition);
    } else {
        tree->SetItemText(item, itemText(element, definition));
        populateItem(item, element, definition);
    }
}

void xmlConfiguratorDialog::initializeNewElement(wxTreeItemId item, wxXmlNode* element,
                                                 wxXmlNode* definition) {
    // A fresh set for each top-level completion, shared through the whole recursion beneath it.
    std::set<wxXmlNode*> beingCompleted;
    initializeNewElement(item, element, definition, beingCompleted);
}

void xmlConfiguratorDialog::initializeNewElement(wxTreeItemId item, wxXmlNode* element,
                                                 wxXmlNode* definition,
                                                 std::set<wxXmlNode*>& beingCompleted) {
    // The item gets its data before the element is filled, and the old data has already been
    // removed by applyChoice.
    tree->SetItemData(item, new xmlTreeItemData(xmlTreeItemData::elementItem, element, definition));
    fillCreationValues(element, definition);
    // Labelled from the values it was made with, as the panel shows them.
    tree->SetItemText(item, itemText(element, definition));
    std::string children = xmlAttribute(definition, "children", "none").asString();
    if (children == "sequence") {
        // The children of a "sequence" parent are chosen by the user, so only the insert
        // placeholder is added.
        appendInsertPlaceholder(item, element, definition);
        return;
    }
    // A definition whose mandatory children lead back to itself would be completed forever: the
    // repeated one is made with its properties only.
    if (children != "strict-sequence" || !beingCompleted.insert(definition).second) {
        return;
    }
    for (wxXmlNode* entry = definition->GetChildren(); entry != nullptr; entry = entry->GetNext()) {
        if (!isElementNamed(entry, "child")) {
            continue;
        }
        std::string set = xmlAttribute(entry, "from-set").asString();
        // A set's default template is preferred over its first definition as the source of a
        // mandatory child.
        auto defaultTemplate = index.defaultTemplateBySet.find(set);
        wxXmlNode* content = defaultTemplate == index.defaultTemplateBySet.end()
                                 ? nullptr
                                 : templateContent(defaultTemplate->second);
        wxXmlNode* child;
        wxXmlNode* childDefinition;
        if (content != nullptr) {
            child = new wxXmlNode(*content);
            childDefinition = index.definitionOf(set, child);
        } else {
            auto definitions = index.nodeListBySet.find(set);
            if (definitions == index.nodeListBySet.end() || definitions->second.empty()) {
                continue; // the set offers nothing to make this child from
            }
            // Without a default template, the first definition listed for the set is used.
            childDefinition = definitions->second.front();
            child = new wxXmlNode(wxXML_ELEMENT_NODE,
                                  childDefinition->GetAttribute("name", wxString()));
        }
        // AddChild appends, so the children follow the order of the definition's "child" entries.
        element->AddChild(child);
        // Added with empty text, which initializeNewElement or the branch below sets.
        wxTreeItemId childItem = tree->AppendItem(item, wxString());
        if (content != nullptr) {
            tree->SetItemText(childItem, itemText(child, childDefinition));
            // The copied child already has its own children, which populateItem mirrors into the
            // tree.
            populateItem(childItem, child, childDefinition);
        } else {
            initializeNewElement(childItem, child, childDefinition, beingCompleted);
        }
    }
    // Only the current path is guarded: after the erase, a sibling branch can complete the same
    // definition again.
    beingCompleted.erase(definition);
}

// Placeholders, and elements the schema does not describe, cannot be replaced.
bool xmlConfiguratorDialog::canReplace(wxTreeItemId item) {
    xmlTreeItemData* data = dataOf(item);
    return data != nullptr && data->kind == xmlTreeItemData::elementItem &&
           data->definition != nullptr;
}

// Anything deletable must also be replaceable.
bool xmlConfiguratorDialog::canDelete(wxTreeItemId item) {
    if (!canReplace(item)) {
        return false;
    }
    // Only children of a "sequence" parent can be deleted; the children of other parents are fixed
    // by the parent's definition.
    xmlTreeItemData* parent = dataOf(tree->GetItemParent(item));
    return parent != nullptr &&
           xmlAttribute(parent->definition, "children").asString() == "sequence";
}

wxTreeItemId xmlConfiguratorDialog::insertBefore(wxTreeItemId placeholder,
                                                 choiceTreeItemData* choice) {
    // The new item takes the placeholder's position, which pushes the placeholder after it, so the
    // placeholder stays behind the inserted items.
    wxTreeItemId added = tree->InsertItem(tree->GetItemParent(placeholder),
                                          positionAmongSiblings(tree, placeholder), wxString());
    applyChoice(added, choice);
    return added;
}

void xmlConfiguratorDialog::onInsert(wxCommandEvent&) {
    choiceTreeItemData* choice = chosenIn(choiceTree);
    if (choice == nullptr) {
        wxMessageBox("You need to select one of the items or templates to insert.", messageCaption,
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // The selection is the placeholder whose insert panel holds the Insert button; the new item is
    // selected once it is in place.
    tree->SelectItem(insertBefore(tree->GetSelection(), choice));
}

void xmlConfiguratorDialog::onReplace(wxCommandEvent&) {
    choiceTreeItemData* chosen = chosenIn(choiceTree);
    if (chosen == nullptr) {
        wxMessageBox(
            "You need to select one of the items or templates to replace the current item with.",
            messageCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    // The choice tree goes with the panel.
    choiceTreeItemData choice(chosen->kind, chosen->node);
    // chosen points into the choice tree that clearPanel destroys, so the stack copy built above
    // is what gets passed on.
    replaceItems({tree->GetSelection()}, &choice);
}

void xmlConfiguratorDialog::replaceItems(const std::vector<wxTreeItemId>& items,
                                         choiceTreeItemData* choice) {
    // The panel's controls may refer to an element that goes now, and what they hold must not be
    // stored over the new one: the panel is dropped unvalidated.
    wxTreeItemId holder;
    // Only the first item that contains the selection is remembered; the panel is cleared once.
    for (wxTreeItemId item : items) {
        if (containsSelection(item)) {
            holder = item;
            clearPanel();
            break;
        }
    }
    replacing = true;
    for (wxTreeItemId item : items) {
        replaceElement(item, choice);
    }
    replacing = false;
    // With no replaced item around the selection, the panel was never cleared and stays as it is.
    if (holder.IsOk()) {
        // The tree lets go of a selected item below a replaced one: its replacement takes over.
        if (tree->GetSelection() == holder) {
            showPanelForItem(holder);
        } else {
            tree->SelectItem(holder);
        }
    }
}

void xmlConfiguratorDialog::replaceElement(wxTreeItemId item, choiceTreeItemData* choice) {
    wxXmlNode* old = dataOf(item)->element;
    if (tree->GetItemParent(item).IsOk()) {
        // The element is unlinked before it is deleted, so that neither its parent nor the
        // document keeps a pointer to it; for the root, DetachRoot hands it back to be deleted
        // here.
        old->GetParent()->RemoveChild(old);
    } else {
        config->DetachRoot();
    }
    delete old;
    // The item's children point into the deleted element, so they go before applyChoice rebuilds
    // the item.
    tree->DeleteChildren(item);
    applyChoice(item, choice);
}

void xmlConfiguratorDialog::deleteItem(wxTreeItemId item) {
    wxXmlNode* old = dataOf(item)->element;
    // The panel is cleared first because its controls may refer to the element about to be
    // deleted.
    clearPanel();
    showPanelTop();
    old->GetParent()->RemoveChild(old);
    delete old;
    wxTreeItemId parent = tree->GetItemParent(item);
    tree->Delete(item);
    // Selecting the parent normally brings up the parent's panel.
    tree->SelectItem(parent);
    // The parent may have been selected already: its panel then stays empty.
    settleFocus();
}

void xmlConfiguratorDialog::onDeleteButton(wxCommandEvent&) {
    deleteItem(tree->GetSelection());
}

void xmlConfiguratorDialog::onDeleteItem(wxCommandEvent&) {
    if (canDelete(menuItem)) {
        deleteItem(menuItem);
    }
}

wxMenu* xmlConfiguratorDialog::buildItemMenu(wxTreeItemId item) {
    // Remembered so that the menu's commands act on the clicked item, which need not be the
    // selection.
    menuItem = item;
    xmlTreeItemData* data = dataOf(item);
    if (data == nullptr || data->definition == nullptr) {
        return nullptr; // an item the schema does not describe offers no operations
    }
    // Paste is offered only when the clipboard yields something and canPasteAt accepts this item.
    bool pastable = readClipboard() && canPasteAt(item);
    auto* menu = new wxMenu;
    // Element items get the full menu; a placeholder offers only Paste.
    if (data->kind == xmlTreeItemData::elementItem) {
        menu->Append(cutCommandId, "Cut")->Enable(canDelete(item));
        menu->Append(copyCommandId, "Copy");
        menu->Append(copyToCommandId, "Copy to...");
        menu->Append(pasteCommandId, "Paste")->Enable(canReplace(item) && pastable);
        menu->Append(deleteCommandId, "Delete")->Enable(canDelete(item));
    } else {
        menu->Append(pasteCommandId, "Paste")->Enable(pastable);
    }
    return menu;
}

void xmlConfiguratorDialog::onItemMenu(wxTreeEvent& event) {
    // The menu is deleted when this handler returns, after PopupMenu has shown it and returned; a
    // null menu means nothing is shown.
    std::unique_ptr<wxMenu> menu(buildItemMenu(event.GetItem()));
    if (menu) {
        tree->PopupMenu(menu.get());
    }
}
