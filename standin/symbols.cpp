// Interned symbols and the common-symbol table.
#include <memory>
#include <unordered_map>

#include "standin/internal.h"

namespace {

struct SymbolTable {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<quor_symbol>> symbols;
};

SymbolTable &table()
{
    static SymbolTable *t = new SymbolTable; // symbols live as long as the process
    return *t;
}

// The entries this host fills; the rest of the table stays null.
constexpr struct {
    int index;
    const char *text;
} common_entries[] = {
    {797, "long"},    // the type under which method flags such as "undocumented" are parsed
    {955, "version"}, // the connection dictionary's format version key
};

} // namespace

extern "C" quor_symbol *gensym(const char *text)
{
    if (text == nullptr) text = "";
    SymbolTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto [it, inserted] = t.symbols.try_emplace(text);
    if (inserted) {
        auto *s = new quor_symbol;
        s->name = it->first.c_str();
        it->second.reset(s);
    }
    return it->second.get();
}

// The stand-in host speaks English only.
extern "C" quor_symbol *gensym_tr(const char *text)
{
    return gensym(text);
}

extern "C" quor_common_symbols *common_symbols_gettable(void)
{
    static quor_common_symbols *symbols = [] {
        auto *s = new quor_common_symbols{};
        for (const auto &e : common_entries) s->entries[e.index] = gensym(e.text);
        return s;
    }();
    return symbols;
}
