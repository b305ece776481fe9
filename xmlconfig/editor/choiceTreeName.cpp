/*
 * Keeps a choice tree's screen-reader name in step with its selection.
 */
#include "xmlconfig/editor/choiceTreeName.h"

#include "support/gtk/screenReaderNames.h"

#include <wx/treectrl.h>

void nameChoiceTree(wxTreeCtrl* choices, const wxString& label) {
    const wxString name = spokenLabel(label);
    setScreenReaderName(choices, name);
    choices->Bind(wxEVT_TREE_SEL_CHANGED, [choices, name](wxTreeEvent& event) {
        // Skipped so that the tree's other selection handlers still run.
        event.Skip();
        const wxTreeItemId chosen = event.GetItem();
        // An invalid item falls back to the bare label.
        setScreenReaderName(choices,
                            chosen.IsOk() ? name + ": " + choices->GetItemText(chosen) : name);
    });
}
