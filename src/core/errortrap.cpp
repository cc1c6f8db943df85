/*
 * A Trap turns any caught exception into a description through describeFailure and passes it, with
 * its location and step, to a reporter (showErrorReport by default). While a report's modal box
 * runs, ReportGate counts it as open, and work queued through runWhenClear waits until that count
 * is back at zero.
 */
#include "errortrap.h"

#include "buildconfig.h"
#include "messageboxes.h"

#include <QSet>

#include <new>
#include <stdexcept>
#include <system_error>

namespace tessa {

// The UTF-8 copy lets what() return a pointer that lives as long as the Failure; it is built from
// the member, which is declared first, because the parameter has already been moved from.
Failure::Failure(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}

void fail(const QString &description)
{
    throw Failure(description);
}

QString errorReportText(const QString &description, const QString &location, int step)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(step)
        + QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ")
        + QStringLiteral(TESSA_SUPPORT_EMAIL);
}

void showErrorReport(const QString &location, int step, const QString &description)
{
    // Reports that are on screen right now; a repeat of one of them would only stack up boxes.
    static QSet<QString> open;
    const QString text = errorReportText(description, location, step);
    // The whole text is compared, so the same description at another step or location is still
    // shown.
    if (open.contains(text))
        return;
    open.insert(text);
    ReportGate::instance().enter();
    messageBoxes().inform(QStringLiteral("Application Error"), text, MessageBoxes::Icon::Warning);
    // The text is removed before leaving the gate, because held work run by leave() may raise this
    // same report and must not be dropped as a repeat.
    open.remove(text);
    ReportGate::instance().leave();
}

ReportGate &ReportGate::instance()
{
    static ReportGate gate;
    return gate;
}

void ReportGate::runWhenClear(QObject *context, std::function<void()> work)
{
    // While anything is held, new work queues behind it, so FIFO order holds even once no report
    // is open.
    if (!isOpen() && m_held.isEmpty()) {
        work();
        return;
    }
    m_held.append({QPointer<QObject>(context), std::move(work)});
}

void ReportGate::enter()
{
    ++m_openReports;
}

void ReportGate::leave()
{
    if (--m_openReports > 0)
        return;
    // Run what was held, in order; a report raised by one of them holds the rest again.
    while (!isOpen() && !m_held.isEmpty()) {
        Held next = m_held.takeFirst();
        if (next.context)
            next.work();
    }
}

void Trap::report(int number, const QString &description)
{
    m_step = number;
    ++m_failures;
    m_reporter(m_location, number, description);
}

void Trap::reportCurrent(std::exception_ptr error)
{
    report(m_step, describeFailure(error));
}

QString describeFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.description();
    } catch (const std::bad_alloc &) {
        return failures::outOfMemory();
    } catch (const std::length_error &) {
        return failures::outOfMemory(); // a container asked for more than it may hold
    } catch (const std::out_of_range &) {
        return failures::subscriptOutOfRange();
    } catch (const std::system_error &system) {
        // e.g. "no such file or directory" is shown as "No such file or directory".
        QString text = QString::fromLocal8Bit(system.code().message());
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text.isEmpty() ? failures::unexpected() : text;
    } catch (const std::exception &other) {
        qWarning("unexpected failure: %s", other.what());
        return failures::unexpected();
    } catch (...) {
        return failures::unexpected();
    }
}

} // namespace tessa
