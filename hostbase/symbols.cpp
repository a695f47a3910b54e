// The common-symbol table, and translation.
#include "host/symbol.h"

namespace {

// The entries the hosts fill; the rest of the table stays null.
constexpr struct {
    int index;
    const char *text;
} common_entries[] = {
    {797, "long"},    // the type under which method flags such as "undocumented" are parsed
    {955, "version"}, // the connection dictionary's format version key
};

} // namespace

// Neither host translates a module's texts.
extern "C" quor_symbol *gensym_tr(const char *text)
{
    return gensym(text);
}

extern "C" quor_common_symbols *common_symbols_gettable(void)
{
    static quor_common_symbols table = [] {
        quor_common_symbols t{};
        for (const auto &e : common_entries) t.entries[e.index] = gensym(e.text);
        return t;
    }();
    return &table;
}
