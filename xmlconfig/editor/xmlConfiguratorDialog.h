#pragma once

#include "xmlconfig/editor/actionData.h"
#include "xmlconfig/editor/mouseReportingTreeCtrl.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/dialog.h>
#include <wx/xml/xml.h>

class choiceTreeItemData;
class dataDistributionDialog;
class elementContextMenuHandler;
class varSubstitution;
class wxBoxSizer;
class wxMenu;
class scrolledPanelArea;
class wxSizer;
class xmlTreeItemData;

// Shows the editor over a configuration document, which it edits in place, and tells whether the
// user left it with OK. A configuration without a root element, or whose root the schema does not
// describe, cannot be edited: a message says so and the result is false.
// The dialog opens centred on the screen; with a placement that holds a rectangle it opens there
// instead, and the placement receives where the dialog stood and how large it was when it
// closed, so that a caller who opens the editor again (after a save that failed) shows it where
// the user left it.
bool editXmlConfiguration(wxXmlDocument* schema, wxXmlDocument* config,
                          actionHandlerClosure* actionHandler, varSubstitution* hostVariables,
                          wxRect* placement = nullptr);

// Window and command ids the dialog's event table binds.
enum {
    configurationTreeId = 0,
    choiceTreeId = 1,
    insertButtonId = 2,
    replaceButtonId = 3,
    deleteButtonId = 4,
    cutCommandId = 5,
    copyCommandId = 6,
    copyToCommandId = 7,
    pasteCommandId = 8,
    deleteCommandId = 9,
    propertyCopyToCommandId = 1,
};

// The schema-driven editor: the configuration's elements in a tree on the left, the panel of the
// selected item on the right, OK and Cancel below.
class xmlConfiguratorDialog : public wxDialog, public mouseObserver {
public:
    xmlConfiguratorDialog(wxXmlNode* schemaRoot, wxXmlDocument* config,
                          actionHandlerClosure* actionHandler, varSubstitution* hostVariables);
    ~xmlConfiguratorDialog() override;

    bool Destroy() override;

    // Display texts.
    void substitute(wxXmlNode* element, wxXmlNode* definition, std::string& text);
    std::string itemLabel(wxXmlNode* element, wxXmlNode* definition);
    // The label as a tree shows it: on one line, each line break in it shown as a mark.
    wxString itemText(wxXmlNode* element, wxXmlNode* definition);
    // The panel's heading: a line break that a value brings into it is marked as the tree marks
    // it; those of the schema's text break the heading's lines.
    wxString elementCaption(wxXmlNode* element, wxXmlNode* definition);
    std::string elementComment(wxXmlNode* element, wxXmlNode* definition);
    std::string tooltipFor(xmlTreeItemData* data);
    std::string propertyLabel(wxXmlNode* element, wxXmlNode* node);

    // Panel area.
    wxSize maxPanelSize();
    wxSize measureElementPanel(wxXmlNode* definition);
    wxSize measureInsertPanel(wxXmlNode* definition);
    void removePushedHandlers();
    void clearPanel();
    void showElementPanel(wxTreeItemId item, wxXmlNode* element, wxXmlNode* definition);
    void showInsertPanel(wxXmlNode* parentElement, wxXmlNode* parentDefinition);
    // The panel builders add the panel's windows to the sizer and give its choice tree (null when
    // the panel has none).
    mouseReportingTreeCtrl* buildElementPanel(wxWindow* parent, wxSizer* sizer, wxTreeItemId* item,
                                              wxXmlNode* element, wxXmlNode* definition);
    mouseReportingTreeCtrl* buildInsertPanel(wxWindow* parent, wxSizer* sizer,
                                             wxXmlNode* parentElement, wxXmlNode* parentDefinition);
    mouseReportingTreeCtrl* buildChoiceTree(wxWindow* parent, const std::string& set);

    // Checks the shown panel and stores it into its element; false (after the message) when a
    // value is invalid, and then nothing is stored.
    bool validatePanel();

    // Tree.
    void buildTree();
    void populateItem(wxTreeItemId item, wxXmlNode* element, wxXmlNode* definition);
    void showPanelForItem(wxTreeItemId item);
    void appendInsertPlaceholder(wxTreeItemId parentItem, wxXmlNode* parentElement,
                                 wxXmlNode* parentDefinition);
    std::string allowedSet(wxTreeItemId item);
    bool conforms(wxXmlNode* element, wxXmlNode* definition);
    void mouseOver(wxTreeCtrl* tree, wxTreeItemId item) override;
    void mouseLeft(wxTreeCtrl* tree) override;

    // Structure.
    void initializeNewElement(wxTreeItemId item, wxXmlNode* element, wxXmlNode* definition);
    void applyChoice(wxTreeItemId item, choiceTreeItemData* choice);
    bool canDelete(wxTreeItemId item);
    bool canReplace(wxTreeItemId item);
    // The context menu of a tree item, which becomes the item the menu commands act on; null for
    // an item that offers no operations. The caller owns the menu.
    wxMenu* buildItemMenu(wxTreeItemId item);

    // Clipboard. The menu commands act on the item the context menu was opened for.
    bool copyToClipboard();
    bool readClipboard();
    bool canPaste(const std::string& set);
    // Whether the clipboard's element may be pasted at the item: it fits the set allowed there,
    // and the document stays within the depth the loader accepts.
    bool canPasteAt(wxTreeItemId item);
    // Whether the item is the selected one or an ancestor of it, so that changing it changes
    // what the shown panel refers to.
    bool containsSelection(wxTreeItemId item);
    // Validates and stores the shown panel when the item contains the selection; false (after
    // the messages) when its values are invalid.
    bool checkPanelForClipboard(wxTreeItemId item);

    // Copies an element (schemaNode its definition), or one property of it (schemaNode that
    // property), to other elements of the same definition that the user picks.
    void copyTo(wxTreeItemId item, wxXmlNode* element, wxXmlNode* schemaNode);
    void collectCandidates(std::vector<wxTreeItemId>& candidates, wxTreeItemId from,
                           wxXmlNode* definition);
    std::vector<wxTreeItemId> collectDestinations(dataDistributionDialog& chooser);

    mouseReportingTreeCtrl* configurationTree() const { return tree; }
    mouseReportingTreeCtrl* shownChoiceTree() const { return choiceTree; }
    // The window the panels are built in.
    wxWindow* panelWindow() const;

private:
    void onSelectionChanging(wxTreeEvent& event);
    void onSelectionChanged(wxTreeEvent& event);
    void onItemMenu(wxTreeEvent& event);
    void onInsert(wxCommandEvent& event);
    void onReplace(wxCommandEvent& event);
    void onDeleteButton(wxCommandEvent& event);
    void onDeleteItem(wxCommandEvent& event);
    void onCut(wxCommandEvent& event);
    void onCopy(wxCommandEvent& event);
    void onCopyTo(wxCommandEvent& event);
    void onPaste(wxCommandEvent& event);
    null onAction(actionData data);

    void deleteItem(wxTreeItemId item);
    wxTreeItemId insertBefore(wxTreeItemId placeholder, choiceTreeItemData* choice);
    // Puts the choice behind every item in place of its element. A shown panel that belongs to
    // one of them, or to an item below one, is dropped first and shown anew afterwards.
    void replaceItems(const std::vector<wxTreeItemId>& items, choiceTreeItemData* choice);
    void replaceElement(wxTreeItemId item, choiceTreeItemData* choice);
    xmlTreeItemData* dataOf(wxTreeItemId item) const;
    // Makes the dialog no higher than the screen's work area: the panel area scrolls instead.
    void fitOnScreen();
    // Lays out a newly built panel, scrolled to its top.
    void showPanelTop();
    // When the panel that held the keyboard focus was cleared (its Insert, Replace or Delete
    // button, say, went with it), gives the focus to the first control of the panel now shown, or
    // to the tree when there is none: otherwise no window would have it, and the keyboard,
    // Escape included, would do nothing.
    void settleFocus();
    void initializeNewElement(wxTreeItemId item, wxXmlNode* element, wxXmlNode* definition,
                              std::set<wxXmlNode*>& beingCompleted);

    wxXmlNode* schemaRoot;
    wxXmlDocument* config;
    actionHandlerClosure* actionHandler;
    varSubstitution* hostVariables;
    xmlSchemaIndex index;
    std::list<std::pair<wxWindow*, elementContextMenuHandler*>> pushedHandlers;
    mouseReportingTreeCtrl* tree = nullptr;
    scrolledPanelArea* panelArea = nullptr;
    wxBoxSizer* panelBox = nullptr;
    wxBoxSizer* panelSizer = nullptr;
    mouseReportingTreeCtrl* choiceTree = nullptr;
    wxTreeItemId menuItem;
    wxXmlDocument clipboard;
    clMethod<xmlConfiguratorDialog, null, actionData> actionForwarder;
    // Set while elements behind tree items are being replaced: the selection stays where it is
    // until every item again refers to a living element.
    bool replacing = false;
    // Set when the panel was cleared while the focus was on one of its windows.
    bool panelHadFocus = false;

    wxDECLARE_EVENT_TABLE();
};

// The item's label with its ancestors' labels in front, separated by "/"; the root item's label
// is left out (the root item alone gives its own).
wxString itemPathLabel(wxTreeCtrl* tree, wxTreeItemId item);
