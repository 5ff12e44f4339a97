#pragma once
// The record filter users type per field: comparisons, lists of values, intervals and texts with wildcards, given as
// "FIELD=condition" lines and installed on any data set as its record filter, after the data set's own handler.
// The toolbar action opens the filter dialog the client program installs and switches the filter on and off.
#include "ActnList.h"
#include "DB.h"
#include "pkg_data_global.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TDBFilterOp : std::uint8_t { opBW, opEQ, opLT, opLE, opGT, opGE, opNE };

// The condition of one field.
struct PKG_DATA_EXPORT TDBFilterExpr {
    enum TKind : std::uint8_t { fkInteger, fkFloat, fkDate, fkString };
    int FieldIndex = -1;
    TDBFilterOp Op = opBW;
    TKind Kind = fkString;
    // A value, or for an interval a variant array of two (low, high). Texts are upper case patterns.
    std::vector<Variant> Values;
    // Whether the field's value is accepted (Null never is).
    bool Accepts(TField* field) const;

private:
    friend PKG_DATA_EXPORT TDBFilterExpr ParseFilter(TField* field, const QString& text, QChar unused,
                                                     QChar separator);
    struct Num {
        double lo, hi;
        bool interval;
    };
    std::vector<Num> nums_;  // numbers and dates, compared as doubles
    bool matches(double v) const;
    bool matches(const QString& upper) const;
};

// One condition of one field; the errors name the operator as typed.
PKG_DATA_EXPORT TDBFilterExpr ParseFilter(TField* field, const QString& text, QChar unused, QChar separator);

class PKG_DATA_EXPORT TDBFilterParser {
public:
    // Reads every "FIELD=condition" line naming a field of the data set. A failing condition drops all conditions
    // read so far; the last such error is raised after all lines were read.
    void Init(TDataSet* dataSet, const QStringList& mappings);
    void Clear();
    bool AcceptRecord(TDataSet* dataSet) const;
    const std::vector<TDBFilterExpr>& Exprs() const { return exprs_; }
    bool HasCalcFields() const { return calc_; }

private:
    std::vector<TDBFilterExpr> exprs_;
    bool calc_ = false;
};

class TDBFilterDataLink;

class PKG_DATA_EXPORT TDBFilter : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QStringList Mappings READ Mappings WRITE SetMappings)
public:
    explicit TDBFilter(QObject* AOwner = nullptr);
    ~TDBFilter() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    TDataSet* DataSet() const { return dataSet_; }
    // Another data set first switches the filter off.
    void SetDataSet(TDataSet* value);
    QStringList Mappings() const { return mappings_; }
    // Read again at once; a failing condition is raised (and no condition is kept).
    void SetMappings(const QStringList& value);
    const TDBFilterParser& Parser() const { return parser_; }

private:
    friend class TDBFilterDataLink;
    void UpdateFilter();
    void LinkActiveChanged();
    void LinkLayoutChanged();
    void FilterRecord(TDataSet* dataSet, bool& accept);

    bool active_ = false;
    QPointer<TDataSet> dataSet_;
    std::unique_ptr<TDataSource> source_;
    std::unique_ptr<TDBFilterDataLink> link_;
    QStringList mappings_;
    TDBFilterParser parser_;
    TFilterRecordEvent saved_;
    bool savedFiltered_ = false;
    bool installed_ = false;
};

// The filter dialog of the client program: (data set, mappings, var active) -> confirmed.
using TDSFilterExecProc = std::function<bool(TDataSet* dataSet, QStringList& mappings, bool& active)>;
PKG_DATA_EXPORT extern TDSFilterExecProc DSFilterExecProc;

class PKG_DATA_EXPORT TDSFilterAction : public TAction {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QStringList Mappings READ Mappings WRITE SetMappings)
    Q_PROPERTY(TCustomAction* ActiveLink READ ActiveLink WRITE SetActiveLink)
public:
    explicit TDSFilterAction(QObject* AOwner = nullptr);
    ~TDSFilterAction() override;
    TDBFilter* Filter() const { return filter_; }
    bool Active() const { return filter_->Active(); }
    void SetActive(bool value) { filter_->SetActive(value); }
    TDataSet* DataSet() const { return filter_->DataSet(); }
    void SetDataSet(TDataSet* value) { filter_->SetDataSet(value); }
    QStringList Mappings() const { return filter_->Mappings(); }
    void SetMappings(const QStringList& value) { filter_->SetMappings(value); }
    TCustomAction* ActiveLink() const { return activeLink_; }
    void SetActiveLink(TCustomAction* value) { activeLink_ = value; }

    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

private:
    TDBFilter* filter_;
    QPointer<TCustomAction> activeLink_;
};
