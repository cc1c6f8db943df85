#pragma once

#include <QString>
#include <QStringList>

namespace tessa {

// Read access to the PlayList for the start button and the player windows: always the last
// complete list (a rebuild in progress is never visible), items numbered from 1.
class PlayListSource
{
public:
    virtual ~PlayListSource() = default;
    virtual int count() const = 0;
    virtual QString item(int index) const = 0; // 1 <= index <= count()
};

// A fixed list, for tests and tools.
class FixedPlayList final : public PlayListSource
{
public:
    explicit FixedPlayList(QStringList items = {}) : items(std::move(items)) {}
    int count() const override { return static_cast<int>(items.size()); }
    QString item(int index) const override { return items.at(index - 1); }
    QStringList items;
};

} // namespace tessa
