/*
 * Gives service tests a base that starts the service program and the sc tool as child processes
 * inside one scratch root. It reads the state recorded in the service's status file and the lines
 * in its event log. A derived test fixture passes the path of the program to run, and each test
 * gets a fresh root.
 */
#pragma once

#include "platform/serviceFiles.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/waitFor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A service program run as a real process with QV_ROOT in a scratch folder, controlled by
// signals and by sc, observed through its status file and its event log.
class serviceProcessFixture : public testing::Test {
public:
    explicit serviceProcessFixture(const std::string& p) : program(p) {}

    // Extra environment variables are passed on to the child along with the scratch root.
    std::unique_ptr<childProcess> startService(const std::vector<std::string>& variables = {}) {
        return std::make_unique<childProcess>(std::vector<std::string>{program}, root.path(),
                                              variables);
    }

    std::unique_ptr<childProcess> runSc(const std::vector<std::string>& arguments) {
        // sc comes from the build's binary folder, QV_BIN_DIR, and runs in the same scratch root
        // as the service.
        std::vector<std::string> command = {QV_BIN_DIR "/sc"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<childProcess>(command, root.path());
    }

    // False both when the status file cannot be read and when it holds another state.
    bool reportsState(std::uint32_t state) {
        serviceStatusRecord record;
        return readServiceStatusFile(serviceStatusFile("Quorvel"), record) &&
               record.status.currentState == state;
    }

    // Returns false if waitFor gives up before the running state shows.
    bool waitUntilRunning() {
        return waitFor([&] { return reportsState(serviceState::running); });
    }

    bool hasEvent(const std::string& entry) {
        for (const std::string& event : root.events()) {
            if (event == entry) {
                return true;
            }
        }
        return false;
    }

    // Counts repeated entries, so a test can tell one report from the same report written twice.
    int countEvents(const std::string& entry) {
        int found = 0;
        for (const std::string& event : root.events()) {
            found += event == entry;
        }
        return found;
    }

    const std::string program;
    scratchRoot root;
};
