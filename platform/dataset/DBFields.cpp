// Field definitions, fields, their conversions and texts, and parameters.
#include "DB.h"
#include "Format.h"
#include "SQLNames.h"

#include <QRegularExpression>
#include <cmath>

EDatabaseError::~EDatabaseError() = default;
EFilterError::~EFilterError() = default;
TRecBuf::~TRecBuf() = default;

void DatabaseError(const QString& message, const TDataSet* component)
{
    if (component && !component->objectName().isEmpty())
        throw EDatabaseError(component->objectName() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

namespace {
const char* const kTypeNames[] = {
    "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date", "Time",
    "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle", "DBaseOle",
    "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob",
    "OraClob", "Variant", "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo"};

bool IsStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar || t == ftGuid;
}
bool IsIntType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency; }
bool IsBcdType(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }
bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }
bool IsBlobType(TFieldType t)
{
    return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo || t == ftWideMemo || t == ftOraBlob ||
           t == ftOraClob || t == ftTypedBinary;
}

bool TextToBool(const QString& text, bool& value)
{
    const QString s = text.trimmed().toLower();
    if (s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1" || s == u"да" || s == u"д") {
        value = true;
        return true;
    }
    if (s == u"false" || s == u"f" || s == u"no" || s == u"n" || s == u"0" || s == u"нет" || s == u"н") {
        value = false;
        return true;
    }
    return false;
}

// A text as an exact number: the regional separator or "."; other number texts through the floating reader.
bool TextToDecimal(const QString& text, Decimal& value)
{
    if (Decimal::TryParse(text, value, FormatSettings.DecimalSeparator) || Decimal::TryParse(text, value))
        return true;
    double d = 0;
    if (!TryStrToFloat(text, d) && !TryStrToFloat(text, d, InvariantFormatSettings()))
        return false;
    value = Decimal::FromDouble(d);
    return true;
}
}  // namespace

QString FieldTypeName(TFieldType type)
{
    const int i = int(type);
    return i >= 0 && i < int(std::size(kTypeNames)) ? QString::fromLatin1(kTypeNames[i]) : QStringLiteral("Unknown");
}

TFieldType FieldTypeByName(const QString& name)
{
    for (int i = 0; i < int(std::size(kTypeNames)); ++i)
        if (name.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    return ftUnknown;
}

QStringList SplitFieldNames(const QString& names)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= names.size(); ++i)
        if (i == names.size() || names[i] == u';' || names[i] == u',') {
            const QString name = names.mid(start, i - start).trimmed();
            if (!name.isEmpty())
                result << name;
            start = i + 1;
        }
    return result;
}

int DecimalFieldScale(int size)
{
    return size > 0 && size <= Decimal::MaxScale ? size : Decimal::MaxScale;
}

int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive)
{
    const bool an = a.IsEmptyOrNull(), bn = b.IsEmptyOrNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.IsStr() || b.IsStr()) {
        if (a.IsStr() && b.IsStr()) {
            const int c = a.ToString().compare(b.ToString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    if (a.VarType() == varBoolean && b.VarType() == varBoolean)
        return int(a.ToBool()) - int(b.ToBool());
    const auto exact = [](const Variant& v) {
        return v.IsOrdinal() || v.VarType() == varCurrency || v.VarType() == varDecimal;
    };
    if (exact(a) && exact(b)) {
        if (a.IsOrdinal() && b.IsOrdinal()) {
            const qint64 x = a.ToInt64(), y = b.ToInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return Compare(a.ToDecimal(), b.ToDecimal());
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// TFieldDef / TFieldDefs

TField* TFieldDef::CreateField(TDataSet* dataSet) const
{
    TField* field = nullptr;
    switch (DataType) {
    case ftString: case ftFixedChar: field = new TStringField(DataType, Size); break;
    case ftWideString: case ftFixedWideChar: field = new TWideStringField(DataType, Size); break;
    case ftGuid: field = new TGuidField(ftGuid, Size ? Size : 38); break;
    case ftSmallint: field = new TSmallintField; break;
    case ftInteger: field = new TIntegerField; break;
    case ftWord: field = new TWordField; break;
    case ftAutoInc: field = new TAutoIncField; break;
    case ftLargeint: field = new TLargeintField; break;
    case ftFloat: field = new TFloatField; break;
    case ftCurrency: field = new TCurrencyField; break;
    case ftBCD: field = new TBCDField(ftBCD, Size); break;
    case ftFMTBcd: field = new TFMTBCDField(ftFMTBcd, Size); break;
    case ftDate: field = new TDateField; break;
    case ftTime: field = new TTimeField; break;
    case ftDateTime: field = new TDateTimeField; break;
    case ftTimeStamp: field = new TSQLTimeStampField; break;
    case ftBoolean: field = new TBooleanField; break;
    case ftMemo: case ftFmtMemo: case ftOraClob: field = new TMemoField(DataType, Size); break;
    case ftWideMemo: field = new TWideMemoField(ftWideMemo, Size); break;
    case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob: case ftBytes: case ftVarBytes:
        field = new TBlobField(DataType, Size);
        break;
    case ftVariant: field = new TVariantField; break;
    default:
        DatabaseError(Format(QStringLiteral("Field '%s' is of an unknown type"), {Name}), dataSet);
    }
    field->FieldName = Name;
    field->Origin = Origin;
    field->Required = Required;
    field->ReadOnly = (Attributes & faReadonly) != 0;
    field->Visible = (Attributes & faHiddenCol) == 0;
    if (Precision)
        field->Precision = Precision;
    if (InternalCalcField)
        field->FieldKind = fkInternalCalc;
    field->SetDataSet(dataSet);
    return field;
}

TFieldDef& TFieldDefs::operator[](int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)];
}

const TFieldDef& TFieldDefs::operator[](int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)];
}

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required)
{
    if (IndexOf(name) >= 0)
        DatabaseError(Format(QStringLiteral("Duplicate field name '%s'"), {name}));
    items_.emplace_back(name, dataType, size, required);
    items_.back().FieldNo = Count();
    return items_.back();
}

TFieldDef& TFieldDefs::AddFieldDef()
{
    items_.emplace_back();
    items_.back().FieldNo = Count();
    return items_.back();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(Format(QStringLiteral("Field '%s' not found"), {name}));
    return &items_[size_t(i)];
}

// ---------------------------------------------------------------------------------------------------------------
// TField

TField::TField(TFieldType dataType, int size) : dataType_(dataType), size_(size) {}

TField::~TField()
{
    // A field deleted by its creator leaves its data set's list (the data set clears this link when it deletes).
    if (dataSet_)
        (FieldKind == fkAggregate ? dataSet_->AggFields() : dataSet_->Fields()).Remove(this);
}

#define FX_FIELD_DTOR(Name) Name::~Name() = default;
FX_FIELD_DTOR(TStringField)
FX_FIELD_DTOR(TWideStringField)
FX_FIELD_DTOR(TGuidField)
FX_FIELD_DTOR(TSmallintField)
FX_FIELD_DTOR(TIntegerField)
FX_FIELD_DTOR(TWordField)
FX_FIELD_DTOR(TAutoIncField)
FX_FIELD_DTOR(TLargeintField)
FX_FIELD_DTOR(TFloatField)
FX_FIELD_DTOR(TCurrencyField)
FX_FIELD_DTOR(TBCDField)
FX_FIELD_DTOR(TFMTBCDField)
FX_FIELD_DTOR(TDateField)
FX_FIELD_DTOR(TTimeField)
FX_FIELD_DTOR(TDateTimeField)
FX_FIELD_DTOR(TSQLTimeStampField)
FX_FIELD_DTOR(TBooleanField)
FX_FIELD_DTOR(TMemoField)
FX_FIELD_DTOR(TWideMemoField)
FX_FIELD_DTOR(TBlobField)
FX_FIELD_DTOR(TVariantField)
TAggregateField::~TAggregateField() = default;

// The field classes and the data source are created by name (form and data-module resources).
namespace {
template <class... T>
void registerComponents()
{
    (RegisterClass(&T::staticMetaObject,
                   [](QObject* owner) -> QObject* {
                       auto* c = new T;
                       InitComponent(c, owner);
                       return c;
                   }),
     ...);
}
const bool componentsRegistered =
    (registerComponents<TStringField, TWideStringField, TGuidField, TSmallintField, TIntegerField, TWordField,
                        TAutoIncField, TLargeintField, TFloatField, TCurrencyField, TBCDField, TFMTBCDField,
                        TDateField, TTimeField, TDateTimeField, TSQLTimeStampField, TBooleanField, TMemoField,
                        TWideMemoField, TBlobField, TVariantField, TAggregateField, TDataSource>(),
     true);
}  // namespace

QObject* TField::GetParentComponent() const
{
    return dataSet_;
}

bool TField::SetParentComponent(QObject* parent)
{
    auto* dataSet = qobject_cast<TDataSet*>(parent);
    if (!dataSet)
        return false;
    SetDataSet(dataSet);
    return true;
}

bool TField::IsPropStored(const QString& name) const
{
    if (name.compare(u"DisplayLabel", Qt::CaseInsensitive) == 0)
        return !displayLabel_.isEmpty();
    if (name.compare(u"DisplayWidth", Qt::CaseInsensitive) == 0)
        return displayWidth_ != 0;
    return true;
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->CheckInactive();
    if (dataSet)
        dataSet->CheckInactive();
    if (dataSet && !FieldName.isEmpty() && dataSet->FindField(FieldName))
        DatabaseError(Format(QStringLiteral("Duplicate field name '%s'"), {FieldName}), dataSet);
    if (TDataSet* old = dataSet_) {
        (FieldKind == fkAggregate ? old->AggFields() : old->Fields()).Remove(this);
        dataSet_ = nullptr;
        old->DataEvent(deFieldListChange);
    }
    if (dataSet) {
        (FieldKind == fkAggregate ? dataSet->AggFields() : dataSet->Fields()).Add(this);
        dataSet->DataEvent(deFieldListChange);
    }
}

int TField::DisplayWidth() const
{
    if (displayWidth_ > 0)
        return displayWidth_;
    if (IsStringType(dataType_))
        return size_ > 0 ? qMin(size_, 60) : 20;
    if (IsDateType(dataType_))
        return dataType_ == ftDate ? 10 : 18;
    if (dataType_ == ftBoolean)
        return 5;
    return 10;
}

int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }
bool TField::IsBlob() const { return IsBlobType(dataType_); }

bool TField::CanModify() const
{
    return !ReadOnly && FieldKind != fkAggregate && FieldKind != fkLookup && dataSet_ && dataSet_->CanModify();
}

TVarType TField::ValueVarType() const
{
    if (IsStringType(dataType_) || dataType_ == ftMemo || dataType_ == ftWideMemo || dataType_ == ftFmtMemo)
        return varUString;
    switch (dataType_) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: return varInteger;
    case ftLargeint: return varInt64;
    case ftFloat: case ftCurrency: return varDouble;
    case ftBCD: return varCurrency;
    case ftFMTBcd: return varDecimal;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return varDate;
    case ftBoolean: return varBoolean;
    case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob: case ftBytes: case ftVarBytes: return varUString;
    default: return varVariant;
    }
}

void TField::ConvertError(const Variant& value) const
{
    QString kind;
    if (IsIntType(dataType_))
        kind = QStringLiteral("integer");
    else if (IsFloatType(dataType_) || IsBcdType(dataType_))
        kind = QStringLiteral("floating point");
    else if (IsDateType(dataType_))
        kind = QStringLiteral("date and time");
    else if (dataType_ == ftBoolean)
        kind = QStringLiteral("boolean");
    if (value.IsStr() && !kind.isEmpty())
        DatabaseError(Format(QStringLiteral("'%s' is not a valid %s value for field '%s'"),
                             {value.ToString(), kind, DisplayName()}),
                      dataSet_);
    DatabaseError(Format(QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s"),
                         {DisplayName(), FieldTypeName(dataType_), value.TypeName()}),
                  dataSet_);
}

Variant TField::ConvertValue(const Variant& value) const
{
    if (value.IsEmptyOrNull())
        return Null;
    if (value.IsArray() || value.IsInterface())
        ConvertError(value);
    try {
        if (IsStringType(dataType_)) {
            QString s = value.ToString();
            if (size_ > 0 && s.size() > size_)
                s.truncate(size_);
            return s;
        }
        if (IsIntType(dataType_)) {
            qint64 v = 0;
            if (value.IsStr()) {
                const QString s = value.ToString().trimmed();
                if (s.isEmpty())
                    return Null;
                if (!TryStrToInt64(s, v))
                    ConvertError(value);
            } else if (value.VarType() == varBoolean || value.VarType() == varDate) {
                ConvertError(value);
            } else {
                v = value.ToInt64();
            }
            qint64 lo = INT32_MIN, hi = INT32_MAX;
            if (dataType_ == ftSmallint)
                lo = -32768, hi = 32767;
            else if (dataType_ == ftWord)
                lo = 0, hi = 65535;
            else if (dataType_ == ftLargeint)
                return Variant(v);
            if (v < lo || v > hi)
                DatabaseError(Format(QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d"),
                                     {v, DisplayName(), lo, hi}),
                              dataSet_);
            return Variant(int(v));
        }
        if (IsBcdType(dataType_)) {
            // Exact: a currency (BCD) or a decimal of the field's scale (FMTBcd), texts read digit by digit.
            Decimal d;
            if (value.IsStr()) {
                const QString s = value.ToString().trimmed();
                if (s.isEmpty())
                    return Null;
                if (!TextToDecimal(s, d))
                    ConvertError(value);
            } else if (value.VarType() == varBoolean) {
                ConvertError(value);
            } else {
                d = value.ToDecimal();
            }
            if (dataType_ == ftFMTBcd)
                return d.Rescaled(DecimalFieldScale(size_));
            Currency c;
            if (!d.TryToCurrency(c))
                DatabaseError(Format(QStringLiteral("%s is not a valid value for field '%s'"), {d.ToString(), DisplayName()}),
                              dataSet_);
            return c;
        }
        if (IsFloatType(dataType_)) {
            double d = 0;
            if (value.IsStr()) {
                const QString s = value.ToString().trimmed();
                if (s.isEmpty())
                    return Null;
                if (!TryStrToFloat(s, d) && !TryStrToFloat(s, d, InvariantFormatSettings()))
                    ConvertError(value);
                return d;
            }
            if (value.VarType() == varBoolean)
                ConvertError(value);
            d = value.ToDouble();
            if (!std::isfinite(d))
                ConvertError(value);
            return d;
        }
        if (IsDateType(dataType_)) {
            TDateTime dt;
            if (value.IsStr()) {
                const QString s = value.ToString().trimmed();
                if (s.isEmpty())
                    return Null;
                bool ok = dataType_ == ftTime ? TryStrToTime(s, dt) : TryStrToDateTime(s, dt);
                if (!ok)
                    ConvertError(value);
            } else if (value.VarType() == varBoolean) {
                ConvertError(value);
            } else {
                dt = value.ToDateTime();
            }
            if (dataType_ == ftDate)
                dt = DateOf(dt);
            else if (dataType_ == ftTime)
                dt = TimeOf(dt);
            return dt;
        }
        if (dataType_ == ftBoolean) {
            if (value.IsStr()) {
                bool b = false;
                if (value.ToString().trimmed().isEmpty())
                    return Null;
                if (!TextToBool(value.ToString(), b))
                    ConvertError(value);
                return b;
            }
            return value.ToBool();
        }
        if (IsBlobType(dataType_))
            return value.ToString();
    } catch (const EVariantError&) {
        ConvertError(value);
    }
    return value;
}

Variant TField::Value() const
{
    if (validating_)
        return *validating_;
    if (!dataSet_)
        return Null;
    Variant v;
    if (!dataSet_->GetFieldValue(this, v))
        return Null;
    return v;
}

void TField::SetValue(const Variant& value)
{
    if (!dataSet_)
        DatabaseError(Format(QStringLiteral("Field '%s' has no dataset"), {DisplayName()}));
    dataSet_->SetFieldValue(this, value);
}

bool TField::IsNull() const { return Value().IsEmptyOrNull(); }

QString TField::AsString() const
{
    const Variant v = Value();
    if (v.IsEmptyOrNull())
        return QString();
    if (v.VarType() == varBoolean)
        return v.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.VarType() == varDate)
        return dataType_ == ftDate ? DateToStr(v.ToDateTime())
                                   : (dataType_ == ftTime ? TimeToStr(v.ToDateTime()) : DateTimeToStr(v.ToDateTime()));
    return v.ToString();
}

void TField::SetAsString(const QString& value)
{
    if (!IsStringType(dataType_) && !IsBlobType(dataType_) && value.trimmed().isEmpty())
        SetValue(Null);
    else
        SetValue(value);
}

int TField::AsInteger() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? 0 : v.ToInt();
}

qint64 TField::AsLargeInt() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? 0 : v.ToInt64();
}

double TField::AsFloat() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? 0 : v.ToDouble();
}

::Currency TField::AsCurrency() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? ::Currency() : v.ToCurrency();
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? TDateTime() : v.ToDateTime();
}

bool TField::AsBoolean() const
{
    const Variant v = Value();
    return v.IsEmptyOrNull() ? false : v.ToBool();
}

QString TField::GetText(bool displayText) const
{
    const Variant v = Value();
    if (v.IsEmptyOrNull())
        return QString();
    const QString& fmt = displayText || EditFormat.isEmpty() ? DisplayFormat : EditFormat;
    if (IsFloatType(dataType_) || IsBcdType(dataType_) || IsIntType(dataType_)) {
        if (!fmt.isEmpty())
            return fmt.contains(u'%') ? Format(fmt, {v}) : FormatFloat(fmt, v);
        if (dataType_ == ftCurrency && displayText)
            return FloatToStrF(v.ToDouble(), TFloatFormat::ffCurrency, Precision, FormatSettings.CurrencyDecimals);
        if (IsIntType(dataType_))
            return IntToStr(v.ToInt64());
        if (IsBcdType(dataType_))
            return v.ToString();
        return FloatToStr(v.ToDouble());
    }
    if (IsDateType(dataType_) && !fmt.isEmpty() && displayText)
        return FormatDateTime(fmt, v.ToDateTime());
    if (IsBlobType(dataType_) && displayText && dataType_ != ftMemo && dataType_ != ftWideMemo)
        return QStringLiteral("(") + FieldTypeName(dataType_) + QStringLiteral(")");
    return AsString();
}

QString TField::Text() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return GetText(false);
}

QString TField::DisplayText() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return GetText(true);
}

void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

Variant TField::OldValue() const
{
    Variant v;
    if (!dataSet_ || !dataSet_->GetStateFieldValue(dsOldValue, this, v))
        return Null;
    return v;
}

Variant TField::NewValue() const
{
    Variant v;
    if (!dataSet_ || !dataSet_->GetStateFieldValue(dsNewValue, this, v))
        return Variant();
    return v;
}

Variant TField::CurValue() const
{
    Variant v;
    if (!dataSet_ || !dataSet_->GetStateFieldValue(dsCurValue, this, v))
        return Null;
    return v;
}

void TField::SetNewValue(const Variant& value) { SetValue(value); }

void TField::FocusControl()
{
    if (dataSet_)
        dataSet_->DataEvent(deFocusControl, this);
}

// ---------------------------------------------------------------------------------------------------------------
// TFields

TFields::~TFields() { Clear(); }

TField* TFields::operator[](int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return list_[size_t(index)];
}

TField* TFields::FindField(const QString& name) const
{
    for (TField* f : list_)
        if (f->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError(Format(QStringLiteral("Field '%s' not found"), {name}), dataSet_);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    for (TField* f : list_)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

int TFields::IndexOf(const TField* field) const
{
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == field)
            return int(i);
    return -1;
}

void TFields::Add(TField* field) { list_.push_back(field); field->dataSet_ = dataSet_; }

void TFields::Remove(TField* field)
{
    const int i = IndexOf(field);
    if (i >= 0) {
        list_.erase(list_.begin() + i);
        field->dataSet_ = nullptr;
    }
}

void TFields::Clear()
{
    std::vector<TField*> old;
    old.swap(list_);
    for (TField* f : old) {
        f->dataSet_ = nullptr;
        delete f;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TParam / TParams

void TParam::SetValue(const Variant& value)
{
    value_ = value;
    Bound = true;
    if (DataType == ftUnknown) {
        switch (value.VarType()) {
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: DataType = ftInteger; break;
        case varInt64: case varLongWord: case varUInt64: DataType = ftLargeint; break;
        case varSingle: case varDouble: DataType = ftFloat; break;
        case varCurrency: DataType = ftBCD; break;
        case varDecimal: DataType = ftFMTBcd; break;
        case varDate: DataType = ftDateTime; break;
        case varBoolean: DataType = ftBoolean; break;
        case varString: case varUString: case varOleStr: DataType = ftString; break;
        default: break;
        }
    }
}

void TParam::AssignField(const TField* field)
{
    Name = field->FieldName;
    DataType = field->DataType();
    SetValue(field->Value());
}

TParam& TParams::operator[](int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)];
}

const TParam& TParams::operator[](int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)];
}

TParam& TParams::CreateParam(TFieldType dataType, const QString& name, TParamType type)
{
    items_.emplace_back(name, type);
    items_.back().DataType = dataType;
    return items_.back();
}

TParam& TParams::AddParam(const TParam& param)
{
    items_.push_back(param);
    return items_.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : items_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const { return const_cast<TParams*>(this)->FindParam(name); }

TParam& TParams::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p)
        DatabaseError(Format(QStringLiteral("Parameter '%s' not found"), {name}));
    return *p;
}

Variant TParams::ParamValues(const QString& names) const
{
    const QStringList list = SplitFieldNames(names);
    auto valueOf = [this](const QString& n) -> Variant {
        const TParam* p = FindParam(n);
        if (!p)
            DatabaseError(Format(QStringLiteral("Parameter '%s' not found"), {n}));
        return p->Value();
    };
    if (list.size() == 1)
        return valueOf(list[0]);
    Variant result = VarArrayCreate(0, int(list.size()) - 1);
    for (int i = 0; i < list.size(); ++i)
        result[i] = valueOf(list[i]);
    return result;
}

void TParams::SetParamValues(const QString& names, const Variant& values)
{
    const QStringList list = SplitFieldNames(names);
    if (list.size() == 1 && !values.IsArray()) {
        ParamByName(list[0]).SetValue(values);
        return;
    }
    for (int i = 0; i < list.size(); ++i)
        ParamByName(list[i]).SetValue(values.At(values.ArrayLowBound() + i));
}

void TParams::RemoveParam(const QString& name)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->Name.compare(name, Qt::CaseInsensitive) == 0) {
            items_.erase(it);
            return;
        }
}

void TParams::AssignValues(const TParams& other)
{
    for (TParam& p : items_)
        if (const TParam* o = other.FindParam(p.Name)) {
            if (o->Bound || !o->Value().IsEmptyOrNull()) {
                p.SetValue(o->Value());
                p.Bound = o->Bound;
            }
        }
}

QString TParams::ParseSQL(const QString& sql, bool doCreate)
{
    // ":name" outside literals, quoted names and comments; "::" is a cast, not a parameter.
    if (doCreate)
        for (const TSQLNameRef& ref : ScanSQLNames(sql, u':'))
            if (!FindParam(ref.Name))
                CreateParam(ftUnknown, ref.Name, ptInput);
    return sql;
}
