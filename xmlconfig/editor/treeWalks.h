#pragma once

#include <cstddef>
#include <wx/treectrl.h>

// The item's position below its parent: 0 for the first child.
std::size_t positionAmongSiblings(wxTreeCtrl* tree, wxTreeItemId item);

// Whether the item is the ancestor itself or lies somewhere below it; false for an invalid item.
bool isWithin(wxTreeCtrl* tree, wxTreeItemId item, wxTreeItemId ancestor);
