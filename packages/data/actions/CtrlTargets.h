#pragma once
// Command targets: a view's data frame sends named commands ("open", "close", "suppress") with a parameter bag to
// the controls on it, and asks them for values, without knowing their classes. Each control class (by its exact
// class name) has an adapter registered for it; the data grids of this package have theirs.
#include "DB.h"
#include "SysIntf.h"
#include "pkg_data_global.h"

#include <QMap>
#include <QString>

class QObject;

// An adapter of one control class: its operations take the control.
class PKG_DATA_EXPORT TfxCustomTarget {
public:
    virtual ~TfxCustomTarget();
    virtual bool IsEmpty(QObject* control) const = 0;
    virtual void GetRec(QObject* control, IPtr<IDump>& record) const = 0;
    virtual Variant GetValue(QObject* control, const QString& fieldName) const = 0;
    virtual bool GetValueEx(QObject* control, const QString& name, IDump* params, Variant& value) const = 0;
    virtual void Perform(QObject* control, const QString& command, IDump* params) const = 0;
};

// The first three over the control's data set.
class PKG_DATA_EXPORT TfxDataSetTarget : public TfxCustomTarget {
public:
    bool IsEmpty(QObject* control) const override;
    void GetRec(QObject* control, IPtr<IDump>& record) const override;
    Variant GetValue(QObject* control, const QString& fieldName) const override;
    virtual bool GetDataSet(QObject* control, TDataSet*& dataSet) const = 0;
};

// The data grids.
class PKG_DATA_EXPORT TfxDBGridTarget : public TfxDataSetTarget {
public:
    bool GetValueEx(QObject* control, const QString& name, IDump* params, Variant& value) const override;
    void Perform(QObject* control, const QString& command, IDump* params) const override;
    bool GetDataSet(QObject* control, TDataSet*& dataSet) const override;
    static const TfxDBGridTarget& Instance();
};

// Control class names (compared without case) with their adapters.
class PKG_DATA_EXPORT TfxRegTargets {
public:
    // A name registered twice is an error.
    void Add(const QString& className, const TfxCustomTarget* adapter);
    const TfxCustomTarget* Find(const QString& className) const;
    int Count() const { return int(items_.size()); }

private:
    QMap<QString, const TfxCustomTarget*> items_;  // by lower-cased class name
};

PKG_DATA_EXPORT TfxRegTargets& RegTargets();
PKG_DATA_EXPORT void RegisterTarget(const QString& controlClass, const TfxCustomTarget* adapter);
// Whether the control's own class (not an ancestor) is registered.
PKG_DATA_EXPORT bool IsTarget(const QObject* control);
// The adapter of the control's class; "Unknown target class "%s"" otherwise.
PKG_DATA_EXPORT const TfxCustomTarget& AsTarget(const QObject* control);
// "name(a=1;b=2)": the trimmed name, and the pairs in a new bag.
PKG_DATA_EXPORT QString ParseExpr(const QString& expression, IPtr<IDump>& params);
