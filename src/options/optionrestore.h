#pragma once

#include "settingsstore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

namespace tessa {

class Trap;

// A stored option as start-up restores it: the text of a field, or whether a check box is
// checked / an option button chosen.
using RestoredValue = std::variant<QString, bool>;

// The start-up steps that restore a stored option: the rows of the key table that have a
// restore step, in step order (the main window's loading numbers its steps this way; other
// steps lie between them).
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

// The text a check box or option button is stored as: "1"/"0", or "True"/"False".
QString storedText(settings::Key key, bool on);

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

// Runs the option restore steps, in step order, as steps of a procedure's trap, between the
// procedure's own steps:
//
//   OptionRestoreWalk walk(trap, restoreOne);
//   walk.runBefore(138);           // every restore step numbered below 138
//   trap.step(138, [&] { ... });
//   walk.runRest();
class OptionRestoreWalk
{
public:
    using Restore = std::function<void(settings::Key)>;
    OptionRestoreWalk(Trap &trap, Restore restore);

    // The restore steps not run yet whose numbers are below `step`.
    void runBefore(int step);
    // The restore steps not run yet.
    void runRest();

private:
    Trap &m_trap;
    Restore m_restore;
    qsizetype m_next = 0;
};

} // namespace tessa
