#pragma once

#include "settingsstore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <variant>

namespace tessa {

// A stored option as start-up restores it: the text of a field, or whether a check box is
// checked / an option button chosen.
using RestoredValue = std::variant<QString, bool>;

// The start-up steps that restore a stored option, in the order they run (the main window's
// loading numbers its steps this way; other steps lie between them).
struct RestoreStep
{
    int step;
    settings::Key key;
};
const QList<RestoreStep> &optionRestoreSteps();

// Converts one stored text the way start-up does: a field takes the text as it is; a check
// box needs 0 or 1; an option button "True"/"False" or a number. Raises a Failure for a text
// that does not convert.
RestoredValue restoredValue(settings::Key key, const QString &storedText);

struct RestoredOptions
{
    struct Report
    {
        int step;
        QString description;
    };
    QMap<settings::Key, RestoredValue> values; // the options that converted
    QStringList folders;                       // the folder list, blank entries left out
    QList<Report> reports;                     // one per option that did not convert, in step order
};

// Restores every option and the folder list from stored texts; a key missing from `stored`
// reads as its default. Touches no widget and no file.
RestoredOptions restoreOptions(const QHash<settings::Key, QString> &stored);

} // namespace tessa
