// The seam between the bridge's two halves. Pd's API (m_pd.h) and the host
// boundary (host/) declare functions of the same names with other types
// (gensym, class_new, class_addmethod, outlet_new, atom_getfloat), so no
// source file can include both: pd.cpp alone speaks to Pd, the other files
// implement the host boundary, and they meet through this header, which
// includes neither.
//
// Pd runs messages and DSP on one thread, its main thread, and every call
// here is made there: perform() from Pd's DSP tick, the audio side, and the
// others on the message side. Thread tags as in host/threads.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The bits of Pd's t_sample, as PD_FLOATSIZE chooses them when Pd's API is
// compiled; pd.cpp checks that the two agree. The bridge hands Pd's vectors
// to the module as they are: for a float Pd it offers dsp_add32, for a
// double one dsp_add64.
#if defined(PD_FLOATSIZE) && PD_FLOATSIZE == 64
#define PDHOST_SAMPLE_BITS 64
#else
#define PDHOST_SAMPLE_BITS 32
#endif

namespace pdhost {

using sample = std::conditional_t<PDHOST_SAMPLE_BITS == 64, double, float>;

// One message argument as Pd gave it.
struct Arg {
    enum Type { other, number, symbol } type;
    double f;
    void *s; // a Pd symbol; its first member is its text
};

// ---- Calls from the host side into Pd (pd.cpp) ---------------------------

namespace pd {

// Finds the Pd functions whose names the host boundary also uses; false, and
// an error in Pd's console, when one is missing. [message-thread]
bool resolve();

// Pd's interned symbol for text. Its first member is the text, as in a
// quor_symbol, so that it serves as one. [message-thread]
void *symbol(const char *text);

// Pd's allocator: zeroed blocks, null when memory runs out. [message-thread]
void *bytes(size_t size);
void *resize_bytes(void *p, size_t old_size, size_t size);
void free_bytes(void *p, size_t size);

// An error in Pd's console, about box when it is not null. [message-thread]
void error(const void *box, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A Pd class for boxes of the given name, taking any creation arguments;
// host is handed back to construct(). Null when Pd refuses it. [message-thread]
void *new_class(const char *name, void *host);
// The class also answers the message name; "bang" and "float" become Pd's
// own bang and float methods, anything else takes any arguments. [message-thread]
void add_message(void *pd_class, const char *name);
// Boxes of the class process signals: the leftmost inlet is a signal inlet
// whose floats still reach the "float" message. [message-thread]
void add_dsp(void *pd_class);
// Creating a box named name says in Pd's console that it cannot be made,
// with why. [message-thread]
void add_refusal(const char *name, const char *why);
// Boxes named name are boxes of the class whose inlets take multichannel
// signals, in a Pd that has them (0.54 and later); the class's messages and
// DSP go to them too. In an older Pd creating one is refused, saying which
// Pd it needs and then instead. [message-thread]
void add_variant(void *pd_class, const char *name, const char *instead);

// A new box of the class, with the instance record it carries. [message-thread]
void *new_box(void *pd_class, void *record);
// Frees a box through Pd, which calls destroy() for its record. [message-thread]
void free_box(void *box);

// Gives box signal inlets in all, counting the leftmost one. [message-thread]
void add_signal_inlets(void *box, int32_t inlets);
// A new outlet of the type ("signal", or any message). [message-thread]
void *add_outlet(void *box, const char *type);

// Whether Pd's DSP runs. [message-thread]
int dsp_state();

} // namespace pd

// ---- Calls from Pd into the host side ---------------------------------------

namespace host {

// A box of the class registered with host, created under name; null when
// the constructor refuses it. [message-thread]
void *construct(void *host, void *name, int argc, const Arg *argv);
// The record's box is being freed: its destructor runs and the record goes. [message-thread]
void destroy(void *record);
// A message by name with its arguments. [message-thread]
void message(void *record, void *message_name, int argc, const Arg *argv);
// DSP setup: connections[k] counts the signal connections of inlet k,
// channels[k] the channels Pd gives it (1 unless it takes multichannel
// signals). False when the record added no perform routine.
// [message-thread & audio-idle]
bool dsp(void *record, int16_t *connections, const int32_t *channels, int32_t inlets, double sample_rate,
         int32_t frames);
// One vector: ins has one vector per channel of each inlet, out one vector,
// frames each; out may be one of the ins. [audio-thread]
void perform(void *record, sample **ins, int32_t inlets, sample *out, int32_t frames);

} // namespace host

} // namespace pdhost
