#pragma once

#include "support/passwordTransform.h"

#include <wx/xml/xml.h>

// A configuration document with its schema and the transform callback of the schema's
// "transform" actions. The hosts load and save the documents; the passes never touch files.
struct xmlConfiguration {
    // Runs every "onload" action list of the schema over the configuration; called right after
    // loading. A configuration without a root element is left as it is (no root is added), and
    // a schema without a root element (a missing schema file) has no lists to run.
    void applyOnLoad();
    // The same with the "onstore" lists; called right before saving.
    void applyOnStore();

    wxXmlDocument config;
    wxXmlDocument schema;
    transformClosure* transform = nullptr;
};
