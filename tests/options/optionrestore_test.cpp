#include "errortrap.h"
#include "optionrestore.h"

#include <gtest/gtest.h>

using namespace tessa;
using settings::Key;

TEST(OptionRestore, EmptyStoreGivesTheDefaults)
{
    const RestoredOptions restored = restoreOptions({});
    EXPECT_TRUE(restored.reports.isEmpty());
    EXPECT_TRUE(restored.folders.isEmpty());
    for (Key check : {Key::Check1, Key::Check2, Key::Check3, Key::Check4, Key::Check5})
        EXPECT_EQ(restored.values.value(check), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::Option1), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::Option2), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::Option3), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::Option4), RestoredValue(false));
    EXPECT_EQ(restored.values.value(Key::Height), RestoredValue(QStringLiteral("5865")));
    EXPECT_EQ(restored.values.value(Key::Width), RestoredValue(QStringLiteral("6705")));
    EXPECT_EQ(restored.values.value(Key::Text3), RestoredValue(QStringLiteral("10")));
    EXPECT_EQ(restored.values.value(Key::Text4), RestoredValue(QStringLiteral("4")));
    EXPECT_EQ(restored.values.value(Key::SlideshowInterval), RestoredValue(QStringLiteral("10")));
}

TEST(OptionRestore, EachBadValueIsReportedAtItsStepAndTheRestStands)
{
    const QHash<Key, QString> stored{
        {Key::Check5, QStringLiteral("2")},        {Key::Option1, QStringLiteral("perhaps")},
        {Key::Check1, QStringLiteral("1")},        {Key::Height, QStringLiteral("not a number")},
        {Key::Option4, QStringLiteral("True")},    {Key::Listview5, QStringLiteral("/a/;;  ; /b/;")},
    };
    const RestoredOptions restored = restoreOptions(stored);
    ASSERT_EQ(restored.reports.size(), 2);
    EXPECT_EQ(restored.reports[0].step, 140); // Option1 comes before Check5
    EXPECT_EQ(restored.reports[0].description, failures::typeMismatch());
    EXPECT_EQ(restored.reports[1].step, 166);
    EXPECT_EQ(restored.reports[1].description, failures::invalidPropertyValue());
    EXPECT_FALSE(restored.values.contains(Key::Option1));
    EXPECT_EQ(restored.values.value(Key::Check1), RestoredValue(true));
    EXPECT_EQ(restored.values.value(Key::Option4), RestoredValue(true));
    // Text fields take any text; validation only warns later.
    EXPECT_EQ(restored.values.value(Key::Height), RestoredValue(QStringLiteral("not a number")));
    // Blank entries are left out; others keep their blanks.
    EXPECT_EQ(restored.folders, (QStringList{QStringLiteral("/a/"), QStringLiteral(" /b/")}));
}
