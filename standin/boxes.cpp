// Boxes: instances made from creation text, and messages sent to them by name.
#include "standin/internal.h"
#include "standin/standin.h"

namespace {

using constructor_list = void *(*)(quor_symbol *name, quor_int count, quor_atom *atoms);
using method_none = void (*)(void *x);
using method_int = void (*)(void *x, quor_int value);
using method_float = void (*)(void *x, double value);
using method_list = void (*)(void *x, quor_symbol *message, quor_int count, quor_atom *atoms);

constexpr std::string_view multichannel_prefix = "mcs.";

standin::MethodObject *direct(void *box, const char *name)
{
    if (box == nullptr) return nullptr;
    standin::MethodObject *m = standin::find_method(static_cast<quor_object *>(box)->cls, name);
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

}  // namespace

namespace standin {

void *box_new(std::string_view creation_text)
{
    std::vector<quor_atom> words = parse_atoms(creation_text);
    if (words.empty() || words[0].type != QUOR_ATOM_SYMBOL) return nullptr;
    quor_symbol *name = words[0].w.s;
    std::string_view text = name->name;
    quor_class *c = find_class("box", text);
    if (c == nullptr && text.starts_with(multichannel_prefix)) c = find_class("box", text.substr(multichannel_prefix.size()));
    if (c == nullptr || c->constructor == nullptr) return nullptr;
    std::vector<quor_atom> args(words.begin() + 1, words.end());
    if (c->constructor_codes != std::vector<int>{QUOR_ARG_LIST}) return nullptr;
    return reinterpret_cast<constructor_list>(c->constructor)(name, static_cast<quor_int>(args.size()), args.data());
}

void box_free(void *box)
{
    object_free(box);
}

bool box_send(void *box, std::string_view message, const std::vector<quor_atom> &args)
{
    if (box == nullptr) return false;
    quor_class *c = static_cast<quor_object *>(box)->cls;
    MethodObject *m = find_method(c, message);
    if (m != nullptr) {
        std::vector<quor_atom> copy = args;
        const quor_atom *first = copy.empty() ? nullptr : &copy[0];
        if (m->codes.empty()) {
            reinterpret_cast<method_none>(m->function)(box);
        } else if (m->codes == std::vector<int>{QUOR_ARG_INT}) {
            reinterpret_cast<method_int>(m->function)(box, atom_getlong(first));
        } else if (m->codes == std::vector<int>{QUOR_ARG_FLOAT}) {
            reinterpret_cast<method_float>(m->function)(box, atom_getfloat(first));
        } else if (m->codes == std::vector<int>{QUOR_ARG_LIST}) {
            reinterpret_cast<method_list>(m->function)(box, gensym(std::string(message).c_str()),
                                                      static_cast<quor_int>(copy.size()), copy.data());
        } else {
            return false;  // the host's own messages are not sent from text
        }
        return true;
    }
    return attr_set(box, message, args);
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

std::optional<quor_int> box_inputchanged(void *box, int32_t index, int32_t count)
{
    MethodObject *m = direct(box, "inputchanged");
    if (m == nullptr) return std::nullopt;
    return reinterpret_cast<quor_inputchanged_method>(m->function)(box, index, count);
}

int32_t signal_inlets(void *box)
{
    return box == nullptr ? 0 : static_cast<quor_signal_object *>(box)->signal_inlets;
}

uint16_t signal_flags(void *box)
{
    return box == nullptr ? 0 : static_cast<quor_signal_object *>(box)->flags;
}

std::vector<std::string> outlets(void *box)
{
    ObjectSide *s = side(box);
    return s == nullptr ? std::vector<std::string>{} : s->outlets;
}

}  // namespace standin
