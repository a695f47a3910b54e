/* Thread tags used by every host boundary header and by the module.
 *
 * Each function's comment ends with one tag saying who may call it:
 *
 *   [main-thread]   the host's message side: creation, destruction, messages,
 *                   attribute changes and DSP setup. Unlike a single "main
 *                   thread" in other plug-in interfaces, the message side may
 *                   be several threads, and two of them may call the same
 *                   instance at the same time; only the calls of one thread
 *                   come one after another. Code with this tag must be safe
 *                   against itself on another thread.
 *   [audio-thread]  the host's audio thread, inside a perform routine.
 *   [any-thread]    either of the above, at any time.
 *
 * A state may follow the thread, as in [main-thread & audio-idle]: the call is
 * made while no perform routine of that instance runs.
 */
#ifndef QUOR_HOST_THREADS_H
#define QUOR_HOST_THREADS_H

#endif
