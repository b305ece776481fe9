#pragma once

#include <dlfcn.h>

// A function of the GTK, ATK or GLib libraries under the toolkit, for what the toolkit does not
// offer: looked up in what the toolkit has loaded, so that the programs need no GTK headers to
// build (only ATK's, for what its objects tell: see cellUsability.h). Null where the toolkit does
// not run on GTK; callers then keep to what the toolkit does.
template <class F> F gtkFunction(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
