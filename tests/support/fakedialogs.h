#pragma once

#include "dialogs.h"
#include "shell.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessa::testing {

// Scriptable stand-ins for the dialog and shell seams. Each installs itself for its lifetime,
// records how it was called, and returns the next scripted answer (an empty one when the
// script has run out, which reads as "cancelled").

class FakeFileOpenDialog final : public FileOpenDialog
{
public:
    FakeFileOpenDialog() { setFileOpenDialog(this); }
    ~FakeFileOpenDialog() override { setFileOpenDialog(nullptr); }

    QStringList chooseFiles(QWidget *, const QString &title, const QString &filter) override
    {
        titles.append(title);
        filters.append(filter);
        // takeFirst consumes the script from the front: with answers {{"a","b"},{"c"}}, the first
        // call returns a and b, the second returns c, and the third returns an empty list.
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }

    // Each call takes one whole QStringList, so one answer can pick several files.
    QList<QStringList> answers;
    QStringList titles;
    QStringList filters;
};

class FakeFileSaveDialog final : public FileSaveDialog
{
public:
    FakeFileSaveDialog() { setFileSaveDialog(this); }
    ~FakeFileSaveDialog() override { setFileSaveDialog(nullptr); }

    QString chooseSaveFile(QWidget *, const QString &title, const QString &filter, const QString &defaultSuffix) override
    {
        titles.append(title);
        filters.append(filter);
        // Kept in step with titles and filters, so suffixes[i] belongs to the same call as
        // titles[i].
        suffixes.append(defaultSuffix);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    QStringList titles;
    QStringList filters;
    QStringList suffixes;
};

class FakeFolderPicker final : public FolderPicker
{
public:
    FakeFolderPicker() { setFolderPicker(this); }
    ~FakeFolderPicker() override { setFolderPicker(nullptr); }

    QString chooseFolder(QWidget *, const QString &prompt, const QString &startFolder) override
    {
        prompts.append(prompt);
        startFolders.append(startFolder);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    QStringList prompts;
    QStringList startFolders;
};

class FakeTextPrompt final : public TextPrompt
{
public:
    FakeTextPrompt() { setTextPrompt(this); }
    ~FakeTextPrompt() override { setTextPrompt(nullptr); }

    struct Asked
    {
        QString title;
        QString prompt;
        QString proposal;
    };

    QString ask(QWidget *, const QString &title, const QString &prompt, const QString &proposal) override
    {
        // Brace order must follow Asked's field order: title, prompt, proposal.
        asked.append({title, prompt, proposal});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    QList<Asked> asked;
};

class FakeShell final : public Shell
{
public:
    FakeShell() { setShell(this); }
    ~FakeShell() override { setShell(nullptr); }

    bool openFolder(const QString &folder) override
    {
        opened.append(folder);
        // Reports success for every folder, so no test through this fake reaches the failure path
        // of opening a folder.
        return true;
    }

    QStringList opened;
};

} // namespace tessa::testing
