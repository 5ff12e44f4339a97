#pragma once
// Moving panels of one layout into another (a frame's panels into its host form's layout) by a schema of merge items,
// and position records with which code takes a control out of its place and puts it back later.
#include "FxLayouts.h"

FX_ENUM(TfxLayoutMergeMode, mmInsertAfter, mmInsertBefore, mmAddChild)

class PKG_CORE_EXPORT TfxLayoutMergeItem : public TCollectionItem, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TfxLayoutMergeMode MergeMode MEMBER MergeMode)
    Q_PROPERTY(QWidget* SourcePoint READ SourcePoint WRITE SetSourcePoint)
    Q_PROPERTY(QString SourceShift MEMBER SourceShift)
    Q_PROPERTY(QWidget* TargetPoint READ TargetPoint WRITE SetTargetPoint)
    Q_PROPERTY(QString TargetPointName MEMBER TargetPointName)
    Q_PROPERTY(QString TargetShift MEMBER TargetShift)
public:
    explicit TfxLayoutMergeItem(TCollection* collection);
    void Assign(const TfxLayoutMergeItem* source);
    QString GetDisplayName() const;
    // Moves the source panel next to or into the target panel; with apply False only hides the source's controls.
    void DoMerge(TfxLayoutGrid* targetGrid, bool apply);
    bool IsPropStored(const QString& name) const override;

    QWidget* SourcePoint() const { return sourcePoint_; }
    void SetSourcePoint(QWidget* value) { sourcePoint_ = value; }
    QWidget* TargetPoint() const { return targetPoint_; }
    void SetTargetPoint(QWidget* value) { targetPoint_ = value; }

    TfxLayoutMergeMode MergeMode = mmInsertAfter;
    QString SourceShift = QStringLiteral("root");
    QString TargetPointName;
    QString TargetShift = QStringLiteral("root");

private:
    QPointer<QWidget> sourcePoint_;
    QPointer<QWidget> targetPoint_;
};

class PKG_CORE_EXPORT TfxLayoutMergeItems : public TCollection {
    Q_OBJECT
public:
    explicit TfxLayoutMergeItems(QObject* owner);
    TfxLayoutMergeItem* Items(int index) const { return static_cast<TfxLayoutMergeItem*>(TCollection::Items(index)); }
    TfxLayoutMergeItem* Add() { return static_cast<TfxLayoutMergeItem*>(TCollection::Add()); }
};

class PKG_CORE_EXPORT TfxLayoutMergeSchema : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TfxLayoutMergeItems* Items READ Items WRITE SetItems)
    Q_PROPERTY(TfxLayoutGrid* TargetGrid READ TargetGrid WRITE SetTargetGrid)
public:
    explicit TfxLayoutMergeSchema(QObject* AOwner = nullptr);
    ~TfxLayoutMergeSchema() override;
    TfxLayoutMergeItems* Items() const { return items_; }
    void SetItems(TfxLayoutMergeItems* value);
    TfxLayoutGrid* TargetGrid() const { return targetGrid_; }
    void SetTargetGrid(TfxLayoutGrid* value) { targetGrid_ = value; }

public slots:
    void Apply(bool apply);

private:
    TfxLayoutMergeItems* items_;
    QPointer<TfxLayoutGrid> targetGrid_;
};

// A control's place: its parent, its bounds and, in a layout grid, the panel that held it.
struct IControlPos : IUnknown {
    FX_INTERFACE(IUnknown, "{363AF568-E45A-41E6-9FC5-23A96205FBA6}")
    virtual QWidget* GetControl() = 0;
    virtual bool Restore() = 0;
};

class PKG_CORE_EXPORT TControlPos : public Implements<TInterfacedObject, IControlPos> {
public:
    explicit TControlPos(QWidget* control);
    QWidget* GetControl() override { return control_; }
    bool Restore() override;

private:
    QPointer<QWidget> control_;
    QPointer<QWidget> parent_;
    QRect bounds_;
    QPointer<TfxLayoutPanel> panel_;
};

PKG_CORE_EXPORT void GetControlPos(QWidget* control, IPtr<IControlPos>& pos);
