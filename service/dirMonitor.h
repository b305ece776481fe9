#pragma once

#include "support/closure.h"

#include <string>

// Receives what a directory monitor observes. Relative paths use "/" between their parts.
class dirUpdateVisitor {
public:
    // The watched single file has changed.
    virtual void changed() = 0;
    // The watched single file now has this size in bytes.
    virtual void sizeChanged(unsigned long size) = 0;
    // An entry appeared; the path is relative to the watched directory.
    virtual void added(const std::string& path) = 0;
    // An entry disappeared; the path is relative to the watched directory.
    virtual void removed(const std::string& path) = 0;
    // A check ended without anything to report.
    virtual void idle() = 0;
    virtual ~dirUpdateVisitor() {}
};

// For receivers that care for only some events.
class dirUpdateVisitorNull : public dirUpdateVisitor {
public:
    void changed() override {}
    void sizeChanged(unsigned long) override {}
    void added(const std::string&) override {}
    void removed(const std::string&) override {}
    void idle() override {}
};

// Watches one directory tree, or one file. Used by one thread at a time: watch once, then check
// repeatedly, then delete; after a retarget, another thread may go on checking.
class dirMonitor {
public:
    // Starts watching; false when the path cannot be watched. The visitor must outlive the
    // monitor. When size is not null it receives a size at the start.
    virtual bool watch(const std::string& path, dirUpdateVisitor* visitor, int* size) = 0;
    // Waits at most timeout milliseconds (negative: without limit) and delivers what happened to
    // the visitor on the calling thread.
    virtual void check(int timeout) = 0;
    // Reports to another visitor from the next check on, watching on without a break: a unit that
    // takes the place of one a reload stopped goes on with its watch. Until then nothing is
    // reported, and what happens meanwhile waits for that check.
    virtual void retarget(dirUpdateVisitor* visitor) = 0;
    virtual ~dirMonitor() {}
};
