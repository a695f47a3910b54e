// Texts describing the inlets and the outlet.
#include <cstdio>

#include "lanepick/message/message.h"

// Fills the host's text buffer for one inlet or the outlet, and leaves it untouched for other
// kinds. Inlet 0 is the control, so signal inlets share the selection's numbering: with 2
// selected, inlet 2 reads Open and inlet 3 Closed.
void lanepick_assist(lanepick_object *x, void *, int32_t kind, int32_t index, char *text)
{
    if (kind == QUOR_ASSIST_INLET) {
        if (index == 0)
            std::snprintf(text, QUOR_ASSIST_TEXT_SIZE, "(int/signal) Turns Input Off or Routes to Output");
        else if (x->is_multichannel)
            std::snprintf(text, QUOR_ASSIST_TEXT_SIZE, "(multi-channel signal) Inputs");
        else
            std::snprintf(text, QUOR_ASSIST_TEXT_SIZE, "(signal) Input %ld (%s)", static_cast<long>(index),
                          lanepick_selection(x) == index ? "Open" : "Closed");
    } else if (kind == QUOR_ASSIST_OUTLET) {
        std::snprintf(text, QUOR_ASSIST_TEXT_SIZE, "(signal) Output");
    }
}
