#include "DBFilter.h"

#include "DataSetHelpers.h"
#include "Format.h"
#include "SysStr.h"

#include <cmath>

TDSFilterExecProc DSFilterExecProc;

namespace {
const QString SUnknownOp = QStringLiteral("Неизвестная операция \"%s\" в фильтре");
const QString SStrOpNotSupported = QStringLiteral("Строковое поле не поддерживает операцию \"%s\"");
const QString SStrNoInterval = QStringLiteral("Строковое поле не может содержать интервал");
const QString SOpNoInterval = QStringLiteral("Операция \"%s\" не подерживает интервал");
const QString SFieldNotSupported = QStringLiteral("Поле \"%s\" типа \"%s\" не поддерживается");
const QString SFilterFieldError = QStringLiteral("Ошибка при установке фильтра на поле \"%s\".\r\r%s");

[[noreturn]] void filterError(const QString& fmt, FormatArgs args)
{
    throw EFilterError(Format(fmt, args));
}

bool kindOf(const TField* field, TDBFilterExpr::TKind& kind)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        kind = TDBFilterExpr::fkInteger;
        return true;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        kind = TDBFilterExpr::fkFloat;
        return true;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        kind = TDBFilterExpr::fkDate;
        return true;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid:
        kind = TDBFilterExpr::fkString;
        return true;
    default:
        return false;
    }
}

double toFloat(const QString& text)
{
    double v;
    if (TryStrToFloat(text, v))
        return v;
    // Either decimal separator is taken.
    QString other = text;
    other.replace(u',', u'#').replace(u'.', u',').replace(u'#', u'.');
    if (TryStrToFloat(other, v))
        return v;
    return StrToFloat(text);
}

// A value of the field's kind, as a double for numbers and dates.
double numberOf(TDBFilterExpr::TKind kind, const QString& text)
{
    switch (kind) {
    case TDBFilterExpr::fkInteger:
        return double(StrToInt64(text));
    case TDBFilterExpr::fkFloat:
        return toFloat(text);
    default:
        return std::floor(StrToDate(text).Value);
    }
}

// "*" any run, "?" any one character; both texts already upper case.
bool maskMatch(const QChar* s, qsizetype sn, const QChar* m, qsizetype mn)
{
    qsizetype si = 0, mi = 0, starM = -1, starS = 0;
    while (si < sn) {
        if (mi < mn && (m[mi] == u'?' || m[mi] == s[si])) {
            ++si;
            ++mi;
        } else if (mi < mn && m[mi] == u'*') {
            starM = mi++;
            starS = si;
        } else if (starM >= 0) {
            mi = starM + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (mi < mn && m[mi] == u'*')
        ++mi;
    return mi == mn;
}
}  // namespace

// ---- conditions ------------------------------------------------------------------------------------------------------

TDBFilterExpr ParseFilter(TField* field, const QString& text, QChar /*unused*/, QChar separator)
{
    TDBFilterExpr expr;
    expr.FieldIndex = field->Index();
    if (!kindOf(field, expr.Kind))
        filterError(SFieldNotSupported, {field->FieldName, QString::fromLatin1(field->metaObject()->className())});
    const QString trimmed = text.trimmed();
    qsizetype n = 0;
    while (n < trimmed.size() && (trimmed[n] == u'<' || trimmed[n] == u'=' || trimmed[n] == u'>'))
        ++n;
    const QString opText = trimmed.left(n);
    if (opText.isEmpty() || opText == u"=")
        expr.Op = opEQ;
    else if (opText == u"<")
        expr.Op = opLT;
    else if (opText == u"<=" || opText == u"=<")
        expr.Op = opLE;
    else if (opText == u">")
        expr.Op = opGT;
    else if (opText == u">=" || opText == u"=>")
        expr.Op = opGE;
    else if (opText == u"<>")
        expr.Op = opNE;
    else
        filterError(SUnknownOp, {opText});
    const bool isString = expr.Kind == TDBFilterExpr::fkString;
    if (isString && expr.Op != opEQ && expr.Op != opNE)
        filterError(SStrOpNotSupported, {opText});

    QString rest = trimmed.mid(n);
    const bool numeric = expr.Kind == TDBFilterExpr::fkInteger || expr.Kind == TDBFilterExpr::fkFloat;
    if (numeric)
        rest.replace(u' ', separator);
    for (const QString& rawPart : rest.split(separator, Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        const int dots = int(part.indexOf(QLatin1String("..")));
        if (dots >= 0) {
            if (isString)
                filterError(SStrNoInterval, {});
            if (expr.Op != opEQ && expr.Op != opNE)
                filterError(SOpNoInterval, {opText});
            const double lo = numberOf(expr.Kind, part.left(dots).trimmed());
            const double hi = numberOf(expr.Kind, part.mid(dots + 2).trimmed());
            Variant pair = Variant::Array(0, 1);
            pair[0] = lo;
            pair[1] = hi;
            expr.Values.push_back(pair);
            expr.nums_.push_back({lo, hi, true});
        } else if (isString) {
            QString v = part.toUpper();
            if (v.startsWith(u'~') || v.endsWith(u'~')) {
                if (v.startsWith(u'~'))
                    v.remove(0, 1);
                if (v.endsWith(u'~'))
                    v.chop(1);
            } else if (!v.contains(u'*') && !v.contains(u'?')) {
                v = u'*' + v + u'*';
            }
            expr.Values.push_back(v);
        } else {
            const double v = numberOf(expr.Kind, part);
            expr.Values.push_back(expr.Kind == TDBFilterExpr::fkInteger ? Variant(qint64(v)) : Variant(v));
            expr.nums_.push_back({v, v, false});
        }
    }
    return expr;
}

bool TDBFilterExpr::matches(double v) const
{
    for (const Num& n : nums_) {
        const bool hit = n.interval ? (n.lo <= v && v <= n.hi) : v == n.lo;
        switch (Op) {
        case opEQ:
            if (hit)
                return true;
            break;
        case opNE:
            if (hit)
                return false;
            break;
        case opLT:
            if (!n.interval && v < n.lo)
                return true;
            break;
        case opLE:
            if (!n.interval && v <= n.lo)
                return true;
            break;
        case opGT:
            if (!n.interval && v > n.lo)
                return true;
            break;
        case opGE:
            if (!n.interval && v >= n.lo)
                return true;
            break;
        case opBW:
            return true;
        }
    }
    return Op == opNE || Op == opBW;
}

bool TDBFilterExpr::matches(const QString& upper) const
{
    for (const Variant& value : Values) {
        const QString mask = value.ToString();
        const bool hit = maskMatch(upper.constData(), upper.size(), mask.constData(), mask.size());
        if (hit)
            return Op != opNE;
    }
    return Op == opNE || Op == opBW;
}

bool TDBFilterExpr::Accepts(TField* field) const
{
    if (Op == opBW)
        return true;
    Variant v;
    if (!field->DataSet()->GetFieldValue(field, v) || v.IsEmptyOrNull())
        return false;
    switch (Kind) {
    case fkString:
        return matches(v.ToString().trimmed().toUpper());
    case fkDate:
        return matches(field->AsDateTime().Value);
    default:
        return matches(v.ToDouble());
    }
}

// ---- parser ----------------------------------------------------------------------------------------------------------

void TDBFilterParser::Clear()
{
    exprs_.clear();
    calc_ = false;
}

void TDBFilterParser::Init(TDataSet* dataSet, const QStringList& mappings)
{
    Clear();
    if (!dataSet)
        return;
    QString lastError;
    bool failed = false;
    for (const QString& line : mappings) {
        const int eq = int(line.indexOf(u'='));
        if (eq < 0)
            continue;
        TField* field = dataSet->FindField(line.left(eq).trimmed());
        const QString condition = line.mid(eq + 1);
        if (!field || condition.trimmed().isEmpty())
            continue;
        try {
            exprs_.push_back(ParseFilter(field, condition, QChar(0), u';'));
            if (field->Calculated())
                calc_ = true;
        } catch (const Exception& e) {
            // One bad condition and no condition holds: the filter is never half set.
            exprs_.clear();
            calc_ = false;
            failed = true;
            lastError = Format(SFilterFieldError, {field->DisplayName(), e.Message()});
        }
    }
    if (failed) {
        Clear();
        throw EFilterError(lastError);
    }
}

bool TDBFilterParser::AcceptRecord(TDataSet* dataSet) const
{
    const TFields& fields = dataSet->Fields();
    for (const TDBFilterExpr& e : exprs_)
        if (!e.Accepts(fields[e.FieldIndex]))
            return false;
    return true;
}

// ---- the filter component --------------------------------------------------------------------------------------------

class TDBFilterDataLink : public TDataLink {
public:
    explicit TDBFilterDataLink(TDBFilter* filter) : filter_(filter) {}

protected:
    void ActiveChanged() override { filter_->LinkActiveChanged(); }
    void LayoutChanged() override { filter_->LinkLayoutChanged(); }
    void DataSetChanged() override {}

private:
    TDBFilter* filter_;
};

TDBFilter::TDBFilter(QObject* AOwner)
    : QObject(AOwner), source_(std::make_unique<TDataSource>()), link_(std::make_unique<TDBFilterDataLink>(this))
{
    InitComponent(this, AOwner);
    link_->SetDataSource(source_.get());
}

TDBFilter::~TDBFilter()
{
    if (dataSet_)
        SetActive(false);
    link_->SetDataSource(nullptr);
}

void TDBFilter::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    UpdateFilter();
}

void TDBFilter::SetDataSet(TDataSet* value)
{
    if (value == dataSet_)
        return;
    SetActive(false);
    dataSet_ = value;
    source_->SetDataSet(value);
}

void TDBFilter::SetMappings(const QStringList& value)
{
    mappings_ = value;
    if (!dataSet_) {
        parser_.Clear();
        return;
    }
    auto apply = [this] {
        if (!active_)
            parser_.Clear();
        else if (dataSet_->Active())
            Refilter(dataSet_);
    };
    try {
        parser_.Init(dataSet_, mappings_);
    } catch (const Exception&) {
        apply();
        throw;
    }
    apply();
}

void TDBFilter::UpdateFilter()
{
    TDataSet* ds = dataSet_;
    if (!ds)
        return;
    TBookmark bookmark;
    if (ds->Active() && !ds->IsEmpty())
        bookmark = ds->Bookmark();
    if (active_) {
        if (!installed_) {
            saved_ = ds->OnFilterRecord();
            savedFiltered_ = ds->Filtered();
            installed_ = true;
            ds->SetOnFilterRecord(TFilterRecordEvent([this](TDataSet* d, bool& accept) { FilterRecord(d, accept); }));
        }
        if (ds->Active()) {
            try {
                parser_.Init(ds, mappings_);
            } catch (const Exception&) {
                // A refused condition lets every record through the data set's own handler.
            }
            WithControlsDisabled(ds, [&] {
                ds->SetFiltered(false);
                ds->SetFiltered(true);
            });
        }
    } else {
        if (installed_) {
            ds->SetOnFilterRecord(saved_);
            installed_ = false;
        }
        if (ds->Active())
            WithControlsDisabled(ds, [&] {
                ds->SetFiltered(false);
                if (savedFiltered_ || saved_)
                    ds->SetFiltered(true);
            });
        else
            ds->SetFiltered(savedFiltered_);
        saved_ = TFilterRecordEvent();
        savedFiltered_ = false;
        parser_.Clear();
    }
    if (!bookmark.isEmpty())
        try {
            if (ds->Active() && ds->BookmarkValid(bookmark))
                ds->GotoBookmark(bookmark);
        } catch (const Exception&) {
        }
}

void TDBFilter::LinkActiveChanged()
{
    if (active_)
        UpdateFilter();
}

void TDBFilter::LinkLayoutChanged()
{
    if (active_ && dataSet_ && dataSet_->Active())
        try {
            parser_.Init(dataSet_, mappings_);
        } catch (const Exception&) {
        }
}

void TDBFilter::FilterRecord(TDataSet* dataSet, bool& accept)
{
    if (saved_) {
        saved_(dataSet, accept);
        if (!accept)
            return;
    }
    accept = parser_.AcceptRecord(dataSet);
}

// ---- the action ------------------------------------------------------------------------------------------------------

TDSFilterAction::TDSFilterAction(QObject* AOwner) : TAction(AOwner), filter_(new TDBFilter(this)) {}

TDSFilterAction::~TDSFilterAction() = default;

bool TDSFilterAction::HandlesTarget(QObject*)
{
    return filter_->DataSet() != nullptr;
}

void TDSFilterAction::UpdateTarget(QObject*)
{
    TDataSet* ds = filter_->DataSet();
    const bool enabled = ds && ds->Active();
    setEnabled(enabled);
    if (activeLink_) {
        activeLink_->setEnabled(enabled);
        activeLink_->SetChecked(filter_->Active());
    }
}

void TDSFilterAction::ExecuteTarget(QObject*)
{
    if (!DSFilterExecProc || !filter_->DataSet())
        return;
    QStringList mappings = filter_->Mappings();
    bool active = filter_->Active();
    bool confirmed = false;
    try {
        confirmed = DSFilterExecProc(filter_->DataSet(), mappings, active);
    } catch (...) {
        if (mappings != filter_->Mappings())
            filter_->SetMappings(mappings);
        throw;
    }
    if (mappings != filter_->Mappings())
        filter_->SetMappings(mappings);
    if (confirmed)
        filter_->SetActive(active);
}

namespace {
const bool registered = [] {
    RegisterClasses<TDBFilter, TDSFilterAction>();
    return true;
}();
}  // namespace
