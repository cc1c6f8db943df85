// The controls of the main window and where they sit. The lists and their buttons keep the
// classic form's places (in twips); the options, "Start Playing" and the status line share the
// rest of the fixed client area.
#include "form1.h"

#include "geometry.h"
#include "optionspanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessa {

namespace {

constexpr int kClientWidthTwips = 8040;
constexpr int kClientHeightTwips = 10245;

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QTreeWidget *makeList(const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    // Paths are wider than the column; cut at the end, they would all look alike, since it is
    // the file name at the end that tells them apart.
    list->setTextElideMode(Qt::ElideMiddle);
    // The column keeps its width: full paths are wider, and the user drags the divider to see
    // them whole.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    return list;
}

QPushButton *makeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

void Form1::buildControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
    // Everything must fit the fixed window, so a desktop font larger than the usual 9 points is
    // brought down to it here (the player windows keep the desktop's).
    QFont smaller = font();
    if (smaller.pointSizeF() > 9)
        smaller.setPointSizeF(9);
    setFont(smaller);
    // Without the skin the window is plain white.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // Created in the order the Tab key visits them.
    ListView1 = makeList("ListView1", this);
    ListView1->setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                                         "right and out of window to reveal full names."));
    place(ListView1, 120, 120, 7800, 1335);
    PushButton1 = makeButton(QStringLiteral("Add Video File(s)"), "PushButton1", this);
    place(PushButton1, 120, 1545, 3840, 405);
    PushButton3 = makeButton(QStringLiteral("Add All Video File(s) In Folder"), "PushButton3", this);
    place(PushButton3, 4080, 1530, 3840, 405);
    PushButton4 = makeButton(QStringLiteral("Clear List"), "PushButton4", this);
    place(PushButton4, 120, 2055, 3840, 405);
    PushButton5 = makeButton(QStringLiteral("Load Sample/Example Videos"), "PushButton5", this);
    place(PushButton5, 4080, 2055, 3840, 405);
    ListView5 = makeList("ListView5", this);
    place(ListView5, 120, 2550, 7800, 1335);
    PushButton15 = makeButton(QStringLiteral("Add Folder(s)"), "PushButton15", this);
    place(PushButton15, 120, 3975, 3840, 405);
    PushButton21 = makeButton(QStringLiteral("Add All Subfolders In Folder"), "PushButton21", this);
    place(PushButton21, 4080, 3975, 3840, 405);

    // Below the buttons of the folder list, with the lists' left and right margins.
    auto *lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("lowerPart"));
    const int margin = twipsToPixels(120);
    const int top = twipsToPixels(3975 + 405) + margin;
    lower->setGeometry(margin, top, width() - 2 * margin, height() - top - margin / 2);
    auto *column = new QVBoxLayout(lower);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    options = new OptionsPanel(lower);
    column->addWidget(options, 1);
    PushButton6 = options->PushButton6;

    PushButton2 = makeButton(QStringLiteral("Start Playing"), "PushButton2", lower);
    PushButton2->setMinimumHeight(34);
    column->addWidget(PushButton2);

    statusLine = new QLabel(lower);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(statusLine);

    // In the middle of the primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

} // namespace tessa
