// The torture tests without a display. Settings live in a throwaway folder. Started with
// --scan-as-nobody FOLDER, the program instead drops root, scans FOLDER as the rebuild does and
// prints what it found (see scan_torture_test.cpp).
#include "processsetup.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace tessa::testing {
int scanAsNobody(const char *folder);
}

int main(int argc, char **argv)
{
    tessa::setUpProcess();
    if (argc == 3 && std::strcmp(argv[1], "--scan-as-nobody") == 0)
        return tessa::testing::scanAsNobody(argv[2]);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
