#include "xmlconfig/editor/xmlConfiguratorDialog.h"

// The places of the clipboard and copy-to commands. Their menu entries are disabled until these
// handlers are filled.

void xmlConfiguratorDialog::onCut(wxCommandEvent&) {}

void xmlConfiguratorDialog::onCopy(wxCommandEvent&) {}

void xmlConfiguratorDialog::onCopyTo(wxCommandEvent&) {}

void xmlConfiguratorDialog::onPaste(wxCommandEvent&) {}

void xmlConfiguratorDialog::copyTo(wxTreeItemId, wxXmlNode*, wxXmlNode*) {}
