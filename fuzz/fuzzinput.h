#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Splits fuzzer input into texts: bytes read as UTF-16 code units (so every QString, surrogates
// and all, can be reached), with 0xFFFF as the separator between texts.
inline QString fuzzText(const std::uint8_t *&data, std::size_t &size)
{
    QString text;
    while (size >= 2) {
        const char16_t unit = static_cast<char16_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
        if (unit == 0xFFFF)
            break;
        text.append(QChar(unit));
    }
    return text;
}
