/*
 * Splits crash report text into a header line, exception lines, the main frame list, module lines
 * and one frame list per thread, with three regular expressions built from shared hex and version
 * patterns. parse takes the first line as the header, then sorts each later line by the block it
 * has reached. A thread line always starts a new thread. Frame lines are read only before modules,
 * and module lines only before threads. Any other line is an exception line until the first
 * recognised line, and unparsed after it. module and thread find entries by exact path or id,
 * returning pointers into the vectors.
 */
#include "crashReportText.h"

#include <regex>
#include <sstream>

namespace {

const std::string hexNumber = "([0-9a-f]{8,})";
const std::string version =
    " v\\.(-?\\d+)\\.(-?\\d+)\\.(-?\\d+)\\.(-?\\d+)/(-?\\d+)\\.(-?\\d+)\\.(-?\\d+)\\.(-?\\d+)";

// Groups: 1 pc, 2 module up to the version, 3–10 version, 11 rebased pc, 12–13 optional symbol and
// its displacement, 14–16 optional source file, line and displacement.
const std::regex frameLine("^" + hexNumber + "\t([^\t]+?)" + version + " # <0x" + hexNumber +
                           ">(?:(.+)\\(\\)\\+0x" + hexNumber +
                           ")?(?:\\[(.+):(\\d+)\\+0x([0-9a-f]+)\\])?$");
// Groups: 1 path, 2–9 version, 10 the number after '&', 11 the one after '@', 12 the last.
const std::regex moduleLine("^(.+?)" + version + " &" + hexNumber + " @" + hexNumber + " " +
                            hexNumber + "$");
const std::regex threadLine("^Thread: #" + hexNumber + "( \\(crash\\))?$");

std::uint64_t hexValue(const std::string& text) {
    // The patterns allow more than 16 digits, and then stoull throws std::out_of_range.
    return std::stoull(text, nullptr, 16);
}

// Reads eight consecutive groups from first onward; stoi throws for a value outside int.
std::array<int, 8> versionAt(const std::smatch& m, std::size_t first) {
    std::array<int, 8> numbers;
    for (std::size_t i = 0; i < 8; ++i) {
        numbers[i] = std::stoi(m[first + i]);
    }
    return numbers;
}

reportFrame frameOf(const std::smatch& m) {
    reportFrame frame;
    frame.pc = hexValue(m[1]);
    frame.module = m[2];
    frame.version = versionAt(m, 3);
    frame.rebasedPc = hexValue(m[11]);
    frame.hasSymbol = m[12].matched;
    if (frame.hasSymbol) {
        frame.symbol = m[12];
        frame.symbolDisplacement = hexValue(m[13]);
    }
    frame.hasSource = m[14].matched;
    if (frame.hasSource) {
        frame.sourceFile = m[14];
        frame.line = std::stoi(m[15]);
        frame.lineDisplacement = hexValue(m[16]);
    }
    return frame;
}

} // namespace

crashReportText crashReportText::parse(const std::string& text) {
    crashReportText report;
    // getline drops the final line feed, so its presence is recorded from the raw text.
    report.endsWithLineFeed = !text.empty() && text.back() == '\n';
    std::istringstream lines(text);
    std::string line;
    // Empty text yields a report with every field empty.
    if (!std::getline(lines, line)) {
        return report;
    }
    report.header = line;
    enum { exception, frames, modules, threads } block = exception;
    std::smatch m;
    while (std::getline(lines, line)) {
        // Tried first, so a thread line is taken in any block, even among modules.
        if (std::regex_match(line, m, threadLine)) {
            block = threads;
            report.threads.push_back({static_cast<long>(hexValue(m[1])), m[2].matched, {}});
        } else if (block != modules && std::regex_match(line, m, frameLine)) {
            if (block == threads) {
                report.threads.back().frames.push_back(frameOf(m));
            } else {
                block = frames;
                report.frames.push_back(frameOf(m));
            }
        } else if (block != threads && std::regex_match(line, m, moduleLine)) {
            block = modules;
            report.modules.push_back(
                {m[1], versionAt(m, 2), hexValue(m[10]), hexValue(m[11]), hexValue(m[12])});
        } else if (block == exception) {
            report.exception.push_back(line);
        } else {
            report.unparsed.push_back(line);
        }
    }
    return report;
}

// Linear scan; with duplicate paths the first entry wins.
const reportModule* crashReportText::module(const std::string& path) const {
    for (const reportModule& m : modules) {
        if (m.path == path) {
            return &m;
        }
    }
    return nullptr;
}

const reportThread* crashReportText::thread(long id) const {
    for (const reportThread& t : threads) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}
