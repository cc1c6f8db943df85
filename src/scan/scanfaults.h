#pragma once

#include <QString>

#include <functional>

namespace tessa {
class ScanControl;
}

namespace tessa::scanfaults {

// A test seam for failures that a test cannot make on a real tree (the tests run as root, who
// reads every folder): the scan asks it before each operation on a folder and fails that
// operation with the returned errno (0: no failure). Install it only while no scan runs.
enum class Operation {
    Query,       // reading a folder's attribute set and root flag
    ListFolders, // reading a folder's entries during the scan
    ListFiles,   // reading a folder's entries for a file listing
};

using Injector = std::function<int(Operation operation, const QString &folder)>;

void setInjector(Injector injector); // an empty function removes it
// 0 when no injector is installed or it lets the operation pass; `folder` is built only then.
int injected(Operation operation, const std::function<QString()> &folder);
bool active();

// For an injector that holds a scan: whether the scan calling it has been asked to stop.
bool cancelRequested();

// Marks the scan that runs on this thread for as long as it lives.
class ScanScope
{
public:
    explicit ScanScope(const ScanControl &control);
    ~ScanScope();
    ScanScope(const ScanScope &) = delete;
    ScanScope &operator=(const ScanScope &) = delete;

private:
    const ScanControl *m_outer;
};

} // namespace tessa::scanfaults
