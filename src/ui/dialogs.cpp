/*
 * Supplies the Qt versions of the four dialog interfaces, plus one accessor and one setter for
 * each. Each accessor checks its installed pointer on every call and otherwise returns a
 * function-local static Qt dialog, made on first use. Installing takes effect at once, and nullptr
 * falls back to the Qt dialog. Installed objects are not owned, so they must outlive their
 * installation.
 */
#include "dialogs.h"

#include "messageboxes.h"

#include <QFileDialog>
#include <QInputDialog>

namespace tessa {

namespace {

class QtFileOpenDialog final : public FileOpenDialog
{
public:
    QStringList chooseFiles(QWidget *owner, const QString &title, const QString &filter) override
    {
        // An empty directory argument lets Qt choose where the dialog opens.
        QFileDialog dialog(owner, title, QString(), filter);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // The filter carries a readable label before its real, letter-case-proof patterns;
        // hiding the details shows the label alone.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        // Cancel and closing the window both count as not accepted, giving the empty list that
        // callers treat as cancel.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
};

class QtFileSaveDialog final : public FileSaveDialog
{
public:
    QString chooseSaveFile(QWidget *owner, const QString &title, const QString &filter,
                           const QString &defaultSuffix) override
    {
        QFileDialog dialog(owner, title, QString(), filter);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) yields an empty string on an empty list, so no index check is needed.
        return dialog.selectedFiles().value(0);
    }
};

class QtFolderPicker final : public FolderPicker
{
public:
    QString chooseFolder(QWidget *owner, const QString &prompt, const QString &startFolder) override
    {
        // A start folder that no longer exists simply opens the dialog at its default place.
        return QFileDialog::getExistingDirectory(owner, prompt, startFolder, QFileDialog::ShowDirsOnly);
    }
};

class QtTextPrompt final : public TextPrompt
{
public:
    QString ask(QWidget *owner, const QString &title, const QString &prompt, const QString &proposal) override
    {
        bool accepted = false;
        const QString answer =
            QInputDialog::getText(owner, title, displayText(prompt), QLineEdit::Normal, proposal, &accepted);
        // An accepted empty answer also returns "", so callers cannot tell it from a cancel.
        return accepted ? answer : QString();
    }
};

// Replacements installed by tests, null until set; each accessor reads its pointer afresh on every
// call.
FileOpenDialog *installedFileDialog = nullptr;
FileSaveDialog *installedSaveDialog = nullptr;
FolderPicker *installedPicker = nullptr;
TextPrompt *installedPrompt = nullptr;

} // namespace

FileOpenDialog &fileOpenDialog()
{
    // Built on the first call only, so a test that installs a replacement first never creates a Qt
    // dialog.
    static QtFileOpenDialog real;
    return installedFileDialog ? *installedFileDialog : real;
}

void setFileOpenDialog(FileOpenDialog *dialog)
{
    installedFileDialog = dialog;
}

FileSaveDialog &fileSaveDialog()
{
    static QtFileSaveDialog real;
    return installedSaveDialog ? *installedSaveDialog : real;
}

void setFileSaveDialog(FileSaveDialog *dialog)
{
    installedSaveDialog = dialog;
}

FolderPicker &folderPicker()
{
    static QtFolderPicker real;
    return installedPicker ? *installedPicker : real;
}

void setFolderPicker(FolderPicker *picker)
{
    installedPicker = picker;
}

TextPrompt &textPrompt()
{
    static QtTextPrompt real;
    return installedPrompt ? *installedPrompt : real;
}

void setTextPrompt(TextPrompt *prompt)
{
    installedPrompt = prompt;
}

} // namespace tessa
