// The bridge's Pd half: Pd classes and boxes, their messages, DSP setup and
// the perform routine that hands Pd's signal vectors to the module. Built
// once for Pd's float build and once for double-precision Pd (PD_FLOATSIZE
// 64). Multichannel signals (Pd 0.54 and later) are used where the Pd that
// loads the external has them.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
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
// library those names are the boundary's, so Pd's are looked up at load, by
// the names m_pd.h gives them (double-precision Pd's class_new is
// class_new64: the plain one refuses to make classes there). Pd 0.54's
// multichannel entry point is looked up too: the same external serves Pds
// without it.
struct {
    decltype(&::gensym) symbol;
    decltype(&::class_new) new_class;
    decltype(&::class_addmethod) add_method;
    decltype(&::outlet_new) new_outlet;
    void (*set_multiout)(t_signal **signal, int channels); // null before Pd 0.54
} api;

#define PD_FUNCTION_TEXT(name) #name
#define PD_FUNCTION(name) PD_FUNCTION_TEXT(name)
const char *const new_class_name = PD_FUNCTION(class_new);
#undef PD_FUNCTION
#undef PD_FUNCTION_TEXT

// Pd 0.54's class flags for boxes that take multichannel signals and for
// boxes that take the one value of a signal inlet without a cord instead of
// a vector filled with it, and the start of its signal record; the external
// may be built with an older header, and uses these only in a Pd that has
// multichannel signals.
constexpr int class_multichannel = 0x10;
constexpr int class_nopromotesig = 0x20;
struct MultichannelSignal {
    int length;
    t_sample *vec; // channels vectors of length samples, one after the other
    t_float sr;
    int channels;
};
#if defined(CLASS_MULTICHANNEL)
static_assert(CLASS_MULTICHANNEL == class_multichannel && CLASS_NOPROMOTESIG == class_nopromotesig);
static_assert(offsetof(t_signal, s_nchans) == offsetof(MultichannelSignal, channels));
#endif

#if defined(_WIN32)
// On Windows they are looked up in the DLL that holds Pd, found as the one
// holding getbytes, a name that only Pd's API has.
void *pd_function(const char *name)
{
    HMODULE pd = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&getbytes), &pd))
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(pd, name));
}
#else
void *pd_function(const char *name)
{
    return dlsym(RTLD_DEFAULT, name);
}
#endif

} // namespace

// A direct call would reach the host boundary's function of the same name.
#if defined(class_new)
#undef class_new
#pragma GCC poison class_new64
#endif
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
    int32_t inlets; // input vectors: one per channel of each signal inlet
    int32_t frames;
    size_t dsp_size;         // bytes of dsp_block
    void *dsp_block;         // holds ins and discard
    t_sample **ins;          // the input vectors the module reads: Pd's, or held for an inlet without a cord
    const t_sample **values; // for each input vector without a cord, Pd's one value of its inlet
    t_sample *out;           // Pd's vector for the first signal outlet, or with none discard
    t_sample *discard;       // frames samples that a box without a signal outlet writes, or null
    int32_t cordless;        // input vectors without a cord
    size_t held_size;        // bytes of held_block
    void *held_block;        // holds values and held
    t_sample *held;          // frames samples for each input vector without a cord, its value throughout
};

struct Registered {
    t_symbol *name;
    void *host; // handed back to construct()
    t_class *pd_class;
    bool dsp;      // its boxes have a signal inlet on the left
    t_class *main; // for a multichannel variant, the class it is a variant of; else null
};
std::vector<Registered> classes;

// The Pd class of the box being constructed: a variant's boxes carry the
// host's instance records of the class it is a variant of.
t_class *making;

// The class and its variants, to which the same messages go.
template <class F>
void each_of(t_class *c, F f)
{
    for (Registered &r : classes)
        if (r.pd_class == c || r.main == c) f(r);
}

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

void *refused_new(t_symbol *name, int, t_atom *)
{
    for (const Refusal &r : refusals)
        if (r.name == name) pd_error(nullptr, "%s: %s", name->s_name, r.why.data());
    return nullptr;
}

void *box_new(t_symbol *name, int argc, t_atom *argv)
{
    for (const Registered &r : classes) {
        if (r.name == name) {
            std::vector<Arg> args = args_of(argc, argv);
            making = r.pd_class;
            void *box = pdhost::host::construct(r.host, name, argc, args.data());
            making = nullptr;
            return box;
        }
    }
    return refused_new(name, argc, argv);
}

t_newmethod as_new(void *(*f)(t_symbol *, int, t_atom *))
{
    return reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)()>(f));
}

// Pd makes the name an external is loaded by a name of the first class it
// registers. Loaded as the variant, the external finds the variant's name
// taken by box_new, which serves it already: adding it again would only
// make Pd warn of a class overwritten.
bool box_new_makes(t_symbol *name)
{
    return reinterpret_cast<void (*)()>(zgetfn(&pd_objectmaker, name)) == reinterpret_cast<void (*)()>(box_new);
}

void free_buffers(Box *x)
{
    if (x->dsp_block != nullptr) freebytes(x->dsp_block, x->dsp_size);
    if (x->held_block != nullptr) freebytes(x->held_block, x->held_size);
    x->dsp_block = nullptr;
    x->held_block = nullptr;
    x->values = nullptr;
    x->held = nullptr;
    x->discard = nullptr;
    x->cordless = 0;
}

void box_free(Box *x)
{
    pdhost::host::destroy(x->record);
    free_buffers(x);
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

// Makes room for the pointers to inlets input vectors and for a vector of
// frames samples to discard when the box has no signal outlet, and, apart,
// for the cordless inputs: the pointers to their values and the vectors that
// hold them.
bool size_buffers(Box *x, int32_t inlets, int32_t cordless, int32_t frames, bool discard)
{
    if (x->dsp_block != nullptr && x->inlets == inlets && x->cordless == cordless && x->frames == frames &&
        (x->discard != nullptr) == discard)
        return true;
    const size_t pointer_bytes = static_cast<size_t>(inlets) * sizeof(t_sample *);
    const size_t discard_bytes = discard ? static_cast<size_t>(frames) * sizeof(t_sample) : 0;
    const size_t value_bytes = static_cast<size_t>(cordless) * sizeof(const t_sample *);
    const size_t held_size =
        value_bytes + static_cast<size_t>(cordless) * static_cast<size_t>(frames) * sizeof(t_sample);
    free_buffers(x);
    x->dsp_block = getbytes(pointer_bytes + discard_bytes);
    if (x->dsp_block == nullptr) return false;
    x->dsp_size = pointer_bytes + discard_bytes;
    if (cordless > 0) {
        x->held_block = getbytes(held_size);
        if (x->held_block == nullptr) {
            free_buffers(x);
            return false;
        }
        x->held_size = held_size;
        x->values = static_cast<const t_sample **>(x->held_block);
        x->held = reinterpret_cast<t_sample *>(static_cast<char *>(x->held_block) + value_bytes);
    }
    x->inlets = inlets;
    x->cordless = cordless;
    x->frames = frames;
    char *p = static_cast<char *>(x->dsp_block);
    x->ins = reinterpret_cast<t_sample **>(p);
    if (discard) x->discard = reinterpret_cast<t_sample *>(p + pointer_bytes);
    return true;
}

// Pd has no call that says whether an inlet carries a signal: count the
// cords from signal outlets into each of the box's inlets, which are all
// signal inlets.
void count_connections(Box *x, std::vector<int16_t> &counts)
{
    if (x->canvas == nullptr) return;
    t_linetraverser t;
    linetraverser_start(&t, x->canvas);
    while (linetraverser_next(&t) != nullptr) {
        if (t.tr_ob2 != &x->object || outlet_getsymbol(t.tr_outlet) != &s_signal) continue;
        const auto inlet = static_cast<size_t>(t.tr_inno);
        if (inlet < counts.size() && counts[inlet] < INT16_MAX) ++counts[inlet];
    }
}

// Inlets without a cord hand over their one value: Pd then fills no vector
// with it for every block.
int pd054_flags()
{
    return api.set_multiout != nullptr ? class_nopromotesig : 0;
}

// The inlets of a variant's boxes take multichannel signals.
bool takes_multichannel(const Box *x)
{
    if (api.set_multiout == nullptr) return false;
    for (const Registered &r : classes)
        if (r.pd_class == pd_class(&x->object.ob_pd)) return r.main != nullptr;
    return false;
}

// Pd's vectors go to the module as they are: an output vector that is one of
// the inputs is for the module to handle. An inlet without a cord carries
// its one value (from Pd 0.54 on, Pd hands over only that value): the vector
// that holds it is filled again only when the value changes.
t_int *box_perform(t_int *w)
{
    auto *x = reinterpret_cast<Box *>(w[1]);
    const auto frames = static_cast<int32_t>(w[2]);
    for (int32_t j = 0; j < x->cordless; ++j) {
        const t_sample value = *x->values[j];
        t_sample *held = x->held + static_cast<size_t>(j) * frames;
        if (std::memcmp(held, &value, sizeof value) != 0) std::fill(held, held + frames, value);
    }
    pdhost::host::perform(x->record, x->ins, x->inlets, x->out, frames);
    return w + 3;
}

// A box whose inlets take multichannel signals gets the channels of each
// inlet as input vectors of their own, and sets up its outlets itself: one
// channel each.
void box_dsp(Box *x, t_signal **sp)
{
    const int32_t inlets = x->signal_inlets;
    const int outlets = x->signal_outlets;
    const int32_t frames = sp[0]->s_n;
    const bool multichannel = takes_multichannel(x);
    if (multichannel)
        for (int k = 0; k < outlets; ++k) api.set_multiout(&sp[inlets + k], 1);
    for (int k = 1; k < outlets; ++k) dsp_add_zero(sp[inlets + k]->s_vec, frames);
    std::vector<int32_t> channels(static_cast<size_t>(inlets), 1);
    int32_t vectors = 0;
    for (int32_t k = 0; k < inlets; ++k) {
        if (multichannel) channels[k] = std::max(1, reinterpret_cast<const MultichannelSignal *>(sp[k])->channels);
        vectors += channels[k];
    }
    std::vector<int16_t> connections(static_cast<size_t>(inlets), 0);
    count_connections(x, connections);
    // Before Pd 0.54 an inlet without a cord has a vector of its own, which
    // Pd fills: it goes to the module as it is.
    const bool one_value = pd054_flags() != 0;
    int32_t cordless = 0;
    for (int32_t k = 0; k < inlets; ++k)
        if (one_value && connections[k] == 0) cordless += channels[k];
    if (!size_buffers(x, vectors, cordless, frames, outlets == 0)) {
        pd_error(x, "%s: out of memory for DSP", class_getname(pd_class(&x->object.ob_pd)));
        if (outlets > 0) dsp_add_zero(sp[inlets]->s_vec, frames);
        return;
    }
    // Perform compares only a held vector's first sample with its value and
    // then fills the whole vector: each starts as zeros, whatever value of
    // which input it held before.
    for (int32_t k = 0, v = 0, j = 0; k < inlets; ++k) {
        for (int32_t c = 0; c < channels[k]; ++c, ++v) {
            t_sample *vector = sp[k]->s_vec + static_cast<size_t>(c) * frames;
            if (!one_value || connections[k] > 0) {
                x->ins[v] = vector;
                continue;
            }
            x->values[j] = vector;
            x->ins[v] = x->held + static_cast<size_t>(j) * frames;
            std::fill(x->ins[v], x->ins[v] + frames, t_sample{0});
            ++j;
        }
    }
    x->out = outlets > 0 ? sp[inlets]->s_vec : x->discard;
    if (pdhost::host::dsp(x->record, connections.data(), channels.data(), inlets, sp[0]->s_sr, frames))
        dsp_add(box_perform, 2, x, static_cast<t_int>(frames));
    else if (outlets > 0)
        dsp_add_zero(x->out, frames);
}

} // namespace

namespace pdhost::pd {

bool resolve()
{
    api.symbol = reinterpret_cast<decltype(api.symbol)>(pd_function("gensym"));
    api.new_class = reinterpret_cast<decltype(api.new_class)>(pd_function(new_class_name));
    api.add_method = reinterpret_cast<decltype(api.add_method)>(pd_function("class_addmethod"));
    api.new_outlet = reinterpret_cast<decltype(api.new_outlet)>(pd_function("outlet_new"));
    api.set_multiout = reinterpret_cast<decltype(api.set_multiout)>(pd_function("signal_setmultiout"));
    if (api.symbol != nullptr && api.new_class != nullptr && api.add_method != nullptr && api.new_outlet != nullptr)
        return true;
    pd_error(nullptr, "this Pd lacks gensym, %s, class_addmethod or outlet_new", new_class_name);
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
                               reinterpret_cast<t_method>(box_free), sizeof(Box), CLASS_DEFAULT | pd054_flags(),
                               A_GIMME, A_NULL);
    if (c != nullptr) classes.push_back({s, host, c, false, nullptr});
    return c;
}

void add_message(void *pd_class, const char *name)
{
    each_of(static_cast<t_class *>(pd_class), [name](Registered &r) {
        t_class *c = r.pd_class;
        if (std::strcmp(name, "bang") == 0)
            class_addbang(c, box_bang);
        else if (std::strcmp(name, "float") == 0)
            class_addfloat(c, box_float);
        else
            api.add_method(c, reinterpret_cast<t_method>(box_anything), api.symbol(name), A_GIMME, A_NULL);
    });
}

void add_dsp(void *pd_class)
{
    each_of(static_cast<t_class *>(pd_class), [](Registered &r) {
        t_class *c = r.pd_class;
        CLASS_MAINSIGNALIN(c, Box, scalar);
        // A float on the leftmost inlet would only set its scalar: it goes to
        // the "float" message instead, while a connected signal still drives
        // the inlet.
        class_addfloat(c, box_float);
        api.add_method(c, reinterpret_cast<t_method>(box_dsp), api.symbol("dsp"), A_CANT, A_NULL);
        r.dsp = true;
    });
}

void add_variant(void *pd_class, const char *name, const char *instead)
{
    auto *main = static_cast<t_class *>(pd_class);
    if (api.set_multiout == nullptr) {
        int major = 0, minor = 0, bugfix = 0;
        sys_getversion(&major, &minor, &bugfix);
        char why[MAXPDSTRING];
        std::snprintf(why, sizeof why,
                      "needs the multichannel signals of Pd 0.54 or later, and this is Pd %d.%d.%d; %s", major, minor,
                      bugfix, instead);
        add_refusal(name, why);
        return;
    }
    t_symbol *s = api.symbol(name);
    t_class *c = api.new_class(s, box_new_makes(s) ? nullptr : as_new(box_new), reinterpret_cast<t_method>(box_free),
                               sizeof(Box), CLASS_DEFAULT | class_multichannel | pd054_flags(), A_GIMME, A_NULL);
    if (c == nullptr) return;
    for (const Registered &r : classes) {
        if (r.pd_class == main) {
            classes.push_back({s, r.host, c, false, main});
            return;
        }
    }
}

void add_refusal(const char *name, const char *why)
{
    t_symbol *s = api.symbol(name);
    refusals.push_back({s, std::vector<char>(why, why + std::strlen(why) + 1)});
    if (!box_new_makes(s)) class_addcreator(as_new(refused_new), s, A_GIMME, A_NULL);
}

void *new_box(void *pd_class, void *record)
{
    t_class *c = static_cast<t_class *>(pd_class);
    for (const Registered &r : classes)
        if (r.pd_class == making && r.main == c) c = making;
    auto *x = reinterpret_cast<Box *>(pd_new(c));
    x->canvas = canvas_getcurrent();
    x->record = record;
    for (const Registered &r : classes)
        if (r.pd_class == c && r.dsp) x->signal_inlets = 1;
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
