/* Thread tags used by every host boundary header and by the module.
 *
 * Each function's comment ends with one tag saying who may call it:
 *
 *   [message-thread]  any thread on which the host delivers messages: the
 *                     message side. It calls creation, destruction, messages,
 *                     attribute changes and DSP setup. There may be several
 *                     such threads, and two of them may call the same
 *                     instance at the same time; only the calls of one
 *                     thread come one after another. Code with this tag must
 *                     be safe against itself on another message thread.
 *   [audio-thread]    the host's audio thread, inside a perform routine.
 *   [thread-safe]     any thread, at any time, also at the same time as
 *                     itself.
 *
 * One state may follow a thread:
 *
 *   [message-thread & audio-idle]  a message thread while no perform routine
 *                     of the instance runs, nor starts until the call returns.
 *                     Such a call may itself call functions tagged
 *                     [audio-thread] of that instance, which then run where
 *                     the audio thread is idle.
 */
#ifndef QUOR_HOST_THREADS_H
#define QUOR_HOST_THREADS_H

#endif
