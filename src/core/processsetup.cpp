#include "processsetup.h"

#include <QCoreApplication>
#include <QTimer>

#include <clocale>

#include <malloc.h>

namespace tessa {

namespace {

void useCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

void setUpProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ::mallopt(M_ARENA_MAX, 2);
    // Runs from the application object's constructor, after Qt has set the user's locale.
    qAddPreRoutine(&useCNumericLocale);
}

void startMemoryUpkeep(QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(30'000);
    // A trim takes a few milliseconds even on a large heap; the UI does not notice it.
    QObject::connect(timer, &QTimer::timeout, timer, [] { ::malloc_trim(0); });
    timer->start();
}

} // namespace tessa
