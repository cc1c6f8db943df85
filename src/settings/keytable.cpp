#include "keytable.h"

#include <iterator>

namespace tessa::settings {

namespace {

// The restore steps are those of the main window's start-up (its error reports name them), in
// the order the options were always restored; its own steps lie between them.
const KeySpec kKeys[] = {
    {Key::LoopVideos, "Check1", "0", Conversion::CheckState, 132},
    {Key::HideChrome, "Check2", "0", Conversion::CheckState, 134},
    {Key::RandomStart, "Check3", "0", Conversion::CheckState, 160},
    {Key::LimitPlayLength, "Check4", "0", Conversion::CheckState, 162},
    {Key::MuteAudio, "Check5", "0", Conversion::CheckState, 166},
    {Key::PlayAllVideos, "Option1", "1", Conversion::Boolean, 140},
    {Key::PlayOnlyCount, "Option2", "0", Conversion::Boolean, 142},
    {Key::PlayRandomly, "Option3", "1", Conversion::Boolean, 168},
    {Key::PlayInOrder, "Option4", "0", Conversion::Boolean, 170},
    {Key::PlayerHeight, "Height", "5865", Conversion::Text, 128},
    {Key::PlayerWidth, "Width", "6705", Conversion::Text, 130},
    {Key::HideChromeSeconds, "Text3", "10", Conversion::Text, 136},
    {Key::SimultaneousCount, "Text4", "4", Conversion::Text, 146},
    {Key::PlayLengthSeconds, "Slideshow Interval", "10", Conversion::Text, 164},
    {Key::FolderList, "Listview5", "", Conversion::FolderList, 0},
    {Key::LastFolder, "LastFolder", "", Conversion::Text, 0},
    {Key::LastExtension, "Extension", "avi", Conversion::Text, 0},
    {Key::SampleList, "Snapshot", "", Conversion::Text, 0},
};

} // namespace

const KeySpec &spec(Key key)
{
    return kKeys[static_cast<int>(key)];
}

const KeySpec *keyTable(int *count)
{
    *count = static_cast<int>(std::size(kKeys));
    return kKeys;
}

} // namespace tessa::settings
