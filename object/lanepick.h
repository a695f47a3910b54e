// lanepick~: N signal inputs, one output, and a selection that routes one
// input (or none) to the output, switching at once or crossfading with one
// gain ramp per input. mcs.lanepick~ is the same class taking its inputs as
// the channels of one multichannel inlet.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "host/quor.h"
#include "selection/handover.h"

#if defined(_WIN32)
#define LANEPICK_EXPORT __declspec(dllexport)
#else
#define LANEPICK_EXPORT __attribute__((visibility("default")))
#endif

// ---- State -----------------------------------------------------------------

// One crossfade ramp; owned by the audio thread.
struct lanepick_ramp {
    int32_t steps_left; // samples still to ramp; 0 = idle, never negative
    double increment;   // added to gain after each ramping sample
    double gain;        // weight of the slot's input at its next ramping sample
};

struct lanepick_object {
    quor_signal_object dsp_header;
    int32_t selected;          // the message side's selection: 0 = off, 1..num_inputs
    int32_t num_inputs;        // selectable inputs, and slots in ramps
    int32_t input_offset;      // index of input 1 in the perform input list
    double ramptime;           // milliseconds; the host writes it ("ramptime", "ramp")
    int8_t control_is_signal;  // a signal drove the control inlet at the last DSP setup
    int8_t is_multichannel;    // created as mcs.lanepick~
    int8_t stepmode;           // non-zero: control changes step through the inputs; the host writes it
    double samples_per_ms;     // sample rate * 0.001, from the last DSP setup
    lanepick_ramp *ramps;      // num_inputs slots; slot k belongs to input k + 1
    int32_t last_lane;         // signal control: selection at the last sample, minus one
    int32_t last_control;      // signal control: control value at the last sample, as stored
    int32_t step_count;        // step mode: the input reached, 0 = off
    int32_t audio_selected;    // the selection in effect on the audio thread
    lanepick_handover handover; // selection changes on their way to the audio thread
};

static_assert(std::is_standard_layout_v<lanepick_object>, "the host addresses attribute fields by offset");

extern quor_common_symbols *common_symbols;
extern quor_class *lanepick_class;
extern quor_symbol *sym_connectionschanged;
extern quor_symbol *sym_mcs_variant;

enum : int32_t {
    LANEPICK_MAX_INPUTS = 1024 // the bound of the creation argument
};

// The attribute fields, as the host may write them from another thread.
inline double lanepick_ramptime(lanepick_object *x)
{
    return std::atomic_ref<double>(x->ramptime).load(std::memory_order_relaxed);
}

inline int8_t lanepick_stepmode(lanepick_object *x)
{
    return std::atomic_ref<int8_t>(x->stepmode).load(std::memory_order_relaxed);
}

// ---- Entry and lifecycle (object/) -------------------------------------------

extern "C" LANEPICK_EXPORT void ext_main(void *reserved);
void *lanepick_new(quor_symbol *name, quor_int count, quor_atom *atoms);
void lanepick_free(lanepick_object *x);

// ---- Selection (selection/) ----------------------------------------------------

// The select step: clamps value to 0..num_inputs (a value above wraps to 1
// when wrap is set), stores it in selected, notifies if asked, and hands the
// change to the audio thread with a crossfade when DSP runs, ramptime is
// neither 0 nor NaN and no signal drives the control inlet.
void lanepick_select(lanepick_object *x, int32_t value, bool notify, bool wrap);
void lanepick_int(lanepick_object *x, quor_int value);
void lanepick_float(lanepick_object *x, double value);
void lanepick_next(lanepick_object *x);
void lanepick_set(lanepick_object *x, quor_symbol *message, quor_int count, quor_atom *atoms);
void lanepick_notify(lanepick_object *x);
// The message side's selection, read under the producer lock.
int32_t lanepick_selection(lanepick_object *x);
// The same select step for a caller that already holds the producer lock.
void lanepick_select_locked(lanepick_object *x, int64_t value, bool wrap);

// Truncation toward zero; NaN, infinities and values out of range give -2^31.
int32_t lanepick_to_int32(double value);
// samples_per_ms * ramptime truncated toward zero; 0 for NaN and anything
// below 1, at most 2^31 - 1.
int32_t lanepick_ramp_length(double samples_per_ms, double ramptime);

// Starts the two ramps of a change from old to new over length samples,
// from wherever their gains stand. Slots past num_inputs are left alone.
// [audio-thread], or [main-thread & audio-idle]
void lanepick_start_crossfade(lanepick_object *x, int32_t old_selection, int32_t new_selection, int32_t length);
// Advances every ramping slot among the delivered ones by one sample and
// writes the weighted sum of their inputs to *out; false, and nothing
// written, when no slot ramps. [audio-thread]
bool lanepick_mix_ramps(lanepick_object *x, double **ins, int32_t count, int32_t i, double *out);

// ---- DSP (dsp/) ------------------------------------------------------------------

void lanepick_dsp64(lanepick_object *x, quor_dsp_chain *chain, int16_t *connections, double sample_rate,
                    int32_t max_frames, int32_t flags);
// Applies the changes handed over so far, in order, crossfades included.
// [audio-thread], or [main-thread & audio-idle]
void lanepick_apply_pending(lanepick_object *x);
// Takes the changes handed over so far into audio_selected only. [audio-thread]
void lanepick_drain_pending(lanepick_object *x);
void lanepick_perform_control(lanepick_object *x, quor_dsp_chain *chain, double **ins, int32_t input_count,
                              double **outs, int32_t output_count, int32_t frames, int32_t flags, void *user);
void lanepick_perform_signal(lanepick_object *x, quor_dsp_chain *chain, double **ins, int32_t input_count,
                             double **outs, int32_t output_count, int32_t frames, int32_t flags, void *user);

// ---- Queries (queries/) ----------------------------------------------------------

void lanepick_assist(lanepick_object *x, void *box, int32_t kind, int32_t index, char *text);
void lanepick_getconnections(lanepick_object *x, quor_dictionary *d);
void lanepick_setdictionary(lanepick_object *x, quor_dictionary *d);
void lanepick_refpagename(lanepick_object *x, char *name);
quor_int lanepick_inputchanged(lanepick_object *x, int32_t index, int32_t count);
