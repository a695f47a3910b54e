// The audio side: the perform routines and what they call.
//
// Everything here runs on the host's audio thread, or is called from setup/
// while no perform routine of the instance runs. It follows the real-time
// rules: it allocates nothing, takes no lock, makes no blocking call and
// calls no host function. The linker holds the last rule: this side builds
// into a library of its own that does not link the host's libraries.
//
// It owns the ramp slots, the list of the ramping ones, audio_selected and
// the signal routine's memory (lanepick.h), and takes selection changes only
// from the hand-over's audio end.
//
// The selectable inputs are those that the host delivered and that have a
// slot: inputs 1 .. selectable, slots 0 .. selectable - 1.
#pragma once

#include "lanepick/lanepick.h"

// Marks a function of the audio side as one that must not block: clang
// checks its body with -Wfunction-effects, and RealtimeSanitizer stops the
// program when it allocates, locks or makes a blocking call at run time.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define LANEPICK_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef LANEPICK_NONBLOCKING
#define LANEPICK_NONBLOCKING
#endif

// The hand-over's audio end, as the audio side calls it. [audio-thread]
bool lanepick_handover_pop(lanepick_handover *h, lanepick_command *out) LANEPICK_NONBLOCKING;

// Starts the two ramps of a change from old to new over length samples,
// from wherever their gains stand. Slots past num_inputs are left alone.
// [audio-thread]
void lanepick_start_crossfade(lanepick_object *x, int32_t old_selection, int32_t new_selection,
                              int32_t length) LANEPICK_NONBLOCKING;

// Advances every ramping slot among the selectable ones by one sample and
// writes the weighted sum of their inputs to *out; false, and nothing
// written, when no slot ramps. No perform routine calls it: they mix whole
// runs with lanepick_mix_run, whose one-sample case this is. It stays in the
// library as the per-sample step for the suites, which check the crossfade
// rule with it sample by sample against worked tables. [audio-thread]
bool lanepick_mix_ramps(lanepick_object *x, double **ins, int32_t input_count, int32_t i,
                        double *out) LANEPICK_NONBLOCKING;

// Mixes samples from .. from + frames - 1 of the ramping selectable slots,
// slot k weighing inputs[k], into out[0], out[1], ... until the frames are
// done or no selectable slot ramps; returns the samples written. Each slot
// weighs by its gain, or by the gain's equal-power shaping. out may lie in
// any of the inputs. Float samples are mixed in double and each sum rounded
// once, so they give the double mix of the same values, rounded.
// [audio-thread]
int32_t lanepick_mix_run(lanepick_object *x, const double *const *inputs, int32_t selectable, int32_t from,
                         int32_t frames, bool equal_power, double *out) LANEPICK_NONBLOCKING;
int32_t lanepick_mix_run(lanepick_object *x, const float *const *inputs, int32_t selectable, int32_t from,
                         int32_t frames, bool equal_power, float *out) LANEPICK_NONBLOCKING;

// Points the list of ramping slots into the slots' block and lists every
// ramping slot among the first num_inputs, after the slots were made or
// written directly. [message-thread & audio-idle]
void lanepick_list_ramping(lanepick_object *x);

// Takes a block of slot_count slots that setup/ resized with the host's
// allocator from the block at ramps: clears the slots added, lists the
// ramping ones and keeps audio_selected and last_lane within slot_count. The
// caller then sets num_inputs to slot_count. [message-thread & audio-idle]
void lanepick_resize_slots(lanepick_object *x, lanepick_ramp *ramps, int32_t slot_count);

// DSP setup: hands what is heard from the routine previous to the routine
// next (LANEPICK_*_ROUTINE), after samples_per_ms is set, so that a setup
// changes the output only by a crossfade. [message-thread & audio-idle]
void lanepick_take_over(lanepick_object *x, int8_t previous, int8_t next);

// Takes the changes handed over so far, in order, into audio_selected,
// starting their crossfades when crossfades is set. setup/ also settles them
// so, with crossfades, before the slots or the perform routine change.
// [audio-thread]
void lanepick_take_pending(lanepick_object *x, bool crossfades) LANEPICK_NONBLOCKING;

// Selection by messages: the selection handed over, or while slots ramp the
// sum of the ramping inputs weighted by their gains. [audio-thread]
void lanepick_perform_control(lanepick_object *x, quor_dsp_chain *chain, double **ins, int32_t input_count,
                              double **outs, int32_t output_count, int32_t frames, int32_t flags,
                              void *user) LANEPICK_NONBLOCKING;

// Selection by the control signal, sample by sample, with step mode.
// [audio-thread]
void lanepick_perform_signal(lanepick_object *x, quor_dsp_chain *chain, double **ins, int32_t input_count,
                             double **outs, int32_t output_count, int32_t frames, int32_t flags,
                             void *user) LANEPICK_NONBLOCKING;

// The two routines with the host's own signatures, as DSP setup hands them
// to the chain: quor_perform64, and quor_perform32 for hosts whose vectors
// are floats. The float routines compute in double and round each output
// sample once: the double routine's output on the same values, rounded.
// [audio-thread]
void lanepick_perform_control64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                                int32_t output_count, int32_t frames, int32_t flags, void *user) LANEPICK_NONBLOCKING;
void lanepick_perform_signal64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user) LANEPICK_NONBLOCKING;
void lanepick_perform_control32(void *x, quor_dsp_chain *chain, float **ins, int32_t input_count, float **outs,
                                int32_t output_count, int32_t frames, int32_t flags, void *user) LANEPICK_NONBLOCKING;
void lanepick_perform_signal32(void *x, quor_dsp_chain *chain, float **ins, int32_t input_count, float **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user) LANEPICK_NONBLOCKING;
