// Creation and destruction of instances.
#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "lanepick/setup/setup.h"

// Builds an instance from its creation arguments and tears it down again. The constructor sets up
// the hand-over, signal inlets, fields and ramp slots before it selects, because the select step
// takes the producer lock and clamps against num_inputs.
void *lanepick_new(quor_symbol *name, quor_int atom_count, quor_atom *atoms)
{
    const bool variant = name == sym_mcs_variant;
    auto *x = static_cast<lanepick_object *>(object_alloc(lanepick_class));
    if (x == nullptr) return nullptr;
    lanepick_handover_init(&x->handover);

    const quor_int plain = attr_args_offset(atom_count, atoms);
    // Host integers count by their low 32 bits.
    int32_t inputs = plain >= 1 ? static_cast<int32_t>(atom_getlong(&atoms[0])) : 1;
    const int32_t initial = plain >= 2 ? static_cast<int32_t>(atom_getlong(&atoms[1])) : 0;
    if (inputs < 1) inputs = 1;
    if (inputs > LANEPICK_MAX_INPUTS) inputs = LANEPICK_MAX_INPUTS;

    if (variant) {
        // The variant has a control inlet and one multichannel inlet whatever the count; otherwise
        // 4 inputs make 5 inlets.
        z_dsp_setup(&x->dsp_header, 2);
        x->dsp_header.flags |= QUOR_SIGNAL_MULTICHANNEL_INLETS;
    } else {
        z_dsp_setup(&x->dsp_header, inputs + 1);
    }
    x->num_inputs = inputs;
    x->ramptime = 0.0;
    x->is_multichannel = variant ? 1 : 0;
    x->stepmode = 0;
    x->ramps = static_cast<lanepick_ramp *>(sysmem_newptrclear(lanepick_slots_size(inputs)));
    if (x->ramps == nullptr) {
        object_free(x); // runs lanepick_free, which undoes z_dsp_setup
        return nullptr;
    }
    lanepick_list_ramping(x);
    x->step_count = 0;
    outlet_new(x, "signal");

    // Runs before the attributes are processed, so ramptime is still 0 and the initial selection
    // gets no crossfade. With 3 inputs, an initial 5 becomes 3.
    lanepick_select(x, initial, true, false);
    attr_args_process(x, atom_count, atoms);
    return x;
}

void lanepick_free(lanepick_object *x)
{
    z_dsp_free(&x->dsp_header); // no perform routine runs over the slots after this
    sysmem_freeptr(x->ramps);
}
