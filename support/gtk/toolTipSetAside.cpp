#include "support/gtk/toolTipSetAside.h"

#include "support/gtk/gtkFunction.h"

#include <wx/window.h>

toolTipSetAside::toolTipSetAside(wxWindow* w) : window(w), tip(w->GetToolTipText()) {
    if (tip.empty()) {
        return;
    }
    window->UnsetToolTip();
    // GTK hides a tooltip that no longer belongs to its window only on the next turn of the event
    // loop, when a box may already be up: asked again now, it hides it at once.
    if (auto askAgain = gtkFunction<void (*)(void*)>("gtk_widget_trigger_tooltip_query")) {
        askAgain(window->GetHandle());
    }
}

toolTipSetAside::~toolTipSetAside() {
    if (!tip.empty()) {
        window->SetToolTip(tip);
    }
}
