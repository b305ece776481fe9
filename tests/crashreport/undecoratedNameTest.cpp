#include "crashreport/dbghelp/undecoratedName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string undecorated(const char* name, std::size_t room = 256) {
    char buffer[256];
    undecoratedName(name, buffer, room);
    return buffer;
}

} // namespace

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
        {"_Z3fooi.cold", "foo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(undecorated(c.symbol), c.name) << c.symbol;
    }
}

TEST(undecoratedName, isCutToTheRoomGiven) {
    EXPECT_EQ(undecorated("_ZN5probe16writeThroughNullEv", 8), "probe::");
    EXPECT_EQ(undecorated("main", 3), "ma");
}
