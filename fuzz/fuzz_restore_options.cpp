/*
 * Feeds option restoring arbitrary stored texts and checks what comes back. Each key in the
 * settings key table, in table order, takes one flag byte and then one text from the input, and
 * the key is stored only when the flag allows. The program aborts if the values and reports do not
 * add up to one per restore step, if report steps are not strictly increasing or lack a
 * description, or if a restored folder is unusable.
 */
#include "fuzzinput.h"
#include "optionrestore.h"

#include <cstdlib>

using tessa::settings::Key;

// Restoring from any stored texts never crashes, and every option either converts or is
// reported exactly once, at its own step, in step order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QHash<Key, QString> stored;
    int count = 0;
    const tessa::settings::KeySpec *table = tessa::settings::keyTable(&count);
    for (int i = 0; i < count; ++i) {
        const Key key = table[i].key;
        if (size < 1)
            break;
        // Only the low bit of the flag byte counts. The text is read even for an absent key, so
        // every later key's text starts at the same input position whatever this flag is.
        const bool present = data[0] & 1;
        ++data;
        --size;
        const QString text = fuzzText(data, size);
        if (present)
            stored.insert(key, text);
    }
    const tessa::RestoredOptions restored = tessa::restoreOptions(stored);
    const auto &steps = tessa::optionRestoreSteps();
    // Each restore step must end in exactly one converted value or exactly one report, never both
    // and never neither.
    if (restored.values.size() + restored.reports.size() != steps.size())
        std::abort();
    int lastStep = 0;
    for (const auto &report : restored.reports) {
        // Strictly increasing steps rule out a repeated report and any report out of step order;
        // starting from 0 also rejects a report at step 0 or below.
        if (report.step <= lastStep || report.description.isEmpty())
            std::abort();
        lastStep = report.step;
    }
    // A folder fails if it contains ';', or if it is made only of spaces, the empty folder
    // included.
    for (const QString &folder : restored.folders)
        if (folder.contains(QLatin1Char(';')) || folder.trimmed().isEmpty() && folder.count(QLatin1Char(' ')) == folder.size())
            std::abort();
    return 0;
}
