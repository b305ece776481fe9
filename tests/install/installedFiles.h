#pragma once

// What cmake --install puts into DIR/bin: the programs and every file they take from their own
// folder.
struct installedFile {
    const char* name;
    // An executable program, not a library or a data file.
    bool program;
};

const installedFile installedFiles[] = {
    {"qv_service", true},
    {"qv_service.real", true},
    {"qv_mailstack.so", false},
    {"dbghelp.so", false},
    {"qv-service-config-schema.xml", false},
    {"sc", true},
    {"qv_configuration_wizard", true},
    {"qv_service_configurator", true},
    {"qv_service_configurator.pver", false},
};
