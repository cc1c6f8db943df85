#include "optionrestore.h"

#include "errortrap.h"
#include "numeric.h"

namespace tessa {

using settings::Key;

const QList<RestoreStep> &optionRestoreSteps()
{
    static const QList<RestoreStep> steps = {
        {128, Key::Height}, {130, Key::Width},  {132, Key::Check1}, {134, Key::Check2},
        {136, Key::Text3},  {140, Key::Option1}, {142, Key::Option2}, {146, Key::Text4},
        {160, Key::Check3}, {162, Key::Check4}, {164, Key::SlideshowInterval}, {166, Key::Check5},
        {168, Key::Option3}, {170, Key::Option4},
    };
    return steps;
}

RestoredValue restoredValue(Key key, const QString &storedText)
{
    switch (settings::spec(key).conversion) {
    case settings::Conversion::CheckState:
        return toCheckState(storedText) == 1;
    case settings::Conversion::Boolean:
        return toBoolean(storedText);
    case settings::Conversion::Text:
    case settings::Conversion::FolderList:
        break;
    }
    return storedText;
}

RestoredOptions restoreOptions(const QHash<Key, QString> &stored)
{
    auto textOf = [&stored](Key key) {
        const auto found = stored.constFind(key);
        return found != stored.constEnd() ? *found : QString::fromLatin1(settings::spec(key).defaultText);
    };
    RestoredOptions restored;
    for (const RestoreStep &step : optionRestoreSteps()) {
        try {
            restored.values.insert(step.key, restoredValue(step.key, textOf(step.key)));
        } catch (const Failure &failure) {
            restored.reports.append({step.step, failure.description()});
        }
    }
    restored.folders = settings::folderListFromText(textOf(Key::Listview5));
    return restored;
}

} // namespace tessa
