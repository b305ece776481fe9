// Asks for a screen of 1366x768 before main starts the test program's X server; a screen named in
// the environment still wins.

#include <cstdlib>

namespace {

const bool screenSize = setenv("QV_TEST_SCREEN", "1366x768x24", 0) == 0;

} // namespace
