#pragma once

#include "keytable.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tessa {

// The per-user settings store: text values by application, section and key, kept in
// $XDG_CONFIG_HOME/<application>/<application>.conf (default ~/.config), one [section] group.
// Every write that changes a value replaces the file atomically, so a crash at any moment
// leaves either the old or the new file, never a truncated one.

// The stored text, or `defaultValue` when the key (or section) does not exist.
QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Stores the text; writes only when it differs from what is stored, or when values of earlier
// writes that failed are still waiting to be written.
void SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value);

// Where the values of `application` live: $XDG_CONFIG_HOME/<application>/<application>.conf,
// with ~/.config when XDG_CONFIG_HOME is unset or not an absolute path.
QString settingsFilePath(const QString &application);

namespace settings {

inline const QString kApplication = QStringLiteral("Kestrelix");
inline const QString kSection = QStringLiteral("Tessaview");

// GetSetting / SaveSetting for a key of the table, under "Kestrelix" / "Tessaview".
QString read(Key key);
// Reads with a default other than the table's (the sample loader reads the sample list as "False").
QString read(Key key, const QString &defaultText);
void save(Key key, const QString &value);

// The folder list as Key::FolderList holds it: every path followed by ";", no escaping.
QString folderListText(const QStringList &folders);
// Splits at every ";" and keeps, in order, each entry that is not blank after trimming,
// untrimmed. A path that itself contains ";" comes back as two entries.
QStringList folderListFromText(const QString &text);

// False once a write has failed (for instance a read-only settings folder). The first failure
// is reported once, with a text for the user, to the report set below; later ones are silent.
// Values that could not be written stay visible to reads for the rest of the run, and are
// written along with the next write that succeeds.
bool writable();

// Where that report goes (the program shows it in a message box). It is called on the thread
// that saved, outside the store's lock, so it may save again. Without one, it is printed on
// stderr.
using WriteFailureReport = std::function<void(const QString &text)>;
void setWriteFailureReport(WriteFailureReport report);

// Forgets failed writes and the "already told" state. For tests, which switch settings folders.
void resetForTesting();

} // namespace settings
} // namespace tessa
