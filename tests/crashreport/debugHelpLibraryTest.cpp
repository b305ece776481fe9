// Our debug-help library in this process: the walk and the lookups that the report uses, and the
// functions that are only bound, which do what their names say or fail with ENOSYS.

#include "crashreport/dbghelpBinder.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace lookup {

// A function whose name, place and lines the tests look up.
// The line of its body.
const int targetLine = __LINE__ + 2;
// noinline gives the function its own out-of-line code at targetAddress, so its symbol and lines
// can be looked up.
__attribute__((noinline)) int target(int value) {
    return value * 3 + 1;
}

// noinline keeps this as a frame of its own, so the first walked pc lies here and the second in
// the test body.
__attribute__((noinline)) std::vector<std::uint64_t> walkHere() {
    ucontext_t context;
    // StackWalk starts from these registers with a zeroed frame; each call that returns nonzero
    // moves frame.pc one caller outward.
    getcontext(&context);
    std::vector<std::uint64_t> pcs;
    stackFrame frame = {};
    while (dbghelpBinder::StackWalk(getpid(), &frame, &context,
                                    dbghelpBinder::SymFunctionTableAccess,
                                    dbghelpBinder::SymGetModuleBase)) {
        pcs.push_back(frame.pc);
    }
    return pcs;
}

} // namespace lookup

namespace {

// Every symbol, line and module lookup below compares against this address.
const std::uint64_t targetAddress = reinterpret_cast<std::uint64_t>(&lookup::target);

// Our library, bound as the crash report binds it, with its symbol handler running.
class debugHelpLibrary : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_LOCAL keeps the library's names out of the global scope, so calls reach it only
        // through the pointers bind sets.
        library = dlopen(QV_DEBUG_HELP, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_TRUE(dbghelpBinder::bind(library));
        // symoptUndname gives demangled names; namesFunctionsAndLinesOfThisProgram drops it later
        // to see the mangled one.
        dbghelpBinder::SymSetOptions(symoptUndname | symoptDeferredLoads);
        // Each test relies on this handler; whatItDoesNotDoFailsHonestly cleans it up and starts
        // it again so TearDown still finds one.
        ASSERT_EQ(dbghelpBinder::SymInitialize(getpid(), QV_BIN_DIR, 1), 1);
    }

    void TearDown() override {
        if (library != nullptr) {
            // A failed dlopen stops SetUp before any handler starts, leaving nothing to clean.
            dbghelpBinder::SymCleanup(getpid());
        }
    }

    // The name SymFromAddr gives, or "" when it fails.
    static std::string symbolAt(std::uint64_t address, std::uint64_t* displacement = nullptr) {
        // The union reserves 512 bytes past symbolInfo for the name, and maxNameLength lets the
        // library use 511 of them.
        union {
            symbolInfo info;
            char room[sizeof(symbolInfo) + 512];
        } symbol;
        symbol.info.sizeOfStruct = sizeof(symbolInfo);
        symbol.info.maxNameLength = 511;
        // Receives the displacement when the caller asks for none.
        std::uint64_t ignored;
        return dbghelpBinder::SymFromAddr(getpid(), address,
                                          displacement != nullptr ? displacement : &ignored,
                                          &symbol.info)
                   ? symbol.info.name
                   : "";
    }

    void* library = nullptr;
};

} // namespace

TEST_F(debugHelpLibrary, namesFunctionsAndLinesOfThisProgram) {
    // Starts at 1, so reading 0 below proves the call wrote it.
    std::uint64_t displacement = 1;
    EXPECT_EQ(symbolAt(targetAddress, &displacement), "lookup::target");
    EXPECT_EQ(displacement, 0u);
    // One byte into the function still names it, with displacement 1.
    EXPECT_EQ(symbolAt(targetAddress + 1, &displacement), "lookup::target");
    EXPECT_EQ(displacement, 1u);

    // The function starts on its first line or its body's, as the compiler placed it.
    lineInfo line = {sizeof(lineInfo), 0, nullptr, 0};
    // The displacement is measured from line.address, so their sum must give back targetAddress.
    ASSERT_EQ(dbghelpBinder::SymGetLineFromAddr(getpid(), targetAddress, &displacement, &line), 1);
    EXPECT_EQ(line.fileName, std::string(__FILE__));
    // targetLine is the body's line; the signature's line, one above, is accepted too.
    EXPECT_GE(line.lineNumber, static_cast<std::uint32_t>(lookup::targetLine - 1));
    EXPECT_LE(line.lineNumber, static_cast<std::uint32_t>(lookup::targetLine));
    EXPECT_EQ(line.address + displacement, targetAddress);

    dbghelpBinder::SymSetOptions(symoptDeferredLoads);
    // With symoptUndname dropped, the same address gives the mangled name.
    EXPECT_EQ(symbolAt(targetAddress), "_ZN6lookup6targetEi") << "decorated without the option";
}

// A stack address lies in no module, so each lookup fails with 0 or null, while a code address
// still gets a function table entry.
TEST_F(debugHelpLibrary, failsForAddressesOutsideEveryModule) {
    int onTheStack = 0;
    const std::uint64_t stack = reinterpret_cast<std::uint64_t>(&onTheStack);
    EXPECT_EQ(symbolAt(stack), "");
    lineInfo line = {sizeof(lineInfo), 0, nullptr, 0};
    std::uint64_t displacement;
    EXPECT_EQ(dbghelpBinder::SymGetLineFromAddr(getpid(), stack, &displacement, &line), 0);
    EXPECT_EQ(dbghelpBinder::SymGetModuleBase(getpid(), stack), 0u);
    EXPECT_EQ(dbghelpBinder::SymFunctionTableAccess(getpid(), stack), nullptr);
    EXPECT_NE(dbghelpBinder::SymFunctionTableAccess(getpid(), targetAddress), nullptr);
}

TEST_F(debugHelpLibrary, walksItsCallersStack) {
    std::vector<std::uint64_t> pcs = lookup::walkHere();
    std::vector<std::string> names;
    for (std::uint64_t pc : pcs) {
        // pc - 1 lands inside the call instruction; the return address itself can fall in the next
        // function when a call ends one.
        names.push_back(symbolAt(pc - 1));
    }
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "lookup::walkHere");
    EXPECT_EQ(names[1], "debugHelpLibrary_walksItsCallersStack_Test::TestBody");
    // main may sit at any depth past the test body, behind gtest's frames.
    EXPECT_NE(std::find(names.begin(), names.end(), "main"), names.end());
}

TEST_F(debugHelpLibrary, listsModulesSymbolsSourceFilesAndLines) {
    // The first enumerated module must be the running program, named by its resolved path.
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    struct module {
        std::string name;
        std::uint64_t base, size;
    };
    std::vector<module> modules;
    ASSERT_EQ(dbghelpBinder::EnumerateLoadedModules(
                  getpid(),
                  [](const char* name, std::uint64_t base, std::uint64_t size, void* into) {
                      static_cast<std::vector<module>*>(into)->push_back({name, base, size});
                      return 1;
                  },
                  &modules),
              1);
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules[0].name, program);
    const std::uint64_t base = dbghelpBinder::SymGetModuleBase(getpid(), targetAddress);
    // SymGetModuleBase must agree with the enumeration, and target must lie within that module's
    // size.
    EXPECT_EQ(base, modules[0].base);
    EXPECT_LT(targetAddress - base, modules[0].size);

    std::vector<std::pair<std::string, std::uint64_t>> symbols;
    auto collectSymbols = [](const symbolInfo* symbol, void* into) {
        static_cast<decltype(symbols)*>(into)->emplace_back(symbol->name, symbol->address);
        return 1;
    };
    // '*' and '?' are wildcards; "tar?et" must match exactly lookup::target, at its own address.
    ASSERT_EQ(dbghelpBinder::SymEnumSymbols(getpid(), base, "*::tar?et", collectSymbols, &symbols),
              1);
    EXPECT_EQ(symbols, (decltype(symbols){{"lookup::target", targetAddress}}));
    symbols.clear();
    // With base 0, SymEnumSymbols searches the module SymSetContext chose, here the one holding
    // target.
    ASSERT_EQ(dbghelpBinder::SymSetContext(getpid(), targetAddress), 1);
    ASSERT_EQ(dbghelpBinder::SymEnumSymbols(getpid(), 0, "*::tar?et", collectSymbols, &symbols), 1);
    EXPECT_EQ(symbols.size(), 1u) << "the module of the context";

    std::vector<std::string> files;
    ASSERT_EQ(dbghelpBinder::SymEnumSourceFiles(
                  getpid(), base, "*/debugHelpLibraryTest.cpp",
                  [](const char* name, void* into) {
                      static_cast<std::vector<std::string>*>(into)->push_back(name);
                      return 1;
                  },
                  &files),
              1);
    EXPECT_EQ(files, std::vector<std::string>{__FILE__});

    std::vector<lineInfo> lines;
    ASSERT_EQ(dbghelpBinder::SymEnumSourceLines(
                  getpid(), base, __FILE__,
                  [](const lineInfo* line, void* into) {
                      static_cast<std::vector<lineInfo>*>(into)->push_back(*line);
                      return 1;
                  },
                  &lines),
              1);
    // A line record for the body line is looked up forward, then its address must map back to that
    // line with displacement 0 and to lookup::target.
    auto body = std::find_if(lines.begin(), lines.end(),
                             [](const lineInfo& l) { return l.lineNumber == lookup::targetLine; });
    ASSERT_NE(body, lines.end());
    EXPECT_EQ(body->fileName, std::string(__FILE__));
    lineInfo again = {sizeof(lineInfo), 0, nullptr, 0};
    std::uint64_t displacement = 1;
    ASSERT_EQ(dbghelpBinder::SymGetLineFromAddr(getpid(), body->address, &displacement, &again), 1);
    EXPECT_EQ(again.lineNumber, static_cast<std::uint32_t>(lookup::targetLine));
    EXPECT_EQ(displacement, 0u);
    EXPECT_EQ(symbolAt(body->address), "lookup::target");
}

TEST_F(debugHelpLibrary, loadsAModuleFileAtItsBase) {
    // Loading the probe maps it, so an address inside it yields its base.
    void* probe = dlopen(QV_CODE_MODULE_PROBE, RTLD_NOW);
    ASSERT_NE(probe, nullptr);
    const std::uint64_t inside =
        reinterpret_cast<std::uint64_t>(dlsym(probe, "codeModulePathSeenByLibrary"));
    const std::uint64_t base = dbghelpBinder::SymGetModuleBase(getpid(), inside);
    ASSERT_NE(base, 0u);
    // Loading the file at its existing base returns that base and lets its symbols be named; a
    // missing file returns 0.
    EXPECT_EQ(dbghelpBinder::SymLoadModule(getpid(), QV_CODE_MODULE_PROBE, "probe", base, 0), base);
    EXPECT_EQ(symbolAt(inside), "codeModulePathSeenByLibrary");
    EXPECT_EQ(dbghelpBinder::SymLoadModule(getpid(), "/nonexistent/library.so", nullptr, base, 0),
              0u);
    // Closed only after the lookups, while its addresses still map.
    dlclose(probe);
}

TEST_F(debugHelpLibrary, whatItDoesNotDoFailsHonestly) {
    // errno is cleared first, so ENOSYS can only come from the call.
    errno = 0;
    EXPECT_EQ(dbghelpBinder::SymGetTypeInfo(getpid(), 0, 0, 0, nullptr), 0);
    EXPECT_EQ(errno, ENOSYS);
    errno = 0;
    EXPECT_EQ(dbghelpBinder::MiniDumpWriteDump(getpid(), 1, 0), 0);
    EXPECT_EQ(errno, ENOSYS);
    // A second handler fails while SetUp's runs, and one for another pid fails too.
    EXPECT_EQ(dbghelpBinder::SymInitialize(getpid(), nullptr, 0), 0) << "one handler at a time";
    EXPECT_EQ(dbghelpBinder::SymInitialize(getpid() + 1, nullptr, 0), 0);
    EXPECT_EQ(dbghelpBinder::SymCleanup(getpid()), 1);
    EXPECT_EQ(symbolAt(targetAddress), "") << "no handler after cleanup";
    // A second cleanup fails, as no handler is left.
    EXPECT_EQ(dbghelpBinder::SymCleanup(getpid()), 0);
    // Restarted so TearDown's SymCleanup has a handler.
    ASSERT_EQ(dbghelpBinder::SymInitialize(getpid(), QV_BIN_DIR, 1), 1);
}
