// Nearest names by optimal string alignment distance.
#include "tools/render/hints.h"

#include <algorithm>
#include <limits>

namespace render {

namespace {

// Fills the edit table row by row: row[j] is the cost of turning the first i letters of a into the
// first j of b, and the last cell is the answer. With either string empty, that is the other's
// length.
size_t distance(const std::string &a, const std::string &b)
{
    // Three rows suffice: a swap looks two rows back.
    std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Rotates the rows without copying: before takes row i - 1, last the row just filled, and
        // row the oldest storage, which the next pass overwrites.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

} // namespace

std::string nearest_name(const std::string &word, const std::vector<std::string> &names)
{
    const size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string best;
    size_t best_distance = std::numeric_limits<size_t>::max();
    for (const std::string &name : names) {
        const size_t d = distance(word, name);
        // An exact match is passed over, and the strict comparison lets the first of equally near
        // names win.
        if (d < best_distance && d > 0) {
            best = name;
            best_distance = d;
        }
    }
    return best_distance <= allowed ? best : "";
}

std::string did_you_mean(const std::string &word, const std::vector<std::string> &names)
{
    const std::string name = nearest_name(word, names);
    return name.empty() ? "" : " (did you mean \"" + name + "\"?)";
}

std::string one_of(const std::vector<std::string> &words)
{
    std::string text;
    // The first word is tested for before the last, so a single word stands alone without " or ".
    for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

} // namespace render
