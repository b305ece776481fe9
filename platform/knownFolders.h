#pragma once

#include <string>

// Machine-wide folders. Every one of them lies under the optional prefix QV_ROOT, so that tests
// and the demo can run in a scratch folder; unset, the real system paths are used.

// The prefix itself, without a trailing separator ("" when QV_ROOT is unset or empty).
std::string qvRootPrefix();

// Where machine-wide application data lives: $QV_ROOT/etc.
std::string commonAppDataFolder();

// Where the recorder keeps its logger.ini: $QV_ROOT/etc.
std::string systemSettingsFolder();

// $QV_ROOT/var/log/eventlog
std::string eventLogFolder();

// $QV_ROOT/var/lib/registry
std::string registryFolder();

// $QV_ROOT/run
std::string runStateFolder();

// The product's folder under the application-data folder.
extern const char* const productFolderName;
