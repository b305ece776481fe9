/*
 * Moves a folder path into and out of a directory dialog as raw bytes through GTK functions looked
 * up at run time, falling back to the toolkit's own path when one is missing or gives no file
 * name.
 */
#include "xmlconfig/editor/folderDialogBytes.h"

#include "support/gtk/gtkFunction.h"
#include "xmlconfig/xmlElement.h"

#include <wx/dirdlg.h>

void selectFolderBytes(wxDirDialog& dialog, const std::string& path) {
    if (auto select = gtkFunction<int (*)(void*, const char*)>("gtk_file_chooser_set_filename")) {
        select(dialog.GetHandle(), path.c_str());
    }
}

std::string chosenFolderBytes(wxDirDialog& dialog) {
    auto chosen = gtkFunction<char* (*)(void*)>("gtk_file_chooser_get_filename");
    auto release = gtkFunction<void (*)(void*)>("g_free");
    if (chosen == nullptr || release == nullptr) {
        return toNarrow(dialog.GetPath());
    }
    char* path = chosen(dialog.GetHandle());
    if (path == nullptr) {
        return toNarrow(dialog.GetPath());
    }
    std::string bytes(path);
    // GTK hands back a newly allocated string owned by the caller; it is copied first, then
    // released with g_free.
    release(path);
    return bytes;
}
