// The end-to-end test's stand-in for a file manager: a small window that, when the mouse is
// pressed on it, starts a drag of the files named on its command line (text/uri-list, as file
// managers offer them). The drag is a real XDND drag through the X server, so the program under
// test receives it exactly as it would receive one from another application.
//
//   e2e_drag_source LEFT TOP FILE...
//
// The window sits at LEFT, TOP. After the drag it prints "drop: <action>" ("copy", "move",
// "link", or "none" when no window would take the files). It stays up afterwards: the target
// fetches the dropped data from us after the drop, as from a file manager, so the test ends us
// once it has seen the drop arrive (or we end ourselves half a minute later).
#include "processsetup.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const char *actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "none";
    }
}

class DragSource : public QLabel
{
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Tessaview test drag source"));
        setText(QStringLiteral("Drag %1 file(s) from here").arg(m_urls.size()));
        setAlignment(Qt::AlignCenter);
        setFixedSize(240, 120);
        setStyleSheet(QStringLiteral("background: #2f6f8f; color: white; font-weight: bold;"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_dragging)
            return;
        m_dragging = true;
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // Offer what a file manager offers; copying is what it proposes.
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drop: %s\n", actionName(action));
        std::fflush(stdout);
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> m_urls;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char *argv[])
{
    tessa::setUpProcess();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool leftOk = false;
    bool topOk = false;
    const int left = arguments.value(1).toInt(&leftOk);
    const int top = arguments.value(2).toInt(&topOk);
    if (arguments.size() < 4 || !leftOk || !topOk) {
        std::fprintf(stderr, "usage: e2e_drag_source LEFT TOP FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        urls.append(QUrl::fromLocalFile(QFileInfo(arguments.at(i)).absoluteFilePath()));

    DragSource source(urls);
    source.move(left, top);
    source.show();
    return app.exec();
}
