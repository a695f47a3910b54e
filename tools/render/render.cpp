// Playing a score: the host's side of one box in a DSP chain, vector by
// vector, with the score's messages applied at vector borders.
#include "tools/render/render.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "hostbase/arguments.h"
#include "pd/forms.h"
#include "standin/standin.h"
#include "tools/render/events.h"
#include "tools/render/hints.h"
#include "tools/render/json.h"

namespace render {

namespace {

struct BoxDeleter {
    void operator()(void *box) const { standin::box_free(box); }
};
using BoxPtr = std::unique_ptr<void, BoxDeleter>;

// Calls the host makes itself; a score cannot send them as messages.
bool host_call(const std::string &name)
{
    return name == "dsp64" || name == "inputchanged" || name == "assist" || name == "getconnections" ||
           name == "setdictionary" || name == "refpagename";
}

// What the console said of a name it does not know, with the known name it
// was most likely meant to be: a message (or score action) for "no method",
// an attribute for "no attribute".
std::string with_name_hint(const std::string &problem)
{
    for (const bool method : {true, false}) {
        const std::string mark = method ? ": no method for \"" : ": no attribute \"";
        const size_t at = problem.find(mark);
        if (at == std::string::npos || problem.back() != '"') continue;
        const std::string word = problem.substr(at + mark.size(), problem.size() - at - mark.size() - 1);
        std::vector<std::string> names;
        if (std::optional<standin::ClassDescription> c = standin::describe_class("box", "lanepick~")) {
            if (method) {
                for (const standin::MethodDescription &m : c->methods)
                    if (!host_call(m.name)) names.push_back(m.name);
                const std::vector<std::string> actions = score_actions();
                names.insert(names.end(), actions.begin(), actions.end());
            }
            const std::vector<std::string> attributes = box_attributes();
            names.insert(names.end(), attributes.begin(), attributes.end());
        }
        return problem + did_you_mean(word, names);
    }
    return problem;
}

int connection_count(void *box)
{
    quor_dictionary *d = dictionary_new();
    standin::box_getconnections(box, d);
    quor_int inputs = 1;
    dictionary_getlong(d, gensym("numins"), &inputs);
    object_free(d);
    return static_cast<int>(inputs);
}

class Player {
public:
    Player(const Score &score, const RenderOptions &options) : score_(score), options_(options) {}

    Rendering run()
    {
        standin::set_dsp_state(true);
        standin::clear_notifications();
        box_.reset(standin::box_new(score_.box_text));
        if (!box_)
            throw ScoreError(score_.file, score_.box_line, "the host could not create \"" + score_.box_text + "\"");
        void *box = box_.get();
        inputs_ = score_.multichannel ? connection_count(box) : standin::signal_inlets(box) - 1;
        channels_ = score_.channels.value_or(inputs_);
        check();

        Rendering result;
        result.inputs = score_.multichannel ? most_channels() : inputs_;
        if (options_.checked) options_.checked(result);
        std::vector<double> silence(static_cast<size_t>(score_.vector), 0.0);
        std::vector<double> undriven(static_cast<size_t>(score_.vector), std::numeric_limits<double>::quiet_NaN());
        log_notifications(0);

        standin::DspChain chain;
        chain_ = &chain;
        control_on_ = score_.control.signal != nullptr;
        std::vector<int> inlets;
        if (score_.multichannel) {
            inlets = {control_on_ ? score_.control_channels : 0, inputs_};
        } else {
            inlets.assign(static_cast<size_t>(inputs_) + 1, 0);
            inlets[0] = control_on_ ? 1 : 0;
            for (const auto &[k, input] : score_.inputs) inlets[static_cast<size_t>(k)] = 1;
        }
        on_chain_memory([&] {
            chain.add(box, inlets);
            // The host reports the channels connected to the multichannel inlet.
            if (score_.multichannel && channels_ != inputs_) chain.set_inlet_channels(box, 1, channels_);
        });
        log_notifications(0);
        if (score_.inplace) chain.set_output_inplace(box, 0);
        set_up([&] { chain.build(score_.rate, score_.vector); });

        EventQueue events = event_queue();

        for (int64_t start = 0; start < score_.length; start += score_.vector) {
            while (!events.empty() && events.border() <= start) apply(events.pop(), start);
            int frames = static_cast<int>(std::min<int64_t>(score_.vector, score_.length - start));
            const double *out = silence.data();
            if (options_.control_sink && !(dsp_on_ && control_on_)) options_.control_sink(undriven.data(), frames);
            if (dsp_on_) {
                feed(start, frames);
                if (options_.control_sink && control_on_) options_.control_sink(chain.input(box, 0), frames);
                chain.tick(frames);
                out = chain.output(box);
            }
            if (options_.sink) options_.sink(out, frames);
            if (options_.progress && start % (1 << 16) < score_.vector) options_.progress(start, score_.length);
        }
        // Past the end no vector runs: a query there sees the state the render
        // ended in, and what would only set up DSP again is left out, as it
        // could change no output.
        while (!events.empty()) {
            const Event &e = events.pop();
            if (!sets_up_dsp(e.action)) apply(e, score_.length);
        }
        result.setups = setups_;
        if (options_.progress) options_.progress(score_.length, score_.length);

        chain_ = nullptr;
        box_.reset();
        standin::set_dsp_state(false);
        return result;
    }

private:
    static bool sets_up_dsp(Action action)
    {
        return action == Action::dsp || action == Action::control || action == Action::channels;
    }

    // What make returns, the events of the score; running out of memory
    // there is said of the score.
    template <typename Make>
    auto events(Make make) const
    {
        try {
            return make(score_);
        } catch (const std::bad_alloc &) {
            throw ScoreError(score_.file, 0, "not enough memory for the events of the score");
        }
    }

    EventQueue event_queue() const
    {
        return events([](const Score &score) { return EventQueue(score); });
    }

    // Runs a step of the render for a line of the score; an allocation that
    // fails is said at the line.
    template <class Step>
    void for_line(int line, Step step) const
    {
        try {
            step();
        } catch (const std::bad_alloc &) {
            throw ScoreError(score_.file, line, "not enough memory to carry out this line");
        }
    }

    // A DSP setup, counted.
    template <class Step>
    void set_up(Step step)
    {
        ++setups_;
        on_chain_memory(step);
    }

    // Runs a step that makes the chain's signal vectors; when memory runs
    // out, says how many vectors the score asked for.
    template <class Step>
    void on_chain_memory(Step step)
    {
        try {
            step();
        } catch (const std::bad_alloc &) {
            const int vectors = score_.multichannel ? score_.control_channels + most_channels() : inputs_ + 1;
            throw std::runtime_error("not enough memory for the DSP chain: " + std::to_string(vectors) +
                                     " signal vectors of " + std::to_string(score_.vector) + " samples (" +
                                     std::to_string(static_cast<int64_t>(vectors) * score_.vector * 8 >> 20) +
                                     " MiB); use fewer channels or a smaller vector");
        }
    }

    // Everything the score says that depends on the box, before any audio.
    void check()
    {
        if (!score_.multichannel) {
            for (const auto &[k, input] : score_.inputs)
                if (k > inputs_)
                    throw ScoreError(score_.file, input.line,
                                     "input " + std::to_string(k) + " does not exist: the box has " +
                                         std::to_string(inputs_) + " input(s)");
        } else {
            int most = most_channels();
            for (const auto &[k, input] : score_.inputs)
                if (k > most)
                    throw ScoreError(score_.file, input.line,
                                     "input " + std::to_string(k) +
                                         " is never there: the multichannel inlet carries at most " +
                                         std::to_string(most) + " channel(s)");
        }
        check_creation_arguments();
        for (const std::string &problem : standin::creation_problems(score_.box_text))
            console(score_.box_line, with_name_hint(problem));
        // An "every" line is checked once, for all its repeats.
        for (const LineEvent &l : all_line_events()) for_line(l.event->line, [&] { check_line(*l.event, l.last); });
        check_inputs_given();
    }

    // A line that depends on the box; last is the frame of its last repeat.
    void check_line(const Event &e, int64_t last)
    {
        void *box = box_.get();
        const int64_t end = score_.length;
        if (e.action == Action::message && host_call(e.name))
            throw ScoreError(score_.file, e.line, "\"" + e.name + "\" is a call the host makes itself, not a message");
        std::string problem;
        if (e.action == Action::message)
            problem = standin::message_problem(box, e.text.empty() ? e.name : e.name + " " + e.text);
        else if (e.action == Action::attribute)
            problem = standin::message_problem(box, e.name, standin::parse_atoms(e.text));
        if (problem.empty() && e.action == Action::message && e.name == "set") problem = set_problem(e.text);
        if (!problem.empty()) console(e.line, with_name_hint(problem));
        const bool query =
            e.action == Action::getconnections || e.action == Action::assist || e.action == Action::refpagename;
        if (!query && event_border(score_, last) >= end)
            warn(e.line, "this comes at or after the end of the render (frame " + std::to_string(end) +
                             "), so it changes no output");
    }

    std::vector<LineEvent> all_line_events() const
    {
        return events([](const Score &score) { return line_events(score); });
    }

    // Inputs left without a signal are a likely slip: the output is silence.
    void check_inputs_given() const
    {
        if (score_.inputs.empty() && (!score_.multichannel || channels_ > 0))
            warn(score_.box_line, "no \"input\" line gives the box's inputs a signal, so its output is silence");
    }

    // The creation arguments before the first attribute setting: the input
    // count and the input selected at first, both whole numbers, checked as
    // the Pd bridge checks them.
    void check_creation_arguments()
    {
        std::vector<quor_atom> words = standin::parse_atoms(score_.box_text);
        const auto count = static_cast<quor_int>(words.size()) - 1;
        if (attr_args_offset(count, words.data() + 1) > 0 && hostbase::is_whole(words[1]) &&
            atom_getlong(&words[1]) != inputs_)
            warn(score_.box_line, "the input count " + standin::atoms_text({words[1]}) + " is clamped to " +
                                      std::to_string(inputs_) + " (a box has 1 to " + std::to_string(max_inputs) +
                                      " inputs)");
        for (const hostbase::ArgumentProblem &p :
             hostbase::creation_problems(lanepick_forms::creation, count, words.data() + 1, box_attributes()))
            console(score_.box_line, p.words + p.hint);
    }

    // "set" takes its arguments as a list, which the host passes on
    // unchecked; the box reads three numbers and no word. The first problem,
    // as the Pd bridge says it.
    static std::string set_problem(const std::string &text)
    {
        std::vector<quor_atom> args = standin::parse_atoms(text);
        std::vector<hostbase::ArgumentProblem> problems =
            hostbase::list_problems(lanepick_forms::set, static_cast<quor_int>(args.size()), args.data());
        return problems.empty() ? "" : problems.front().words;
    }

    // A problem the host's console reports: an error, or with lenient a
    // warning, and the render goes on as the host would.
    void console(int line, const std::string &text)
    {
        if (!options_.lenient) throw ScoreError(score_.file, line, text);
        warn(line, text);
    }

    void warn(int line, const std::string &text) const
    {
        if (options_.warn) options_.warn(ScoreError(score_.file, line, "warning: " + text).what());
    }

    int most_channels() const
    {
        int most = channels_;
        for (const auto &[e, last] : line_events(score_))
            if (e->action == Action::channels) most = std::max(most, static_cast<int>(e->number));
        return std::max(most, 1);
    }

    void log_notifications(int64_t frame)
    {
        std::vector<standin::Notification> seen = standin::notifications();
        standin::clear_notifications();
        // What the console says was checked before the render.
        standin::clear_console();
        if (options_.log == nullptr) return;
        for (const standin::Notification &n : seen)
            if (n.sender == box_.get()) std::fprintf(options_.log, "%" PRId64 " %s\n", frame, n.message.c_str());
    }

    void apply(const Event &e, int64_t frame)
    {
        for_line(e.line, [&] { carry_out(e, frame); });
    }

    void carry_out(const Event &e, int64_t frame)
    {
        void *box = box_.get();
        std::FILE *log = options_.log;
        switch (e.action) {
        case Action::message: standin::box_send(box, e.text.empty() ? e.name : e.name + " " + e.text); break;
        case Action::attribute: standin::attr_set(box, e.name, standin::parse_atoms(e.text)); break;
        case Action::setdictionary: {
            quor_dictionary *d = dictionary_from_json(e.text);
            standin::box_setdictionary(box, d);
            object_free(d);
            break;
        }
        case Action::getconnections:
            if (log != nullptr) {
                quor_dictionary *d = dictionary_new();
                standin::box_getconnections(box, d);
                std::fprintf(log, "%" PRId64 " getconnections %s\n", frame, dictionary_json(d).c_str());
                object_free(d);
            }
            break;
        case Action::assist:
            if (log != nullptr) {
                char text[QUOR_ASSIST_TEXT_SIZE + 1] = {};
                standin::box_assist(box, e.name == "inlet" ? QUOR_ASSIST_INLET : QUOR_ASSIST_OUTLET,
                                    static_cast<int32_t>(e.number), text);
                std::fprintf(log, "%" PRId64 " assist %s %" PRId64 " %s\n", frame, e.name.c_str(), e.number,
                             json_string(text).c_str());
            }
            break;
        case Action::refpagename:
            if (log != nullptr) {
                // The host asks for the page by the class name; the box may name another.
                char name[256] = "lanepick~";
                standin::box_refpagename(box, name);
                std::fprintf(log, "%" PRId64 " refpagename %s\n", frame, json_string(name).c_str());
            }
            break;
        case Action::dsp:
            standin::set_dsp_state(e.on);
            dsp_on_ = e.on;
            if (e.on) set_up([&] { chain_->build(score_.rate, score_.vector); });
            break;
        case Action::control:
            control_on_ = e.on;
            set_up([&] {
                chain_->set_inlet_channels(box, 0, e.on ? (score_.multichannel ? score_.control_channels : 1) : 0);
            });
            break;
        case Action::channels:
            channels_ = static_cast<int>(e.number);
            set_up([&] { chain_->set_inlet_channels(box, 1, channels_); });
            break;
        }
        // Setting up the chain again may give the box other input vectors.
        if (sets_up_dsp(e.action)) solo_fed_ = false;
        log_notifications(frame);
    }

    // Fills every input vector of the box for frames start .. start + frames - 1.
    // The inputs of a measuring render hold 1.0 or 0.0 throughout; the box
    // writes only to its output (in place, to the control inlet's vector),
    // so they are filled once for every setup of the chain.
    void feed(int64_t start, int frames)
    {
        void *box = box_.get();
        const bool solo = !options_.solo.empty();
        const int control_vectors = score_.multichannel && control_on_ ? score_.control_channels : 1;
        const int count =
            solo && solo_fed_ ? std::min(control_vectors, chain_->input_count(box)) : chain_->input_count(box);
        for (int index = 0; index < count; ++index) {
            double *v = chain_->input(box, index);
            const Signal *signal = nullptr;
            if (index == 0) {
                if (control_on_) signal = score_.control.signal.get();
            } else if (index >= control_vectors) {
                int k = index - control_vectors + 1;
                bool present = !score_.multichannel || k <= channels_;
                if (solo) {
                    const bool on = present && static_cast<size_t>(k) < options_.solo.size() &&
                                    options_.solo[static_cast<size_t>(k)];
                    std::fill(v, v + score_.vector, on ? 1.0 : 0.0);
                    continue;
                }
                auto found = score_.inputs.find(k);
                if (present && found != score_.inputs.end()) signal = found->second.signal.get();
            }
            if (signal != nullptr)
                signal->fill(v, start, frames);
            else
                std::fill(v, v + frames, 0.0);
        }
        solo_fed_ = solo;
    }

    const Score &score_;
    const RenderOptions &options_;
    BoxPtr box_;
    standin::DspChain *chain_ = nullptr;
    int inputs_ = 0;   // at creation
    int channels_ = 0; // on the multichannel inlet now
    bool control_on_ = false;
    bool dsp_on_ = true;
    bool solo_fed_ = false; // the measuring inputs are filled for the chain as set up now
    int64_t setups_ = 0;
};

} // namespace

Rendering render_score(const Score &score, const RenderOptions &options)
{
    return Player(score, options).run();
}

} // namespace render
