/*
 * Lists the key table's restore steps in step order and converts stored option texts the way
 * start-up does. restoreOptions converts every key at once and collects one report per failed
 * conversion instead of stopping. OptionRestoreWalk instead hands each key to a caller's restore
 * function inside a trap step, so the restores interleave with a procedure's own numbered steps.
 * Both walk the same list, which is built on first use.
 */
#include "optionrestore.h"

#include "errortrap.h"
#include "numeric.h"

#include <algorithm>
#include <limits>

namespace tessa {

using settings::Key;

const QList<RestoreStep> &optionRestoreSteps()
{
    static const QList<RestoreStep> steps = [] {
        int count = 0;
        const settings::KeySpec *table = settings::keyTable(&count);
        QList<RestoreStep> rows;
        for (int i = 0; i < count; ++i) {
            // A step of zero or less means the key is not restored at start-up.
            if (table[i].restoreStep > 0)
                rows.append({table[i].restoreStep, table[i].key});
        }
        std::sort(rows.begin(), rows.end(), [](const RestoreStep &a, const RestoreStep &b) { return a.step < b.step; });
        return rows;
    }();
    return steps;
}

RestoredValue restoredValue(Key key, const QString &storedText)
{
    switch (settings::spec(key).conversion) {
    case settings::Conversion::CheckState:
        // toCheckState raises for anything but 0 or 1; 1 gives true and 0 gives false.
        return toCheckState(storedText) == 1;
    case settings::Conversion::Boolean:
        return toBoolean(storedText);
    case settings::Conversion::Text:
    case settings::Conversion::FolderList:
        break;
    }
    return storedText;
}

QString storedText(Key key, bool on)
{
    if (settings::spec(key).conversion == settings::Conversion::Boolean)
        return on ? QStringLiteral("True") : QStringLiteral("False");
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

RestoredOptions restoreOptions(const QHash<Key, QString> &stored)
{
    auto textOf = [&stored](Key key) {
        const auto found = stored.constFind(key);
        // A key missing from the hash reads as the key table's default text.
        return found != stored.constEnd() ? *found : QString::fromLatin1(settings::spec(key).defaultText);
    };
    RestoredOptions restored;
    for (const RestoreStep &step : optionRestoreSteps()) {
        try {
            restored.values.insert(step.key, restoredValue(step.key, textOf(step.key)));
        } catch (const Failure &failure) {
            // A key that fails is left out of values, so callers learn of it only through this
            // report.
            restored.reports.append({step.step, failure.description()});
        }
    }
    restored.folders = settings::folderListFromText(textOf(Key::FolderList));
    return restored;
}

OptionRestoreWalk::OptionRestoreWalk(Trap &trap, Restore restore) : m_trap(trap), m_restore(std::move(restore)) {}

void OptionRestoreWalk::runBefore(int step)
{
    const QList<RestoreStep> &steps = optionRestoreSteps();
    // m_next carries over between calls, so each step runs at most once. Example: with steps 100,
    // 120 and 150, runBefore(138) runs 100 and 120 and leaves m_next on 150 for runRest.
    for (; m_next < steps.size() && steps.at(m_next).step < step; ++m_next) {
        const Key key = steps.at(m_next).key;
        m_trap.step(steps.at(m_next).step, [&] { m_restore(key); });
    }
}

void OptionRestoreWalk::runRest()
{
    runBefore(std::numeric_limits<int>::max());
}

} // namespace tessa
