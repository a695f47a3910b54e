// Taking the selection changes that the message side handed over.
#include "lanepick/audio/audio.h"

namespace {

// Each call takes at most what the ring and the mailbox can hold, so a flood
// of messages cannot keep the audio thread here.
constexpr uint32_t most_per_call = LANEPICK_RING_SIZE + 1;

} // namespace

void lanepick_take_pending(lanepick_object *x, bool crossfades)
{
    lanepick_command command;
    for (uint32_t taken = 0; taken < most_per_call && lanepick_handover_pop(&x->handover, &command); ++taken) {
        if (crossfades && command.length != LANEPICK_NO_CROSSFADE)
            lanepick_start_crossfade(x, x->audio_selected, command.selection, command.length);
        x->audio_selected = command.selection;
    }
}
