#pragma once
// The list boxes of accounting forms and report parameter frames: document classes, plans of accounts and the
// organisations attached to plans. Each may lead with an "all" item (key -1), shows a bound key that its list lacks
// as an extra item, and gives the SQL condition of the chosen key.
#include "DBListCombo.h"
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
