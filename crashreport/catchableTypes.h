#pragma once

#include <typeinfo>

typedef void (*catchableTypeVisitor)(const std::type_info& type, const void* object, void* context);

// Visits the types by which a handler can catch a thrown object, in the order of the C++ ABI's
// type information: the thrown type, then its public base classes depth first, each once, with
// the object adjusted to that base's sub-object (through the virtual-base offset where the base
// is virtual). A type that is not a class is visited alone.
void forEachCatchableType(const std::type_info& thrown, const void* object,
                          catchableTypeVisitor visit, void* context);
