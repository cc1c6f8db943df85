/*
 * Tests turn stored option text into restored values, folder lists and error reports, and check
 * the start-up walk that restores each option at a fixed step. restoreOptions takes a key-to-text
 * map and returns values, folders and reports tagged with steps. OptionRestoreWalk runs a callback
 * for each option through a Trap, whose step numbers end up in the reports, so the table from
 * optionRestoreSteps must match the order in which the walk runs. storedText and restoredValue are
 * checked as a round trip for each kind of choice.
 */
#include "errortrap.h"
#include "optionrestore.h"

#include <gtest/gtest.h>

using namespace tessa;
using settings::Key;

TEST(OptionRestore, EmptyStoreGivesTheDefaults)
{
    // An empty map stands for a store with no keys: each option falls back to its default and
    // nothing is reported.
    const RestoredOptions restored = restoreOptions({});
    EXPECT_TRUE(restored.reports.isEmpty());
    EXPECT_TRUE(restored.folders.isEmpty());
    for (Key check : {Key::LoopVideos, Key::HideChrome, Key::RandomStart, Key::LimitPlayLength, Key::MuteAudio})
        EXPECT_EQ(restored.values.value(check), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::PlayAllVideos), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::PlayOnlyCount), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::PlayRandomly), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::PlayInOrder), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::PlayerHeight), RestoredValue(QStringLiteral("5865")));
    EXPECT_EQ(restored.values.value(Key::PlayerWidth), RestoredValue(QStringLiteral("6705")));
    EXPECT_EQ(restored.values.value(Key::HideChromeSeconds), RestoredValue(QStringLiteral("10")));
    EXPECT_EQ(restored.values.value(Key::SimultaneousCount), RestoredValue(QStringLiteral("4")));
    EXPECT_EQ(restored.values.value(Key::PlayLengthSeconds), RestoredValue(QStringLiteral("10")));
}

TEST(OptionRestore, EachBadValueIsReportedAtItsStepAndTheRestStands)
{
    // Each kind of control fails in its own way. A check box given "2" is an invalid property
    // value and a radio button given "perhaps" is a type mismatch, while "1" for a check box and
    // "True" for a radio button convert.
    const QHash<Key, QString> stored{
        {Key::MuteAudio, QStringLiteral("2")},        {Key::PlayAllVideos, QStringLiteral("perhaps")},
        {Key::LoopVideos, QStringLiteral("1")},        {Key::PlayerHeight, QStringLiteral("not a number")},
        {Key::PlayInOrder, QStringLiteral("True")},    {Key::FolderList, QStringLiteral("/a/;;  ; /b/;")},
    };
    const RestoredOptions restored = restoreOptions(stored);
    // Reports come in step order, not in the map's order: PlayAllVideos at 140 comes before
    // MuteAudio at 166.
    ASSERT_EQ(restored.reports.size(), 2);
    EXPECT_EQ(restored.reports[0].step, 140); // Option1 comes before Check5
    EXPECT_EQ(restored.reports[0].description, failures::typeMismatch());
    EXPECT_EQ(restored.reports[1].step, 166);
    EXPECT_EQ(restored.reports[1].description, failures::invalidPropertyValue());
    // A value that failed is left out of the map rather than replaced by its default.
    EXPECT_FALSE(restored.values.contains(Key::PlayAllVideos));
    EXPECT_EQ(restored.values.value(Key::LoopVideos), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::PlayInOrder), RestoredValue(true));
    // Text fields take any text; validation only warns later.
    EXPECT_EQ(restored.values.value(Key::PlayerHeight), RestoredValue(QStringLiteral("not a number")));
    // Blank entries are left out; others keep their blanks.
    EXPECT_EQ(restored.folders, (QStringList{QStringLiteral("/a/"), QStringLiteral(" /b/")}));
}

// Start-up restores the options at these steps, in this order; error reports name the steps,
// so they never move.
TEST(OptionRestore, WalkRunsEachOptionAtItsStepBetweenTheProceduresOwnSteps)
{
    struct Ran
    {
        int step;
        Key key;
        bool operator==(const Ran &) const = default;
    };
    QList<std::pair<int, QString>> reported;
    // The trap's handler records each failure together with the step that was current when it was
    // raised.
    Trap trap(QStringLiteral("in Test.Load "),
              [&](const QString &, int step, const QString &description) { reported.append({step, description}); });
    QList<Ran> ran;
    OptionRestoreWalk walk(trap, [&](Key key) {
        // Inside the callback the trap's current step is already the option's own step, which is
        // what lets a report name it.
        ran.append({trap.currentStep(), key});
        if (key == Key::HideChrome || key == Key::PlayRandomly)
            fail(failures::typeMismatch());
    });

    // runBefore runs every option whose step is below the bound and that has not run yet. Here 138
    // runs the five options at 128 to 136 and leaves 138 for the procedure itself.
    walk.runBefore(138);
    trap.step(138, [] {});
    const QList<Ran> first{{128, Key::PlayerHeight}, {130, Key::PlayerWidth}, {132, Key::LoopVideos},
                           {134, Key::HideChrome},   {136, Key::HideChromeSeconds}};
    EXPECT_EQ(ran, first);
    // 144 adds 140 and 142. 139 is already passed, so it runs nothing. 150 adds 146, runRest runs
    // the block from 160 to 170, and a second runRest finds nothing left.
    walk.runBefore(144);
    walk.runBefore(139); // nothing twice
    walk.runBefore(150);
    walk.runRest();
    walk.runRest();

    const QList<Ran> all = first
        + QList<Ran>{{140, Key::PlayAllVideos},   {142, Key::PlayOnlyCount},     {146, Key::SimultaneousCount},
                     {160, Key::RandomStart},     {162, Key::LimitPlayLength},   {164, Key::PlayLengthSeconds},
                     {166, Key::MuteAudio},       {168, Key::PlayRandomly},      {170, Key::PlayInOrder}};
    EXPECT_EQ(ran, all);
    EXPECT_EQ(reported, (QList<std::pair<int, QString>>{{134, failures::typeMismatch()}, {168, failures::typeMismatch()}}))
        << "a failing option is reported at its own step and the walk goes on";
    // The published step table must list the same steps and keys, in the same order, as the walk
    // ran them.
    ASSERT_EQ(optionRestoreSteps().size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(optionRestoreSteps()[i].step, all[i].step);
        EXPECT_EQ(optionRestoreSteps()[i].key, all[i].key);
    }
}

TEST(OptionRestore, ChoicesAreStoredAsTheirKindReadsThem)
{
    for (Key key : {Key::LoopVideos, Key::MuteAudio, Key::PlayAllVideos, Key::PlayInOrder}) {
        for (bool on : {true, false}) {
            // Each kind must read back what it stores, in both states.
            const QString text = storedText(key, on);
            EXPECT_EQ(restoredValue(key, text), RestoredValue(on)) << qPrintable(text);
        }
    }
    // The two kinds spell their values differently: LoopVideos stores on as "1", while PlayInOrder
    // stores off as "False".
    EXPECT_EQ(storedText(Key::LoopVideos, true), QStringLiteral("1"));
    EXPECT_EQ(storedText(Key::PlayInOrder, false), QStringLiteral("False"));
}
