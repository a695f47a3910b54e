// The module driven through the stand-in host by the fuzzer's bytes: boxes
// created from raw atoms or text, messages with raw atoms, floods of
// selections past the hand-over's ring, connection dictionaries, the host's
// queries, DSP builds with odd rates, vector sizes and channel answers,
// channel changes, the DSP state, and allocation failures.
//
// Two boxes get every operation alike: one writes into an output vector of
// its own, the other over one of its inputs. After every operation and
// vector the target checks what must always hold, and aborts when it does
// not: every output sample written, finite output for finite inputs, the
// same bits in place as apart, selections in range, and in the end every
// host allocation released.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "lanepick/setup/setup.h"
#include "standin/standin.h"

namespace {

constexpr int most_operations = 48;
constexpr int most_frames = 256;
constexpr int most_channels = 80;

// Written into the separate output before each vector: a NaN whose bits no
// finite input and no sum of them can produce.
constexpr uint64_t unwritten_bits = 0x7ff4'dead'beef'0001ull;

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "module_fuzz: %s\n", what);
    std::abort();
}

void require(bool holds, const char *what)
{
    if (!holds) broken(what);
}

double unwritten()
{
    double v;
    std::memcpy(&v, &unwritten_bits, sizeof v);
    return v;
}

bool is_unwritten(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    return bits == unwritten_bits;
}

const char *const symbols[] = {"lanepick~", "mcs.lanepick~", "@ramptime", "@ramp", "@stepmode", "@",
                               "ramptime",  "connections",   "in",        "out",   "gain",      "numins",
                               "",          "nan",           "-",         "1"};
const char *const messages[] = {"int",  "float",    "bang", "next",  "set",    "ramptime",
                                "ramp", "stepmode", "list", "dsp64", "assist", "nosuchmessage"};
const char *const keys[] = {"connections", "in", "out", "gain", "numins", "ramptime", "x"};

double odd_double(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: return static_cast<double>(in.ConsumeIntegralInRange<int64_t>(-3, 1100));
    case 1: return in.ConsumeIntegralInRange<int64_t>(-4000, 4000) / 8.0;
    case 2: return std::nan("");
    case 3: return in.ConsumeBool() ? HUGE_VAL : -HUGE_VAL;
    case 4: {
        uint64_t bits = in.ConsumeIntegral<uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    default: return in.ConsumeFloatingPoint<double>();
    }
}

quor_atom odd_atom(FuzzedDataProvider &in)
{
    quor_atom a{};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        a.type = QUOR_ATOM_INT;
        a.w.i = in.ConsumeBool() ? in.ConsumeIntegralInRange<quor_int>(-3, 1100) : in.ConsumeIntegral<quor_int>();
        break;
    case 1:
        a.type = QUOR_ATOM_FLOAT;
        a.w.f = odd_double(in);
        break;
    case 2:
        a.type = QUOR_ATOM_SYMBOL;
        a.w.s = gensym(in.PickValueInArray(symbols));
        break;
    default:
        a.type = QUOR_ATOM_SYMBOL;
        a.w.s = gensym(in.ConsumeRandomLengthString(12).c_str());
        break;
    }
    return a;
}

std::vector<quor_atom> odd_atoms(FuzzedDataProvider &in, int most)
{
    std::vector<quor_atom> atoms(in.ConsumeIntegralInRange(0, most));
    for (quor_atom &a : atoms) a = odd_atom(in);
    return atoms;
}

// A dictionary of odd keys and values; "connections" may hold entries that
// are dictionaries, other atoms, or dictionaries with odd entries in turn.
quor_dictionary *odd_dictionary(FuzzedDataProvider &in, int depth)
{
    quor_dictionary *d = dictionary_new();
    const int entries = in.ConsumeIntegralInRange(0, 4);
    for (int e = 0; e < entries; ++e) {
        quor_symbol *key = gensym(in.PickValueInArray(keys));
        std::vector<quor_atom> atoms = odd_atoms(in, 3);
        if (depth < 3 && in.ConsumeBool()) {
            quor_atom nested{};
            atom_setobj(&nested, odd_dictionary(in, depth + 1));
            atoms.insert(atoms.begin() + in.ConsumeIntegralInRange<size_t>(0, atoms.size()), nested);
        }
        dictionary_appendatoms(d, key, static_cast<quor_int>(atoms.size()), atoms.data());
    }
    return d;
}

// The input vector the in-place box writes over: mostly one of the first
// few, but any of the most a box can have; -1 for a vector of its own.
int aliased_input(FuzzedDataProvider &in)
{
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange(-1, 8);
    return in.ConsumeIntegralInRange(0, LANEPICK_MAX_INPUTS + 1);
}

struct Pair {
    lanepick_object *apart = nullptr;
    lanepick_object *inplace = nullptr;
};

// What the audio side and the message side keep in range whatever happens.
void check_ranges(const lanepick_object *x)
{
    require(x->num_inputs >= 1 && x->num_inputs <= LANEPICK_MAX_INPUTS, "input count out of range");
    require(x->selected >= 0 && x->selected <= x->num_inputs, "message-side selection out of range");
    require(x->audio_selected >= 0 && x->audio_selected <= x->num_inputs, "audio-side selection out of range");
    require(x->last_lane >= -1 && x->last_lane < x->num_inputs, "signal routine's lane out of range");
    require(x->ramps != nullptr, "an instance without its slots");
    for (int32_t k = 0; k < x->num_inputs; ++k) require(x->ramps[k].steps_left >= 0, "a negative ramp count");
}

void check_same_state(const lanepick_object *a, const lanepick_object *b)
{
    require(a->num_inputs == b->num_inputs && a->selected == b->selected && a->audio_selected == b->audio_selected,
            "the two boxes went apart");
}

// Runs one vector through both chains with the same inputs. Vector 0 is the
// control inlet's first channel and takes any value; every other vector
// carries finite samples.
void tick(FuzzedDataProvider &in, standin::DspChain &apart_chain, standin::DspChain &inplace_chain, const Pair &p,
          int max_frames)
{
    const int frames = in.ConsumeIntegralInRange(-1, max_frames);
    const int vectors = apart_chain.input_count(p.apart);
    require(vectors == inplace_chain.input_count(p.inplace), "the two chains deliver different inputs");
    const int shown = std::max(frames, 0);
    const int pattern = in.ConsumeIntegralInRange(0, 3);
    const double control = odd_double(in);
    for (int v = 0; v < vectors; ++v) {
        double *a = apart_chain.input(p.apart, v);
        double *b = inplace_chain.input(p.inplace, v);
        for (int i = 0; i < shown; ++i) {
            double s;
            if (v == 0)
                s = pattern == 0 ? control : std::floor((i / (1 + pattern)) % 7 - 1.0);
            else
                s = pattern == 1 ? 0.0 : 1.0 / (v + 1) + (pattern == 2 ? i * 0.125 : -0.5 * (i & 1));
            a[i] = s;
            b[i] = s;
        }
    }
    double *out = const_cast<double *>(apart_chain.output(p.apart));
    for (int i = 0; i < shown; ++i) out[i] = unwritten();

    apart_chain.tick(frames);
    inplace_chain.tick(frames);

    const double *apart_out = apart_chain.output(p.apart);
    const double *inplace_out = inplace_chain.output(p.inplace);
    for (int i = 0; i < shown; ++i) {
        require(!is_unwritten(apart_out[i]), "an output sample left unwritten");
        require(std::isfinite(apart_out[i]), "non-finite output for finite inputs");
        require(std::memcmp(&apart_out[i], &inplace_out[i], sizeof(double)) == 0,
                "in place differs from separate vectors");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool registered = [] {
        ext_main(nullptr);
        return true;
    }();
    (void)registered;

    FuzzedDataProvider in(data, size);
    standin::clear_notifications();
    standin::clear_console();
    standin::fail_allocations(0, 0);
    standin::set_dsp_state(in.ConsumeBool());
    const int64_t live_before = standin::live_allocations();

    // An allocation failure armed for the next operation of each box alike.
    int64_t fail_skip = 0;
    int64_t fail_count = 0;
    auto alike = [&](auto operation) {
        standin::fail_allocations(fail_skip, fail_count);
        operation(true);
        standin::fail_allocations(fail_skip, fail_count);
        operation(false);
        standin::fail_allocations(0, 0);
        fail_skip = 0;
        fail_count = 0;
    };

    Pair p;
    if (in.ConsumeBool()) {
        fail_skip = in.ConsumeIntegralInRange(0, 2);
        fail_count = in.ConsumeIntegralInRange(0, 2);
    }
    const bool variant = in.ConsumeBool();
    if (in.ConsumeBool()) {
        std::vector<quor_atom> args = odd_atoms(in, 6);
        quor_symbol *name = gensym(variant ? "mcs.lanepick~" : "lanepick~");
        alike([&](bool apart) {
            std::vector<quor_atom> copy = args;
            (apart ? p.apart : p.inplace) =
                static_cast<lanepick_object *>(lanepick_new(name, static_cast<quor_int>(copy.size()), copy.data()));
        });
    } else {
        const std::string text =
            std::string(variant ? "mcs.lanepick~ " : "lanepick~ ") + in.ConsumeRandomLengthString(40);
        alike([&](bool apart) {
            (apart ? p.apart : p.inplace) = static_cast<lanepick_object *>(standin::box_new(text));
        });
    }
    require((p.apart == nullptr) == (p.inplace == nullptr), "one box made and not the other");
    if (p.apart == nullptr) {
        require(standin::live_allocations() == live_before, "a refused box left allocations behind");
        return 0;
    }

    {
        standin::DspChain apart_chain;
        standin::DspChain inplace_chain;
        std::vector<int> inlets(in.ConsumeIntegralInRange(0, 6));
        for (int &channels : inlets) channels = in.ConsumeIntegralInRange(0, most_channels);
        apart_chain.add(p.apart, inlets);
        inplace_chain.add(p.inplace, inlets);
        inplace_chain.set_output_inplace(p.inplace, aliased_input(in));
        int max_frames = 0;

        for (int op = 0; op < most_operations && in.remaining_bytes() > 0; ++op) {
            switch (in.ConsumeIntegralInRange(0, 12)) {
            case 0: {
                const char *message = in.PickValueInArray(messages);
                std::vector<quor_atom> args = odd_atoms(in, 4);
                alike([&](bool apart) { standin::box_send(apart ? p.apart : p.inplace, message, args); });
                break;
            }
            case 1: {
                const std::string text = in.ConsumeRandomLengthString(24);
                alike([&](bool apart) { standin::box_send(apart ? p.apart : p.inplace, text); });
                break;
            }
            case 2: {
                quor_dictionary *d = odd_dictionary(in, 0);
                alike([&](bool apart) { standin::box_setdictionary(apart ? p.apart : p.inplace, d); });
                object_free(d);
                break;
            }
            case 3: {
                alike([&](bool apart) {
                    quor_dictionary *d = dictionary_new();
                    standin::box_getconnections(apart ? p.apart : p.inplace, d);
                    object_free(d);
                });
                break;
            }
            case 4: {
                const double rate = odd_double(in);
                max_frames = in.ConsumeIntegralInRange(0, most_frames);
                alike([&](bool apart) { (apart ? apart_chain : inplace_chain).build(rate, max_frames); });
                break;
            }
            case 5: {
                const int inlet = in.ConsumeIntegralInRange(-1, 6);
                const int channels = in.ConsumeIntegralInRange(-2, most_channels);
                alike([&](bool apart) {
                    (apart ? apart_chain : inplace_chain)
                        .set_inlet_channels(apart ? p.apart : p.inplace, inlet, channels);
                });
                break;
            }
            case 6: {
                const int answer =
                    in.ConsumeBool() ? in.ConsumeIntegralInRange(-3, most_channels + 3) : in.ConsumeIntegral<int>();
                apart_chain.set_channel_answer(p.apart, 0, answer);
                inplace_chain.set_channel_answer(p.inplace, 0, answer);
                break;
            }
            case 7: inplace_chain.set_output_inplace(p.inplace, aliased_input(in)); break;
            case 8: standin::set_dsp_state(in.ConsumeBool()); break;
            case 9:
                fail_skip = in.ConsumeIntegralInRange(0, 3);
                fail_count = in.ConsumeBool() ? 1 : 1000;
                break;
            case 10: {
                const int kind = in.ConsumeIntegralInRange(0, 3);
                const int index = in.ConsumeIntegralInRange(-2, 1030);
                alike([&](bool apart) {
                    char text[QUOR_ASSIST_TEXT_SIZE + 16];
                    std::memset(text, 'x', sizeof text);
                    text[0] = '\0';
                    standin::box_assist(apart ? p.apart : p.inplace, kind, index, text);
                    require(std::memchr(text, '\0', QUOR_ASSIST_TEXT_SIZE) != nullptr, "an assist text too long");
                    require(text[QUOR_ASSIST_TEXT_SIZE] == 'x', "an assist text written past its size");
                    char page[64] = "";
                    standin::box_refpagename(apart ? p.apart : p.inplace, page);
                    require(std::memchr(page, '\0', sizeof page) != nullptr, "a page name too long");
                });
                break;
            }
            case 11: {
                // A flood of selections between two vectors, past what the ring holds.
                const int count = in.ConsumeIntegralInRange<int>(1, 3 * static_cast<int>(LANEPICK_RING_SIZE));
                const int first = in.ConsumeIntegralInRange(-2, 40);
                const int step = in.ConsumeIntegralInRange(-3, 3);
                alike([&](bool apart) {
                    for (int n = 0; n < count; ++n)
                        lanepick_int(apart ? p.apart : p.inplace, static_cast<quor_int>(first + n * step));
                });
                break;
            }
            default: tick(in, apart_chain, inplace_chain, p, max_frames); break;
            }
            check_ranges(p.apart);
            check_ranges(p.inplace);
            check_same_state(p.apart, p.inplace);
        }
        // The boxes leave their chains before the chains go.
        standin::box_free(p.apart);
        standin::box_free(p.inplace);
    }
    standin::fail_allocations(0, 0);
    standin::set_dsp_state(false);
    require(standin::live_allocations() == live_before, "allocations left behind");
    return 0;
}
