// Boxes: instances made from creation text, and messages sent to them by name.
#include "standin/internal.h"
#include "standin/standin.h"

namespace {

using hostbase::multichannel_prefix;

// Plays the host's part towards a box: creation text is parsed to atoms, the first word picks the
// class and the rest go to its constructor. A message is looked up among the class's methods first
// and its attributes second, and the method's type codes decide which C signature it is called
// with. The message_problem functions make the same lookup without calling anything, and box_send
// reports what they find before it delivers. Methods coded as direct are kept apart: text cannot
// reach them, only the box_ functions that call them with their own signatures.
standin::MethodObject *direct(void *box, const char *name)
{
    if (box == nullptr) return nullptr;
    standin::MethodObject *m = standin::find_method(static_cast<quor_object *>(box)->cls, name);
    // The codes must match exactly because callers cast the function to a signature that only a
    // direct method has.
    if (m == nullptr || m->codes != std::vector<int>{QUOR_ARG_DIRECT}) return nullptr;
    return m;
}

// Calls the host's own method of that name with the arguments after the box;
// false when the box has none.
template <class Method, class... Args>
bool call_direct(void *box, const char *name, Args... args)
{
    standin::MethodObject *m = direct(box, name);
    if (m == nullptr) return false;
    reinterpret_cast<Method>(m->function)(box, args...);
    return true;
}

} // namespace

namespace standin {

// Returns null when the text is empty or starts with a number, when no class matches, or when the
// constructor does not take a list. The whole name is tried before the name without the
// multichannel prefix, so a class registered under the longer name wins. The constructor gets the
// name as typed, prefix included.
void *box_new(std::string_view creation_text)
{
    std::vector<quor_atom> words = parse_atoms(creation_text);
    if (words.empty() || words[0].type != QUOR_ATOM_SYMBOL) return nullptr;
    quor_symbol *name = words[0].w.s;
    std::string_view text = name->name;
    quor_class *c = find_class("box", text);
    if (c == nullptr && text.starts_with(multichannel_prefix))
        c = find_class("box", text.substr(multichannel_prefix.size()));
    if (c == nullptr || c->constructor == nullptr) return nullptr;
    std::vector<quor_atom> args(words.begin() + 1, words.end());
    if (c->constructor_codes != std::vector<int>{QUOR_ARG_LIST}) return nullptr;
    return reinterpret_cast<quor_list_constructor>(c->constructor)(name, static_cast<quor_int>(args.size()),
                                                                   args.data());
}

void box_free(void *box)
{
    object_free(box);
}

namespace {

std::string shown(const quor_atom &a)
{
    if (a.type == QUOR_ATOM_SYMBOL) return "the symbol \"" + atoms_text({a}) + "\"";
    return atoms_text({a});
}

// What a method's type codes make of the arguments.
std::string codes_problem(const std::string &where, const std::vector<int> &codes, const std::vector<quor_atom> &args)
{
    if (codes == std::vector<int>{QUOR_ARG_LIST}) return "";
    if (codes == std::vector<int>{QUOR_ARG_DIRECT}) return where + "is a call the host makes itself, not a message";
    for (size_t i = 0; i < codes.size(); ++i) {
        const char *wanted = codes[i] == QUOR_ARG_INT ? "an int" : codes[i] == QUOR_ARG_FLOAT ? "a float" : "a value";
        if (i >= args.size()) return where + "missing argument " + std::to_string(i + 1) + " (" + wanted + ")";
        const quor_atom &a = args[i];
        if ((codes[i] == QUOR_ARG_INT || codes[i] == QUOR_ARG_FLOAT) && a.type != QUOR_ATOM_INT &&
            a.type != QUOR_ATOM_FLOAT)
            return where + "expected " + wanted + " for argument " + std::to_string(i + 1) + ", found " + shown(a);
        // A double holds both bounds exactly: -2^63 still fits an int, 2^63 is one too many. The
        // test is negated so that nan, which fails every comparison, is caught as well.
        if (codes[i] == QUOR_ARG_INT && a.type == QUOR_ATOM_FLOAT &&
            !(a.w.f >= -9223372036854775808.0 && a.w.f < 9223372036854775808.0))
            return where + "argument " + std::to_string(i + 1) + ", " + shown(a) + ", does not fit an int";
    }
    // Names only the first argument too many.
    if (args.size() > codes.size()) return where + "extra argument " + shown(args[codes.size()]);
    return "";
}

} // namespace

std::string message_problem(void *box, std::string_view message, const std::vector<quor_atom> &args)
{
    if (box == nullptr) return "";
    const quor_class *c = static_cast<quor_object *>(box)->cls;
    const std::string name(message);
    // A method hides an attribute of the same name, in the same order as box_send looks them up.
    if (MethodObject *m = find_method(c, message)) return codes_problem(c->name + ": " + name + ": ", m->codes, args);
    if (AttributeObject *a = find_attribute(c, gensym(name.c_str()))) return attribute_value_problem(c, a, args);
    return c->name + ": no method for \"" + name + "\"";
}

std::string message_problem(void *box, std::string_view text)
{
    std::vector<quor_atom> words = parse_atoms(text);
    if (words.empty()) return "";
    // A leading number is itself an argument, so all words are passed on: "5 6" is the message int
    // with 5 and 6, while "foo 5" is foo with 5 alone.
    if (words[0].type == QUOR_ATOM_INT) return message_problem(box, "int", words);
    if (words[0].type == QUOR_ATOM_FLOAT) return message_problem(box, "float", words);
    if (words[0].type != QUOR_ATOM_SYMBOL) return "";
    return message_problem(box, words[0].w.s->name, std::vector<quor_atom>(words.begin() + 1, words.end()));
}

// Checks settings without making a box. The result is also empty when no class matches, so an
// empty result does not mean that box_new would succeed.
std::vector<std::string> creation_problems(std::string_view creation_text)
{
    std::vector<std::string> problems;
    std::vector<quor_atom> words = parse_atoms(creation_text);
    if (words.empty() || words[0].type != QUOR_ATOM_SYMBOL) return problems;
    std::string_view text = words[0].w.s->name;
    quor_class *c = find_class("box", text);
    if (c == nullptr && text.starts_with(multichannel_prefix))
        c = find_class("box", text.substr(multichannel_prefix.size()));
    if (c == nullptr) return problems;
    hostbase::for_each_setting(static_cast<quor_int>(words.size() - 1), words.data() + 1,
                               [&](const char *name, const std::vector<quor_atom> &value) {
                                   AttributeObject *a = find_attribute(c, gensym(name));
                                   std::string problem = a == nullptr ? c->name + ": no attribute \"" + name + "\""
                                                                      : attribute_value_problem(c, a, value);
                                   if (!problem.empty()) problems.push_back(problem);
                               });
    return problems;
}

bool box_send(void *box, std::string_view message, const std::vector<quor_atom> &args)
{
    if (box == nullptr) return false;
    // Reporting does not stop delivery; the message is still sent with the arguments it has.
    if (std::string problem = message_problem(box, message, args); !problem.empty()) console_report(box, problem);
    quor_class *c = static_cast<quor_object *>(box)->cls;
    MethodObject *m = find_method(c, message);
    if (m != nullptr) {
        // The method works on a copy, so the caller's atoms stay as they were.
        std::vector<quor_atom> copy = args;
        // Indexing an empty vector would be undefined, hence the null.
        const quor_atom *first = copy.empty() ? nullptr : &copy[0];
        if (m->codes.empty()) {
            reinterpret_cast<quor_none_method>(m->function)(box);
        } else if (m->codes == std::vector<int>{QUOR_ARG_INT}) {
            reinterpret_cast<quor_int_method>(m->function)(box, atom_getlong(first));
        } else if (m->codes == std::vector<int>{QUOR_ARG_FLOAT}) {
            reinterpret_cast<quor_float_method>(m->function)(box, atom_getfloat(first));
        } else if (m->codes == std::vector<int>{QUOR_ARG_LIST}) {
            reinterpret_cast<quor_list_method>(m->function)(box, gensym(std::string(message).c_str()),
                                                            static_cast<quor_int>(copy.size()), copy.data());
        } else {
            return false; // the host's own messages are not sent from text
        }
        return true;
    }
    // With no such method, the name may be an attribute's, and the arguments become its value.
    AttributeObject *a = find_attribute(c, gensym(std::string(message).c_str()));
    if (a == nullptr) return false;
    set_attribute_value(box, a, args);
    return true;
}

bool box_send(void *box, std::string_view text)
{
    std::vector<quor_atom> words = parse_atoms(text);
    if (words.empty()) return false;
    if (words[0].type == QUOR_ATOM_INT) return box_send(box, "int", words);
    if (words[0].type == QUOR_ATOM_FLOAT) return box_send(box, "float", words);
    if (words[0].type != QUOR_ATOM_SYMBOL) return false;
    return box_send(box, words[0].w.s->name, std::vector<quor_atom>(words.begin() + 1, words.end()));
}

// No length goes with text, so the caller must provide a buffer big enough for what the method
// writes.
bool box_assist(void *box, int32_t kind, int32_t index, char *text)
{
    return call_direct<quor_assist_method>(box, "assist", nullptr, kind, index, text);
}

bool box_getconnections(void *box, quor_dictionary *d)
{
    return call_direct<quor_getconnections_method>(box, "getconnections", d);
}

bool box_setdictionary(void *box, quor_dictionary *d)
{
    return call_direct<quor_setdictionary_method>(box, "setdictionary", d);
}

bool box_refpagename(void *box, char *name)
{
    return call_direct<quor_refpagename_method>(box, "refpagename", name);
}

// Calls the method itself because call_direct drops the result. No value means that the box has no
// such method, which a returned 0 would not tell.
std::optional<quor_int> box_inputchanged(void *box, int32_t index, int32_t count)
{
    MethodObject *m = direct(box, "inputchanged");
    if (m == nullptr) return std::nullopt;
    return reinterpret_cast<quor_inputchanged_method>(m->function)(box, index, count);
}

// The cast is unchecked: a box that is not null must be a signal object.
int32_t signal_inlets(void *box)
{
    return box == nullptr ? 0 : static_cast<quor_signal_object *>(box)->signal_inlets;
}

uint16_t signal_flags(void *box)
{
    return box == nullptr ? 0 : static_cast<quor_signal_object *>(box)->flags;
}

// Returns a copy, empty both for a box without a side record and for one without outlets.
std::vector<std::string> outlets(void *box)
{
    ObjectSide *s = side(box);
    return s == nullptr ? std::vector<std::string>{} : s->outlets;
}

} // namespace standin
