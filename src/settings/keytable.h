#pragma once

namespace tessa::settings {

// Every key the program stores, named by what it means; nothing else invents keys. The names
// they are stored under are the table's (below), unchanged since the first release.
enum class Key {
    LoopVideos,        // "Check1", "0"/"1"
    HideChrome,        // "Check2"
    RandomStart,       // "Check3"
    LimitPlayLength,   // "Check4"
    MuteAudio,         // "Check5"
    PlayAllVideos,     // "Option1", "True"/"False"
    PlayOnlyCount,     // "Option2"
    PlayRandomly,      // "Option3"
    PlayInOrder,       // "Option4"
    PlayerHeight,      // "Height", text, twips
    PlayerWidth,       // "Width", text, twips
    HideChromeSeconds, // "Text3", text
    SimultaneousCount, // "Text4", text
    PlayLengthSeconds, // "Slideshow Interval", text
    FolderList,        // "Listview5": each path followed by ";"
    LastFolder,        // "LastFolder": the folder last chosen in the folder picker
    LastExtension,     // "Extension": last entered for "Add All Video File(s) In Folder"
    SampleList,        // "Snapshot": the scrambled list of sample videos
};

enum class Conversion { CheckState, Boolean, Text, FolderList };

// One row of the key table: everything the store, start-up's restoring and the options panel
// know about a key. The panel adds only which control shows it.
struct KeySpec
{
    Key key;
    const char *name;        // the stored key name
    const char *defaultText; // what a missing key reads as
    Conversion conversion;   // what the reader turns the text into
    int restoreStep;         // the main window's start-up step that restores it; 0: none
};

const KeySpec &spec(Key key);
// The whole table, in the order of the Key enumeration.
const KeySpec *keyTable(int *count);

} // namespace tessa::settings
