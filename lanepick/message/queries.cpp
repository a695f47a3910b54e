// The host's queries: texts describing the inlets and the outlet, and the
// reference page name.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lanepick/message/message.h"

namespace {

// Formats into the host's text buffer, cut to fit. On Windows this is the C
// run-time's own formatting, imported from msvcrt.dll: std::snprintf there
// is mingw-w64's formatter, which would be linked into the module file.
// _vsnprintf leaves a text that fills the buffer unterminated, hence the
// last byte.
void format_text(char *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
#if defined(_WIN32)
    _vsnprintf(text, QUOR_ASSIST_TEXT_SIZE - 1, format, args);
    text[QUOR_ASSIST_TEXT_SIZE - 1] = '\0';
#else
    std::vsnprintf(text, QUOR_ASSIST_TEXT_SIZE, format, args);
#endif
    va_end(args);
}

} // namespace

void lanepick_assist(lanepick_object *x, void *, int32_t kind, int32_t index, char *text)
{
    if (kind == QUOR_ASSIST_INLET) {
        if (index == 0)
            format_text(text, "(int/signal) Turns Input Off or Routes to Output");
        else if (x->is_multichannel)
            format_text(text, "(multi-channel signal) Inputs");
        else
            format_text(text, "(signal) Input %ld (%s)", static_cast<long>(index),
                        lanepick_selection(x) == index ? "Open" : "Closed");
    } else if (kind == QUOR_ASSIST_OUTLET) {
        format_text(text, "(signal) Output");
    }
}

void lanepick_refpagename(lanepick_object *x, char *name)
{
    static constexpr char page[] = "mcs.lanepick~";
    if (x->is_multichannel) std::memcpy(name, page, sizeof page);
}
