#pragma once

#include <QString>

// Where an error happened, as error reports name it: "in <project>.<module>.<procedure> ",
// followed in the report by "at line <step>". Every trapped procedure takes its text from here,
// so that each place is named one way. The names are those of the classic program's forms and
// controls, which users quote back to support.
namespace tessa::location {

// The main window.
inline const QString mainWindowLoad = QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load ");
inline const QString mainWindowClose = QStringLiteral("in Tessaplay2021/08/31.Form1.Form_QueryUnload ");
inline const QString startStop = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton2_Click ");
inline const QString playOnlyHelp = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton6_Click ");

// Filling the lists.
inline const QString addVideoFiles = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton1_Click ");
inline const QString addAllInFolder = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton3_Click ");
inline const QString addFolder = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton15_Click ");
inline const QString addSubfolders = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton21_Click ");
inline const QString clearList = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton4_Click ");
inline const QString loadSamples = QStringLiteral("in Tessaplay2021/08/31.Form1.PushButton5_Click ");
// Drops had no trap of their own; a failure there is reported under the drop handler's name
// rather than ending the program.
inline const QString dropOnFileList = QStringLiteral("in Tessaplay2021/08/31.Form1.ListView1_OLEDragDrop ");
inline const QString dropOnFolderList = QStringLiteral("in Tessaplay2021/08/31.Form1.ListView5_OLEDragDrop ");

// Building the play list, and the folder scan under it.
inline const QString playListRebuild = QStringLiteral("in Tessaplay2021/08/31.Main.CorrelateListviewsWrapper ");
inline const QString folderScan = QStringLiteral("in BrannocTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// The player windows.
inline const QString playerLoad = QStringLiteral("in Tessaplay2021/08/31.Form2.Form_Load ");
inline const QString playerResize = QStringLiteral("in Tessaplay2021/08/31.Form2.Form_Resize ");
inline const QString playerTimer = QStringLiteral("in Tessaplay2021/08/31.Form2.Timer1_Timer ");
inline const QString playStateChange = QStringLiteral("in Tessaplay2021/08/31.Form2.WindowsMediaPlayer1_PlayStateChange ");
inline const QString nextMedia = QStringLiteral("in Tessaplay2021/08/31.Form2.NextMedia ");

} // namespace tessa::location
