#include "folderwalk.h"

#include "errorlocations.h"
#include "fileattributes.h"
#include "folderreader.h"
#include "nametext.h"
#include "scanfaults.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessa {

namespace {

using scanfaults::Operation;

// Entries and names of this many characters (code points) or more are not scanned or taken.
constexpr int kLengthLimit = 260;

// Step numbers of the folder scan's own error reports.
constexpr int kStepQueryEntry = 108;
constexpr int kStepQueryFound = 120;

enum class State : unsigned char {
    Pending,   // not looked at (the scan went one level deep only)
    NotFolder, // gone, or not a folder
    Unscanned, // kept without being scanned: an entry of the length limit or more, or one level too deep
    Protected, // a trash or metadata folder: kept only where the caller put it
    Looped,    // the same folder as one above it on its scan path
    Scanned,
    Failed,    // listing failed for another reason than 70/76: kept
    Removed,   // unreadable or gone (70/76): removed from its list
};

struct Identity
{
    dev_t dev;
    ino_t ino;
    int parent;
};

struct Node
{
    QString entry;
    QByteArray native; // the entry's bytes for system calls
    int chain = -1;    // identity of the folder this one was found in
    State state = State::Pending;
    int listError = 0;
    std::vector<ListedFile> files;
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool isFolderPath(const QByteArray &native, struct stat *st)
{
    return ::stat(native.constData(), st) == 0 && S_ISDIR(st->st_mode);
}

class Walk
{
public:
    Walk(bool recurse, ScanControl &control, const FileSelector *selector)
        : m_recurse(recurse), m_control(control), m_selector(selector)
    {
    }

    std::vector<WalkedFolder> run(QStringList &list)
    {
        const scanfaults::ScanScope scope(m_control);
        std::vector<Node> level;
        level.reserve(static_cast<size_t>(list.size()));
        for (const QString &entry : list) {
            Node node;
            node.entry = entry;
            node.native = QFile::encodeName(entry);
            level.push_back(std::move(node));
        }
        list.clear();
        std::vector<WalkedFolder> result;
        for (int depth = 0; !level.empty(); ++depth) {
            std::vector<Node> next;
            if (depth == 0 || m_recurse) {
                bool reachedListing = false;
                for (size_t i = 0; i < level.size() && !m_control.cancelled(); ++i)
                    scan(level, i, next, reachedListing, depth == 0);
            } else {
                for (Node &node : level)
                    if (!m_control.cancelled())
                        queryUnscanned(node);
            }
            collect(level, depth == 0, list, result);
            if (m_control.cancelled())
                break;
            level = std::move(next);
        }
        return result;
    }

private:
    bool onChain(dev_t dev, ino_t ino, int index) const
    {
        for (; index >= 0; index = m_identities[static_cast<size_t>(index)].parent) {
            const Identity &up = m_identities[static_cast<size_t>(index)];
            if (up.dev == dev && up.ino == ino)
                return true;
        }
        return false;
    }

    bool isProtected(const Node &node, const struct stat &st) const
    {
        const QByteArrayView name = lastPathComponent(node.native);
        if (!isSystemFolderName(name))
            return false;
        // The whole set must be 22 or 1046: a read-only one (23) is scanned like any other.
        const int attributes = attributesOf(name, st, false) & ~attr::Alias;
        return attributes == attr::ProtectedFolder && !isRootFolder(node.native);
    }

    void scan(std::vector<Node> &level, size_t index, std::vector<Node> &next, bool &reachedListing, bool given)
    {
        Node &node = level[index];
        struct stat st;
        bool haveStat = false;
        FileDescriptor fd(openFolderToRead(node.native.constData()));
        const int openError = fd.get() < 0 ? errno : 0;
        if (fd.get() < 0) {
            if (!isFolderPath(node.native, &st)) {
                node.state = State::NotFolder;
                return;
            }
            haveStat = true;
        }
        if (codePointCount(node.entry) >= kLengthLimit) {
            node.state = State::Unscanned;
            if (!given && !queryFound(node, haveStat ? &st : nullptr, fd.get()))
                return;
            if (m_selector && fd.get() >= 0)
                listFilesOnly(node, fd.get());
            return;
        }

        int queryError = injected(Operation::Query, node);
        if (!queryError && !haveStat) {
            if (::fstat(fd.get(), &st) == 0)
                haveStat = true;
            else
                queryError = errno;
        }
        if (queryError) {
            if (reachedListing) {
                // Once an earlier entry of this level has been listed, a failed query counts as
                // a failed listing of this entry.
                failListing(level, index, queryError);
                return;
            }
            m_control.report(location::folderScan, kStepQueryEntry, errnoDescription(queryError));
        } else {
            if (node.chain >= 0 && onChain(st.st_dev, st.st_ino, node.chain)) {
                node.state = State::Looped;
                return;
            }
            if (isProtected(node, st)) {
                node.state = State::Protected;
                if (given && m_selector && fd.get() >= 0)
                    listFilesOnly(node, fd.get());
                return;
            }
        }

        reachedListing = true;
        m_control.foldersScanned.fetch_add(1, std::memory_order_relaxed);
        int listError = openError ? openError : injected(Operation::ListFolders, node);
        if (!listError) {
            int chain = node.chain;
            if (haveStat && !queryError) {
                m_identities.push_back({st.st_dev, st.st_ino, node.chain});
                chain = static_cast<int>(m_identities.size()) - 1;
            }
            listError = read(level[index], fd.get(), chain, &next);
        }
        if (listError)
            failListing(level, index, listError);
        else
            level[index].state = State::Scanned;
    }

    // A listing that failed: 70 and 76 remove the first entry of the level with the same text
    // (not always this one, when the text is listed twice); others keep it, quietly.
    void failListing(std::vector<Node> &level, size_t index, int error)
    {
        Node &node = level[index];
        node.files.clear();
        if (!isUnreadableOrGone(error)) {
            node.state = State::Failed;
            node.listError = error;
            return;
        }
        for (size_t i = 0; i <= index; ++i) {
            if (level[i].state != State::Removed && level[i].entry == node.entry) {
                level[i].state = State::Removed;
                level[i].files.clear();
                break;
            }
        }
        if (node.state != State::Removed)
            node.state = State::Failed; // an earlier twin went instead; this one lists nothing
    }

    // The query of step 4 for a found folder that the scan did not look into. False when the
    // folder is to be left out.
    bool queryFound(Node &node, const struct stat *known, int fd)
    {
        struct stat st;
        if (known)
            st = *known;
        else if (fd >= 0 ? ::fstat(fd, &st) != 0 : !isFolderPath(node.native, &st)) {
            node.state = State::NotFolder;
            return false;
        }
        if (const int error = injected(Operation::Query, node)) {
            m_control.report(location::folderScan, kStepQueryFound, errnoDescription(error));
            return true;
        }
        if (isProtected(node, st)) {
            node.state = State::Protected;
            return false;
        }
        return true;
    }

    void queryUnscanned(Node &node)
    {
        struct stat st;
        if (!isFolderPath(node.native, &st)) {
            node.state = State::NotFolder;
            return;
        }
        if (!queryFound(node, &st, -1))
            return;
        node.state = State::Unscanned; // kept without being scanned
        if (m_selector) {
            FileDescriptor fd(openFolderToRead(node.native.constData()));
            if (fd.get() >= 0)
                listFilesOnly(node, fd.get());
            else if (!isUnreadableOrGone(errno))
                node.listError = errno;
        }
    }

    void listFilesOnly(Node &node, int fd)
    {
        if (const int error = read(node, fd, -1, nullptr); error && !isUnreadableOrGone(error)) {
            node.files.clear();
            node.listError = error;
        }
    }

    // One read of a folder: its sub-folders go to `next` (when given) in listing order, and
    // the files that the selector keeps to the node, after the open test.
    int read(Node &node, int fd, int chain, std::vector<Node> *next)
    {
        if (!next && !m_selector)
            return 0;
        if (!next) {
            if (const int error = injected(Operation::ListFiles, node))
                return error;
        }
        std::vector<QByteArray> folders;
        std::vector<ListedFile> files;
        const int error = readFolderEntries(fd, [&](const char *name, size_t length, unsigned char type) {
            const QByteArrayView view(name, static_cast<qsizetype>(length));
            bool folder = type == DT_DIR;
            bool file = type == DT_REG;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                // A link counts as what it points to; an unknown type needs a look as well.
                struct stat st;
                if (::fstatat(fd, name, &st, 0) != 0)
                    return;
                folder = S_ISDIR(st.st_mode);
                file = S_ISREG(st.st_mode);
                if (folder && next && onChain(st.st_dev, st.st_ino, chain))
                    return;
            }
            if (folder) {
                if (next && codePointCount(view) < kLengthLimit && !HasUnsafeNameBytes(view))
                    folders.push_back(view.toByteArray());
            } else if (file && m_selector) {
                const int group = m_selector->groupOf(view);
                if (group >= 0 && isValidUtf8(view)) {
                    files.push_back({view.toByteArray(), group, false});
                }
            }
        });
        if (next) {
            std::sort(folders.begin(), folders.end(),
                      [](const QByteArray &a, const QByteArray &b) { return naturalLess(a, b); });
            for (const QByteArray &name : folders) {
                Node child;
                child.entry = node.entry + QString::fromUtf8(name) + QLatin1Char('/');
                child.native = node.native + name + '/';
                child.chain = chain;
                next->push_back(std::move(child));
            }
        }
        if (m_selector && !error) {
            std::sort(files.begin(), files.end(),
                      [](const ListedFile &a, const ListedFile &b) { return naturalLess(a.name, b.name); });
            node.files.reserve(files.size());
            for (ListedFile &file : files) {
                if (file.name.startsWith('.')) {
                    struct stat own;
                    if (::fstatat(fd, file.name.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    file.attributes34 = attributesOf(file.name, own, S_ISLNK(own.st_mode))
                        == (attr::Hidden | attr::Archive);
                }
                // Every file kept so far is known to be regular (from its directory entry or
                // from a look through its link), so only the open itself is left to try. Files
                // of attribute set 34 are left out by every caller and need no open test.
                if (file.attributes34) {
                    node.files.push_back(std::move(file));
                } else if (isOpenableAt(fd, file.name.constData(), true)) {
                    node.files.push_back(std::move(file));
                    m_control.videosFound.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
        return error;
    }

    int injected(Operation operation, const Node &node) const
    {
        if (!scanfaults::active())
            return 0;
        return scanfaults::injected(operation, [&] { return node.entry; });
    }

    void collect(std::vector<Node> &level, bool given, QStringList &list, std::vector<WalkedFolder> &result)
    {
        for (Node &node : level) {
            bool keep;
            if (given)
                keep = node.state != State::Removed;
            else
                keep = node.state == State::Scanned || node.state == State::Failed || node.state == State::Unscanned;
            if (!keep)
                continue;
            list.append(node.entry);
            if (m_selector)
                result.push_back({std::move(node.entry), node.listError, std::move(node.files)});
        }
    }

    bool m_recurse;
    ScanControl &m_control;
    const FileSelector *m_selector;
    std::vector<Identity> m_identities;
};

} // namespace

bool isOpenableAt(int folderFd, const char *name, bool knownRegular)
{
    if (!knownRegular) {
        struct stat st;
        if (::fstatat(folderFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::vector<WalkedFolder> walkFolders(QStringList &list, bool recurse, ScanControl &control,
                                      const FileSelector *selector)
{
    return Walk(recurse, control, selector).run(list);
}

} // namespace tessa
