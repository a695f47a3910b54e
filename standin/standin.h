// The stand-in host as its tests and tools drive it: what a real host does
// around a module (loading it, creating boxes from their text, sending
// messages, building and running the DSP chain), plus the switches and
// records that tests need (DSP state, allocation failures, notifications).
// Thread tags as in host/threads.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/quor.h"
#include "hostbase/atoms.h"

namespace hostbase {
struct MethodObject;
} // namespace hostbase

namespace standin {

// A method of a class, as the registry keeps it (hostbase/classes.h).
using hostbase::MethodObject;

// ---- Memory ----------------------------------------------------------------

// After skip more allocations succeed, the next count fail (object_alloc and
// the sysmem calls). fail_allocations(0, 0) turns failures off. [thread-safe]
void fail_allocations(int64_t skip, int64_t count);
// Allocations refused since fail_allocations was last called. [thread-safe]
int64_t failed_allocations();
// Instances and sysmem blocks that are allocated and not yet released. [thread-safe]
int64_t live_allocations();

// ---- Notifications ------------------------------------------------------------

struct Notification {
    void *sender;
    std::string message;
};
// Every notification since the last clear_notifications, in order. [thread-safe]
std::vector<Notification> notifications();
// How many of them sender sent with message. [thread-safe]
size_t notification_count(const void *sender, std::string_view message);
// Forgets the notifications so far. [thread-safe]
void clear_notifications();

// ---- The console ---------------------------------------------------------------

// What the host reports to its user about a box, as a real host prints it in
// its console: a message no method takes, an argument that does not match a
// method's type codes, a missing or extra argument, an unknown attribute in a
// creation text or a message, a value that does not fit an attribute. Each
// line names the class and the message or attribute. The host goes on as it
// would without a console: what it can dispatch, it dispatches.
struct ConsoleLine {
    void *object;
    std::string text;
};
// Every line since the last clear_console, in order. [thread-safe]
std::vector<ConsoleLine> console();
// Forgets the lines so far. [thread-safe]
void clear_console();

// What the console would say if the message were sent to box, without
// sending it; "" when the box takes it as it is. [message-thread]
std::string message_problem(void *box, std::string_view message, const std::vector<quor_atom> &args);
// The same for a message as text ("ramptime 20"). [message-thread]
std::string message_problem(void *box, std::string_view text);
// The same for the attribute settings ("@name value ...") of a creation
// text. [message-thread]
std::vector<std::string> creation_problems(std::string_view creation_text);

// ---- Classes, attributes, atoms ------------------------------------------

// The class registered under name in name_space, or null. [thread-safe]
quor_class *find_class(std::string_view name_space, std::string_view name);
// The method of c by that name, or null. [message-thread]
MethodObject *find_method(const quor_class *c, std::string_view name);

// What a class registered, as the host keeps it: for tests that check a
// module's registration.
struct MetaAttribute {
    std::string name;
    std::string type;
    std::string value; // the atoms as text, separated by blanks
};
struct MethodDescription {
    std::string name;
    std::vector<int> codes; // without the closing QUOR_ARG_END
    quor_method function;
    std::vector<MetaAttribute> attributes;
};
struct AttributeDescription {
    std::string name;
    std::string type;
    quor_int flags;
    quor_int offset; // bytes from the start of the instance record
    bool has_getter;
    bool has_setter;
    std::vector<MetaAttribute> attributes;
};
struct ClassDescription {
    std::string name;
    quor_int size; // bytes of the instance record
    std::vector<int> constructor_codes;
    bool signal;
    std::vector<MethodDescription> methods;       // in order of addition
    std::vector<AttributeDescription> attributes; // in order of addition
};
// What the class registered under name in name_space registered; nothing
// when there is no such class. [message-thread]
std::optional<ClassDescription> describe_class(std::string_view name_space, std::string_view name);

// Atoms as text (hostbase/atoms.h). [thread-safe]
using hostbase::atoms_text;

// Sets or reads an attribute of an instance by name, as the host's attribute
// system does for the user; false or nothing when x has no such attribute.
// [message-thread]
bool attr_set(void *x, std::string_view name, const std::vector<quor_atom> &value);
std::optional<std::vector<quor_atom>> attr_get(void *x, std::string_view name);

// Atoms from words: integers, floats (nan, inf, -inf too) and symbols. [thread-safe]
std::vector<quor_atom> parse_atoms(std::string_view text);

// ---- Dictionaries --------------------------------------------------------------

// One key of a dictionary and the atoms stored under it.
struct DictionaryItem {
    std::string key;
    std::vector<quor_atom> atoms; // objects among them still belong to the dictionary
};
// The entries of a dictionary in insertion order; nothing when d is not a
// dictionary. Lets a tool show what a module wrote, nested entries included.
// [message-thread]
std::optional<std::vector<DictionaryItem>> dictionary_items(const void *d);

// ---- Modules -----------------------------------------------------------------

// Opens a module file, finds its entry ext_main by name and calls it. The
// module stays loaded for the life of the process. false and a reason in
// *error when the file cannot be opened or has no entry. [message-thread]
bool load_module(const std::string &path, std::string *error);

// ---- Boxes -------------------------------------------------------------------

// A box from its creation text, as a patcher types it ("lanepick~ 4 2
// @ramptime 20", "mcs.lanepick~ 8"). A name "mcs.NAME" makes an instance of
// the class NAME, whose constructor is told the name. Null when no class of
// that name is registered in "box" or the constructor gave up. [message-thread]
void *box_new(std::string_view creation_text);
// Releases a box: its destructor runs, then the record is freed. [message-thread]
void box_free(void *box);

// Sends a message by name with atoms, as the host dispatches it: to the
// method of that name by its argument-type codes, or else to the attribute of
// that name. A leading number without a name is "int" or "float". false when
// nothing takes the message. [message-thread]
bool box_send(void *box, std::string_view message, const std::vector<quor_atom> &args);
// The same for a message as text ("int 3"). [message-thread]
bool box_send(void *box, std::string_view text);

// The host's own calls, made with the arguments the host passes directly.
// false when the box has no such method. [message-thread]
bool box_assist(void *box, int32_t kind, int32_t index, char *text);
bool box_getconnections(void *box, quor_dictionary *d);
bool box_setdictionary(void *box, quor_dictionary *d);
bool box_refpagename(void *box, char *name);
std::optional<quor_int> box_inputchanged(void *box, int32_t index, int32_t count);

// What the host knows of a box it created. [message-thread]
int32_t signal_inlets(void *box);
uint16_t signal_flags(void *box);
std::vector<std::string> outlets(void *box);

// ---- Signal ------------------------------------------------------------------

// What sys_getdspstate answers. [thread-safe]
void set_dsp_state(bool running);

// A DSP chain of boxes. Each box gets the perform input list of its signal
// inlets, in order: as many vectors as an inlet carries channels (one when
// nothing is connected, always one for an inlet that takes no multichannel
// signal), and one output vector.
class DspChain {
public:
    // An empty chain, known to z_dsp_free. [message-thread]
    DspChain();
    // [message-thread & audio-idle]
    ~DspChain();
    DspChain(const DspChain &) = delete;
    DspChain &operator=(const DspChain &) = delete;

    // inlet_channels[k] is the number of channels connected to inlet k; 0,
    // or an inlet past the list, means nothing is connected. [message-thread & audio-idle]
    void add(void *box, std::vector<int> inlet_channels = {});
    // The host's report that an inlet now carries another number of
    // channels: "inputchanged" to the box, then DSP set up again.
    // [message-thread & audio-idle]
    void set_inlet_channels(void *box, int inlet, int channels);
    // Makes "getnuminputchannels" answer this for the inlet instead of the
    // connected count, as a misbehaving host might. [message-thread]
    void set_channel_answer(void *box, int inlet, int answer);
    // Runs f whenever "getnuminputchannels" is asked, before it answers: a
    // message arriving from another thread while DSP setup waits on the host.
    // [message-thread]
    void on_channel_query(std::function<void()> f);
    // Hands the box, as its output vector, input vector input_index of its
    // list (in-place processing); -1 gives it a vector of its own. [message-thread]
    void set_output_inplace(void *box, int input_index);

    // Calls every box's "dsp64" and keeps what they add. [message-thread & audio-idle]
    void build(double sample_rate, int max_frames);
    // Calls every perform routine once, with vectors of frames samples, at
    // most the max_frames of the last build. [audio-thread]
    void tick(int frames);
    // The same, for an audio thread that runs while other threads rebuild the
    // chain: under the chain's lock, feed writes each box's inputs before it
    // performs and hear reads its output after. [audio-thread]
    using Feed = std::function<void(void *box, double *const *ins, int input_count, int frames)>;
    using Hear = std::function<void(void *box, const double *out, int frames)>;
    void tick(int frames, const Feed &feed, const Hear &hear);

    // Input vector index of the box's perform input list, to fill before a
    // tick. [message-thread & audio-idle]
    double *input(void *box, int index);
    // How many input vectors the box gets. [message-thread]
    int input_count(void *box) const;
    // The box's output vector, written by the last tick. [message-thread & audio-idle]
    const double *output(void *box) const;
    // Whether the box added a perform routine at the last build. [message-thread]
    bool has_perform(void *box) const;
    // The routine the box added at the last build, or null. [message-thread]
    quor_perform64 perform_routine(void *box) const;
    // How often "getnuminputchannels" was asked since the chain was made. [thread-safe]
    int channel_queries() const;

    // The chain as the boxes see it in "dsp64". [thread-safe]
    quor_dsp_chain *object();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
