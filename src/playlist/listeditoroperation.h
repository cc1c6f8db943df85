/*
 * Defines the template that runs a walk on a worker and passes its result, wrapped with its apply,
 * to operationReady under the operation's id.
 */
#pragma once

// ListEditor::startOperation, for the source files of ListEditor that start walks.

#include "backgroundscan.h"
#include "listeditor.h"

namespace tessa {

template <typename Walk, typename Apply>
void ListEditor::startOperation(Walk walk, Apply apply)
{
    const quint64 id = m_nextOperation++;
    // The placeholder holds the operation's place in the queue, so results are applied in start
    // order.
    m_operations.push_back({id, {}});
    BackgroundScan *scan = runInBackground(this, std::move(walk), [this, id, apply = std::move(apply)](auto result) {
        operationReady(id, [apply, result = std::move(result)] { apply(result); });
    });
    if (m_host.scanProgress)
        connect(scan, &BackgroundScan::progress, this,
                [this](int folders, int files) { m_host.scanProgress(folders, files); });
}

} // namespace tessa
