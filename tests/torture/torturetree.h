#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tessa::testing {

// The tree and media set of scripts/torture-tree, made afresh in a temporary folder that every
// user may enter (so a scan can run as an unprivileged user too), and removed again with its
// unreadable parts.
class TortureTree
{
public:
    TortureTree();
    ~TortureTree();
    TortureTree(const TortureTree &) = delete;
    TortureTree &operator=(const TortureTree &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString root() const;             // the folder holding tree/ and media/, no trailing "/"
    QString tree() const { return root() + QStringLiteral("/tree/"); }
    QString media(const QString &name) const { return root() + QStringLiteral("/media/") + name; }
    // Whether the script could make device nodes here (only root can).
    bool hasDevices() const { return m_hasDevices; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_valid = false;
    bool m_hasDevices = false;
    QString m_error;
};

// Lets every user search `path` and its parents up to "/" that the current user owns (the
// temporary folder is made 0700).
void openForEveryone(const QString &path);

} // namespace tessa::testing
