/*
 * Runs one action pass over the configuration. A fresh schema index is built from the schema's
 * root on each run, and the pass starts at the definition the index gives the configuration's
 * root. The two entry points differ only in the action's name.
 */
#include "xmlconfig/xmlConfiguration.h"

#include "xmlconfig/xmlActionPass.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlSchemaIndex.h"

namespace {

void runPass(xmlConfiguration& configuration, const char* action) {
    wxXmlNode* root = configuration.config.GetRoot();
    if (root == nullptr) {
        return;
    }
    xmlSchemaIndex index;
    index.root = configuration.schema.GetRoot();
    index.build();
    xmlActionPass pass{action, &index, configuration.transform};
    pass.applyToElement(index.rootDefinition(root), root);
}

} // namespace

void xmlConfiguration::applyOnLoad() {
    runPass(*this, "onload");
}

void xmlConfiguration::applyOnStore() {
    runPass(*this, "onstore");
}
