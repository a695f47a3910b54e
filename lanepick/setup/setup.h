// Setting an instance up and down: creation and destruction, DSP setup, and
// the variant's channel change.
//
// These write what the audio side owns (lanepick.h), so each runs while no
// perform routine of the instance runs: before the instance joins a DSP
// chain, once it has left it, or when the host sets the chain up.
#pragma once

#include "lanepick/lanepick.h"

// The constructor, as the host calls it with the box's name and creation
// arguments; null when memory runs out. [message-thread & audio-idle]
void *lanepick_new(quor_symbol *name, quor_int atom_count, quor_atom *atoms);

// Takes the instance out of the DSP chain, then frees its slots, with audio
// idle from there on. [message-thread]
void lanepick_free(lanepick_object *x);

// "dsp64": records how the chain feeds the instance and adds the perform
// routine for selection by messages or by a signal. [message-thread & audio-idle]
void lanepick_dsp64(lanepick_object *x, quor_dsp_chain *chain, int16_t *connections, double sample_rate,
                    int32_t max_frames, int32_t flags);

// "inputchanged": the variant's slots follow the channel count of its
// multichannel inlet, and the host is notified. [message-thread & audio-idle]
quor_int lanepick_inputchanged(lanepick_object *x, int32_t index, int32_t channel_count);
