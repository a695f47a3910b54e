/* Thread tags used by every host boundary header.
 *
 * Each function's comment ends with one tag saying who may call it:
 *
 *   [main-thread]   the host's message side: creation, destruction, messages,
 *                   attribute changes and DSP setup. The host may deliver
 *                   messages on more than one thread, but never two calls of
 *                   one instance at once on the same thread.
 *   [audio-thread]  the host's audio thread, inside a perform routine.
 *   [any-thread]    either of the above.
 *
 * A state may follow the thread, as in [main-thread & audio-idle]: the call is
 * made while no perform routine of that instance runs.
 */
#ifndef QUOR_HOST_THREADS_H
#define QUOR_HOST_THREADS_H

/* Exported from the host's libraries when building them; imported otherwise. */
#if defined(_WIN32) && defined(QUOR_BUILDING_API)
#define QUOR_API __declspec(dllexport)
#elif defined(_WIN32)
#define QUOR_API __declspec(dllimport)
#else
#define QUOR_API
#endif

#if defined(_WIN32) && defined(QUOR_BUILDING_AUDIO)
#define QUOR_AUDIO_API __declspec(dllexport)
#elif defined(_WIN32)
#define QUOR_AUDIO_API __declspec(dllimport)
#else
#define QUOR_AUDIO_API
#endif

#endif
