#include "DeskHistory.h"

void TfxDeskHistory::Add(TfxDeskItem* item)
{
    if (!items_.isEmpty()) {
        const int last = qMin(position_, int(items_.size()) - 1);
        for (int k = 0; k <= last / 2; ++k)
            items_.swapItemsAt(k, last - k);
    }
    position_ = 0;
    items_.removeOne(item);
    items_.prepend(item);
    while (items_.size() > capacity_)
        items_.removeLast();
}

void TfxDeskHistory::SetPosition(TfxDeskItem* item)
{
    const int index = int(items_.indexOf(item));
    if (index >= 0)
        position_ = index;
}

void TfxDeskHistory::Remove(TfxDeskItem* item)
{
    const int index = int(items_.indexOf(item));
    if (index < 0)
        return;
    items_.removeAt(index);
    if (position_ > index || position_ >= items_.size())
        position_ = qMax(0, position_ - 1);
}
