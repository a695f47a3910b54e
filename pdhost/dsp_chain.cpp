// The signal side of the bridge: signal inlets, DSP setup on Pd's "dsp", the
// chain as modules see it, and the perform routine.
#include <algorithm>

#include "pdhost/internal.h"

namespace {

// The DSP chain as modules see it; Pd builds the real one.
quor_object chain{pdhost::internal_class(pdhost::Kind::dsp_chain), nullptr};

// The channels Pd gives the inlet in the chain being built: one unless the
// inlet takes multichannel signals.
void *get_num_input_channels(void *, void *box, void *inlet, void *, void *, void *, void *, void *, void *)
{
    const pdhost::ObjectSide *side = pdhost::side(box);
    const auto index = reinterpret_cast<intptr_t>(inlet);
    intptr_t channels = 1;
    if (side != nullptr && side->building && side->channels != nullptr && index >= 0 && index < side->channel_inlets)
        channels = side->channels[index];
    return reinterpret_cast<void *>(channels);
}

} // namespace

namespace pdhost::host {

bool dsp(void *record, int16_t *connections, const int32_t *channels, int32_t inlets, double sample_rate,
         int32_t frames)
{
    // The chain answers its query once Pd's symbols can name it.
    static const bool answers = [] {
        hostbase::add_direct_method(chain.cls, "getnuminputchannels", get_num_input_channels);
        return true;
    }();
    (void)answers;
    auto *x = static_cast<quor_signal_object *>(record);
    ObjectSide *side = pdhost::side(record);
    const MethodObject *m = find_method(x->object.cls, gensym("dsp64"));
    side->perform = nullptr;
    side->user = nullptr;
    if (m == nullptr || inlets < x->signal_inlets) return false;
    // Pd says what a multichannel inlet carries only at DSP setup: the
    // record hears of its channel counts first, as the host tells it of a
    // new count before it sets up DSP again.
    const MethodObject *changed = find_method(x->object.cls, gensym("inputchanged"));
    if ((x->flags & QUOR_SIGNAL_MULTICHANNEL_INLETS) != 0 && changed != nullptr &&
        changed->codes == std::vector<int>{QUOR_ARG_DIRECT})
        for (int32_t k = 1; k < inlets; ++k)
            reinterpret_cast<quor_inputchanged_method>(changed->function)(record, k, channels[k]);
    side->building = true;
    side->channels = channels;
    side->channel_inlets = inlets;
    reinterpret_cast<quor_dsp64_method>(m->function)(record, &chain, connections, sample_rate, frames, 0);
    side->building = false;
    side->channels = nullptr;
    side->channel_inlets = 0;
    return side->perform != nullptr;
}

void perform(void *record, sample **ins, int32_t inlets, sample *out, int32_t frames)
{
    ObjectSide *side = pdhost::side(record);
    if (side->perform == nullptr) {
        std::fill(out, out + frames, sample{0});
        return;
    }
    side->perform(record, &chain, ins, inlets, &out, 1, frames, 0, side->user);
}

} // namespace pdhost::host

extern "C" void z_dsp_setup(quor_signal_object *x, int32_t signal_inlets)
{
    pdhost::ObjectSide *side = pdhost::side(x);
    if (side == nullptr) return;
    x->signal_inlets = signal_inlets;
    pdhost::pd::add_signal_inlets(side->box, signal_inlets);
}

// Pd runs the perform routine on the thread that frees the box, and takes a
// box out of its chain when the box is deleted; from here on the bridge's
// routine writes silence in case the chain still holds it.
extern "C" void z_dsp_free(quor_signal_object *x)
{
    if (pdhost::ObjectSide *side = pdhost::side(x)) side->perform = nullptr;
}

namespace {

quor_error add_perform(quor_dsp_chain *c, void *x, pdhost::Perform perform, void *user)
{
    pdhost::ObjectSide *side = pdhost::side(x);
    if (c != &chain || side == nullptr || !side->building || perform == nullptr) return QUOR_ERR_INVALID_PTR;
    side->perform = perform;
    side->user = user;
    return QUOR_ERR_NONE;
}

} // namespace

// Only the routine that takes Pd's own vectors: a module built for the other
// sample type fails to link rather than run converted.
#if PDHOST_SAMPLE_BITS == 64
extern "C" quor_error dsp_add64(quor_dsp_chain *c, void *x, quor_perform64 perform, int32_t, void *user)
{
    return add_perform(c, x, perform, user);
}
#else
extern "C" quor_error dsp_add32(quor_dsp_chain *c, void *x, quor_perform32 perform, int32_t, void *user)
{
    return add_perform(c, x, perform, user);
}
#endif

extern "C" quor_int sys_getdspstate(void)
{
    return pdhost::pd::dsp_state() != 0 ? 1 : 0;
}
