#include "fuzzinput.h"
#include "pathtext.h"

#include <cstdlib>

// NormalizePath collapses doubled separators in one left-to-right pass and, for a text that
// starts with the separator, makes the leading run exactly two (the "\" network form only).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzzText(data, size);
    for (QChar separator : {QLatin1Char('/'), QLatin1Char('\\')}) {
        const QString out = tessa::NormalizePath(path, separator);
        if (out.size() > path.size() + 1)
            std::abort();
        // The pass never creates a run of separators longer than the input's longest run.
        const QString doubled(2, separator);
        if (!path.contains(doubled) && !path.startsWith(separator) && out != path)
            std::abort();
        // Characters other than the separator survive unchanged and in order.
        QString kept = path, keptOut = out;
        kept.remove(separator);
        keptOut.remove(separator);
        if (kept != keptOut)
            std::abort();
    }
    return 0;
}
