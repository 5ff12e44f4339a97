#pragma once
// The list boxes of accounting forms and report parameter frames: document classes, plans of accounts and the
// organisations attached to plans. Each may lead with an "all" item (key -1), shows a bound key that its list lacks
// as an extra item, and gives the SQL condition of the chosen key.
#include "AcntsIntf.h"
#include "DBListCombo.h"

#include <QPointer>
#include <QTabBar>
#include "pkg_accounting_global.h"

// The common part: the "all" item and the extra item of a bound key missing from the list.
class PKG_ACCOUNTING_EXPORT TBxListCombo : public TDBListCombo {
    Q_OBJECT
    Q_PROPERTY(bool KeyAll READ KeyAll WRITE SetKeyAll)
public:
    explicit TBxListCombo(QObject* AOwner = nullptr);
    bool KeyAll() const { return keyAll_; }
    void SetKeyAll(bool value) { keyAll_ = value; }

protected:
    void DoAfterBuild() override;
    virtual QString AllText() const = 0;
    // The text of the extra item of a bound key (the key is above 0 and not in the list).
    virtual QString MissingKeyText(int key) = 0;
    // "AND alias.field = key" for a key above 0, else empty.
    QString KeyMacro(const QString& alias, const QString& field) const;

private:
    bool keyAll_ = false;
};

class PKG_ACCOUNTING_EXPORT TDocClassesCombo : public TBxListCombo {
    Q_OBJECT
public:
    explicit TDocClassesCombo(QObject* AOwner = nullptr);
    QString DocMacro(const QString& alias) const { return KeyMacro(alias, QStringLiteral("DOCIDEN")); }

protected:
    QString AllText() const override;
    QString MissingKeyText(int key) override;
};

class PKG_ACCOUNTING_EXPORT TBxPlanCombo : public TBxListCombo {
    Q_OBJECT
public:
    explicit TBxPlanCombo(QObject* AOwner = nullptr);
    QString AcntMacro(const QString& alias) const { return KeyMacro(alias, QStringLiteral("PLAN_ID")); }

protected:
    QString AllText() const override;
    QString MissingKeyText(int key) override;
};

class PKG_ACCOUNTING_EXPORT TBxSelfCombo : public TBxListCombo {
    Q_OBJECT
public:
    explicit TBxSelfCombo(QObject* AOwner = nullptr);
    QString DocMacro(const QString& alias) const { return KeyMacro(alias, QStringLiteral("SELF_ID")); }
    int Plan_ID() const { return plan_ID_; }
    // The organisations of the plan (all attached ones for 0 or less); the chosen key is kept when the new list has
    // it, else the "all" item is chosen when there is one.
    void SetPlan_ID(int plan_ID);

protected:
    QString AllText() const override;
    QString MissingKeyText(int key) override;

private:
    int plan_ID_ = -1;
};

// One tab per plan of accounts of an organisation (tab data: the plan's identity); the filter data set shows the rows
// of the active plan only.
class PKG_ACCOUNTING_EXPORT TBxPlansTab : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(TDataSet* FilterDataSet READ FilterDataSet WRITE SetDataSet)
    Q_PROPERTY(QString FilterFieldName MEMBER FilterFieldName)
    Q_PROPERTY(bool AutoHide READ AutoHide WRITE SetAutoHide)
    Q_PROPERTY(TNotifyEvent OnPlanChange MEMBER OnPlanChange)
public:
    explicit TBxPlansTab(QObject* AOwner = nullptr);
    ~TBxPlansTab() override;

    // Fills the tabs with the organisation's plans (a negative organisation counts as 0) when it changed, with force
    // or on first use, activating plan_ID (or the plan active before) and keeping the filter data set's row; else
    // only activates plan_ID.
    void Init(int self_ID, int plan_ID, bool force);
    void Rebuild();
    int IndexOfPlan_ID(int id) const;
    int Count() const { return count(); }
    // Activates the tab (index 0 or more), filters the data set anew and tells OnPlanChange.
    void SetActiveTab(int index);
    TDataSet* FilterDataSet() const { return filterDataSet_; }
    void SetDataSet(TDataSet* dataSet);
    IPtr<IPlan> GetPlan();
    int GetPlan_ID() const;
    void SetPlan_ID(int id) { SetActiveTab(IndexOfPlan_ID(id)); }
    bool AutoHide() const { return autoHide_; }
    void SetAutoHide(bool value);
    void DoAdjustVisible();

    QString FilterFieldName;
    TNotifyEvent OnPlanChange;

protected:
    // The user chose a tab.
    virtual void Change(int index);

private:
    void FilterRecord(TDataSet* dataSet, bool& accept);
    IPtr<IDataBase> db_;
    int self_ID_ = -1;
    IPtr<IPlanList> plans_;
    QPointer<TDataSet> filterDataSet_;
    TFilterRecordEvent oldFilterRecord_;
    bool autoHide_ = false;
    bool detached_ = false;
};
