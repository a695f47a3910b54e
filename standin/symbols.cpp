// Interned symbols.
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
