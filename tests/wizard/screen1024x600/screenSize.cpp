// Asks for a screen of 1024x600 before main starts the test program's X server; a screen named in
// the environment still wins.

#include <cstdlib>

namespace {

const bool screenSize = setenv("QV_TEST_SCREEN", "1024x600x24", 0) == 0;

} // namespace
