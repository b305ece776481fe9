#pragma once

// Narrow texts are in the process locale's encoding. Sets LC_CTYPE from the environment and
// leaves every other category at "C" so that number formats do not change with the locale. A
// service often starts without any locale in its environment: then "C.UTF-8" is used, so that
// directory names beyond ASCII survive every conversion.
void initNarrowLocale();
