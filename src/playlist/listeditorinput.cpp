// Mouse, keyboard and drop input on the file list and the folder list.

#include "listeditor.h"

#include "listediting.h"
#include "programinfo.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>

namespace tessa {

namespace {

bool carriesLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

QStringList textsOf(const QTreeWidget *list)
{
    QStringList texts;
    texts.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

} // namespace

int ListEditor::draggedRow() const
{
    return m_draggedItem.isValid() ? m_draggedItem.row() : -1;
}

bool ListEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The lists and their viewports send this from their destructors, when they are lists no
    // more: nothing here concerns it, and even comparing them as lists then is undefined.
    if (event->type() == QEvent::Destroy)
        return false;
    QTreeWidget *const fileList = m_host.fileList;
    QTreeWidget *const folderList = m_host.folderList;

    if (event->type() == QEvent::KeyPress && (watched == fileList || watched == folderList))
        return keyPress(static_cast<QTreeWidget *>(watched), static_cast<QKeyEvent *>(event));
    const bool onFileList = watched == m_fileViewport;
    if (!onFileList && watched != m_folderViewport)
        return false;
    QTreeWidget *const list = onFileList ? fileList : folderList;

    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragEvent(list, event);
    case QEvent::MouseButtonDblClick:
        removeSelectedEntry(list);
        rebuild();
        return true;
    case QEvent::MouseButtonPress:
        if (onFileList) {
            m_mouseIsDown = true;
            m_dragMoved = false;
        }
        return false;
    case QEvent::MouseMove:
        return onFileList && fileListMouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (onFileList)
            fileListReleased();
        return false;
    default:
        return false;
    }
}

bool ListEditor::dragEvent(QTreeWidget *list, QEvent *event)
{
    if (event->type() == QEvent::DragLeave)
        return true;
    auto *drop = static_cast<QDropEvent *>(event);
    // A drag that carries no local file is refused, so the pointer shows that it cannot land.
    if (!carriesLocalFiles(drop->mimeData())) {
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (list == m_host.fileList)
            dropOnFileList(urls);
        else
            dropOnFolderList(urls);
    }
    return true;
}

bool ListEditor::keyPress(QTreeWidget *list, QKeyEvent *event)
{
    const bool isDelete = event->key() == Qt::Key_Delete;
    if (isDelete)
        removeSelectedEntry(list);
    // The file list rebuilds after every key, the folder list only after Delete.
    if (list == m_host.fileList || isDelete)
        requestKeyRebuild(event->isAutoRepeat());
    return isDelete;
}

void ListEditor::requestKeyRebuild(bool autoRepeat)
{
    // A held key repeats some thirty times a second: the first press rebuilds at once, the
    // repeats only restart a short wait, and one rebuild follows when they stop.
    if (autoRepeat || m_keyRebuild.isActive())
        m_keyRebuild.start();
    else
        rebuild();
}

QCursor ListEditor::dragPointer()
{
    // The arrow's tip is at (1, 1) in our drawing.
    const QPixmap image(programFolder() + QStringLiteral("/drag.ico"));
    return image.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(image, 1, 1);
}

void ListEditor::fileListPressed()
{
    QTreeWidget *const list = m_host.fileList;
    const QCursor pointer = dragPointer();
    setFileListPointer(&pointer);
    QTreeWidgetItem *selected = list->currentItem();
    if (!selected || !selected->isSelected())
        selected = list->selectedItems().value(0);
    const int row = selected ? list->indexOfTopLevelItem(selected) : -1;
    m_draggedItem = row >= 0 ? QPersistentModelIndex(list->model()->index(row, 0)) : QPersistentModelIndex();
}

bool ListEditor::fileListMouseMove(QMouseEvent *event)
{
    // A release that never arrived (the window lost the mouse) ends the drag here.
    if (m_mouseIsDown && event->buttons() == Qt::NoButton)
        fileListReleased();
    if (!m_mouseIsDown)
        return false;

    QTreeWidget *const list = m_host.fileList;
    const QPoint position = event->position().toPoint();
    QTreeWidgetItem *targetItem =
        list->viewport()->rect().contains(position) ? list->itemAt(position) : nullptr;
    const int target = targetItem ? list->indexOfTopLevelItem(targetItem) : -1;
    const int dragged = draggedRow();

    QStringList texts = textsOf(list);
    const int now = exchangeDraggedText(texts, dragged, target);
    if (now != dragged) {
        list->topLevelItem(dragged)->setText(0, texts.at(dragged));
        list->topLevelItem(now)->setText(0, texts.at(now));
        list->setCurrentItem(list->topLevelItem(now));
        m_draggedItem = QPersistentModelIndex(list->model()->index(now, 0));
        m_dragMoved = true;
    }
    if (const std::optional<int> reveal =
            rowToReveal(qRound(event->globalPosition().y()), target, list->topLevelItemCount()))
        list->scrollToItem(list->topLevelItem(*reveal));
    // The move is ours: the view must not turn it into a selection sweep.
    return true;
}

void ListEditor::fileListReleased()
{
    m_mouseIsDown = false;
    // Back to the list's normal pointer, which also lets the window's busy pointer show.
    setFileListPointer(nullptr);
    // The new order is what the user sees and expects "in order" to play, at once: waiting for
    // the next key press would leave the PlayList in the old order.
    if (m_dragMoved) {
        m_dragMoved = false;
        rebuild();
    }
}

void ListEditor::setFileListPointer(const QCursor *pointer)
{
    QWidget *const viewport = m_host.fileList->viewport();
    if (m_host.setPointer)
        m_host.setPointer(viewport, pointer);
    else if (pointer)
        viewport->setCursor(*pointer);
    else
        viewport->unsetCursor();
}

} // namespace tessa
