#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace tessa {

// A failure raised by an operation that has no trap of its own; it travels up to the nearest
// trapped procedure, which reports it with its own location text and step number.
class Failure : public std::exception
{
public:
    explicit Failure(QString description);
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

[[noreturn]] void fail(const QString &description);

// The failure description that an error report shows for a caught exception: a Failure's own
// text, or a sentence for the library's exceptions (never their internal what() texts, which
// name functions and indexes). Unknown kinds read "Unexpected error".
QString describeFailure(std::exception_ptr error);

// The text of the error report: description, CR LF, location, "at line ", step, CR CR, request.
QString errorReportText(const QString &description, const QString &location, int step);

// Shows the error report (title "Application Error", warning icon, OK) through the message-box
// seam. A report identical to one that is still open is not shown a second time.
void showErrorReport(const QString &location, int step, const QString &description);

// While an error report is open (it runs a nested event loop), player events and timer ticks
// are held here and run in order once the last report is closed, so that two windows never
// act on the same shared state out of turn.
class ReportGate : public QObject
{
    Q_OBJECT

public:
    static ReportGate &instance();
    bool isOpen() const { return m_openReports > 0; }
    // Runs `work` now when no report is open, else once all reports are closed (FIFO).
    // The work is dropped if `context` is destroyed first.
    void runWhenClear(QObject *context, std::function<void()> work);

    void enter();
    void leave();

private:
    struct Held
    {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    int m_openReports = 0;
    QList<Held> m_held;
};

// The error trap of one run of a procedure. Each numbered step runs its body; a failure in it
// (a Failure or any other exception) is reported with this procedure's location text and that
// step's number, and the procedure carries on with its next step.
//
//   Trap trap(location::mainWindowLoad);   // errorlocations.h
//   trap.step(100, [&] { ... });
//   if (trap.test(102, [&] { return list.count() > 0; })) { ... }   // failing test: body runs
class Trap
{
public:
    // Where a failure goes: the location text, the step number and the description.
    using Reporter = std::function<void(const QString &location, int step, const QString &description)>;

    // Reports are shown at once (UI thread).
    explicit Trap(QString location) : m_location(std::move(location)), m_reporter(showErrorReport) {}
    // Reports go to `reporter`, e.g. to be shown later on the UI thread.
    Trap(QString location, Reporter reporter) : m_location(std::move(location)), m_reporter(std::move(reporter)) {}

    const QString &location() const { return m_location; }
    // Number of the last step reached (0 before the first).
    int currentStep() const { return m_step; }
    // How many failures this run has reported.
    int failures() const { return m_failures; }

    template <typename Body>
    void step(int number, Body &&body)
    {
        m_step = number;
        try {
            std::forward<Body>(body)();
        } catch (...) {
            reportCurrent(std::current_exception());
        }
    }

    // A branch condition or loop head. A failing one counts as true, so its body runs next.
    template <typename Condition>
    bool test(int number, Condition &&condition)
    {
        m_step = number;
        try {
            return static_cast<bool>(std::forward<Condition>(condition)());
        } catch (...) {
            reportCurrent(std::current_exception());
            return true;
        }
    }

    // A step that computes a value; empty when it failed (and was reported).
    template <typename Compute>
    auto value(int number, Compute &&compute) -> std::optional<decltype(compute())>
    {
        m_step = number;
        try {
            return std::forward<Compute>(compute)();
        } catch (...) {
            reportCurrent(std::current_exception());
            return std::nullopt;
        }
    }

    // Reports a failure detected without an exception, at step `number`.
    void report(int number, const QString &description);

private:
    void reportCurrent(std::exception_ptr error);

    QString m_location;
    Reporter m_reporter;
    int m_step = 0;
    int m_failures = 0;
};

// The descriptions of failures, worded like the classic runtime's.
namespace failures {
inline QString typeMismatch() { return QStringLiteral("Type mismatch"); }
inline QString overflow() { return QStringLiteral("Overflow"); }
inline QString invalidPropertyValue() { return QStringLiteral("Invalid property value"); }
inline QString fileNotFound() { return QStringLiteral("File not found"); }
inline QString pathNotFound() { return QStringLiteral("Path not found"); }
inline QString permissionDenied() { return QStringLiteral("Permission denied"); }
inline QString outOfMemory() { return QStringLiteral("Out of memory"); }
inline QString subscriptOutOfRange() { return QStringLiteral("Subscript out of range"); }
inline QString unexpected() { return QStringLiteral("Unexpected error"); }
} // namespace failures

} // namespace tessa
