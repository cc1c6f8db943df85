#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessa {

// The multi-select file-open dialog. It hands back the chosen files as full paths in the
// dialog's order; the caller turns them into the folder-plus-names text and checks its size.
class FileOpenDialog
{
public:
    virtual ~FileOpenDialog() = default;
    // `filter` holds Qt name filters separated by ";;", the first one chosen at the start; an
    // empty list means the user cancelled.
    virtual QStringList chooseFiles(QWidget *owner, const QString &title, const QString &filter) = 0;
};

// The save dialog: returns the chosen file, or "" when cancelled. A name typed without an
// extension gets `defaultSuffix`; replacing an existing file is confirmed first.
class FileSaveDialog
{
public:
    virtual ~FileSaveDialog() = default;
    virtual QString chooseSaveFile(QWidget *owner, const QString &title, const QString &filter,
                                   const QString &defaultSuffix) = 0;
};

// The modal folder picker: returns the chosen folder, or "" when cancelled or closed.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    virtual QString chooseFolder(QWidget *owner, const QString &prompt, const QString &startFolder) = 0;
};

// A single-line text prompt with a proposed answer; "" when cancelled.
class TextPrompt
{
public:
    virtual ~TextPrompt() = default;
    virtual QString ask(QWidget *owner, const QString &title, const QString &prompt, const QString &proposal) = 0;
};

// The process-wide instances: Qt dialogs unless a test installs its own (not owned; nullptr
// restores the real one).
FileOpenDialog &fileOpenDialog();
void setFileOpenDialog(FileOpenDialog *dialog);
FileSaveDialog &fileSaveDialog();
void setFileSaveDialog(FileSaveDialog *dialog);
FolderPicker &folderPicker();
void setFolderPicker(FolderPicker *picker);
TextPrompt &textPrompt();
void setTextPrompt(TextPrompt *prompt);

} // namespace tessa
