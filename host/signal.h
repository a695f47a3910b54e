/* Signal objects, the DSP chain and the perform routine. */
#ifndef QUOR_HOST_SIGNAL_H
#define QUOR_HOST_SIGNAL_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QUOR_SIGNAL_MULTICHANNEL_INLETS = 0x20 /* inlets past 0 take multichannel signals */
};

/* First in every instance of a signal class. */
typedef struct quor_signal_object {
    quor_object object;
    void *dsp;             /* the host's DSP bookkeeping */
    int32_t signal_inlets; /* set by z_dsp_setup */
    uint16_t flags;        /* QUOR_SIGNAL_* bits; modules set them after z_dsp_setup */
    uint16_t reserved;
} quor_signal_object;

/* The DSP chain, a host object that answers "getnuminputchannels" (instance,
 * inlet index): the number of channels that inlet carries in this chain. */
typedef quor_object quor_dsp_chain;

/* Called once per signal vector with one vector per input channel (the
 * channels of inlet 0 first, then those of the following inlets) and one per
 * output channel, each of frames samples. An output vector may be one of the
 * input vectors. [audio-thread] */
typedef void (*quor_perform64)(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user);

/* The "dsp64" method: connections[k] is the number of signal connections of
 * inlet k; sample_rate in samples per second; max_frames the largest vector
 * size. [message-thread & audio-idle] */
typedef void (*quor_dsp64_method)(void *x, quor_dsp_chain *chain, int16_t *connections, double sample_rate,
                                  int32_t max_frames, int32_t flags);

/* Gives x its signal inlets; call once from the constructor. [message-thread] */
QUOR_AUDIO_API void z_dsp_setup(quor_signal_object *x, int32_t signal_inlets);

/* Takes x out of the DSP chain; no perform routine of x runs after it
 * returns. [message-thread] */
QUOR_AUDIO_API void z_dsp_free(quor_signal_object *x);

/* Adds a perform routine of x to the chain being built; user is passed back
 * to it. [message-thread & audio-idle] */
QUOR_AUDIO_API quor_error dsp_add64(quor_dsp_chain *chain, void *x, quor_perform64 perform, int32_t flags, void *user);

/* A perform routine for hosts whose signal vectors are 32-bit floats: called
 * as a quor_perform64 is, with vectors of 32-bit floats. [audio-thread] */
typedef void (*quor_perform32)(void *x, quor_dsp_chain *chain, float **ins, int32_t input_count, float **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user);

/* Adds a quor_perform32 of x to the chain being built, as dsp_add64 adds a
 * quor_perform64. Only hosts whose signal vectors are 32-bit floats have it,
 * in place of dsp_add64, and they build the modules they load with
 * QUOR_FLOAT_VECTORS defined, so that a module's DSP setup calls the one its
 * host has. [message-thread & audio-idle] */
QUOR_AUDIO_API quor_error dsp_add32(quor_dsp_chain *chain, void *x, quor_perform32 perform, int32_t flags, void *user);

/* Non-zero while audio runs. [thread-safe] */
QUOR_AUDIO_API quor_int sys_getdspstate(void);

#ifdef __cplusplus
}
#endif

#endif
