#pragma once

#include "messageboxes.h"

#include <QList>
#include <QString>

#include <functional>

namespace tessa::testing {

// Records every box and answers questions from a script; installs itself for its lifetime.
class FakeMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString title;
        QString text;
        Icon icon;
        bool question;
    };

    FakeMessageBoxes() { setMessageBoxes(this); }
    ~FakeMessageBoxes() override { setMessageBoxes(nullptr); }

    void inform(const QString &title, const QString &text, Icon icon) override
    {
        shown.append({title, text, icon, false});
        if (onShow)
            onShow(shown.last());
    }

    bool askYesNo(const QString &title, const QString &text) override
    {
        shown.append({title, text, Icon::None, true});
        if (onShow)
            onShow(shown.last());
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Shown &box : shown)
            all.append(box.text);
        return all;
    }

    QList<Shown> shown;
    QList<bool> answers;                      // next answers to Yes/No questions
    std::function<void(const Shown &)> onShow; // runs while the "box" is open
};

} // namespace tessa::testing
