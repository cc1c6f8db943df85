#include "fuzzinput.h"
#include "scrambler.h"

#include <cstdlib>

// Unscrambling a scrambled text with the same key gives the text back, for every text the
// scrambler takes; the scrambled form holds Latin-1 characters 1..255 only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString key = fuzzText(data, size);
    QString text = fuzzText(data, size);
    if (key.isEmpty() || key.toUtf8().contains('\0'))
        key = tessa::kSampleListKey;
    if (text.toUtf8().contains('\0') || text.toUtf8().size() > tessa::kScramblerMaxLength)
        return 0;
    // Texts that are not valid UTF-16 cannot be stored as UTF-8 bytes in the first place.
    if (QString::fromUtf8(text.toUtf8()) != text)
        return 0;
    const QString scrambled = tessa::ScrambleText(text, key);
    for (QChar c : scrambled)
        if (c.unicode() < 1 || c.unicode() > 255)
            std::abort();
    if (tessa::UnscrambleText(scrambled, key) != text)
        std::abort();
    return 0;
}
