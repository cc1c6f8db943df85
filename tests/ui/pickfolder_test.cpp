/*
 * Hands PickFolder the fake picker's answers in turn: "/home/v/" comes back as "/home/v" and "//"
 * as "/", and the prompt and start folder reach the picker as given.
 */
#include "pickfolder.h"

#include "fakedialogs.h"

#include <gtest/gtest.h>

using namespace tessa;
using namespace tessa::testing;

TEST(PickFolderResult, RootKeepsItsSeparatorOthersLoseTheirs)
{
    FakeFolderPicker picker;
    picker.answers = {"/", "/home/v", "/home/v/", "", "//"};
    const QString expected[] = {"/", "/home/v", "/home/v", "", "/"};
    for (const QString &result : expected)
        EXPECT_EQ(PickFolder(nullptr, QStringLiteral("Please select folder:"), QStringLiteral("/start")), result);
    EXPECT_EQ(picker.prompts.value(0), QStringLiteral("Please select folder:"));
    EXPECT_EQ(picker.startFolders.value(0), QStringLiteral("/start"));
}
