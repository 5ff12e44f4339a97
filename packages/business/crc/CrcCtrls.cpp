#include "CrcCtrls.h"

#include "AppServ.h"
#include "DBClasses.h"
#include "Format.h"
#include "IntfCommon_p.h"
#include "SQLParams.h"
#include "SysServ.h"

#include <algorithm>

TCrcParamsLink::~TCrcParamsLink() = default;

namespace {

// The string list's order: names compared without case.
int compareNames(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

QString fieldStr(IQuery* q, const QString& name)
{
    return VarToStr(q->GetValues(name));
}

int fieldInt(IQuery* q, const QString& name)
{
    return VarAsInt(q->GetValues(name));
}

}  // namespace

TCrcParams::TCrcParams(QObject* owner) : sql_{GenSelectSQL(QStringLiteral("CURRENCYREFERENCE"), QStringLiteral("*"))}
{
    InitComponent(this, owner);
}

TCrcParams::~TCrcParams() = default;

void TCrcParams::SetDataBaseName(const QString& name)
{
    if (name == dataBaseName_)
        return;
    dataBaseName_ = name;
    if (!objectName().isEmpty() && !IsLoading(this))
        Reload();
}

void TCrcParams::SetSQL(const QStringList& sql)
{
    if (sql == sql_)
        return;
    sql_ = sql;
    if (!objectName().isEmpty() && !IsLoading(this))
        Reload();
}

void TCrcParams::ClearInfo()
{
    list_.clear();
}

void TCrcParams::Reload()
{
    ClearInfo();
    IPtr<IDataBase> db = DBSession()->GetDataBase(dataBaseName_);
    IPtr<IQuery> q = CreateQuery(db.get(), sql_.join(u'\n'));
    for (; !q->Eof(); q->Next()) {
        auto info = std::make_unique<TCrcInfo>();
        info->ID = fieldInt(q.get(), QStringLiteral("ID"));
        info->NumCODE = fieldInt(q.get(), QStringLiteral("NUMCODE"));
        info->TxtCODE = fieldStr(q.get(), QStringLiteral("TXTCODE"));
        info->CBRCODE = fieldStr(q.get(), QStringLiteral("CBRCODE"));
        info->NAME = fieldStr(q.get(), QStringLiteral("NAME"));
        info->DECIMALS = fieldInt(q.get(), QStringLiteral("DECIMALS"));
        info->DECIMRND = fieldInt(q.get(), QStringLiteral("DECIMRND"));
        info->FORMAT = fieldInt(q.get(), QStringLiteral("FORMAT"));
        info->SYMBOL = fieldStr(q.get(), QStringLiteral("SYMBOL"));
        info->SYMBINTNAME = fieldStr(q.get(), QStringLiteral("SYMBINTNAME"));
        info->SYMBFRCNAME = fieldStr(q.get(), QStringLiteral("SYMBFRCNAME"));
        info->FORMULA = fieldStr(q.get(), QStringLiteral("FORMULA"));
        info->FLAGS = fieldInt(q.get(), QStringLiteral("FLAGS"));
        // A sorted list that ignores a second entry of a name it holds.
        const auto pos = std::lower_bound(list_.begin(), list_.end(), info->NAME,
                                          [](const std::unique_ptr<TCrcInfo>& e, const QString& name) {
                                              return compareNames(e->NAME, name) < 0;
                                          });
        if (pos != list_.end() && compareNames((*pos)->NAME, info->NAME) == 0)
            continue;
        list_.insert(pos, std::move(info));
    }
}

int TCrcParams::Find(int id) const
{
    if (id < 0)
        return -1;
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->ID == id)
            return int(i);
    return -1;
}

int TCrcParams::FindByCODE(const QString& code) const
{
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->TxtCODE.compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TCrcParams::FindName(const QString& name) const
{
    const auto pos = std::lower_bound(list_.begin(), list_.end(), name,
                                      [](const std::unique_ptr<TCrcInfo>& e, const QString& n) {
                                          return compareNames(e->NAME, n) < 0;
                                      });
    return pos != list_.end() && compareNames((*pos)->NAME, name) == 0 ? int(pos - list_.begin()) : -1;
}

const TCrcInfo& TCrcParams::CrcInfo(int id) const
{
    const int i = Find(id);
    if (i < 0)
        DIE(SCrcIDNotFound);
    return *list_[size_t(i)];
}

const TCrcInfo& TCrcParams::CrcInfoAt(int index) const
{
    if (index < 0 || index >= Count())
        DIE(SCrcIndexError);
    return *list_[size_t(index)];
}

QString TCrcParams::CrcName(int id) const
{
    return CrcInfo(id).NAME;
}

QString TCrcParams::CrcAsStr(int id, Extended value, bool useRnd) const
{
    return CrcAsStr(id, value, useRnd ? CrcInfo(id).DECIMRND : 15, false);
}

QString TCrcParams::CrcAsStr(int id, Extended value, int digits, bool approx) const
{
    const TCrcInfo& info = CrcInfo(id);
    return FToStrSymb(value, info.DECIMALS, digits, uint8_t(info.FORMAT), info.SYMBOL, approx);
}

bool TCrcParams::SetupSystemParams()
{
    const int i = Find(curCurrency_);
    if (i < 0)
        return false;
    if (ModifySystemInfo) {
        const TCrcInfo& info = *list_[size_t(i)];
        Currency_ID = info.ID;
        FormatSettings.CurrencyDecimals = info.DECIMALS;
        CurrencyDecimRnd = info.DECIMRND;
        FormatSettings.CurrencyString = info.SYMBOL;
    }
    return true;
}

int TCrcParams::GetCurIndex() const
{
    return Find(curCurrency_);
}

void TCrcParams::SetCurIndex(int index)
{
    if (index >= 0 && index < Count())
        SetCurCurrency(list_[size_t(index)]->ID);
}

void TCrcParams::SetCurCurrency(int id)
{
    if (id == curCurrency_)
        return;
    curCurrency_ = id;
    if (!IsLoading(this))
        SetupSystemParams();
    // A box may detach itself while it takes the currency.
    const std::vector<TCrcParamsLink*> links = links_;
    for (TCrcParamsLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end() && link->AllowSync())
            link->SyncCurrency(id);
    if (SendChangedMessage)
        SendFormsMessage(CM_CURRENCYCHANGED, 0, qintptr(this), false);
}

void TCrcParams::AttachLink(TCrcParamsLink* link)
{
    if (link && std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void TCrcParams::DetachLink(TCrcParamsLink* link)
{
    std::erase(links_, link);
}

void TCrcParams::Loaded()
{
    const int saved = curCurrency_;
    try {
        Reload();
    } catch (const Exception&) {
        // A table that cannot be read stays empty; the stored currency stays as it was read.
        curCurrency_ = saved;
    }
}

// ---- the default table

namespace {
std::unique_ptr<TCrcParams>& defaultParams()
{
    static std::unique_ptr<TCrcParams> params;
    return params;
}
}  // namespace

TCrcParams* DefaultCrcParams()
{
    std::unique_ptr<TCrcParams>& params = defaultParams();
    if (!params) {
        IPtr<IDataBase> db = DefaultDataBase();
        auto made = std::make_unique<TCrcParams>();
        made->SetDataBaseName(db->get_Name());
        made->Reload();
        made->SetCurCurrency(Currency_N);
        params = std::move(made);
    }
    return params.get();
}

void DefaultCrcParams_Reset()
{
    defaultParams().reset();
}
