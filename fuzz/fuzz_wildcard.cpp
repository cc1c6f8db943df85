/*
 * Checks the wildcard matcher against a simple table-driven reference on random name and pattern
 * pairs, aborting on the first disagreement.
 */
#include "fuzzinput.h"
#include "nametext.h"

#include <QList>

#include <cstdlib>
#include <vector>

namespace {

// A plain dynamic-programming matcher to compare against: "*" any run, "?" one character
// (one code point), any case, and "*.*" matching every name.
bool referenceMatch(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    const QList<uint> n = name.toCaseFolded().toUcs4(), p = pattern.toCaseFolded().toUcs4();
    // ok[i][j] is set when the first i folded code points of the name match the first j of the
    // pattern.
    std::vector<std::vector<char>> ok(n.size() + 1, std::vector<char>(p.size() + 1, 0));
    ok[0][0] = 1;
    for (qsizetype j = 1; j <= p.size(); ++j)
        ok[0][j] = ok[0][j - 1] && p[j - 1] == '*';
    for (qsizetype i = 1; i <= n.size(); ++i)
        for (qsizetype j = 1; j <= p.size(); ++j) {
            const uint pc = p[j - 1];
            if (pc == '*')
                ok[i][j] = ok[i - 1][j] || ok[i][j - 1];
            else
                ok[i][j] = ok[i - 1][j - 1] && (pc == '?' || pc == n[i - 1]);
        }
    return ok[n.size()][p.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString pattern = fuzzText(data, size);
    const QString name = fuzzText(data, size);
    // Both lengths are counted in UTF-16 units, so the table stays at most 301 by 301 cells.
    if (name.size() > 300 || pattern.size() > 300)
        return 0;
    if (tessa::matchesWildcard(name, pattern) != referenceMatch(name, pattern))
        std::abort();
    return 0;
}
