#include "errortrap.h"

#include "buildconfig.h"
#include "messageboxes.h"

#include <QSet>

#include <new>

namespace tessa {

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
    if (open.contains(text))
        return;
    open.insert(text);
    ReportGate::instance().enter();
    messageBoxes().inform(QStringLiteral("Application Error"), text, MessageBoxes::Icon::Warning);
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
    showErrorReport(m_location, number, description);
}

void Trap::reportCurrent(std::exception_ptr error)
{
    QString description;
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        description = failure.description();
    } catch (const std::bad_alloc &) {
        description = QStringLiteral("Out of memory");
    } catch (const std::exception &other) {
        description = QString::fromLocal8Bit(other.what());
    } catch (...) {
        description = QStringLiteral("Unexpected error");
    }
    report(m_step, description);
}

} // namespace tessa
