/*
 * Turns a configured path into an absolute wxFileName with dots and tilde resolved.
 */
#include "service/monitoredFileName.h"

#include "xmlconfig/xmlElement.h"

wxFileName monitoredFileName(const std::string& path) {
    wxFileName name(toWide(path));
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return name;
}
