#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A crash report's text taken apart by its line formats. Lines that fit no format where they
// stand are kept in `unparsed`.
struct reportFrame {
    std::uint64_t pc = 0;
    std::string module;
    std::array<int, 8> version = {};
    std::uint64_t rebasedPc = 0;
    bool hasSymbol = false;
    std::string symbol;
    std::uint64_t symbolDisplacement = 0;
    bool hasSource = false;
    std::string sourceFile;
    int line = 0;
    std::uint64_t lineDisplacement = 0;
};

struct reportModule {
    std::string path;
    std::array<int, 8> version = {};
    std::uint64_t time = 0;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

struct reportThread {
    long id = 0;
    bool crash = false;
    std::vector<reportFrame> frames;
};

struct crashReportText {
    std::string header;
    // The exception line, the C++ type lines and the parameter lines, as they stand.
    std::vector<std::string> exception;
    std::vector<reportFrame> frames;
    std::vector<reportModule> modules;
    std::vector<reportThread> threads;
    std::vector<std::string> unparsed;
    bool endsWithLineFeed = false;

    static crashReportText parse(const std::string& text);

    const reportModule* module(const std::string& path) const;
    const reportThread* thread(long id) const;
};

const std::array<int, 8> noVersion = {-1, -1, -1, -1, -1, -1, -1, -1};
