/*
 * Answers symbol, source line and enumeration queries against the session that symbolHandler
 * holds. Each entry point first checks that a session exists and that the pid is the caller's own,
 * then finds the module through symbolHandler::moduleAt, which may report the process again on a
 * miss. SymFromAddr and SymGetLineFromAddr resolve one address. SymEnumSymbols walks a module's
 * symbol table, and the two source enumerations walk its compilation units through forEachUnit.
 * Failures return 0 with errno set; SymGetTypeInfo always does.
 */
#include "crashreport/dbghelp/ownProcess.h"
#include "crashreport/dbghelp/symbolHandler.h"
#include "crashreport/dbghelp/undecoratedName.h"
#include "crashreport/debugHelp.h"

#include <cerrno>
#include <cstring>
#include <elfutils/libdw.h>
#include <fnmatch.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The caller's record must declare exactly this build's struct size; callers pass 0 for a null
// record, so a null record also ends in EINVAL.
bool usable(pid_t process, const void* record, std::uint32_t size, std::uint32_t expected) {
    if (symbolHandler::session() == nullptr || process != ownProcess()) {
        errno = symbolHandler::session() == nullptr ? EINVAL : ESRCH;
        return false;
    }
    if (record == nullptr || size != expected) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Writes at most maxNameLength characters plus the terminator. Example: maxNameLength 3 and "main"
// give "mai" with nameLength 3.
void nameInto(const char* name, symbolInfo& symbol) {
    std::size_t room = std::size_t(symbol.maxNameLength) + 1;
    if (symbolHandler::options() & symoptUndname) {
        undecoratedName(name, symbol.name, room);
    } else {
        // strncpy leaves no terminator when it truncates, hence the next line.
        std::strncpy(symbol.name, name, room - 1);
        symbol.name[room - 1] = '\0';
    }
    // The length after truncation or undecoration, not that of the raw name.
    symbol.nameLength = static_cast<std::uint32_t>(std::strlen(symbol.name));
}

std::uint64_t moduleStart(Dwfl_Module* module) {
    Dwarf_Addr start = 0;
    dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
    return start;
}

// The module at base, or the one of the context address for base 0.
Dwfl_Module* moduleAtBase(pid_t process, std::uint64_t base) {
    if (symbolHandler::session() == nullptr || process != ownProcess()) {
        errno = symbolHandler::session() == nullptr ? EINVAL : ESRCH;
        return nullptr;
    }
    // Any address inside the module finds it, not only its start.
    Dwfl_Module* module =
        symbolHandler::moduleAt(base != 0 ? base : symbolHandler::contextAddress());
    if (module == nullptr) {
        errno = ENOENT;
    }
    return module;
}

// A null mask matches everything; with no flags, "*" also matches across "/" in paths.
bool matches(const char* mask, const char* name) {
    return mask == nullptr || fnmatch(mask, name, 0) == 0;
}

// Calls visit with every compilation unit of the module's debugging data; false without any.
template <class Visit> bool forEachUnit(Dwfl_Module* module, Dwarf_Addr& bias, Visit visit) {
    // Loads the debugging data on first use, which is where deferred loads are paid for.
    Dwarf* dwarf = dwfl_module_getdwarf(module, &bias);
    if (dwarf == nullptr) {
        errno = ENOENT;
        return false;
    }
    Dwarf_Off offset = 0;
    Dwarf_Off next;
    std::size_t headerSize;
    // Each header gives the next unit's offset; the unit's own entry lies headerSize bytes past
    // the header start. A unit whose entry can't be read is skipped, and true is returned even
    // with no units or after visit stops.
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) != nullptr && !visit(unit)) {
            break;
        }
        offset = next;
    }
    return true;
}

} // namespace

extern "C" int SymFromAddr(pid_t process, std::uint64_t address, std::uint64_t* displacement,
                           symbolInfo* symbol) {
    if (!usable(process, symbol, symbol != nullptr ? symbol->sizeOfStruct : 0,
                sizeof(symbolInfo))) {
        return 0;
    }
    Dwfl_Module* module = symbolHandler::moduleAt(address);
    GElf_Off offset = 0;
    GElf_Sym found;
    // The name comes back with the address's offset from the symbol's start. Example: symbol at
    // 0x401000 and address 0x401010 give offset 0x10, so address 0x401000 and displacement 0x10.
    const char* name = module != nullptr ? dwfl_module_addrinfo(module, address, &offset, &found,
                                                                nullptr, nullptr, nullptr)
                                         : nullptr;
    if (name == nullptr || *name == '\0') {
        errno = ENOENT;
        return 0;
    }
    symbol->address = address - offset;
    symbol->size = found.st_size;
    // The module's lowest address, not its bias.
    symbol->moduleBase = moduleStart(module);
    nameInto(name, *symbol);
    if (displacement != nullptr) {
        *displacement = offset;
    }
    return 1;
}

extern "C" int SymGetLineFromAddr(pid_t process, std::uint64_t address, std::uint64_t* displacement,
                                  lineInfo* line) {
    if (!usable(process, line, line != nullptr ? line->sizeOfStruct : 0, sizeof(lineInfo))) {
        return 0;
    }
    Dwfl_Module* module = symbolHandler::moduleAt(address);
    Dwfl_Line* found = module != nullptr ? dwfl_module_getsrc(module, address) : nullptr;
    Dwarf_Addr lineAddress = 0;
    int lineNumber = 0;
    const char* file = found != nullptr ? dwfl_lineinfo(found, &lineAddress, &lineNumber, nullptr,
                                                        nullptr, nullptr)
                                        : nullptr;
    // A row without a line number counts as no answer.
    if (file == nullptr || lineNumber <= 0) {
        errno = ENOENT;
        return 0;
    }
    // The pointer itself is stored, not a copy of the text.
    line->fileName = file;
    line->lineNumber = static_cast<std::uint32_t>(lineNumber);
    line->address = lineAddress;
    if (displacement != nullptr) {
        *displacement = address - lineAddress;
    }
    return 1;
}

// Every matching symbol lands in the same buffer, so a callback must copy what it keeps. A
// callback returning 0 stops the walk; 1 is returned even when nothing matched.
extern "C" int SymEnumSymbols(pid_t process, std::uint64_t moduleBase, const char* mask,
                              enumerateSymbolsCallback callback, void* userContext) {
    Dwfl_Module* module = moduleAtBase(process, moduleBase);
    if (module == nullptr) {
        return 0;
    }
    int count = dwfl_module_getsymtab(module);
    if (count < 0) {
        errno = ENOENT;
        return 0;
    }
    constexpr std::uint32_t nameRoom = 2000;
    // Room for nameRoom name bytes past the record itself.
    std::vector<char> storage(sizeof(symbolInfo) + nameRoom);
    symbolInfo& symbol = *reinterpret_cast<symbolInfo*>(storage.data());
    // Entry 0 of an ELF symbol table is the null symbol, hence the start at 1.
    for (int i = 1; i < count; ++i) {
        GElf_Sym entry;
        GElf_Addr address;
        const char* name =
            dwfl_module_getsym_info(module, i, &entry, &address, nullptr, nullptr, nullptr);
        int type = GELF_ST_TYPE(entry.st_info);
        // Undefined entries are imports defined elsewhere; only functions and data objects are
        // reported.
        if (name == nullptr || *name == '\0' || entry.st_shndx == SHN_UNDEF ||
            (type != STT_FUNC && type != STT_OBJECT)) {
            continue;
        }
        // Every field is set again for each symbol so nothing carries over from the one before.
        symbol = {sizeof(symbolInfo), address, entry.st_size, moduleStart(module), 0, nameRoom, {}};
        nameInto(name, symbol);
        // The mask is tested against the name after undecoration, when that option is on.
        if (matches(mask, symbol.name) && !callback(&symbol, userContext)) {
            break;
        }
    }
    return 1;
}

extern "C" int SymGetTypeInfo(pid_t, std::uint64_t, std::uint32_t, int, void*) {
    errno = ENOSYS;
    return 0;
}

// Only absolute file names are reported, each once across all units. going is shared by both
// loops, so a callback returning 0 ends the whole walk. Returns 0 without a module or debugging
// data.
extern "C" int SymEnumSourceFiles(pid_t process, std::uint64_t moduleBase, const char* mask,
                                  enumerateSourceFilesCallback callback, void* userContext) {
    Dwfl_Module* module = moduleAtBase(process, moduleBase);
    Dwarf_Addr bias;
    std::set<std::string> seen;
    bool going = true;
    return module != nullptr && forEachUnit(module, bias, [&](Dwarf_Die& unit) {
               Dwarf_Files* files;
               std::size_t count;
               if (dwarf_getsrcfiles(&unit, &files, &count) != 0) {
                   return true;
               }
               for (std::size_t i = 0; i < count && going; ++i) {
                   const char* name = dwarf_filesrc(files, i, nullptr, nullptr);
                   if (name != nullptr && name[0] == '/' && matches(mask, name) &&
                       seen.insert(name).second) {
                       going = callback(name, userContext) != 0;
                   }
               }
               return going;
           });
}

extern "C" int SymEnumSourceLines(pid_t process, std::uint64_t moduleBase, const char* fileName,
                                  enumerateSourceLinesCallback callback, void* userContext) {
    Dwfl_Module* module = moduleAtBase(process, moduleBase);
    Dwarf_Addr bias = 0;
    bool going = true;
    return module != nullptr && forEachUnit(module, bias, [&](Dwarf_Die& unit) {
               Dwarf_Lines* lines;
               std::size_t count;
               if (dwarf_getsrclines(&unit, &lines, &count) != 0) {
                   return true;
               }
               // A null fileName reports lines of every file; otherwise the name must equal the
               // line table's exactly.
               for (std::size_t i = 0; i < count && going; ++i) {
                   Dwarf_Line* entry = dwarf_onesrcline(lines, i);
                   bool end = false;
                   int number = 0;
                   Dwarf_Addr address = 0;
                   const char* file = dwarf_linesrc(entry, nullptr, nullptr);
                   // An end-of-sequence row marks the address past a sequence's last instruction,
                   // not a line of code.
                   if (file == nullptr || dwarf_lineendsequence(entry, &end) != 0 || end ||
                       (fileName != nullptr && std::strcmp(file, fileName) != 0) ||
                       dwarf_lineno(entry, &number) != 0 || dwarf_lineaddr(entry, &address) != 0) {
                       continue;
                   }
                   // The bias turns the table's address into a run-time one: 0x1130 with bias
                   // 0x7f0000000000 gives 0x7f0000001130.
                   lineInfo line = {sizeof(lineInfo), static_cast<std::uint32_t>(number), file,
                                    address + bias};
                   going = callback(&line, userContext) != 0;
               }
               return going;
           });
}
