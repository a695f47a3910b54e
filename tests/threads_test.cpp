// The message side and the audio thread at once: selection messages from
// several threads, attribute writes and destruction while perform runs. Run
// under ThreadSanitizer by the tsan preset; the checks here catch what it
// cannot, a change lost or a selection the user never made.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "support.h"

using lanepick_test::make_box;

namespace {

constexpr int vector_size = 32;

class Threads : public lanepick_test::HostTest {};

// Feeds each input k with 1/k and ticks until told to stop; every output
// sample is recorded so that the test can look at it afterwards.
struct AudioThread {
    standin::DspChain &chain;
    lanepick_object *x;
    int inputs;
    std::atomic<bool> stop{false};
    std::vector<double> heard;
    std::thread thread;

    AudioThread(standin::DspChain &c, lanepick_object *box, int n) : chain(c), x(box), inputs(n)
    {
        thread = std::thread([this] { run(); });
    }
    ~AudioThread() { finish(); }

    void run()
    {
        const int offset = chain.input_count(x) - inputs;
        while (!stop.load(std::memory_order_acquire)) {
            for (int k = 1; k <= inputs; ++k)
                for (int i = 0; i < vector_size; ++i) chain.input(x, offset + k - 1)[i] = 1.0 / k;
            chain.tick(vector_size);
            heard.insert(heard.end(), chain.output(x), chain.output(x) + vector_size);
        }
    }
    void finish()
    {
        stop.store(true, std::memory_order_release);
        if (thread.joinable()) thread.join();
    }
};

TEST_F(Threads, MessagesFromSeveralThreadsReachTheAudioThread)
{
    auto box = make_box("lanepick~ 6 1 @ramptime 0.2");
    standin::DspChain chain;
    chain.add(box.get(), {0, 1, 1, 1, 1, 1, 1});
    chain.build(40000.0, vector_size);
    {
        AudioThread audio(chain, box.get(), 6);
        std::vector<std::thread> senders;
        for (int t = 0; t < 3; ++t) {
            senders.emplace_back([&box, t] {
                const char *messages[] = {"int 2", "next", "float 4.5", "set 4 0 1.0", "int 0", "bang"};
                for (int i = 0; i < 2000; ++i) standin::box_send(box.get(), messages[(i + t) % 6]);
            });
        }
        for (std::thread &s : senders) s.join();
        standin::box_send(box.get(), "int 3"); // the last word
        audio.finish();
        // Two more vectors take what is pending and let every 8-sample ramp end.
        chain.tick(vector_size);
        chain.tick(vector_size);
        for (double v : audio.heard) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, 0.0);
        }
    }
    EXPECT_EQ(box->selected, 3);
    EXPECT_EQ(box->audio_selected, 3);
    for (int i = 0; i < vector_size; ++i) EXPECT_EQ(chain.output(box.get())[i], 0.0 + 1.0 / 3) << "sample " << i;
}

TEST_F(Threads, AttributesChangeWhileTheSignalRoutineReadsThem)
{
    auto box = make_box("lanepick~ 3 1");
    standin::DspChain chain;
    chain.add(box.get(), {1, 1, 1, 1});
    chain.build(40000.0, vector_size);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        long t = 0;
        while (!stop.load(std::memory_order_acquire)) {
            for (int i = 0; i < vector_size; ++i) chain.input(box.get(), 0)[i] = static_cast<double>((t + i) / 7 % 4);
            chain.tick(vector_size);
            t += vector_size;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        standin::box_send(box.get(), i % 2 ? "ramptime 0.1" : "ramp 0");
        standin::box_send(box.get(), i % 3 ? "stepmode 1" : "stepmode 0");
        standin::box_send(box.get(), "int 2"); // stored, never heard while the signal drives
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(box->selected, 2);
    EXPECT_GE(box->last_lane, -1);
    EXPECT_LE(box->last_lane, 2);
}

TEST_F(Threads, DestroyingABoxWhileAudioRunsTakesItOutOfTheChainFirst)
{
    for (int round = 0; round < 20; ++round) {
        standin::DspChain chain;
        void *kept = standin::box_new("lanepick~ 2 1");
        void *doomed = standin::box_new("lanepick~ 4 2 @ramptime 1");
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(doomed, nullptr);
        chain.add(kept, {0, 1, 1});
        chain.add(doomed, {0, 1, 1, 1, 1});
        chain.build(40000.0, vector_size);
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            while (!stop.load(std::memory_order_acquire)) chain.tick(vector_size);
        });
        standin::box_send(doomed, "int 3");
        standin::box_free(doomed);
        EXPECT_FALSE(chain.has_perform(doomed));
        stop.store(true, std::memory_order_release);
        audio.join();
        EXPECT_TRUE(chain.has_perform(kept));
        standin::box_free(kept);
    }
}

} // namespace
