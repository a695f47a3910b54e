// The module entry: class registration with its methods and attributes.
#include <cstddef>

#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "lanepick/setup/setup.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Builds the box class when the host calls ext_main, and forwards the host's calls to the
// instance's handlers. The wrappers in the unnamed namespace take the instance as an untyped
// pointer, cast it and pass the other arguments on unchanged. ext_main fetches the host's symbol
// table first, since marking a method undocumented reads it, then adds methods and attributes to
// the new class and registers it. The globals here are filled during that one call.
quor_common_symbols *common_symbols;
quor_class *lanepick_class;
quor_symbol *sym_connectionschanged;
quor_symbol *sym_mcs_variant;

namespace {

// The type of the "undocumented" flag on a method, from the host's table.
constexpr int common_symbol_flag_type = 797;

// The methods with exactly the signatures the host calls them with, by
// their argument-type codes: each casts the instance and forwards.
lanepick_object *instance(void *x)
{
    // Unchecked: x has to be an instance of the class that ext_main registers.
    return static_cast<lanepick_object *>(x);
}

void free_method(void *x)
{
    lanepick_free(instance(x));
}

void dsp64_method(void *x, quor_dsp_chain *chain, int16_t *connections, double sample_rate, int32_t max_frames,
                  int32_t flags)
{
    lanepick_dsp64(instance(x), chain, connections, sample_rate, max_frames, flags);
}

void assist_method(void *x, void *box, int32_t kind, int32_t index, char *text)
{
    lanepick_assist(instance(x), box, kind, index, text);
}

void int_method(void *x, quor_int value)
{
    lanepick_int(instance(x), value);
}

void float_method(void *x, double value)
{
    lanepick_float(instance(x), value);
}

void next_method(void *x)
{
    lanepick_next(instance(x));
}

void set_method(void *x, quor_symbol *message, quor_int atom_count, quor_atom *atoms)
{
    lanepick_set(instance(x), message, atom_count, atoms);
}

void getconnections_method(void *x, quor_dictionary *d)
{
    lanepick_getconnections(instance(x), d);
}

void setdictionary_method(void *x, quor_dictionary *d)
{
    lanepick_setdictionary(instance(x), d);
}

void refpagename_method(void *x, char *name)
{
    lanepick_refpagename(instance(x), name);
}

// The one wrapper with a result, which goes back to the host as it is.
quor_int inputchanged_method(void *x, int32_t index, int32_t channel_count)
{
    return lanepick_inputchanged(instance(x), index, channel_count);
}

// The host keeps every method as a quor_method and casts it back to the
// signature of its codes; M names that signature, so a method of any other
// type does not compile.
template <class M>
quor_method method(M f)
{
    // M has to be written out at each call: left to deduction it would take whatever type f has
    // and check nothing.
    return reinterpret_cast<quor_method>(f);
}

void add_attribute(quor_class *c, const char *name, const char *type, quor_int offset, const char *label,
                   const char *default_text)
{
    // The host reaches the field by its byte offset alone, so the type name must fit the field's
    // width: float64 for a double, char for an int8_t, long for a quor_int.
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym_tr(label));
    void *attribute = class_attr_get(c, gensym(name));
    // Asks the attribute for its own type, so that the default text is parsed as that type; the
    // null pointers fill the call's unused arguments.
    auto *attribute_type = static_cast<quor_symbol *>(object_method_imp(
        attribute, gensym("gettype"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    class_attr_addattr_parse(c, name, "default", attribute_type, 0, default_text);
}

// Works only on a method already added to the class; when the table or the entry is not found it
// returns quietly and the method stays unmarked.
void mark_undocumented(quor_class *c, const char *message)
{
    auto *methods = static_cast<quor_hashtab *>(class_extra_lookup(c, gensym("methods")));
    if (methods == nullptr) return;
    void *entry = hashtab_lookup(methods, gensym(message));
    if (entry == nullptr) return;
    object_addattr_parse(entry, "undocumented", common_symbols->entries[common_symbol_flag_type], 0, "1");
}

} // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    // The module has no use for thread start and exit notices, so Windows is told not to send
    // them.
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}
#endif

extern "C" void ext_main(void *)
{
    common_symbols = common_symbols_gettable();

    quor_class *c =
        class_new("lanepick~", method<quor_list_constructor>(lanepick_new), method<quor_destructor>(free_method),
                  static_cast<quor_int>(sizeof(lanepick_object)), nullptr, QUOR_ARG_LIST, QUOR_ARG_END);
    // The template checks a wrapper against its signature type but never sees the argument codes,
    // so the codes must be kept in step by hand.
    class_addmethod(c, method<quor_dsp64_method>(dsp64_method), "dsp64", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method<quor_assist_method>(assist_method), "assist", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method<quor_int_method>(int_method), "int", QUOR_ARG_INT, QUOR_ARG_END);
    class_addmethod(c, method<quor_float_method>(float_method), "float", QUOR_ARG_FLOAT, QUOR_ARG_END);
    // bang and next share one wrapper, so the two messages act alike.
    class_addmethod(c, method<quor_none_method>(next_method), "bang", QUOR_ARG_END);
    class_addmethod(c, method<quor_none_method>(next_method), "next", QUOR_ARG_END);
    class_addmethod(c, method<quor_list_method>(set_method), "set", QUOR_ARG_LIST, QUOR_ARG_END);
    mark_undocumented(c, "set");
    class_addmethod(c, method<quor_getconnections_method>(getconnections_method), "getconnections", QUOR_ARG_DIRECT,
                    QUOR_ARG_END);
    class_addmethod(c, method<quor_setdictionary_method>(setdictionary_method), "setdictionary", QUOR_ARG_DIRECT,
                    QUOR_ARG_END);
    class_addmethod(c, method<quor_refpagename_method>(refpagename_method), "refpagename", QUOR_ARG_DIRECT,
                    QUOR_ARG_END);
    class_addmethod(c, method<quor_inputchanged_method>(inputchanged_method), "inputchanged", QUOR_ARG_DIRECT,
                    QUOR_ARG_END);
    class_dspinit(c);

    // A ramp time of 0 gives a length of 0 samples, a switch at once; at 48 samples per ms, 10 ms
    // gives 480, while 0.01 ms gives 0.48 and so 0.
    add_attribute(c, "ramptime", "float64", offsetof(lanepick_object, ramptime), "Ramp Time", "0");
    // "ramp" is a second name for the same field, cloned after the label and default are set.
    void *alias = object_clone(class_attr_get(c, gensym("ramptime")));
    // Renamed before it is added, as the clone still bears the name ramptime.
    object_method_imp(alias, gensym("setname"), gensym("ramp"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
    class_addattr(c, alias);
    class_attr_addattr_parse(c, "ramp", "alias", gensym("symbol"), 0, "ramptime");
    add_attribute(c, "stepmode", "char", offsetof(lanepick_object, stepmode), "Signal Change Increments Input", "0");
    // No bounds are set here: the reader takes 5 as equal power and -3 as linear.
    add_attribute(c, "curve", "long", offsetof(lanepick_object, curve), "Crossfade Curve", "0");

    class_register(gensym("box"), c);
    // Stored once the class is complete and registered.
    lanepick_class = c;
    sym_connectionschanged = gensym("connectionschanged");
    sym_mcs_variant = gensym("mcs.lanepick~");
}
