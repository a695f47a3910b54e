// The selection messages and the select step they share.
#include <cmath>

#include "lanepick/message/message.h"
#include "lanepick/module.h"

namespace {

// How the audio thread is to take a change made now: with a crossfade of the
// current ramp length, or at once without touching the slots. The caller
// holds the producer lock, under which DSP setup writes the fields read here.
int32_t change_length(lanepick_object *x)
{
    if (sys_getdspstate() == 0) return LANEPICK_NO_CROSSFADE;
    const double ramptime = lanepick_ramptime(x);
    if (ramptime == 0.0 || std::isnan(ramptime)) return LANEPICK_NO_CROSSFADE;
    if (x->control_is_signal) return LANEPICK_NO_CROSSFADE;
    return lanepick_ramp_length(x->samples_per_ms, ramptime);
}

} // namespace

void lanepick_select_locked(lanepick_object *x, int64_t value, bool wrap)
{
    if (value < 0)
        value = 0;
    else if (value > x->num_inputs)
        value = wrap ? 1 : x->num_inputs;
    x->selected = static_cast<int32_t>(value);
    lanepick_handover_push(&x->handover, x->selected, change_length(x));
}

void lanepick_select(lanepick_object *x, int32_t value, bool notify, bool wrap)
{
    {
        lanepick_producer_guard guard(&x->handover);
        lanepick_select_locked(x, value, wrap);
    }
    // Outside the lock: the host may answer the notification by asking us back.
    if (notify) lanepick_notify(x);
}

void lanepick_notify(lanepick_object *x)
{
    object_notify(x, sym_connectionschanged, nullptr);
}

int32_t lanepick_selection(lanepick_object *x)
{
    lanepick_producer_guard guard(&x->handover);
    return x->selected;
}

void lanepick_int(lanepick_object *x, quor_int value)
{
    lanepick_select(x, static_cast<int32_t>(value), true, false);
}

void lanepick_float(lanepick_object *x, double value)
{
    lanepick_select(x, lanepick_to_int32(value), true, false);
}

void lanepick_next(lanepick_object *x)
{
    {
        lanepick_producer_guard guard(&x->handover);
        lanepick_select_locked(x, static_cast<int64_t>(x->selected) + 1, true);
    }
    lanepick_notify(x);
}

// "set in out gain": one connection entry as atoms.
void lanepick_set(lanepick_object *x, quor_symbol *, quor_int atom_count, quor_atom *atoms)
{
    if (atom_count < 3) return;
    const auto in = static_cast<int32_t>(atom_getlong(&atoms[0]));
    const auto out = static_cast<int32_t>(atom_getlong(&atoms[1]));
    const double gain = atom_getfloat(&atoms[2]);
    if (out != 0) return;
    lanepick_producer_guard guard(&x->handover);
    if (in >= x->num_inputs) return;
    const bool routed = gain != 0.0 && !std::isnan(gain);
    lanepick_select_locked(x, routed ? static_cast<int64_t>(in) + 1 : 0, false);
}
