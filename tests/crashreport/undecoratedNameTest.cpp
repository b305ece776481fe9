/*
 * Checks that undecoratedName writes a symbol's readable, qualified name into a caller's buffer.
 * The innermost function loses its parameters, a symbol version after @@ is dropped, clone
 * suffixes become bracketed notes, and the text is cut to the room given.
 */
#include "crashreport/dbghelp/undecoratedName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Fills a 256-byte buffer and reads it back as a C string, so room must stay at most 256 and
// undecoratedName must leave a terminator within it.
std::string undecorated(const char* name, std::size_t room = 256) {
    char buffer[256];
    undecoratedName(name, buffer, room);
    return buffer;
}

} // namespace

// Only the innermost name loses its parameter list; a function that encloses a local class or
// lambda keeps its full signature, as the _ZZ cases show.
TEST(undecoratedName, keepsTheQualifiedNameOnly) {
    const struct {
        const char* symbol;
        const char* name;
    } cases[] = {
        {"main", "main"},
        {"__libc_start_main@@GLIBC_2.34", "__libc_start_main"},
        {"_ZN5probe16writeThroughNullEv", "probe::writeThroughNull"},
        {"_ZN5probe5crashERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "probe::crash"},
        {"_ZNK5probe4base4pureEv", "probe::base::pure"},
        {"_ZN12_GLOBAL__N_110newHandlerEv", "(anonymous namespace)::newHandler"},
        {"_ZNSt6vectorIiSaIiEE9push_backERKi", "std::vector<int, std::allocator<int> >::push_back"},
        {"_ZN5probe3runIiEEvT_", "probe::run<int>"},
        {"_ZNKSt8functionIFviEEclEi", "std::function<void (int)>::operator()"},
        {"_ZN5probe1alsERKS0_", "probe::a::operator<<"},
        {"_ZN5probe1acvbEv", "probe::a::operator bool"},
        {"_Znwm", "operator new"},
        {"_ZNSt6thread11_State_implINS_8_InvokerISt5tupleIJZ4mainEUlvE_EEEEE6_M_runEv",
         "std::thread::_State_impl<std::thread::_Invoker<std::tuple<main::{lambda()#1}> > "
         ">::_M_run"},
        // The function that holds the address, not the one around it.
        {"_ZZN5probe5crashERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEENK3app6OnInitEv",
         "probe::crash(std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> > const&)::app::OnInit"},
        {"_ZZ4mainENKUlvE_clEv", "main::{lambda()#1}::operator()"},
        {"_ZZN5probe3runIiEEvT_ENKUliE_clEi", "probe::run<int>(int)::{lambda(int)#1}::operator()"},
        {"_ZZN5probe3runIiEEvT_EN5local1fEv", "probe::run<int>(int)::local::f"},
        {"_ZZN5probe1AclEiENKUlvE_clEv", "probe::A::operator()(int)::{lambda()#1}::operator()"},
        {"_ZZN5probe1acvbEvENKUlvE_clEv", "probe::a::operator bool()::{lambda()#1}::operator()"},
        {"_ZZN5probe1alsERKS0_ENKUlvE_clEv",
         "probe::a::operator<<(probe::a const&)::{lambda()#1}::operator()"},
        {"_ZZN12_GLOBAL__N_14workEvENKUlvE_clEv",
         "(anonymous namespace)::work()::{lambda()#1}::operator()"},
        // Split-off and specialised parts count their offsets from their own start.
        {"_Z3fooi.cold", "foo [clone .cold]"},
        {"_Z3fooi.constprop.0", "foo [clone .constprop.0]"},
        {"_ZNK5probe4base4pureEv.part.0.cold", "probe::base::pure [clone .part.0] [clone .cold]"},
    };
    // The symbol goes with each failure, so a broken case shows at once.
    for (const auto& c : cases) {
        EXPECT_EQ(undecorated(c.symbol), c.name) << c.symbol;
    }
}

// Room counts the terminating null: 8 bytes hold the seven characters of probe:: and the null, and
// 3 hold ma.
TEST(undecoratedName, isCutToTheRoomGiven) {
    EXPECT_EQ(undecorated("_ZN5probe16writeThroughNullEv", 8), "probe::");
    EXPECT_EQ(undecorated("main", 3), "ma");
}
