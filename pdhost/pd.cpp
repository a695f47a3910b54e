// The bridge's Pd half: Pd classes and boxes, their messages, DSP setup and
// the perform routine that hands Pd's signal vectors to the module.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "pdhost/pd.h"

// g_canvas.h builds on m_pd.h, which comes first.
extern "C" {
#include <m_pd.h>

#include <g_canvas.h>
}

static_assert(offsetof(t_symbol, s_name) == 0, "a Pd symbol serves as a host symbol");
static_assert(std::is_same_v<t_sample, pdhost::sample>, "the bridge's halves agree on Pd's sample type");

namespace {

// Pd's functions whose names the host boundary gives to its own: within this
// library those names are the boundary's, so Pd's are looked up at load.
struct {
    decltype(&::gensym) symbol;
    decltype(&::class_new) new_class;
    decltype(&::class_addmethod) add_method;
    decltype(&::outlet_new) new_outlet;
} api;

} // namespace

// A direct call would reach the host boundary's function of the same name.
#pragma GCC poison gensym class_new class_addmethod outlet_new atom_getfloat

namespace {

using pdhost::Arg;

// A box in a patch: the Pd object, and the host's instance record it carries.
struct Box {
    t_object object;
    t_float scalar;   // the leftmost inlet's value when no signal is connected; always 0
    t_canvas *canvas; // the patch the box is in, whose connections DSP setup reads
    void *record;
    int32_t signal_inlets; // counting the leftmost one, which boxes of a class with DSP have
    int32_t signal_outlets;

    // Sized at DSP setup and kept until the next one; perform allocates nothing.
    int32_t inlets;
    int32_t frames;
    size_t dsp_size;      // bytes of dsp_block
    void *dsp_block;      // everything below lives in this one block
    t_sample **pd_ins;    // Pd's input vectors
    t_sample *out;        // Pd's vector for the first signal outlet, or with none discard
    t_sample *discard;    // frames samples that a box without a signal outlet writes, or null
    int16_t *connections; // signal connections of each inlet
};

struct Registered {
    t_symbol *name;
    void *host; // handed back to construct()
    t_class *pd_class;
    bool dsp; // its boxes have a signal inlet on the left
};
std::vector<Registered> classes;

struct Refusal {
    t_symbol *name;
    std::vector<char> why;
};
std::vector<Refusal> refusals;

std::vector<Arg> args_of(int argc, const t_atom *argv)
{
    std::vector<Arg> args(static_cast<size_t>(argc < 0 ? 0 : argc), Arg{Arg::other, 0.0, nullptr});
    for (size_t i = 0; i < args.size(); ++i) {
        if (argv[i].a_type == A_FLOAT)
            args[i] = {Arg::number, argv[i].a_w.w_float, nullptr};
        else if (argv[i].a_type == A_SYMBOL)
            args[i] = {Arg::symbol, 0.0, argv[i].a_w.w_symbol};
    }
    return args;
}

void *box_new(t_symbol *name, int argc, t_atom *argv)
{
    for (const Registered &r : classes) {
        if (r.name == name) {
            std::vector<Arg> args = args_of(argc, argv);
            return pdhost::host::construct(r.host, name, argc, args.data());
        }
    }
    return nullptr;
}

void *refused_new(t_symbol *name, int, t_atom *)
{
    for (const Refusal &r : refusals)
        if (r.name == name) pd_error(nullptr, "%s: %s", name->s_name, r.why.data());
    return nullptr;
}

void box_free(Box *x)
{
    pdhost::host::destroy(x->record);
    if (x->dsp_block != nullptr) freebytes(x->dsp_block, x->dsp_size);
}

void box_bang(Box *x)
{
    pdhost::host::message(x->record, &s_bang, 0, nullptr);
}

void box_float(Box *x, t_floatarg f)
{
    const Arg arg{Arg::number, f, nullptr};
    pdhost::host::message(x->record, &s_float, 1, &arg);
}

void box_anything(Box *x, t_symbol *s, int argc, t_atom *argv)
{
    std::vector<Arg> args = args_of(argc, argv);
    pdhost::host::message(x->record, s, argc, args.data());
}

// Makes room for the pointers to inlets input vectors and their connection
// counts, and for a vector of frames samples to discard when the box has no
// signal outlet.
bool size_buffers(Box *x, int32_t inlets, int32_t frames, bool discard)
{
    if (x->dsp_block != nullptr && x->inlets == inlets && x->frames == frames && (x->discard != nullptr) == discard)
        return true;
    const size_t discard_bytes = discard ? static_cast<size_t>(frames) * sizeof(t_sample) : 0;
    const size_t pointer_bytes = static_cast<size_t>(inlets) * sizeof(t_sample *);
    const size_t size = discard_bytes + pointer_bytes + static_cast<size_t>(inlets) * sizeof(int16_t);
    if (x->dsp_block != nullptr) freebytes(x->dsp_block, x->dsp_size);
    x->discard = nullptr;
    x->dsp_block = getbytes(size);
    if (x->dsp_block == nullptr) return false;
    x->dsp_size = size;
    x->inlets = inlets;
    x->frames = frames;
    char *p = static_cast<char *>(x->dsp_block);
    if (discard) x->discard = reinterpret_cast<t_sample *>(p);
    x->pd_ins = reinterpret_cast<t_sample **>(p + discard_bytes);
    x->connections = reinterpret_cast<int16_t *>(x->pd_ins + inlets);
    return true;
}

// Pd has no call that says whether an inlet carries a signal: count the
// cords from signal outlets into each of the box's inlets, which are all
// signal inlets.
void count_connections(Box *x)
{
    std::memset(x->connections, 0, static_cast<size_t>(x->inlets) * sizeof(int16_t));
    if (x->canvas == nullptr) return;
    t_linetraverser t;
    linetraverser_start(&t, x->canvas);
    while (linetraverser_next(&t) != nullptr) {
        if (t.tr_ob2 != &x->object || outlet_getsymbol(t.tr_outlet) != &s_signal) continue;
        if (t.tr_inno < x->inlets && x->connections[t.tr_inno] < INT16_MAX) ++x->connections[t.tr_inno];
    }
}

// Pd's vectors go to the module as they are: an output vector that is one of
// the inputs is for the module to handle.
t_int *box_perform(t_int *w)
{
    auto *x = reinterpret_cast<Box *>(w[1]);
    pdhost::host::perform(x->record, x->pd_ins, x->inlets, x->out, static_cast<int32_t>(w[2]));
    return w + 3;
}

void box_dsp(Box *x, t_signal **sp)
{
    const int32_t inlets = x->signal_inlets;
    const int outlets = x->signal_outlets;
    const int32_t frames = sp[0]->s_n;
    for (int k = 1; k < outlets; ++k) dsp_add_zero(sp[inlets + k]->s_vec, frames);
    if (!size_buffers(x, inlets, frames, outlets == 0)) {
        pd_error(x, "%s: out of memory for DSP", class_getname(pd_class(&x->object.ob_pd)));
        if (outlets > 0) dsp_add_zero(sp[inlets]->s_vec, frames);
        return;
    }
    for (int32_t k = 0; k < inlets; ++k) x->pd_ins[k] = sp[k]->s_vec;
    x->out = outlets > 0 ? sp[inlets]->s_vec : x->discard;
    count_connections(x);
    if (pdhost::host::dsp(x->record, x->connections, inlets, sp[0]->s_sr, frames))
        dsp_add(box_perform, 2, x, static_cast<t_int>(frames));
    else if (outlets > 0)
        dsp_add_zero(x->out, frames);
}

} // namespace

namespace pdhost::pd {

bool resolve()
{
    api.symbol = reinterpret_cast<decltype(api.symbol)>(dlsym(RTLD_DEFAULT, "gensym"));
    api.new_class = reinterpret_cast<decltype(api.new_class)>(dlsym(RTLD_DEFAULT, "class_new"));
    api.add_method = reinterpret_cast<decltype(api.add_method)>(dlsym(RTLD_DEFAULT, "class_addmethod"));
    api.new_outlet = reinterpret_cast<decltype(api.new_outlet)>(dlsym(RTLD_DEFAULT, "outlet_new"));
    if (api.symbol != nullptr && api.new_class != nullptr && api.add_method != nullptr && api.new_outlet != nullptr)
        return true;
    pd_error(nullptr, "this Pd lacks gensym, class_new, class_addmethod or outlet_new");
    return false;
}

void *symbol(const char *text)
{
    return api.symbol(text != nullptr ? text : "");
}

void *bytes(size_t size)
{
    return getbytes(size);
}

void *resize_bytes(void *p, size_t old_size, size_t size)
{
    return resizebytes(p, old_size, size);
}

void free_bytes(void *p, size_t size)
{
    freebytes(p, size);
}

void error(const void *box, const char *format, ...)
{
    char text[MAXPDSTRING];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    pd_error(box, "%s", text);
}

void *new_class(const char *name, void *host)
{
    t_symbol *s = api.symbol(name);
    t_class *c = api.new_class(s, reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)()>(box_new)),
                               reinterpret_cast<t_method>(box_free), sizeof(Box), CLASS_DEFAULT, A_GIMME, A_NULL);
    if (c != nullptr) classes.push_back({s, host, c, false});
    return c;
}

void add_message(void *pd_class, const char *name)
{
    auto *c = static_cast<t_class *>(pd_class);
    if (std::strcmp(name, "bang") == 0)
        class_addbang(c, box_bang);
    else if (std::strcmp(name, "float") == 0)
        class_addfloat(c, box_float);
    else
        api.add_method(c, reinterpret_cast<t_method>(box_anything), api.symbol(name), A_GIMME, A_NULL);
}

void add_dsp(void *pd_class)
{
    auto *c = static_cast<t_class *>(pd_class);
    CLASS_MAINSIGNALIN(c, Box, scalar);
    // A float on the leftmost inlet would only set its scalar: it goes to
    // the "float" message instead, while a connected signal still drives
    // the inlet.
    class_addfloat(c, box_float);
    api.add_method(c, reinterpret_cast<t_method>(box_dsp), api.symbol("dsp"), A_CANT, A_NULL);
    for (Registered &r : classes)
        if (r.pd_class == c) r.dsp = true;
}

void add_refusal(const char *name, const char *why)
{
    t_symbol *s = api.symbol(name);
    refusals.push_back({s, std::vector<char>(why, why + std::strlen(why) + 1)});
    class_addcreator(reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)()>(refused_new)), s, A_GIMME, A_NULL);
}

void *new_box(void *pd_class, void *record)
{
    auto *x = reinterpret_cast<Box *>(pd_new(static_cast<t_class *>(pd_class)));
    x->canvas = canvas_getcurrent();
    x->record = record;
    for (const Registered &r : classes)
        if (r.pd_class == pd_class && r.dsp) x->signal_inlets = 1;
    return x;
}

void free_box(void *box)
{
    pd_free(static_cast<t_pd *>(box));
}

void add_signal_inlets(void *box, int32_t inlets)
{
    auto *x = static_cast<Box *>(box);
    for (int32_t k = 1; k < inlets; ++k) signalinlet_new(&x->object, 0);
    if (inlets > 1) x->signal_inlets += inlets - 1;
}

void *add_outlet(void *box, const char *type)
{
    auto *x = static_cast<Box *>(box);
    const bool signal = type != nullptr && std::strcmp(type, "signal") == 0;
    if (signal) ++x->signal_outlets;
    return api.new_outlet(&x->object, signal ? &s_signal : nullptr);
}

int dsp_state()
{
    return pd_getdspstate();
}

} // namespace pdhost::pd
