// lanepick~: N signal inputs, one output, and a selection that routes one
// input (or none) to the output, switching at once or crossfading with one
// gain ramp per input. mcs.lanepick~ is the same class taking its inputs as
// the channels of one multichannel inlet.
//
// The instance record, grouped by who writes each field. Who may write
// what, as the module's folders divide it:
// - message/, the handlers ([message-thread]), writes the message side's
//   fields under the hand-over's producer lock and hands selection changes
//   to the audio thread through the hand-over. It writes nothing that the
//   audio side owns.
// - audio/, the perform routines and what they call ([audio-thread]), owns
//   the ramp slots, the list of the ramping ones, audio_selected and the
//   signal routine's memory, and takes selection changes only from the
//   hand-over's audio end.
// - setup/, creation, destruction, DSP setup and the variant's channel
//   change ([message-thread & audio-idle]), runs on the message side while
//   no perform routine of the instance runs. It alone writes, besides the
//   audio thread, what the audio side owns: through audio/'s functions, or
//   in making and freeing the slots.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "host/quor.h"
#include "lanepick/handover/handover.h"

enum : int32_t {
    LANEPICK_MAX_INPUTS = 1024 // the bound of the creation argument
};

// The perform routine that DSP setup put in the chain.
enum : int8_t {
    LANEPICK_NO_ROUTINE = 0, // before the first DSP setup
    LANEPICK_MESSAGE_ROUTINE = 1,
    LANEPICK_SIGNAL_ROUTINE = 2
};

// One crossfade ramp. [audio-thread]
struct lanepick_ramp {
    int32_t steps_left; // samples still to ramp; 0 = idle, never negative
    double increment;   // added to gain after each ramping sample
    double gain;        // weight of the slot's input at its next ramping sample
};

struct lanepick_object {
    quor_signal_object dsp_header; // the host's

    // The host's attribute system writes these whole, from a message thread;
    // read them with lanepick_ramptime, lanepick_stepmode and
    // lanepick_equal_power_curve. [message-thread]
    double ramptime; // milliseconds ("ramptime", alias "ramp")
    int8_t stepmode; // non-zero: control changes step through the inputs
    quor_int curve;  // crossfade curve: 0 (or less) linear, 1 (or more) equal power

    // The constructor, before anyone else sees the instance. [message-thread]
    int8_t is_multichannel; // created as mcs.lanepick~

    // The message side, under the hand-over's producer lock. [message-thread]
    int32_t selected;         // the message side's selection: 0 = off, 1..num_inputs
    int32_t num_inputs;       // the inputs, and slots in ramps; changes only while audio is idle
    int8_t control_is_signal; // a signal drove the control inlet at the last DSP setup
    double samples_per_ms;    // sample rate * 0.001, from the last DSP setup

    // DSP setup. [message-thread & audio-idle]
    int32_t input_offset; // index of input 1 in the perform input list
    int8_t routine;       // LANEPICK_*_ROUTINE: the one the last setup chose

    // The audio side's, written on the audio thread or by setup/. A lane is
    // a selection minus one: the slot of the selected input, -1 for off.
    // [audio-thread]
    lanepick_ramp *ramps;   // num_inputs slots; slot k belongs to input k + 1
    int32_t *ramping;       // the ramping slots in ascending order, in the slots' block after the slots
    int32_t ramping_count;  // entries of ramping in use
    int32_t audio_selected; // the selection in effect on the audio thread
    int32_t last_lane;      // signal control: the lane at the last sample
    int32_t last_control;   // signal control: control value at the last sample, as stored
    int32_t step_count;     // step mode: the input reached, 0 = off

    lanepick_handover handover; // selection changes on their way to the audio thread
};

// Bytes of the one block that holds slot_count slots and room for the list
// of the ramping ones, so that one allocation makes or resizes both.
// [thread-safe]
inline quor_int lanepick_slots_size(int32_t slot_count)
{
    return static_cast<quor_int>(slot_count) * static_cast<quor_int>(sizeof(lanepick_ramp) + sizeof(int32_t));
}

static_assert(std::is_standard_layout_v<lanepick_object>, "the host addresses attribute fields by offset");

// The attribute fields, as the host may write them from another thread. [thread-safe]
inline double lanepick_ramptime(lanepick_object *x)
{
    return std::atomic_ref<double>(x->ramptime).load(std::memory_order_relaxed);
}

// [thread-safe]
inline int8_t lanepick_stepmode(lanepick_object *x)
{
    return std::atomic_ref<int8_t>(x->stepmode).load(std::memory_order_relaxed);
}

// A curve out of range counts as the nearest one. [thread-safe]
inline bool lanepick_equal_power_curve(lanepick_object *x)
{
    return std::atomic_ref<quor_int>(x->curve).load(std::memory_order_relaxed) >= 1;
}

// Truncation toward zero; NaN, infinities and values out of range give -2^31.
// [thread-safe]
inline int32_t lanepick_to_int32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// samples_per_ms * ramptime truncated toward zero; 0 for NaN and anything
// below 1 (they switch at once), at most 2^31 - 1. [thread-safe]
inline int32_t lanepick_ramp_length(double samples_per_ms, double ramptime)
{
    const double product = samples_per_ms * ramptime;
    if (!(product >= 1.0)) return 0;
    if (product >= 2147483648.0) return INT32_MAX;
    return static_cast<int32_t>(product);
}
