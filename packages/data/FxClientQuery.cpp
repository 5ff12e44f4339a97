#include "FxClientQuery.h"
#include "ClientQuery_p.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "FieldAnnotations.h"
#include "SQLBuilder.h"
#include "SQLParams.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"

#include <climits>

using namespace clientquery_p;

// Where an in-memory table takes its rows from: positioned on a row, read by column, moved forward only.
class TfxRowSource {
public:
    virtual ~TfxRowSource() = default;
    virtual void Open() = 0;  // opened and on the first row
    virtual void GetFieldDefs(TFieldDefs& defs) = 0;
    virtual int IndexOf(const QString& name) = 0;  // -1 when the source has no such column
    virtual bool Eof() = 0;
    virtual void Read(int index, Variant& value) = 0;
    virtual void Next() = 0;
};

namespace {

// The bytes one row of these columns takes in a record buffer: what the batch size is measured against.
int RecordSize(const TFieldDefs& defs)
{
    int size = 0;
    for (const TFieldDef& def : defs) {
        switch (def.DataType) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftFixedWideChar:
        case ftBytes:
        case ftVarBytes:
        case ftGuid: size += def.Size + 1; break;
        case ftSmallint:
        case ftWord:
        case ftBoolean: size += 2; break;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime: size += 4; break;
        case ftBCD:
        case ftFMTBcd: size += 34; break;
        case ftTimeStamp: size += 16; break;
        default: size += 8; break;
        }
    }
    return size;
}

class TDataSetRowSource : public TfxRowSource {
public:
    explicit TDataSetRowSource(TDataSet* dataSet) : dataSet_(dataSet) {}
    void Open() override
    {
        if (!dataSet_->Active())
            dataSet_->Open();
        dataSet_->First();
        fields_.assign(dataSet_->Fields().begin(), dataSet_->Fields().end());
    }
    void GetFieldDefs(TFieldDefs& defs) override
    {
        defs.Clear();
        for (TField* field : fields_)
            if (field->FieldKind == fkData)
                defs.Add(field->FieldName, field->DataType(), field->Size(), field->Required);
    }
    int IndexOf(const QString& name) override
    {
        TField* field = dataSet_->FindField(name);
        return field ? int(std::find(fields_.begin(), fields_.end(), field) - fields_.begin()) : -1;
    }
    bool Eof() override { return dataSet_->Eof(); }
    void Read(int index, Variant& value) override { value = fields_[size_t(index)]->Value(); }
    void Next() override { dataSet_->Next(); }

private:
    TDataSet* dataSet_;
    std::vector<TField*> fields_;
};

class TQueryRowSource : public TfxRowSource {
public:
    explicit TQueryRowSource(IQuery* query) : query_(query) {}
    void Open() override {}
    void GetFieldDefs(TFieldDefs& defs) override
    {
        defs.Clear();
        for (int i = 0; i < query_->get_FieldCount(); ++i)
            defs.Add(query_->get_FieldName(i), query_->get_FieldType(i), query_->get_FieldSize(i));
    }
    int IndexOf(const QString& name) override
    {
        for (int i = 0; i < query_->get_FieldCount(); ++i)
            if (query_->get_FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    bool Eof() override { return query_->Eof(); }
    void Read(int index, Variant& value) override { value = query_->get_FieldValue(index); }
    void Next() override { query_->Next(); }

private:
    IQuery* query_;  // held by the client query
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TfxCustomClientDataSet

TfxCustomClientDataSet::TfxCustomClientDataSet() = default;

TfxCustomClientDataSet::~TfxCustomClientDataSet()
{
    try {
        Close();
    } catch (...) {
    }
}

void TfxCustomClientDataSet::SetSource(TDataSet* source)
{
    CheckInactive();
    sourceDataSet_ = source;
    source_ = source ? std::make_unique<TDataSetRowSource>(source) : nullptr;
}

void TfxCustomClientDataSet::SetRowSource(std::unique_ptr<TfxRowSource> source) { source_ = std::move(source); }

void TfxCustomClientDataSet::ReleaseRowSource()
{
    source_.reset();
    sourceDataSet_ = nullptr;
}

void TfxCustomClientDataSet::OpenData()
{
    fieldMap_.clear();
    fetchNotified_ = false;
    hadSource_ = source_ != nullptr;
    if (!source_) {
        recordSize_ = RecordSize(FieldDefs());
        return;
    }
    source_->Open();
    TFieldDefs sourceDefs;
    source_->GetFieldDefs(sourceDefs);
    if (FieldDefs().Count() == 0 || defsFromSource_) {
        // The source's columns, all of them editable in memory.
        FieldDefs().Assign(sourceDefs);
        for (int i = 0; i < FieldDefs().Count(); ++i)
            FieldDefs()[i].Attributes &= ~faReadonly;
        defsFromSource_ = true;
    }
    recordSize_ = RecordSize(sourceDefs);
    for (const TFieldDef& def : FieldDefs())
        fieldMap_.push_back(source_->IndexOf(def.Name));
    row_.assign(size_t(FieldDefs().Count()), Variant(Null));
}

int TfxCustomClientDataSet::BatchSize() const
{
    if (PacketRecords >= 1)
        return PacketRecords;
    return std::max(8, 8192 / std::max(1, recordSize_));
}

int TfxCustomClientDataSet::FetchRows(int count)
{
    if (!source_ || source_->Eof())
        return 0;
    uint32_t first = ~0u;
    const size_t cols = fieldMap_.size();
    int fetched = 0;
    while (fetched < count && !source_->Eof()) {
        for (size_t c = 0; c < cols; ++c) {
            if (fieldMap_[c] >= 0)
                source_->Read(fieldMap_[c], row_[c]);
            else
                row_[c] = Null;
        }
        const uint32_t row = AddLoadedRow(row_);
        if (first == ~0u)
            first = row;
        source_->Next();
        ++fetched;
    }
    if (fetched)
        RowsLoaded(first);
    return fetched;
}

bool TfxCustomClientDataSet::FetchMore()
{
    const bool added = FetchRows(BatchSize()) > 0;
    CheckFetchComplete();
    return added;
}

bool TfxCustomClientDataSet::FetchComplete() const { return !source_ || source_->Eof(); }

void TfxCustomClientDataSet::FetchAll()
{
    CheckActive();
    if (FetchComplete())
        return;
    ShowSQLWait();
    FetchRows(INT_MAX);
    CheckFetchComplete();
}

void TfxCustomClientDataSet::CheckFetchComplete()
{
    if (fetchNotified_ || !hadSource_ || State() == dsInactive || State() == dsOpening || !FetchComplete())
        return;
    fetchNotified_ = true;
    if (OnFetchComplete)
        OnFetchComplete(this);
}

void TfxCustomClientDataSet::DoAfterOpen()
{
    TCustomMemDataSet::DoAfterOpen();
    CheckFetchComplete();
}

void TfxCustomClientDataSet::InternalClose()
{
    TCustomMemDataSet::InternalClose();
    fieldMap_.clear();
    if (defsFromSource_) {
        FieldDefs().Clear();
        defsFromSource_ = false;
    }
}

void TfxCustomClientDataSet::CreateFields()
{
    TCustomMemDataSet::CreateFields();
    if (DataSet_CreateFieldsProc)
        DataSet_CreateFieldsProc(this);
}

bool TfxCustomClientDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    if (FetchComplete())
        return TCustomMemDataSet::Locate(keyFields, keyValues, options);
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    std::vector<Variant> values(fields.size());
    int row = 0;
    for (;;) {
        const int count = RecordCount();
        for (; row < count; ++row) {
            bool match = false;
            ReadRow(row, [&] {
                for (size_t i = 0; i < fields.size(); ++i)
                    values[i] = fields[i]->Value();
                match = LocateValuesMatch(values, keyValues, options);
            });
            if (match) {
                SetRecNo(row + 1);
                return true;
            }
        }
        if (FetchComplete() || !FetchMore())
            return false;
    }
}

bool TfxCustomClientDataSet::LocateFetch(const QString& fields, const Variant& values, TLocateOptions options)
{
    return Locate(fields, values, options);
}

HRESULT TfxCustomClientDataSet::QueryInterface(const GUID& iid, void** obj)
{
    if (iid == IXTag::IID || iid == IUnknown::IID) {
        *obj = static_cast<IXTag*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

IPtr<IXItem> TfxCustomClientDataSet::GetData()
{
    if (!tag_) {
        GetXItemIntf(tag_);
        tag_->set_Name(QStringLiteral("tag"));
    }
    return tag_;
}

TfxClientDataSet::TfxClientDataSet(QObject* AOwner)
{
    InitComponent(this, AOwner);
}

TfxClientDataSet::~TfxClientDataSet() = default;
TfxClientQueryLink::~TfxClientQueryLink() = default;

// ---------------------------------------------------------------------------------------------------------------
// TfxClientQuery

TfxClientQuery::TfxClientQuery(QObject* AOwner)
    : TfxClientDataSet(AOwner),
      statement_(std::make_unique<TQueryStatement>(this, nullptr, std::make_unique<TfxClientQueryLink>(this, &DataWait)))
{
}

TfxClientQuery::~TfxClientQuery()
{
    try {
        Close();
    } catch (...) {
    }
    statement_->Detach();
}

QString TfxClientQuery::DatabaseName() const { return statement_->DatabaseName(); }

void TfxClientQuery::SetDatabaseName(const QString& name) { statement_->SetDatabaseName(name); }

void TfxClientQuery::SetDataSource(TDataSource* source) { statement_->SetDataSource(source); }

TDataSource* TfxClientQuery::GetDataSource() const { return statement_->DataSource(); }

TParams& TfxClientQuery::Params() { return statement_->Params(); }

TParams& TfxClientQuery::Macros() { return statement_->Macros(); }

QStringList TfxClientQuery::SQL() const { return statement_->SQL(); }

QString TfxClientQuery::SQLText() const { return statement_->SQLText(); }

void TfxClientQuery::SetSQL(const QStringList& lines) { statement_->SetSQL(lines); }

void TfxClientQuery::SetSQLText(const QString& text) { SetSQL(SplitSQLLines(text)); }

void TfxClientQuery::BeginLoading() { statement_->BeginLoading(); }

void TfxClientQuery::Loaded()
{
    if (statement_->Loaded())
        SetActive(true);
}

void TfxClientQuery::SetActive(bool value)
{
    if (statement_->BeforeSetActive(value))
        TfxClientDataSet::SetActive(value);
}

TParam& TfxClientQuery::ParamByName(const QString& name) { return statement_->ParamByName(name); }

TParam& TfxClientQuery::MacroByName(const QString& name) { return statement_->MacroByName(name); }

Variant TfxClientQuery::GetKeyValue() const { return KeyValues(this, KeyFields); }

QString TfxClientQuery::GetSQLText(bool replaceMacros) const { return statement_->GetSQLText(replaceMacros); }

// The link is made a TfxClientQueryLink by the constructor.
TfxClientQueryLink* TfxClientQuery::MasterLink() const
{
    return static_cast<TfxClientQueryLink*>(statement_->Link());
}

bool TfxClientQuery::IsPropStored(const QString& name) const
{
    return name.compare(u"KeyFields", Qt::CaseInsensitive) != 0 ||
           KeyFields.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0;
}

TSQLText TfxClientQuery::GetSQLCommand(IPtr<IDump>& params)
{
    const TSQLText text = statement_->CheckedSQLText();
    params = GetDumpIntf();
    // Every parameter of the text is bound: one never set goes as Null, never as text.
    for (const TSQLNameRef& name : text.Params())
        if (params->IndexOf(name.Name) < 0)
            params->set_ByName(name.Name, Null);
    for (const TParam& param : statement_->Params())
        params->set_ByName(param.Name, param.Value());
    // The owner may change the text: only a changed one is read anew.
    QString sql = text.Text();
    DoInitSQL(sql, params.get());
    if (sql == text.Text())
        return text;
    return sql;
}

bool TfxClientQuery::GetRec(const Variant& keyValue, IPtr<IDump>& row, bool raiseIfEmpty)
{
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(this);
    IPtr<IfxSQLPrData> model = dsPr->get_SQLPrData();
    IPtr<IDump> params;
    const QString command = GetSQLCommand(params);
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(command);
    const QStringList keys = SplitFieldNames(KeyFields);
    if (keys.isEmpty())
        BUG(QStringLiteral("TfxClientQuery.GetRec: KeyFields is empty"));
    for (int i = 0; i < keys.size(); ++i) {
        TSQLFieldInfo info;
        if (!model->FindField(keys[i], info) || info.Origin.isEmpty())
            BUG(QStringLiteral("TfxClientQuery.GetRec: no annotated column for the key field \"%s\""), {keys[i]});
        const Variant value = keys.size() > 1 && keyValue.IsArray() ? keyValue.At(keyValue.ArrayLowBound() + i)
                                                                     : keyValue;
        // The value goes into the text as a literal of its type (texts quoted, quotes doubled).
        builder->get_Filter()->AddFldCond(info.TableAlias, info.Origin, QStringLiteral("="), value);
    }
    QString sql;
    builder->GenerateSQL(false, sql);
    return RunSelectSQL(dsPr->get_DB().get(), sql, params.get(), row, raiseIfEmpty);
}

void TfxClientQuery::RefreshRec()
{
    CheckBrowseMode();
    if (IsEmpty())
        return;
    IPtr<IDump> row;
    if (GetRec(GetKeyValue(), row, false))
        Data_SetRec(this, row.get());
    else
        Delete();
}

void TfxClientQuery::AppendRec(const Variant& keyValue)
{
    IPtr<IDump> row;
    GetRec(keyValue, row, true);
    Append();
    try {
        Data_SetRec(this, row.get());
        if (State() == dsInsert)
            Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TfxClientQuery::DoInitSQL(QString& sql, IDump* params)
{
    if (OnInitSQL) {
        OnInitSQL(nullptr, sql, params);
        CheckFinalSQL(sql);
    }
}

void TfxClientQuery::DoBeforeOpen()
{
    TfxClientDataSet::DoBeforeOpen();
    if (DataSet_BeforeOpenProc)
        DataSet_BeforeOpenProc(this);
}

void TfxClientQuery::OpenCursor()
{
    if (!HasRowSource() && !Created()) {
        IPtr<IDump> params;
        const TSQLText sql = GetSQLCommand(params);
        IPtr<IDataBase> db = statement_->DataBase();
        query_ = db->OpenQueryParams(sql, params.get());
        SetRowSource(std::make_unique<TQueryRowSource>(query_.get()));
    }
    TfxClientDataSet::OpenCursor();
}

void TfxClientQuery::InternalClose()
{
    TfxClientDataSet::InternalClose();
    if (query_) {
        ReleaseRowSource();
        query_.reset();
    }
}

void TfxClientQuery::CheckFetchComplete()
{
    TfxClientDataSet::CheckFetchComplete();
    if (FetchCompleteNotified() && query_) {
        // All rows are in memory: the cursor and its transaction go.
        ReleaseRowSource();
        query_.reset();
    }
}

TfxClientQuery* fxCreateClientQuery(QObject* owner, IDataBase* db, const QString& sql, TSQLParamList list, bool open)
{
    return CreateQuery<TfxClientQuery>(owner, db, sql, std::move(list), open);
}

namespace {
const bool fxClientQueryRegistered = (RegisterClasses<TfxClientDataSet, TfxClientQuery>(), true);
}  // namespace
