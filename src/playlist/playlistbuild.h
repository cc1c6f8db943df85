#pragma once

#include "scancontrol.h"

#include <QString>
#include <QStringList>

namespace tessa {

// The video extensions that the listed folders are searched for, in the order they are taken.
inline constexpr char SupportedExtensions[] = "wmv;flv;avi;mpg;mpeg;mov;mp4";

// Builds the PlayList from the texts of the file list and the folder list: every file-list
// text unchanged, then for every listed folder that exists, the videos of that folder and of
// all its sub-folders (folder by folder in scan order, by extension in the fixed order, names
// in listing order), leaving out names that begin with "~" and writable regular dot-files.
// Every folder-found path is normalized; duplicates stay. Failures are reported through the
// control with the rebuild's location text and step numbers. Runs on any thread; stops early
// (with a partial list) when the control is cancelled.
QStringList buildPlayList(const QStringList &fileList, const QStringList &folderList, ScanControl &control);

} // namespace tessa
