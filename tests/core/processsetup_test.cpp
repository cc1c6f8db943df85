// The process-wide set-up that every program of ours runs first. This program has no
// application object of its own (gtest_main), so the test can make the first one.
#include "processsetup.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>

TEST(ProcessSetup, TheNumericLocaleIsCOnceTheApplicationObjectIsMadeAndTheRestIsTheUsers)
{
    // A user's locale that libmpv refuses ("C.UTF-8" is on every Debian system); the
    // application object sets it from the environment as it is built.
    qputenv("LC_ALL", "C.UTF-8");
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);

    tessa::setUpProcess();
    int argc = 1;
    char name[] = "core_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}
