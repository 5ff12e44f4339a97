#pragma once
// The desk's navigation history behind Back and Forward: desk items, most recent first, with a position (0 = the
// newest). Adding after going back keeps the visited entries: the part up to the position is reversed in place, so
// that the entries one went back over stay reachable behind the new one.
#include "client_host_global.h"

#include <QList>

class TfxDeskItem;

class CLIENT_HOST_EXPORT TfxDeskHistory {
public:
    explicit TfxDeskHistory(int capacity) : capacity_(capacity) {}

    void Add(TfxDeskItem* item);
    void Older() { ++position_; }
    void Newer()
    {
        if (position_ > 0)
            --position_;
    }
    bool IsEmpty() const { return items_.isEmpty(); }
    TfxDeskItem* Current() const { return position_ >= 0 && position_ < items_.size() ? items_[position_] : nullptr; }
    void SetPosition(TfxDeskItem* item);
    int Position() const { return position_; }
    int Count() const { return int(items_.size()); }
    int Capacity() const { return capacity_; }
    TfxDeskItem* Items(int index) const { return items_.at(index); }
    // Entries of items that are gone (the catalogue was rebuilt) are dropped.
    void Remove(TfxDeskItem* item);

private:
    QList<TfxDeskItem*> items_;
    int capacity_;
    int position_ = 0;
};
