#pragma once

#include "service/dirMonitor.h"
#include "tests/fixtures/scopedEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Writes down every visitor call as a short text: "added a/b", "removed f", "idle",
// "sizeChanged 3", "changed".
class monitorRecorder : public dirUpdateVisitor {
public:
    void changed() override { events.push_back("changed"); }
    void sizeChanged(unsigned long size) override {
        events.push_back("sizeChanged " + std::to_string(size));
    }
    void added(const std::string& path) override { events.push_back("added " + path); }
    void removed(const std::string& path) override { events.push_back("removed " + path); }
    void idle() override { events.push_back("idle"); }

    // Checks until an event satisfies done, for at most a generous deadline; returns whether
    // it did. Events stay recorded.
    bool checkUntil(dirMonitor& monitor, const std::function<bool(const std::string&)>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t seen = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            monitor.check(100);
            for (; seen < events.size(); ++seen) {
                if (done(events[seen])) {
                    return true;
                }
            }
        }
        return false;
    }

    // The recorded events other than idle, then forgets all.
    std::vector<std::string> takeChanges() {
        std::vector<std::string> changes;
        for (const std::string& event : events) {
            if (event != "idle") {
                changes.push_back(event);
            }
        }
        events.clear();
        return changes;
    }

    std::vector<std::string> events;
};

// Sends the debugger output of one test into a file and reads it back.
class debugOutputCapture {
public:
    explicit debugOutputCapture(const std::string& f)
        : file(f), variable("QV_DEBUG_OUTPUT", f.c_str()) {}
    std::string text() const {
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    std::string file;
    scopedEnvironment variable;
};
