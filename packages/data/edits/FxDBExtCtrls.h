#pragma once
// The data action items that data-aware pickers publish, and the interface of the drop-down grid form.
#include "ComponentModel.h"
#include "Interfaces.h"
#include "pkg_data_global.h"

class PKG_DATA_EXPORT TfxDBActionItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString CODE MEMBER CODE)
public:
    explicit TfxDBActionItem(TCollection* collection) : TCollectionItem(collection) {}
    // From another action item only the caption is taken; the code stays.
    void Assign(const QObject* source);
    QString Caption;
    QString CODE;
};

class PKG_DATA_EXPORT TfxDBActions : public TCollection {
    Q_OBJECT
public:
    explicit TfxDBActions(QObject* owner);
    TfxDBActionItem* Action(int index) const { return static_cast<TfxDBActionItem*>(Items(index)); }
    void SetAction(int index, const TfxDBActionItem* value) { Action(index)->Assign(value); }
    TfxDBActionItem* Add() { return static_cast<TfxDBActionItem*>(TCollection::Add()); }
};

// Implemented by the client programs' drop-down grid form; only declared here.
struct PKG_DATA_EXPORT IfxDBPopupData : IUnknown {
    FX_INTERFACE(IUnknown, "{CDBF9C22-15A1-41F4-B489-70107E8145B8}")
    virtual void SetPopupData(IUnknown* data) = 0;
    virtual IPtr<IUnknown> GetPopupData() = 0;
};
