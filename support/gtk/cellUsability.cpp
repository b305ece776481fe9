#include "support/gtk/cellUsability.h"

#include <atk/atk.h>

namespace {

// On a marked cell; and, on each class whose states are corrected, the states it had before.
const char* const unusableMark = "qv-unusable";
const char* const ownStatesMark = "qv-own-states";

using statesFunction = AtkStateSet* (*)(AtkObject*);

// The class whose states a call of correctedStates on this thread is asking for. A class's own
// function may ask its base class's, which may be corrected too: that call goes on from there.
thread_local GType asking = 0;

// The states of a class before they were corrected, found on that class or on the class it
// derives from (a class made later copies its base's functions).
statesFunction ownStates(GType from, GType& foundOn) {
    const GQuark mark = g_quark_from_static_string(ownStatesMark);
    for (GType type = from; type != 0; type = g_type_parent(type)) {
        if (void* found = g_type_get_qdata(type, mark)) {
            foundOn = type;
            return reinterpret_cast<statesFunction>(found);
        }
    }
    return nullptr;
}

AtkStateSet* correctedStates(AtkObject* cell) {
    const GType outer = asking;
    GType foundOn = 0;
    statesFunction own =
        ownStates(outer != 0 ? g_type_parent(outer) : G_OBJECT_TYPE(cell), foundOn);
    asking = foundOn;
    AtkStateSet* states = own != nullptr ? own(cell) : atk_state_set_new();
    asking = outer;
    if (states != nullptr && g_object_get_data(G_OBJECT(cell), unusableMark) != nullptr) {
        atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
        atk_state_set_remove_state(states, ATK_STATE_ENABLED);
    }
    return states;
}

} // namespace

void setCellUsable(void* cell, bool usable) {
    if (cell == nullptr || !ATK_IS_OBJECT(cell)) {
        return;
    }
    auto* object = ATK_OBJECT(cell);
    g_object_set_data(G_OBJECT(object), unusableMark, usable ? nullptr : object);
    // The class of the cell learns to ask, once: its other cells are left as GTK tells them.
    AtkObjectClass* type = ATK_OBJECT_GET_CLASS(object);
    if (!usable && type->ref_state_set != correctedStates) {
        g_type_set_qdata(G_OBJECT_TYPE(object), g_quark_from_static_string(ownStatesMark),
                         reinterpret_cast<void*>(type->ref_state_set));
        type->ref_state_set = correctedStates;
    }
}
