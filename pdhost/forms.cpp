// The numbers a module's classes read, and the console lines for what a box
// did not read as typed.
#include <cstring>
#include <string>

#include "pdhost/internal.h"
#include "pdhost/pdhost.h"

namespace pdhost {

namespace {

struct Forms {
    std::string class_name;
    hostbase::NumberList creation;
    std::vector<hostbase::NumberList> messages;
};

// describe appends here and may move the entries, so a pointer from forms_of holds only until the
// next describe.
std::vector<Forms> described;

// Compares class names as text and returns the first match, so a second description of the same
// class is never read. Null means the class was not described, and both reports then stay silent.
const Forms *forms_of(const void *record)
{
    const quor_class *c = static_cast<const quor_object *>(record)->cls;
    for (const Forms &f : described)
        if (f.class_name == c->name) return &f;
    return nullptr;
}

// Prints one console line per problem; an empty list prints nothing.
void say(void *record, const std::vector<hostbase::ArgumentProblem> &problems)
{
    const std::string &name = static_cast<quor_object *>(record)->cls->name;
    for (const hostbase::ArgumentProblem &p : problems)
        pd::error(side(record)->box, "%s: %s%s%s", name.c_str(), p.words.c_str(), p.outcome.c_str(), p.hint.c_str());
}

} // namespace

void describe(const char *class_name, const hostbase::NumberList &creation,
              const std::vector<hostbase::NumberList> &messages)
{
    described.push_back({class_name, creation, messages});
}

// Runs once the constructor has returned a record, because the lines are reported against that
// record's box.
void report_creation(void *record, const std::vector<quor_atom> &atoms)
{
    const Forms *f = forms_of(record);
    if (f == nullptr) return;
    std::vector<std::string> attributes;
    for (const AttributeObject *a : static_cast<quor_object *>(record)->cls->attributes)
        attributes.push_back(a->name->name);
    say(record,
        hostbase::creation_problems(f->creation, static_cast<quor_int>(atoms.size()), atoms.data(), attributes));
}

// host::message calls this before the method runs. For lanepick~, "set" matches its one form; a
// message that no form names prints nothing.
void report_message(void *record, const quor_symbol *message, const std::vector<quor_atom> &atoms)
{
    const Forms *f = forms_of(record);
    if (f == nullptr) return;
    for (const hostbase::NumberList &form : f->messages)
        if (std::strcmp(form.message, message->name) == 0)
            say(record, hostbase::list_problems(form, static_cast<quor_int>(atoms.size()), atoms.data()));
}

} // namespace pdhost
