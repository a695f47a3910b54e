// The module entry: class registration with its methods and attributes.
#include <cstddef>

#include "object/lanepick.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Registers one class with the host and fills the globals that the other code reads. ext_main
// fetches the common symbols first, since marking a method undocumented reads them, then binds
// messages to handlers, adds the attributes and registers the class. Both object names share this
// class: the constructor tells the variant apart by comparing its name with sym_mcs_variant.
quor_common_symbols *common_symbols;
quor_class *lanepick_class;
quor_symbol *sym_connectionschanged;
quor_symbol *sym_mcs_variant;

namespace {

// The type of the "undocumented" flag on a method, from the host's table.
constexpr int common_symbol_flag_type = 797;

// The cast drops the handler's signature, so the compiler cannot check it against the argument
// types given at registration; the two must be kept in step by hand.
template <class F>
quor_method method(F f)
{
    return reinterpret_cast<quor_method>(f);
}

// The host reaches the field by its byte offset, so type must match the field's width: "float64"
// for a double, "char" for an int8_t. The default text is parsed as the type the new attribute
// itself reports.
void add_attribute(quor_class *c, const char *name, const char *type, quor_int offset, const char *label,
                   const char *default_text)
{
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym_tr(label));
    void *attribute = class_attr_get(c, gensym(name));
    auto *attribute_type = static_cast<quor_symbol *>(
        object_method_imp(attribute, gensym("gettype"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    class_attr_addattr_parse(c, name, "default", attribute_type, 0, default_text);
}

// Finds the message in the class's method table, so it must already have been added; if the table
// or the entry is missing, nothing is marked.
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
    // Spares the module the thread attach and detach calls, which it has no use for.
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}
#endif

extern "C" void ext_main(void *)
{
    common_symbols = common_symbols_gettable();

    quor_class *c = class_new("lanepick~", method(lanepick_new), method(lanepick_free),
                              static_cast<quor_int>(sizeof(lanepick_object)), nullptr, QUOR_ARG_LIST, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_dsp64), "dsp64", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_assist), "assist", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_int), "int", QUOR_ARG_INT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_float), "float", QUOR_ARG_FLOAT, QUOR_ARG_END);
    // Shares its handler with "next": with 3 inputs, selection 0 steps to 1, and 3 wraps to 1,
    // never to off.
    class_addmethod(c, method(lanepick_next), "bang", QUOR_ARG_END);
    class_addmethod(c, method(lanepick_next), "next", QUOR_ARG_END);
    class_addmethod(c, method(lanepick_set), "set", QUOR_ARG_LIST, QUOR_ARG_END);
    mark_undocumented(c, "set");
    class_addmethod(c, method(lanepick_getconnections), "getconnections", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_setdictionary), "setdictionary", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_refpagename), "refpagename", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_addmethod(c, method(lanepick_inputchanged), "inputchanged", QUOR_ARG_DIRECT, QUOR_ARG_END);
    class_dspinit(c);

    add_attribute(c, "ramptime", "float64", offsetof(lanepick_object, ramptime), "Ramp Time", "0");
    // "ramp" is a second name for the same field, cloned after the label and default are set.
    void *alias = object_clone(class_attr_get(c, gensym("ramptime")));
    object_method_imp(alias, gensym("setname"), gensym("ramp"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    class_addattr(c, alias);
    class_attr_addattr_parse(c, "ramp", "alias", gensym("symbol"), 0, "ramptime");
    add_attribute(c, "stepmode", "char", offsetof(lanepick_object, stepmode), "Signal Change Increments Input", "0");

    class_register(gensym("box"), c);
    // The constructor allocates from this pointer and compares against the variant symbol, so both
    // must be set before the first instance is created.
    lanepick_class = c;
    sym_connectionschanged = gensym("connectionschanged");
    sym_mcs_variant = gensym("mcs.lanepick~");
}
