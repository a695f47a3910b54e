/* Export and import of the host libraries' operations. */
#ifndef QUOR_HOST_EXPORT_H
#define QUOR_HOST_EXPORT_H

/* Exported from the host's libraries when building them; imported otherwise,
   unless a bridge to another host links the boundary into the same file as
   the module (QUOR_LINKED_IN). */
#if defined(_WIN32) && defined(QUOR_BUILDING_API)
#define QUOR_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(QUOR_LINKED_IN)
#define QUOR_API __declspec(dllimport)
#else
#define QUOR_API
#endif

#if defined(_WIN32) && defined(QUOR_BUILDING_AUDIO)
#define QUOR_AUDIO_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(QUOR_LINKED_IN)
#define QUOR_AUDIO_API __declspec(dllimport)
#else
#define QUOR_AUDIO_API
#endif

#endif
