// The settings store after a writer was killed at the worst moment: between writing its new file
// and renaming it over the settings file (scripts/kill-settings finds such kills). Before, such a
// file stayed for good, one more with every such crash.
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessa::testing {
namespace {

using settings::Key;

TEST(KilledSettingsWriter, LeftoverTemporaryFilesGoWithTheNextWriteAndNothingElseDoes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    settings::resetForTesting();

    settings::save(Key::PlayerHeight, QStringLiteral("1000"));
    const QString folder = home.path() + QStringLiteral("/Kestrelix/");
    // What a writer leaves when killed before renaming its new file (the settings file's name,
    // ".new-" and six characters), and names that must survive: a user's own backups, other
    // lengths, other files.
    const QStringList leftovers{QStringLiteral("Kestrelix.conf.new-AbC123"), QStringLiteral("Kestrelix.conf.new-zz9ZZ0")};
    const QStringList kept{QStringLiteral("Kestrelix.conf.backup"), QStringLiteral("Kestrelix.conf.AbC123"),
                           QStringLiteral("Kestrelix.conf.new-AbC12"), QStringLiteral("Kestrelix.conf.new-AbC1234"),
                           QStringLiteral("Kestrelix.conf.new"), QStringLiteral("Other.conf.new-AbC123"),
                           QStringLiteral("notes.txt")};
    for (const QString &name : leftovers + kept) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Tessaview]\nHeight=half of an old write\n");
    }

    // Reads and writes that change nothing leave everything as it is.
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("1000"));
    settings::save(Key::PlayerHeight, QStringLiteral("1000"));
    for (const QString &name : leftovers)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();

    settings::save(Key::PlayerHeight, QStringLiteral("2000"));
    EXPECT_EQ(settings::read(Key::PlayerHeight), QStringLiteral("2000"));
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
    EXPECT_TRUE(settings::writable());

    qputenv("XDG_CONFIG_HOME", savedHome);
    settings::resetForTesting();
}

} // namespace
} // namespace tessa::testing
