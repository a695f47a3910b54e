/* Compiles every host boundary header as C. */
#include "host/atom.h"
#include "host/attribute.h"
#include "host/class.h"
#include "host/dictionary.h"
#include "host/export.h"
#include "host/memory.h"
#include "host/messages.h"
#include "host/object.h"
#include "host/quor.h"
#include "host/signal.h"
#include "host/symbol.h"
#include "host/threads.h"
#include "host/values.h"

/* Fails to build if a header above uses syntax that C lacks or leaves quor_signal_object
   incomplete, since sizeof needs its full definition. */
int host_headers_compile_as_c(void)
{
    return (int)sizeof(quor_signal_object);
}
