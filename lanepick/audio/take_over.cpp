// What a perform routine starts from when DSP setup puts it in the chain.
#include "lanepick/audio/audio.h"

// Hosts set DSP up again while audio runs, whenever a signal cord anywhere
// changes. Such a setup must change what is heard only by a crossfade, and
// must leave no slot ramping to a gain that the routine in charge will not
// keep. So:
// - The same routine again changes nothing. The signal routine keeps its
//   last selection and control value: a steady control goes on selecting
//   the same input, and a step does not advance.
// - A change of routine crossfades over the ramp time from what is heard to
//   the message selection: every ramping slot starts its ramp again from
//   where its gain stands, to 1 for the message selection's slot and to 0
//   for the others; with no slot ramping, the input last heard fades out
//   and the message selection fades in. The output is then one linear
//   crossfade from the mix as it stood to the selection, however many
//   slots ramped, all ending together.
// - The signal routine, taking over, starts from the message selection as
//   its previous selection and from 0 as its previous control value, so its
//   first sample crossfades from there.
// The first setup has nothing heard to go on from: the signal routine takes
// input 1 as its previous selection and 0 as its previous control value.
// No sample leaves that state behind (a control value stored as 0 selects
// nothing), so a setup that finds it comes before the signal routine was
// heard, and what was heard is the message selection.
void lanepick_take_over(lanepick_object *x, int8_t previous, int8_t next)
{
    if (next == previous) return;
    const int32_t selection = x->audio_selected;
    if (previous != LANEPICK_NO_ROUTINE) {
        const bool signal_heard = previous == LANEPICK_SIGNAL_ROUTINE && (x->last_lane != 0 || x->last_control != 0);
        const int32_t heard = signal_heard ? x->last_lane + 1 : selection;
        const int32_t length = lanepick_ramp_length(x->samples_per_ms, lanepick_ramptime(x));
        const bool ramping = x->ramping_count != 0;
        for (int32_t k = 0; k < x->num_inputs; ++k)
            if (x->ramps[k].steps_left != 0 && k != selection - 1) lanepick_start_crossfade(x, k + 1, 0, length);
        lanepick_start_crossfade(x, ramping ? 0 : heard, selection, length);
    }
    if (next == LANEPICK_SIGNAL_ROUTINE) {
        x->last_lane = previous == LANEPICK_NO_ROUTINE ? 0 : selection - 1;
        x->last_control = 0;
    }
}
