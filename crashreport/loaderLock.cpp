/*
 * Runs body inside dl_iterate_phdr's first visitor call, returning 1 to end iteration; when no
 * module is visited, body runs directly instead.
 */
#include "crashreport/loaderLock.h"

#include <link.h>

namespace {

struct call {
    void (*body)(void*);
    void* context;
    bool ran;
};

int runOnce(dl_phdr_info*, size_t, void* data) {
    call& c = *static_cast<call*>(data);
    c.body(c.context);
    c.ran = true;
    return 1;
}

} // namespace

void runWithLoaderLock(void (*body)(void*), void* context) {
    call c = {body, context, false};
    dl_iterate_phdr(&runOnce, &c);
    if (!c.ran) {
        body(context);
    }
}
