#include "FxDBExtCtrls.h"

void TfxDBActionItem::Assign(const QObject* source)
{
    if (auto* item = qobject_cast<const TfxDBActionItem*>(source)) {
        Caption = item->Caption;
        return;
    }
    if (!source)
        return;
    // Anything else copies the properties both sides have.
    for (const char* name : {"Caption", "CODE"}) {
        const QVariant v = source->property(name);
        if (v.isValid())
            setProperty(name, v);
    }
}

TfxDBActions::TfxDBActions(QObject* owner)
    : TCollection(owner, [](TCollection* c) { return new TfxDBActionItem(c); })
{
}
