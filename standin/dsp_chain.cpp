// The signal side of the host: signal objects, the DSP state and the chain.
#include <algorithm>
#include <set>

#include "standin/internal.h"
#include "standin/standin.h"

namespace {

// Simulates a host's signal processing for boxes. A chain holds one Entry for each added box;
// build sizes the buffers from the connected channels and calls the box's dsp64, which answers
// through dsp_add64, and tick then runs the perform routines that were stored. Each chain guards
// its entries with its own lock, while the global set of chains lets z_dsp_free take a box out of
// all of them. The running flag here only feeds sys_getdspstate; neither build nor tick looks at
// it.
std::atomic<bool> dsp_running{false};

// One box in a chain. The pointers in ins and outs refer to in_buffers and out_buffer, so they
// must be collected again whenever build replaces those buffers.
struct Entry {
    void *box = nullptr;
    std::vector<int> inlet_channels;
    std::map<int, int> channel_answers;
    int inplace = -1;
    quor_perform64 perform = nullptr;
    void *user = nullptr;
    std::vector<std::vector<double>> in_buffers;
    std::vector<double> out_buffer;
    std::vector<double *> ins;
    std::vector<double *> outs;
};

struct ChainObject {
    quor_object header;
    standin::DspChain::Impl *chain;
};

std::mutex chains_lock;
std::set<standin::DspChain::Impl *> chains;

// The box must begin with a quor_signal_object, as the cast does not check it.
bool multichannel(void *box)
{
    return (static_cast<quor_signal_object *>(box)->flags & QUOR_SIGNAL_MULTICHANNEL_INLETS) != 0;
}

int connected(const Entry &e, int inlet)
{
    // An inlet past the list and a negative channel count both read as 0, not connected.
    return inlet < static_cast<int>(e.inlet_channels.size()) ? std::max(0, e.inlet_channels[inlet]) : 0;
}

// Vectors the inlet delivers: its channels when it takes multichannel
// signals, else one; one also when nothing is connected.
int delivered(const Entry &e, int inlet)
{
    int channels = connected(e, inlet);
    if (channels == 0 || !multichannel(e.box)) return 1;
    return channels;
}

} // namespace

struct standin::DspChain::Impl {
    ChainObject *object = nullptr;
    mutable std::mutex lock; // the stand-in's audio thread and z_dsp_free keep apart by it
    std::vector<Entry> entries;
    // Set only while that entry's dsp64 runs inside build; dsp_add64 uses it to know where to
    // store the routine.
    Entry *building = nullptr;
    double sample_rate = 0.0;
    int max_frames = 0;
    bool built = false;
    std::atomic<int> queries{0};
    std::function<void()> query_hook;

    Entry *find(void *box)
    {
        for (Entry &e : entries)
            if (e.box == box) return &e;
        return nullptr;
    }
    const Entry *find(void *box) const
    {
        for (const Entry &e : entries)
            if (e.box == box) return &e;
        return nullptr;
    }
};

namespace {

void *get_num_input_channels(void *x, void *box, void *inlet, void *, void *, void *, void *, void *, void *)
{
    auto *chain = standin::as<ChainObject>(x, standin::Kind::dsp_chain)->chain;
    chain->queries.fetch_add(1);
    // The hook runs on the asking thread. When a box asks from its dsp64, build already holds the
    // chain's lock, so a hook that calls a locking method of this chain on the same thread would
    // block for good; this function takes no lock for the same reason.
    if (chain->query_hook) chain->query_hook();
    Entry *e = chain->find(box);
    if (e == nullptr) return nullptr;
    int index = static_cast<int>(reinterpret_cast<intptr_t>(inlet));
    auto answer = e->channel_answers.find(index);
    // A set answer changes only the reply, not the buffers: with 2 channels connected and an
    // answer of 5, a multichannel box hears 5 but still gets 2 vectors for that inlet.
    if (answer != e->channel_answers.end()) return reinterpret_cast<void *>(static_cast<intptr_t>(answer->second));
    return reinterpret_cast<void *>(static_cast<intptr_t>(delivered(*e, index)));
}

void remove_everywhere(void *box)
{
    // chains_lock is taken before a chain's own lock. Waiting for the latter means that a tick in
    // progress finishes before the box disappears from the chain.
    std::lock_guard<std::mutex> guard(chains_lock);
    for (standin::DspChain::Impl *chain : chains) {
        std::lock_guard<std::mutex> chain_guard(chain->lock);
        std::erase_if(chain->entries, [box](const Entry &e) { return e.box == box; });
    }
}

} // namespace

namespace standin {

void set_dsp_state(bool running)
{
    dsp_running.store(running);
}

DspChain::DspChain() : impl_(new Impl)
{
    static std::once_flag methods;
    // The method goes on the class that all chains share, so it is added once and not again for
    // each chain.
    std::call_once(methods, [] {
        add_direct_method(internal_class(Kind::dsp_chain), "getnuminputchannels", get_num_input_channels);
    });
    impl_->object = make_object<ChainObject>(Kind::dsp_chain);
    impl_->object->chain = impl_.get();
    std::lock_guard<std::mutex> guard(chains_lock);
    chains.insert(impl_.get());
}

DspChain::~DspChain()
{
    {
        // The chain leaves the set before anything is deleted, so that remove_everywhere cannot
        // reach one that is being torn down.
        std::lock_guard<std::mutex> guard(chains_lock);
        chains.erase(impl_.get());
    }
    // object_free does nothing for a chain object, so its side and record are released here.
    delete side(impl_->object);
    delete impl_->object;
}

void DspChain::add(void *box, std::vector<int> inlet_channels)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    Entry e;
    e.box = box;
    e.inlet_channels = std::move(inlet_channels);
    impl_->entries.push_back(std::move(e));
}

void DspChain::set_inlet_channels(void *box, int inlet, int channels)
{
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        Entry *e = impl_->find(box);
        if (e == nullptr || inlet < 0) return;
        // The list grows with zeros: setting inlet 3 on a list of one gives four elements, with
        // inlets 1 and 2 unconnected.
        if (static_cast<int>(e->inlet_channels.size()) <= inlet) e->inlet_channels.resize(inlet + 1, 0);
        e->inlet_channels[inlet] = channels;
    }
    // The lock is already released here, because build takes it again and the mutex is not
    // recursive. The box hears of the change before the rebuild, and only if it takes multichannel
    // signals.
    MethodObject *changed = find_method(static_cast<quor_object *>(box)->cls, "inputchanged");
    if (multichannel(box) && changed != nullptr)
        reinterpret_cast<quor_inputchanged_method>(changed->function)(box, inlet, channels);
    if (impl_->built) build(impl_->sample_rate, impl_->max_frames);
}

void DspChain::set_channel_answer(void *box, int inlet, int answer)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (Entry *e = impl_->find(box)) e->channel_answers[inlet] = answer;
}

void DspChain::on_channel_query(std::function<void()> f)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->query_hook = std::move(f);
}

void DspChain::set_output_inplace(void *box, int input_index)
{
    // This only stores the index; the output pointer changes at the next build.
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (Entry *e = impl_->find(box)) e->inplace = input_index;
}

void DspChain::build(double sample_rate, int max_frames)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->sample_rate = sample_rate;
    impl_->max_frames = std::max(0, max_frames);
    impl_->built = true;
    for (Entry &e : impl_->entries) {
        auto *header = static_cast<quor_signal_object *>(e.box);
        int inlets = std::max(0, header->signal_inlets);
        std::vector<int16_t> counts(static_cast<size_t>(inlets) + 1, 0);
        int vectors = 0;
        for (int k = 0; k < inlets; ++k) {
            // counts tells only whether an inlet is connected, while vectors adds up what is
            // delivered. Two multichannel inlets with 3 and 0 channels give counts of 1 and 0, but
            // 3 + 1 = 4 vectors.
            counts[k] = connected(e, k) > 0 ? 1 : 0;
            vectors += delivered(e, k);
        }
        e.in_buffers.assign(vectors, std::vector<double>(impl_->max_frames, 0.0));
        e.out_buffer.assign(impl_->max_frames, 0.0);
        e.ins.clear();
        for (auto &b : e.in_buffers) e.ins.push_back(b.data());
        // An index outside the input list, -1 included, leaves the box with its own output buffer.
        bool aliased = e.inplace >= 0 && e.inplace < vectors;
        e.outs = {aliased ? e.ins[e.inplace] : e.out_buffer.data()};
        // Clearing the old routine first means that a box whose dsp64 adds nothing this time is
        // skipped by tick.
        e.perform = nullptr;
        e.user = nullptr;
        MethodObject *dsp64 = find_method(header->object.cls, "dsp64");
        if (dsp64 == nullptr || !header->object.cls->dsp) continue;
        impl_->building = &e;
        reinterpret_cast<quor_dsp64_method>(dsp64->function)(e.box, &impl_->object->header, counts.data(), sample_rate,
                                                             impl_->max_frames, 0);
        impl_->building = nullptr;
    }
}

void DspChain::tick(int frames)
{
    tick(frames, nullptr, nullptr);
}

void DspChain::tick(int frames, const Feed &feed, const Hear &hear)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    // A request beyond the last build's size is cut to it, since the buffers hold no more: 512
    // frames after a build for 64 run as 64.
    frames = std::min(frames, impl_->max_frames);
    for (Entry &e : impl_->entries) {
        // Boxes that added no routine get neither feed nor hear.
        if (e.perform == nullptr) continue;
        if (feed) feed(e.box, e.ins.data(), static_cast<int>(e.ins.size()), std::max(frames, 0));
        e.perform(e.box, &impl_->object->header, e.ins.data(), static_cast<int32_t>(e.ins.size()), e.outs.data(),
                  static_cast<int32_t>(e.outs.size()), frames, 0, e.user);
        if (hear) hear(e.box, e.outs[0], std::max(frames, 0));
    }
}

double *DspChain::input(void *box, int index)
{
    // The pointer is good until the next build, which replaces the buffers.
    Entry *e = impl_->find(box);
    if (e == nullptr || index < 0 || index >= static_cast<int>(e->ins.size())) return nullptr;
    return e->ins[index];
}

int DspChain::input_count(void *box) const
{
    const Entry *e = impl_->find(box);
    return e == nullptr ? 0 : static_cast<int>(e->ins.size());
}

const double *DspChain::output(void *box) const
{
    const Entry *e = impl_->find(box);
    return e == nullptr || e->outs.empty() ? nullptr : e->outs[0];
}

bool DspChain::has_perform(void *box) const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    const Entry *e = impl_->find(box);
    return e != nullptr && e->perform != nullptr;
}

quor_perform64 DspChain::perform_routine(void *box) const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    const Entry *e = impl_->find(box);
    return e == nullptr ? nullptr : e->perform;
}

int DspChain::channel_queries() const
{
    return impl_->queries.load();
}

quor_dsp_chain *DspChain::object()
{
    return &impl_->object->header;
}

} // namespace standin

extern "C" void z_dsp_setup(quor_signal_object *x, int32_t signal_inlets)
{
    if (x == nullptr) return;
    x->signal_inlets = signal_inlets;
}

extern "C" void z_dsp_free(quor_signal_object *x)
{
    if (x != nullptr) remove_everywhere(x);
}

extern "C" quor_error dsp_add64(quor_dsp_chain *chain, void *x, quor_perform64 perform, int32_t flags, void *user)
{
    (void)flags;
    auto *c = standin::as<ChainObject>(chain, standin::Kind::dsp_chain);
    // Accepted only from within dsp64, and only for the box being built. No lock is taken, as
    // build holds it at that point. A second call for the same box overwrites the first.
    if (c == nullptr || c->chain->building == nullptr || c->chain->building->box != x) return QUOR_ERR_INVALID_PTR;
    c->chain->building->perform = perform;
    c->chain->building->user = user;
    return QUOR_ERR_NONE;
}

extern "C" quor_int sys_getdspstate(void)
{
    return dsp_running.load() ? 1 : 0;
}
