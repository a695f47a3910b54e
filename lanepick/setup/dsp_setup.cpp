// Joining the DSP chain.
#include <cstdint>

#include "lanepick/audio/audio.h"
#include "lanepick/setup/setup.h"

void lanepick_dsp64(lanepick_object *x, quor_dsp_chain *chain, int16_t *connections, double sample_rate, int32_t,
                    int32_t)
{
    const bool signal = connections[0] != 0;
    int32_t offset = 1;
    if (signal && x->is_multichannel) {
        void *answer = object_method_imp(chain, gensym("getnuminputchannels"), x, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        offset = static_cast<int32_t>(reinterpret_cast<intptr_t>(answer));
        // The control inlet always delivers at least its first vector.
        if (offset < 1) offset = 1;
    }
    {
        // No perform routine runs now: settle what the old chain left pending,
        // so that the new routine starts from the selection the user last
        // made. Under the lock that the kind of control is set in: a change
        // made before is settled here as the old setup decided it, and one
        // made after is decided by the new setup.
        lanepick_producer_guard guard(&x->handover);
        lanepick_take_pending(x, true);
        x->control_is_signal = signal ? 1 : 0;
        x->samples_per_ms = sample_rate * 0.001;
    }
    x->input_offset = offset;
#ifdef QUOR_FLOAT_VECTORS
    dsp_add32(chain, x, signal ? lanepick_perform_signal32 : lanepick_perform_control32, 0, nullptr);
#else
    dsp_add64(chain, x, signal ? lanepick_perform_signal64 : lanepick_perform_control64, 0, nullptr);
#endif
    const int8_t previous = x->routine;
    x->routine = signal ? LANEPICK_SIGNAL_ROUTINE : LANEPICK_MESSAGE_ROUTINE;
    lanepick_take_over(x, previous, x->routine);
}
