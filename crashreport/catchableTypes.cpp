/*
 * Hands a visitor every type by which a handler could catch a thrown object, each with the object
 * pointer adjusted to that type's sub-object, by walking the C++ ABI's type information.
 * forEachCatchableType starts the walk. visitClass records each class before visiting it and then
 * recurses into its bases, both single and multiple inheritance, skipping non-public bases. A base
 * reached twice, as through a diamond, is therefore visited only once.
 */
#include "crashreport/catchableTypes.h"

#include <cstddef>
#include <cxxabi.h>

namespace {

struct walk {
    catchableTypeVisitor visit;
    void* context;
    // The classes visited so far; a hierarchy deeper than this is cut short.
    const std::type_info* seen[64];
    std::size_t count;
};

bool alreadySeen(walk& w, const std::type_info& type) {
    for (std::size_t i = 0; i < w.count; ++i) {
        if (*w.seen[i] == type) {
            return true;
        }
    }
    return false;
}

// The value at offsetInTable bytes from the start of the object's virtual table is the
// displacement to add to the object's own address.
const void* virtualBase(const void* object, std::ptrdiff_t offsetInTable) {
    // The object's virtual table holds, at this offset, where the virtual base lies.
    const char* table = *static_cast<const char* const*>(object);
    std::ptrdiff_t delta = *reinterpret_cast<const std::ptrdiff_t*>(table + offsetInTable);
    return static_cast<const char*>(object) + delta;
}

void visitClass(walk& w, const std::type_info& type, const void* object) {
    // Stops at a type already visited, or once all 64 slots are full. Because a type is recorded
    // before its bases are walked, a cycle or a shared base cannot recurse without end.
    if (alreadySeen(w, type) || w.count == sizeof w.seen / sizeof w.seen[0]) {
        return;
    }
    w.seen[w.count++] = &type;
    w.visit(type, object, w.context);
    // A class whose type information is neither the single-base nor the multiple-base kind has no
    // bases, so the walk ends with it.
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        visitClass(w, *single->__base_type, object);
    } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            const abi::__base_class_type_info& base = multiple->__base_info[i];
            if (!base.__is_public_p()) {
                continue;
            }
            const void* sub = base.__is_virtual_p()
                                  ? virtualBase(object, base.__offset())
                                  : static_cast<const char*>(object) + base.__offset();
            visitClass(w, *base.__base_type, sub);
        }
    }
}

} // namespace

void forEachCatchableType(const std::type_info& thrown, const void* object,
                          catchableTypeVisitor visit, void* context) {
    walk w = {visit, context, {}, 0};
    if (dynamic_cast<const abi::__class_type_info*>(&thrown) != nullptr) {
        visitClass(w, thrown, object);
    } else {
        visit(thrown, object, context);
    }
}
