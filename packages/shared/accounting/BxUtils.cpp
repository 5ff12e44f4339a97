#include "BxUtils.h"

#include "DB.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysNum.h"
#include "SysServ.h"

#include <QDate>

#include <cmath>

double rndbx(double value)
{
    return rnd(value, 4);
}

void GetBalanceValues(bool keep, double debit, double credit, double& outDebit, double& outCredit)
{
    if (keep) {
        outDebit = debit;
        outCredit = credit;
    } else if (debit > credit) {
        outDebit = rndbx(debit - credit);
        outCredit = 0;
    } else {
        outDebit = 0;
        outCredit = rndbx(credit - debit);
    }
}

void GetParentDiffValues(bool keep, double d1, double d2, double c1, double c2, double& diffD, double& diffC)
{
    if (keep) {
        GetBalanceValues(false, d1, c1, d1, c1);
        GetBalanceValues(false, d2, c2, d2, c2);
    }
    diffD = rndbx(d2 - d1);
    diffC = rndbx(c2 - c1);
}

bool LoadModeViolation(int mode, double debit, double credit)
{
    return rndbx(debit - credit) * mode < 0;
}

bool LoadModeViolation(int mode, double debit, double credit, int& violatedMode)
{
    const bool violated = LoadModeViolation(mode, debit, credit);
    if (violated)
        violatedMode = mode;
    return violated;
}

QString ValueTypeToStr(int side)
{
    return side == 1 ? _STypeDebit : side == -1 ? _STypeCredit : QString();
}

QString BpAnalisisItemAcntModeToStr(int mode)
{
    switch (mode) {
    case 0: return _SModeRmnLo;
    case 1: return _SModeRoll;
    case 2: return _SModeRmnHi;
    }
    BUG(QStringLiteral("BpAnalisisItemAcntModeToStr: unknown mode %1").arg(mode));
}

QString BpAnalisisItemAcntKindToStr(int kind)
{
    switch (kind) {
    case 0: return _SKindAcnt;
    case 1: return _SKindTProc;
    case 2: return _SKindPeriodConst;
    }
    BUG(QStringLiteral("BpAnalisisItemAcntKindToStr: unknown kind %1").arg(kind));
}

// ---- lookups

namespace {
bool selectRow(IDataBase* db, const QString& sql, const QString& name, const Variant& value, IPtr<IDump>& row,
               bool raiseIfEmpty = false)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(name, value);
    return RunSelectSQL(db, sql, params.get(), row, raiseIfEmpty);
}
}  // namespace

QString TOper_GetName(IDataBase* db, int id)
{
    if (id <= 0)
        return QString();
    IPtr<IDump> row;
    if (!selectRow(db, QStringLiteral("select NAME from BXTOPERS where ID = :ID"), QStringLiteral("ID"), id, row))
        return QString();
    return VarToStr(row->get_ByName(QStringLiteral("NAME")));
}

int TOper_GetTypeRef(IDataBase* db, int id, bool mustExist)
{
    IPtr<IDump> row;
    if (!selectRow(db, QStringLiteral("select TYPEREF from BXTOPERS where ID = :ID"), QStringLiteral("ID"), id, row,
                   mustExist))
        return -1;
    const Variant v = row->get_ByName(QStringLiteral("TYPEREF"));
    return v.IsEmptyOrNull() ? -1 : v.ToInt();
}

bool BpYearPlan_Exist(IDataBase* db, int tprocID, int year)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("TPROC_ID"), tprocID);
    params->set_ByName(QStringLiteral("YEARNUM"), year);
    IPtr<IDump> row;
    return RunSelectSQL(db,
                        QStringLiteral("select first 1 1 as X from BPYEARPLANS where TPROC_ID = :TPROC_ID and YEARNUM = :YEARNUM"),
                        params.get(), row);
}

void GridRpt_GetDefaultPeriod(IDataBase* db, int selfID, TDateTime& from, TDateTime& to)
{
    const QDate today = QDate::currentDate();
    to = EncodeDate(today.year(), today.month(), today.daysInMonth());
    IPtr<IDump> row;
    const bool found = selfID > 0
                           ? selectRow(db, QStringLiteral("select min(DT) as DT from BXRECS where SELF_ID = :SELF_ID"),
                                       QStringLiteral("SELF_ID"), selfID, row)
                           : selectRow(db, QStringLiteral("select min(DT) as DT from BXRECS where 0 = :X"),
                                       QStringLiteral("X"), 0, row);
    const Variant first = found ? row->get_ByName(QStringLiteral("DT")) : Variant(Null);
    if (first.IsEmptyOrNull())
        from = EncodeDate(today.year(), today.month(), 1);
    else
        from = TDateTime(std::floor(first.ToDouble()));
}

// ---- weeks

int FirstWeekMonday(int year)
{
    const int d = QDate(year, 1, 1).dayOfWeek();  // Monday 1 .. Sunday 7
    return d <= 3 ? 2 - d : 9 - d;
}

TDateTime FirstWeekMondayDT(int year)
{
    return TDateTime(EncodeDate(year, 1, 1).Value + FirstWeekMonday(year) - 1);
}

TDateTime LastWeekMondayDT(int year)
{
    return TDateTime(FirstWeekMondayDT(year + 1).Value - 7);
}

int YearNumOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    if (dt.Value < FirstWeekMondayDT(y).Value)
        return y - 1;
    if (dt.Value >= FirstWeekMondayDT(y + 1).Value)
        return y + 1;
    return y;
}

void YearWeekNum(TDateTime dt, int& year, int& week)
{
    year = YearNumOf(dt);
    const int days = int(std::trunc(rnd(dt.Value - FirstWeekMondayDT(year).Value, 0)));
    week = days / 7 + 1;
}

int WeekNumOf(TDateTime dt)
{
    int year, week;
    YearWeekNum(dt, year, week);
    return week;
}

TDateTime YearWeekNumToDate(int year, int week)
{
    return TDateTime(FirstWeekMondayDT(year).Value + 7.0 * (week - 1));
}

// ---- ordered rows

namespace {

int nnOf(TDataSet* ds)
{
    return ds->FieldByName(QStringLiteral("NN"))->AsInteger();
}

void setNN(TDataSet* ds, int value)
{
    ds->Edit();
    ds->FieldByName(QStringLiteral("NN"))->SetAsInteger(value);
    ds->Post();
}

// From the last row backwards: every row numbered at least `from` gets `delta`, stopping at the first row below.
void shiftFrom(TDataSet* ds, int from, int delta)
{
    ds->Last();
    while (!ds->Bof()) {
        const int nn = nnOf(ds);
        if (nn < from)
            break;
        setNN(ds, nn + delta);
        ds->Prior();
    }
}

void locateNN(TDataSet* ds, int nn)
{
    if (!ds->Locate(QStringLiteral("NN"), nn))
        BUG(QStringLiteral("DS_DoMoveNN: no row numbered %1").arg(nn));
}

struct ControlsLock {
    explicit ControlsLock(TDataSet* ds) : ds_(ds) { ds_->DisableControls(); }
    ~ControlsLock() { ds_->EnableControls(); }
    TDataSet* ds_;
};

}  // namespace

void DS_DoMoveNN(TDataSet* dataSet, bool up)
{
    const int a = nnOf(dataSet);
    // The first row cannot go up nor the last row down: nothing moves.
    if (up && a <= 1)
        return;
    {
        const TBookmark here = dataSet->Bookmark();
        dataSet->Last();
        const int last = nnOf(dataSet);
        dataSet->GotoBookmark(here);
        if (!up && a >= last)
            return;
    }
    ControlsLock lock(dataSet);
    shiftFrom(dataSet, up ? a - 1 : a, 1);
    locateNN(dataSet, up ? a + 1 : a + 2);
    setNN(dataSet, nnOf(dataSet) - 2);
    shiftFrom(dataSet, up ? a + 2 : a + 3, -1);
    locateNN(dataSet, up ? a - 1 : a + 1);
}

void DS_DeleteNN(TDataSet* dataSet)
{
    const int deleted = nnOf(dataSet);
    dataSet->Delete();
    if (dataSet->IsEmpty())
        return;
    const TBookmark current = dataSet->Bookmark();
    {
        ControlsLock lock(dataSet);
        // Ascending, so that every number stays unique at each step.
        dataSet->First();
        while (!dataSet->Eof()) {
            const int nn = nnOf(dataSet);
            if (nn > deleted)
                setNN(dataSet, nn - 1);
            dataSet->Next();
        }
    }
    dataSet->GotoBookmark(current);
}
