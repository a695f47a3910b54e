// One audio thread against one to four message threads that send
// selections, next, set, dictionaries, ramptime and stepmode changes and
// rebuild the DSP chain. Run under ThreadSanitizer by the tsan preset and
// under RealtimeSanitizer by the rtsan preset. Once every thread is done and
// the last selection has been made, the output must be exactly that input.
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

using lanepick_test::make_box;

namespace {

constexpr int inputs = 5;
constexpr int vector_size = 32;
constexpr int operations_per_thread = 20000;
constexpr double rate = 40000.0;

// Input k carries k + 0.25: every input, and no mix of two, is told apart.
double input_value(int k)
{
    return k + 0.25;
}

void fill_inputs(double *const *ins, int count, int frames)
{
    // Vector 0 is the control inlet, unconnected here.
    for (int v = 1; v < count; ++v)
        for (int i = 0; i < frames; ++i) ins[v][i] = input_value(v);
}

quor_dictionary *connection(int in, double gain)
{
    quor_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("in"), in);
    dictionary_appendlong(entry, gensym("out"), 0);
    dictionary_appendfloat(entry, gensym("gain"), gain);
    quor_atom atom;
    atom_setobj(&atom, entry);
    quor_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("connections"), 1, &atom);
    return d;
}

// One message thread's work: a seeded mix of everything the message side
// takes, ramps kept short enough to end within a few vectors.
void send_messages(lanepick_object *x, standin::DspChain &chain, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < operations_per_thread; ++i) {
        switch (pick(10)) {
        case 0: standin::box_send(x, "int " + std::to_string(pick(inputs + 3) - 1)); break;
        case 1: standin::box_send(x, "float " + std::to_string(pick(inputs + 1) + 0.5)); break;
        case 2: standin::box_send(x, pick(2) ? "next" : "bang"); break;
        case 3: standin::box_send(x, "set " + std::to_string(pick(inputs)) + " 0 " + (pick(3) ? "1.0" : "0.0")); break;
        case 4: {
            quor_dictionary *d = connection(pick(inputs + 1), pick(4) ? 1.0 : 0.0);
            standin::box_setdictionary(x, d);
            object_free(d);
            break;
        }
        case 5: {
            quor_dictionary *d = dictionary_new();
            standin::box_getconnections(x, d);
            object_free(d);
            break;
        }
        case 6: standin::box_send(x, "ramptime " + std::to_string(pick(5) * 0.25)); break;
        case 7: standin::box_send(x, pick(2) ? "stepmode 1" : "stepmode 0"); break;
        case 8:
            if (pick(8) == 0) chain.build(rate, vector_size);
            break;
        default: standin::box_send(x, "ramp " + std::to_string(pick(3) * 0.5)); break;
        }
    }
}

class Stress : public lanepick_test::HostTest {};

TEST_F(Stress, MessageThreadsAgainstTheAudioThreadEndOnTheLastSelection)
{
    struct Row {
        const char *name;
        int threads;
    };
    const Row rows[] = {{"one message thread", 1}, {"two", 2}, {"three", 3}, {"four", 4}};
    for (const Row &row : rows) {
        auto box = make_box("lanepick~ " + std::to_string(inputs) + " 1 @ramptime 0.5");
        lanepick_object *x = box.get();
        standin::DspChain chain;
        std::vector<int> inlets(inputs + 1, 1);
        inlets[0] = 0;
        chain.add(x, inlets);
        chain.build(rate, vector_size);

        std::atomic<bool> stop{false};
        std::atomic<long> vectors{0};
        std::atomic<long> odd_samples{0};
        const standin::DspChain::Feed feed = [](void *, double *const *ins, int count, int frames) {
            fill_inputs(ins, count, frames);
        };
        const standin::DspChain::Hear hear = [&](void *, const double *out, int frames) {
            vectors.fetch_add(1);
            for (int i = 0; i < frames; ++i)
                if (!(std::isfinite(out[i]) && out[i] >= 0.0)) odd_samples.fetch_add(1);
        };
        std::thread audio([&] {
            while (!stop.load(std::memory_order_acquire)) chain.tick(vector_size, feed, hear);
        });
        // The messages start once audio runs.
        while (vectors.load() == 0) std::this_thread::yield();
        std::vector<std::thread> senders;
        for (int t = 0; t < row.threads; ++t) senders.emplace_back(send_messages, x, std::ref(chain), 7919u * (t + 1));
        for (std::thread &s : senders) s.join();
        standin::box_send(x, "int 4"); // the last word
        // A few more vectors with audio still running take it in and let every ramp end.
        for (int n = 0; n < 20; ++n) chain.tick(vector_size, feed, hear);
        stop.store(true, std::memory_order_release);
        audio.join();

        std::vector<double> heard;
        chain.tick(vector_size, feed, [&](void *, const double *out, int frames) { heard.assign(out, out + frames); });
        EXPECT_EQ(odd_samples.load(), 0) << row.name;
        EXPECT_EQ(x->selected, 4) << row.name;
        EXPECT_EQ(x->audio_selected, 4) << row.name;
        ASSERT_EQ(heard.size(), static_cast<size_t>(vector_size)) << row.name;
        for (int i = 0; i < vector_size; ++i)
            ASSERT_TRUE(lanepick_test::same_bits(heard[i], input_value(4))) << row.name << ", sample " << i;
    }
}

} // namespace
