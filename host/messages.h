/* The messages the host sends with its own arguments (code QUOR_ARG_DIRECT),
 * as the module must implement them. "dsp64" is in signal.h. */
#ifndef QUOR_HOST_MESSAGES_H
#define QUOR_HOST_MESSAGES_H

#include "dictionary.h"

#ifdef __cplusplus
extern "C" {
#endif

enum quor_assist_kind { QUOR_ASSIST_INLET = 1, QUOR_ASSIST_OUTLET = 2 };

/* "assist": writes a zero-terminated text describing inlet or outlet index
 * into text, which holds at least QUOR_ASSIST_TEXT_SIZE bytes. [message-thread] */
typedef void (*quor_assist_method)(void *x, void *box, int32_t kind, int32_t index, char *text);
enum { QUOR_ASSIST_TEXT_SIZE = 49 };

/* "getconnections": appends x's routing to d, which the host owns. [message-thread] */
typedef void (*quor_getconnections_method)(void *x, quor_dictionary *d);

/* "setdictionary": sets x's routing from d, which the host owns. [message-thread] */
typedef void (*quor_setdictionary_method)(void *x, quor_dictionary *d);

/* "refpagename": writes the name of x's reference page into name, which holds at
 * least QUOR_REFPAGE_NAME_SIZE bytes, or leaves it as it is. [message-thread] */
typedef void (*quor_refpagename_method)(void *x, char *name);
enum { QUOR_REFPAGE_NAME_SIZE = 64 };

/* "inputchanged": inlet index now carries count channels; answers 0.
 * [message-thread & audio-idle] */
typedef quor_int (*quor_inputchanged_method)(void *x, int32_t index, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
