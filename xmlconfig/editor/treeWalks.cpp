/*
 * Walks a tree control's items, counting the siblings in front of an item and climbing through its
 * parents to test ancestry.
 */
#include "xmlconfig/editor/treeWalks.h"

std::size_t positionAmongSiblings(wxTreeCtrl* tree, wxTreeItemId item) {
    std::size_t position = 0;
    wxTreeItemIdValue cookie;
    wxTreeItemId parent = tree->GetItemParent(item);
    // Counts the siblings in front of the item, so the third child gives 2.
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk() && c != item;
         c = tree->GetNextChild(parent, cookie)) {
        ++position;
    }
    return position;
}

bool isWithin(wxTreeCtrl* tree, wxTreeItemId item, wxTreeItemId ancestor) {
    for (wxTreeItemId i = item; i.IsOk(); i = tree->GetItemParent(i)) {
        if (i == ancestor) {
            return true;
        }
    }
    return false;
}
