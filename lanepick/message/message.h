// The message side's handlers: the selection messages and the select step,
// the connection dictionaries and the host's queries.
//
// Everything here runs on the host's message side, possibly on several
// threads at once, and writes nothing that the audio side owns (lanepick.h):
// selection changes go through the hand-over's producer end, under its lock,
// and the perform routine takes them at the start of its next vector.
#pragma once

#include "lanepick/lanepick.h"

// ---- Selection --------------------------------------------------------------

// The select step: clamps value to 0..num_inputs (a value above wraps to 1
// when wrap is set), stores it in selected, notifies if asked, and hands the
// change to the audio thread with a crossfade when DSP runs, ramptime is
// neither 0 nor NaN and no signal drives the control inlet. [message-thread]
void lanepick_select(lanepick_object *x, int32_t value, bool notify, bool wrap);

// The same select step for a caller that already holds the producer lock,
// without the notification. [message-thread]
void lanepick_select_locked(lanepick_object *x, int64_t value, bool wrap);

// Sends "connectionschanged" to the host; call it without the producer lock.
// [message-thread]
void lanepick_notify(lanepick_object *x);

// The message side's selection, read under the producer lock. [message-thread]
int32_t lanepick_selection(lanepick_object *x);

// "int", "float": select that input, clamped; "bang", "next": the next one,
// wrapping; all notify. [message-thread]
void lanepick_int(lanepick_object *x, quor_int value);
void lanepick_float(lanepick_object *x, double value);
void lanepick_next(lanepick_object *x);

// "set in out gain": one connection entry as atoms; does not notify.
// [message-thread]
void lanepick_set(lanepick_object *x, quor_symbol *message, quor_int atom_count, quor_atom *atoms);

// ---- Connection dictionaries ------------------------------------------------

// "getconnections": appends the routing to d. [message-thread]
void lanepick_getconnections(lanepick_object *x, quor_dictionary *d);

// "setdictionary": selects by the first connection entry of d; does not
// notify. [message-thread]
void lanepick_setdictionary(lanepick_object *x, quor_dictionary *d);

// ---- The host's queries -----------------------------------------------------

// "assist": the text of an inlet or the outlet. [message-thread]
void lanepick_assist(lanepick_object *x, void *box, int32_t kind, int32_t index, char *text);

// "refpagename": the variant names its own page. [message-thread]
void lanepick_refpagename(lanepick_object *x, char *name);
