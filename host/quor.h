/* Everything a module sees of the host. */
#ifndef QUOR_HOST_QUOR_H
#define QUOR_HOST_QUOR_H

#include "atom.h"
#include "attribute.h"
#include "class.h"
#include "dictionary.h"
#include "export.h"
#include "memory.h"
#include "messages.h"
#include "object.h"
#include "signal.h"
#include "symbol.h"
#include "threads.h"
#include "values.h"

#endif
