/*
 * Turns the load, the permission check and the save of an editing session into messages for the
 * user. loadForEditing gives a text only when the file cannot be loaded or its root is not
 * described by the schema; whyNotSaveable checks the folder a save would write into;
 * storeConfiguration saves a copy.
 */
#include "configurator/configurationFiles.h"

#include "platform/fileCreation.h"
#include "platform/linkChain.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlFileLoad.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

wxString loadForEditing(xmlConfiguration& configuration, const wxString& schemaPath,
                        const wxString& configPath) {
    // A missing file (ENOENT) gets a hint about the wizard added to the reason; any other failure
    // gives only the reason.
    fileLoadResult config = loadXmlFile(configuration.config, configPath);
    if (!config.loaded) {
        wxString problem = "The configuration file " + configPath +
                           " cannot be loaded: " + toWide(config.reason) + ".";
        if (config.error == ENOENT) {
            problem += "\nThe configuration wizard creates it.";
        }
        return problem;
    }
    wxXmlNode* root = configuration.config.GetRoot();
    // Checked after a successful load, so the root read here comes from a document that loaded.
    if (!schemaDescribesRoot(configuration.schema, root)) {
        return "The configuration file " + configPath + " cannot be edited: the schema file " +
               schemaPath + " does not describe its root element \"" + root->GetName() + "\".";
    }
    return wxString();
}

std::string whyNotSaveable(const std::string& path) {
    // A linked file is replaced in the folder of the file the links lead to.
    linkChainEnd file = followLinkChain(path);
    // When the link chain cannot be followed (problem not empty), the folder of the path as given
    // is checked instead.
    std::string folder = folderOf(file.problem.empty() ? file.path : path);
    // The effective user decides, as it does for the save itself.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return std::string();
    }
    return "there is no permission to write in the folder " + folder + " (" + std::strerror(errno) +
           ")";
}

fileSaveResult storeConfiguration(const xmlConfiguration& edited, const std::string& path) {
    // The onstore pass changes only this copy, so the caller's edited values stay as shown if
    // saving fails.
    xmlConfiguration stored = edited;
    stored.applyOnStore();
    return saveXmlFile(stored.config, path);
}
