#include "ClientQuery.h"
#include "ClientQuery_p.h"
#include "DBClasses.h"
#include "Forms.h"
#include "SQLFmt.h"
#include "SQLNames.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <QHash>

// ---------------------------------------------------------------------------------------------------------------
// Shared text handling

namespace clientquery_p {

QString ReplaceMacros(const TSQLText& text, const TParams& macros)
{
    const std::vector<TSQLNameRef>& names = text.Macros();
    if (names.empty())
        return text.Text();
    const QString& raw = text.Text();
    QString out;
    out.reserve(raw.size());
    qsizetype pos = 0;
    for (const TSQLNameRef& name : names) {
        out += QStringView(raw).mid(pos, name.Position - pos);
        if (const TParam* macro = macros.FindParam(name.Name))
            out += macro->AsString();
        pos = name.Position + name.Length;
    }
    out += QStringView(raw).mid(pos);
    return out;
}

void RebuildNames(TParams& collection, const std::vector<TSQLNameRef>& names, TFieldType dataType)
{
    TParams fresh;
    for (const TSQLNameRef& name : names)
        if (!fresh.FindParam(name.Name))
            fresh.CreateParam(dataType, name.Name, ptInput);
    fresh.AssignValues(collection);
    collection.Assign(fresh);
}

void AddMissingNames(TParams& collection, const TSQLText& text)
{
    for (const TSQLNameRef& name : text.Params())
        if (!collection.FindParam(name.Name))
            collection.CreateParam(ftUnknown, name.Name, ptInput);
}

void CheckFinalSQL(const TSQLText& sql)
{
    sql.Check();
    if (!sql.Macros().empty()) {
        const TSQLNameRef& macro = sql.Macros().front();
        sql.Fail(macro.Position, QStringLiteral("неизвестный макрос %") + macro.Name);
    }
}

void TakeMasterValues(TDataSet* master, TParams& params)
{
    for (TParam& param : params) {
        if (param.Bound)
            continue;
        TField* field = master->FindField(param.Name);
        if (!field)
            DIE(QStringLiteral("Нет поля с именем \"%s\""), {param.Name});
        param.SetValue(field->Value());
        if (param.DataType == ftUnknown)
            param.DataType = field->DataType();
        param.Bound = false;
    }
}

IPtr<IDataBase> NamedDataBase(const QString& name)
{
    return DBSession()->GetDataBase(name);
}

Variant KeyValues(const TDataSet* dataSet, const QString& keyFields)
{
    const QStringList names = SplitFieldNames(keyFields);
    if (names.isEmpty())
        return Variant();
    if (names.size() == 1)
        return dataSet->FieldByName(names.front())->Value();
    Variant result = Variant::Array(0, int(names.size()) - 1);
    for (int i = 0; i < names.size(); ++i)
        result[i] = dataSet->FieldByName(names[i])->Value();
    return result;
}

void ReopenDataSet(TDataSet* dataSet, bool keepPosition)
{
    WithControlsDisabled(dataSet, [&] {
        TBookmark bookmark;
        if (keepPosition && dataSet->Active() && !dataSet->IsEmpty())
            bookmark = dataSet->Bookmark();
        dataSet->Close();
        dataSet->Open();
        if (!bookmark.isEmpty())
            dataSet->GotoBookmark(bookmark);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// TQueryStatement

TQueryStatement::TQueryStatement(TDataSet* dataSet, TParams* params, std::unique_ptr<TClientQueryLink> link)
    : dataSet_(dataSet), params_(params ? params : &ownParams_), link_(std::move(link))
{
}

TQueryStatement::~TQueryStatement() = default;

void TQueryStatement::Detach()
{
    link_->SetDataSource(nullptr);
}

void TQueryStatement::SetDatabaseName(const QString& name)
{
    if (name.compare(databaseName_, Qt::CaseInsensitive) != 0)
        dataSet_->CheckInactive();
    databaseName_ = name;
}

IPtr<IDataBase> TQueryStatement::DataBase() const { return NamedDataBase(databaseName_); }

void TQueryStatement::SetSQL(const QStringList& lines)
{
    dataSet_->Close();
    sql_ = lines;
    text_ = TSQLText(lines.join(u'\n'));
    RebuildNames(macros_, text_.Macros(), ftString);
    replaced_ = text_.Macros().empty() ? text_ : TSQLText(ReplaceMacros(text_, macros_));
    RebuildNames(*params_, replaced_.Params(), ftUnknown);
}

TParam& TQueryStatement::ParamByName(const QString& name)
{
    if (TParam* param = params_->FindParam(name))
        return *param;
    DatabaseError(Format(QStringLiteral("Parameter '%s' not found"), {name}), dataSet_);
}

TParam& TQueryStatement::MacroByName(const QString& name)
{
    if (TParam* macro = macros_.FindParam(name))
        return *macro;
    DatabaseError(Format(QStringLiteral("Macro '%s' not found"), {name}), dataSet_);
}

QString TQueryStatement::GetSQLText(bool replaceMacros) const
{
    return replaceMacros ? ReplaceMacros(text_, macros_) : text_.Text();
}

TSQLText TQueryStatement::CheckedSQLText() const
{
    if (text_.Macros().empty()) {
        replaced_ = text_;
    } else {
        QString text = ReplaceMacros(text_, macros_);
        if (text != replaced_.Text())
            replaced_ = TSQLText(text);
    }
    if (!replaced_.Fault().isEmpty()) {
        // A fault inside a macro's value names the macro.
        const qsizetype at = replaced_.FaultAt();
        qsizetype shift = 0;
        for (const TSQLNameRef& name : text_.Macros()) {
            const TParam* macro = macros_.FindParam(name.Name);
            const qsizetype size = macro ? macro->AsString().size() : 0;
            const qsizetype start = name.Position + shift;
            if (at >= start && at < start + size)
                replaced_.Fail(at, replaced_.Fault() + QStringLiteral(" в значении макроса %") + name.Name);
            shift += size - name.Length;
        }
    }
    CheckFinalSQL(replaced_);
    return replaced_;
}

void TQueryStatement::SetDataSource(TDataSource* source)
{
    if (source && source->IsLinkedTo(dataSet_))
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"), dataSet_);
    link_->SetDataSource(source);
}

TDataSource* TQueryStatement::DataSource() const { return link_->DataSource(); }

bool TQueryStatement::Loaded()
{
    loading_ = false;
    const bool open = openOnLoaded_;
    openOnLoaded_ = false;
    return open;
}

bool TQueryStatement::BeforeSetActive(bool value)
{
    if (loading_ || IsLoading(dataSet_)) {
        openOnLoaded_ = value;
        return false;
    }
    if (value && !dataSet_->Active()) {
        if (TDataSet* master = link_->DataSet()) {
            if (!master->Active())
                DatabaseError(QStringLiteral("Cannot open detail table with master closed"), dataSet_);
            TakeMasterValues(master, *params_);
        }
    }
    return true;
}

}  // namespace clientquery_p

using namespace clientquery_p;

namespace {

const QString SUpdateFailed = QStringLiteral(
    "Ошибка обновления данных.\r\rДанные отсутсвуют в базе данных (возможно удалены другим пользователем).");

// Rows and marks of a delta that only the in-memory data set itself can reach: the event handler of a change sees
// every unchanged field of a modified row with its old value as the new one.
struct DeltaAccess : TCustomMemDataSet {
    static void MarkUnchangedAsNew(TCustomMemDataSet& delta)
    {
        auto infoOf = &DeltaAccess::deltaInfo_;
        auto currentRow = &DeltaAccess::CurrentRow;
        auto& info = delta.*infoOf;
        const uint32_t row = (delta.*currentRow)();
        if (row >= info.size())
            return;
        auto& changed = info[row].changed;
        for (TField* field : delta.Fields()) {
            const int col = field->FieldNo() - 1;
            if (col < 0 || size_t(col) >= changed.size() || field->ReadOnly || field->IsBlob())
                continue;
            changed[size_t(col)] = true;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TClientQueryLink

TClientQueryLink::TClientQueryLink(TDataSet* detail, const int* dataWait) : detail_(detail), dataWait_(dataWait) {}

TClientQueryLink::~TClientQueryLink() = default;

bool TClientQueryLink::RefreshPending() const { return timer_ && timer_->isActive(); }

void TClientQueryLink::ActiveChanged() { RefreshDetail(false); }

void TClientQueryLink::RecordChanged(TField* field)
{
    if (!field)
        RefreshDetail(true);
}

void TClientQueryLink::CheckBrowseMode()
{
    if (detail_->Active())
        detail_->CheckBrowseMode();
}

void TClientQueryLink::RefreshDetail(bool delayed)
{
    if (timer_)
        timer_->stop();
    if (!detail_->Active())
        return;
    TDataSet* master = DataSet();
    if (!master || !master->Active() || master->State() == dsSetKey)
        return;
    if (delayed && *dataWait_ > 0) {
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setSingleShot(true);
            QObject::connect(timer_.get(), &QTimer::timeout, [this] {
                try {
                    ReopenDetail();
                } catch (const std::exception& e) {
                    HandleException(e);
                }
            });
        }
        timer_->start(*dataWait_);
        return;
    }
    ReopenDetail();
}

void TClientQueryLink::ReopenDetail()
{
    ReopenDataSet(detail_, false);
}

// ---------------------------------------------------------------------------------------------------------------
// TClientUpdateObject

TClientUpdateObject::TClientUpdateObject(QObject* AOwner)
{
    InitComponent(this, AOwner);
}

TClientUpdateObject::~TClientUpdateObject() = default;

bool TClientUpdateObject::KeyFieldsStored() const
{
    return KeyFields.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0;
}

bool TClientUpdateObject::IsPropStored(const QString& name) const
{
    return name.compare(u"KeyFields", Qt::CaseInsensitive) != 0 || KeyFieldsStored();
}

// The generated statement depends on the values only through which of them are Empty, Null or set and which equal
// their old value, so the text made for one such pattern serves every row that shows it.
struct TClientUpdateObject::Cache {
    QString table, keys;
    QStringList updateFields;
    QString fields;          // updateFields joined by ';'
    QStringList names;       // value names of the rows, in dump order
    std::vector<int> twins;  // per value: the index of its "OLD_" value, -1 for none
    QString fieldList;       // the fields written (every new value when UpdateFields is empty)
    // Per field: its old value matters even when the field did not change (a key, or specifications that name old
    // values themselves); the statement reads the old value of any other field only to compare it with a new one.
    std::vector<bool> oldAlways;
    IPtr<IDump> values;        // the names of row; its values are filled in when a statement is generated
    std::vector<Variant> row;  // the values of the row being written, in dump order
    // A statement with the values it names, in the order it names them, so binding finds each at its place.
    struct Statement {
        TSQLText sql;  // empty: nothing to write
        std::vector<int> sources;
        IPtr<IDump> params;
    };
    QHash<QByteArray, Statement> statements;  // by pattern
    QByteArray pattern;
    // The statement of the last pattern: rows of one kind follow each other.
    QByteArray lastPattern;
    Statement* last = nullptr;

    void Reset(const QString& t, const QString& k, const QStringList& f)
    {
        table = t;
        keys = k;
        updateFields = f;
        fields = f.join(u';');
        names.clear();
        statements.clear();
        last = nullptr;
    }
    void Define(const QStringList& valueNames, TDataSet* dataSet)
    {
        names = valueNames;
        statements.clear();
        last = nullptr;
        values = GetDumpIntf();
        for (const QString& name : names)
            values->set_ByName(name, Variant());
        row.assign(size_t(names.size()), Variant());
        twins.assign(size_t(names.size()), -1);
        for (int i = 0; i < names.size(); ++i)
            twins[size_t(i)] = values->IndexOf(QStringLiteral("old_") + names[i]);
        if (fields.trimmed().isEmpty()) {
            QStringList list;
            for (const QString& name : names)
                if (!name.startsWith(QStringLiteral("old_"), Qt::CaseInsensitive))
                    list << name;
            fieldList = list.join(u';');
        } else {
            fieldList = fields;
        }
        const bool specsNameOld = fields.contains(QStringLiteral("old_"), Qt::CaseInsensitive);
        const QStringList keyList = SplitFieldNames(keys);
        oldAlways.clear();
        for (TField* field : dataSet->Fields())
            oldAlways.push_back(specsNameOld || keyList.contains(field->FieldName, Qt::CaseInsensitive));
    }
    const QByteArray& Pattern(TUpdateKind kind)
    {
        const int n = int(names.size());
        pattern.resize(n + 1);
        pattern[0] = char(kind);
        for (int i = 0; i < n; ++i) {
            const Variant& v = row[size_t(i)];
            char code = v.IsEmpty() ? 0 : (VarIsNull(v) ? 1 : 2);
            const int twin = twins[size_t(i)];
            // An unassigned value equals only an unassigned one: no need for the full comparison.
            if (twin >= 0 && (code == 0 ? row[size_t(twin)].IsEmpty() : SQLSameValue(v, row[size_t(twin)])))
                code |= 4;
            pattern[i + 1] = code;
        }
        return pattern;
    }
};

int TClientUpdateObject::ExecSQL(IDataBase* db, TUpdateKind kind, bool checkRows, bool withOld, TDataSet* dataSet)
{
    if (TableName.trimmed().isEmpty())
        DIE(QStringLiteral("TClientUpdateObject: property TableName has no value"));
    if (KeyFields.trimmed().isEmpty())
        DIE(QStringLiteral("TClientUpdateObject: property KeyFields has no value"));
    if (!cache_)
        cache_ = std::make_unique<Cache>();
    Cache& cache = *cache_;
    if (cache.table != TableName || cache.keys != KeyFields || cache.updateFields != UpdateFields)
        cache.Reset(TableName, KeyFields, UpdateFields);
    // The value names: every field with its new value and, with withOld, "OLD_" + name with the old one.
    const int step = withOld ? 2 : 1;
    bool same = cache.names.size() == dataSet->FieldCount() * step;
    for (int i = 0; same && i < dataSet->FieldCount(); ++i)
        same = cache.names[i * step] == dataSet->Fields()[i]->FieldName;
    if (!same) {
        QStringList names;
        for (TField* field : dataSet->Fields()) {
            names << field->FieldName;
            if (withOld)
                names << QStringLiteral("OLD_") + field->FieldName;
        }
        cache.Define(names, dataSet);
    }
    IDump* values = cache.values.get();
    size_t index = 0;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()[i];
        Variant& value = cache.row[index++];
        value = field->NewValue();
        if (withOld) {
            Variant& old = cache.row[index++];
            if (value.IsEmpty() && !cache.oldAlways[size_t(i)])
                old.Clear();
            else
                old = field->OldValue();
        }
    }
    const QByteArray& pattern = cache.Pattern(kind);
    const bool again = cache.last && cache.lastPattern == pattern;
    auto it = again ? cache.statements.end() : cache.statements.find(pattern);
    if (!again && it == cache.statements.end()) {
        for (size_t i = 0; i < cache.row.size(); ++i)
            values->set_Value(int(i), cache.row[i]);
        Cache::Statement statement;
        QString sql;
        if (TfxSQLFmt::GenUpdateSQL(int(kind), TableName, cache.fieldList, KeyFields, values, sql)) {
            statement.sql = TSQLText(sql);
            statement.params = GetDumpIntf();
            for (const TSQLNameRef& name : statement.sql.Params()) {
                if (statement.params->IndexOf(name.Name) >= 0)
                    continue;
                statement.params->set_ByName(name.Name, Variant());
                statement.sources.push_back(values->IndexOf(name.Name));
            }
        }
        it = cache.statements.insert(pattern, statement);
    }
    if (!again) {
        cache.lastPattern = pattern;
        cache.last = &it.value();  // values of a QHash stay in place until the next insert or clear
    }
    Cache::Statement& statement = *cache.last;
    if (statement.sql.IsEmpty())
        return 0;
    for (size_t i = 0; i < statement.sources.size(); ++i) {
        const int source = statement.sources[i];
        statement.params->set_Value(int(i), source >= 0 ? cache.row[size_t(source)] : Variant(Null));
    }
    const int rows = db->ExecSQL(statement.sql, statement.params.get());
    if (checkRows && rows != 1)
        DatabaseError(SUpdateFailed);
    return rows;
}

// ---------------------------------------------------------------------------------------------------------------
// TClientQuery

// Field names in sorted order pointing to the fields; rebuilt on the next lookup after the field list changed.
struct TClientQuery::FieldsIndex {
    std::vector<std::pair<QString, TField*>> items;
    bool outdated = true;
};

TClientQuery::TClientQuery(QObject* AOwner)
    : TClientDataSet(AOwner),
      statement_(
          std::make_unique<TQueryStatement>(this, &Params(), std::make_unique<TClientQueryLink>(this, &DataWait))),
      fieldsIndex_(std::make_unique<FieldsIndex>())
{
}

TClientQuery::~TClientQuery()
{
    try {
        Close();
    } catch (...) {
    }
    statement_->Detach();
}

QString TClientQuery::DatabaseName() const { return statement_->DatabaseName(); }

void TClientQuery::SetDatabaseName(const QString& name) { statement_->SetDatabaseName(name); }

void TClientQuery::SetDataSource(TDataSource* source) { statement_->SetDataSource(source); }

TDataSource* TClientQuery::GetDataSource() const { return statement_->DataSource(); }

QStringList TClientQuery::SQL() const { return statement_->SQL(); }

QString TClientQuery::SQLText() const { return statement_->SQLText(); }

void TClientQuery::SetSQL(const QStringList& lines) { statement_->SetSQL(lines); }

void TClientQuery::SetSQLText(const QString& text) { SetSQL(SplitSQLLines(text)); }

TParams& TClientQuery::Macros() { return statement_->Macros(); }

TClientQueryLink* TClientQuery::MasterLink() const { return statement_->Link(); }

bool TClientQuery::KeyFieldsStored() const
{
    return KeyFields.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0;
}

bool TClientQuery::IsPropStored(const QString& name) const
{
    // The command text is made from the SQL at each open.
    if (name.compare(u"CommandText", Qt::CaseInsensitive) == 0)
        return false;
    return name.compare(u"KeyFields", Qt::CaseInsensitive) != 0 || KeyFieldsStored();
}

void TClientQuery::SetLogChanges(bool value)
{
    logChanges_ = value;
    TClientDataSet::SetLogChanges(value);
}

void TClientQuery::BeginLoading() { statement_->BeginLoading(); }

void TClientQuery::Loaded()
{
    if (statement_->Loaded())
        SetActive(true);
}

TParam& TClientQuery::ParamByName(const QString& name) { return statement_->ParamByName(name); }

TParam& TClientQuery::MacroByName(const QString& name) { return statement_->MacroByName(name); }

HRESULT TClientQuery::QueryInterface(const GUID& iid, void** obj)
{
    if (iid == IfxFieldsIndex::IID || iid == IUnknown::IID)
        *obj = static_cast<IfxFieldsIndex*>(this);
    else if (iid == IXTag::IID)
        *obj = static_cast<IXTag*>(this);
    else {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

IPtr<IXItem> TClientQuery::GetData()
{
    if (!tag_) {
        GetXItemIntf(tag_);
        tag_->set_Name(QStringLiteral("tag"));
    }
    return tag_;
}

TField* TClientQuery::FindField(const QString& name, bool mustExist)
{
    FieldsIndex& index = *fieldsIndex_;
    if (index.outdated) {
        index.items.clear();
        for (TField* field : Fields())
            index.items.emplace_back(field->FieldName.toUpper(), field);
        std::stable_sort(index.items.begin(), index.items.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        index.outdated = false;
    }
    const QString key = name.toUpper();
    auto it = std::lower_bound(index.items.begin(), index.items.end(), key,
                               [](const auto& item, const QString& k) { return item.first < k; });
    if (it != index.items.end() && it->first == key)
        return it->second;
    if (mustExist)
        FieldNotFoundError(name);
    return nullptr;
}

void TClientQuery::DataEvent(TDataEvent event, TField* field)
{
    if (event == deFieldListChange || event == deLayoutChange)
        fieldsIndex_->outdated = true;
    TClientDataSet::DataEvent(event, field);
}

void TClientQuery::Reopen(bool keepPosition) { ReopenDataSet(this, keepPosition); }

QString TClientQuery::GetSQLText(bool replaceMacros) const { return statement_->GetSQLText(replaceMacros); }

void TClientQuery::SetActive(bool value)
{
    if (statement_->BeforeSetActive(value))
        TClientDataSet::SetActive(value);
}

void TClientQuery::DoBeforeOpen()
{
    TClientDataSet::DoBeforeOpen();
    if (DataSet_BeforeOpenProc)
        DataSet_BeforeOpenProc(this);
}

void TClientQuery::OpenCursor()
{
    if (!Provider) {
        const TSQLText text = statement_->CheckedSQLText();
        AddMissingNames(Params(), text);
        IPtr<IDataBase> db = statement_->DataBase();
        providerInfo_ = db->GetProvider();
        CommandText = text;
        Provider = providerInfo_->get_DataProvider();
    }
    fieldsIndex_->outdated = true;
    TClientDataSet::OpenCursor();
    TClientDataSet::SetLogChanges(logChanges_);
}

void TClientQuery::OpenData()
{
    TClientDataSet::OpenData();
    // Every column can be edited here: what is written back is decided by the update fields.
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        TFieldDef& def = FieldDefs()[i];
        if (def.InternalCalcField) {
            def.InternalCalcField = false;
            def.Attributes &= ~faReadonly;
        }
    }
}

void TClientQuery::CreateFields()
{
    TClientDataSet::CreateFields();
    if (DataSet_CreateFieldsProc)
        DataSet_CreateFieldsProc(this);
}

void TClientQuery::CloseCursor()
{
    TClientDataSet::CloseCursor();
    fieldsIndex_->outdated = true;
    Provider.reset();
    providerInfo_.reset();
}

Variant TClientQuery::GetKeyValue() const { return KeyValues(this, KeyFields); }

TClientUpdateObject* TClientQuery::GetUpdateObject()
{
    if (!updateObject_)
        updateObject_ = std::make_unique<TClientUpdateObject>(this);
    updateObject_->TableName = TableName;
    updateObject_->KeyFields = KeyFields;
    updateObject_->UpdateFields = UpdateFields;
    return updateObject_.get();
}

void TClientQuery::Apply(TUpdateKind kind, TClientDataSet& delta, bool checkRows)
{
    IPtr<IDataBase> db = statement_->DataBase();
    GetUpdateObject()->ExecSQL(db.get(), kind, checkRows, true, &delta);
}

int TClientQuery::ApplyUpdates(int maxErrors)
{
    if (!SkipReconcile)
        return TClientDataSet::ApplyUpdates(maxErrors);
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    IPtr<IDataBase> db = statement_->DataBase();
    const bool started = !db->InTransaction();
    if (started)
        db->StartTransaction(1);
    try {
        ApplyDelta(db.get());
        if (started)
            db->Commit(1);
    } catch (...) {
        if (started) {
            try {
                db->Rollback(1);
            } catch (...) {
            }
        }
        throw;
    }
    return 0;
}

void TClientQuery::ApplyDelta(IDataBase* db)
{
    std::unique_ptr<TClientDataSet> delta = Delta();
    TClientUpdateObject* updater = GetUpdateObject();
    delta->DisableControls();  // nothing shows the delta
    delta->First();
    while (!delta->Eof()) {
        const TUpdateStatus status = delta->UpdateStatus();
        if (status != usUnmodified) {
            const TUpdateKind kind =
                status == usInserted ? ukInsert : (status == usDeleted ? ukDelete : ukModify);
            bool applied = false;
            if (OnUpdateRecord) {
                // The handler may move the delta: the walk goes on from the row it was given.
                const TBookmark bookmark = delta->Bookmark();
                if (kind == ukModify)
                    DeltaAccess::MarkUnchangedAsNew(*delta);
                OnUpdateRecord(this, *delta, kind, applied);
                delta->GotoBookmark(bookmark);
            }
            if (!applied)
                updater->ExecSQL(db, kind, true, true, delta.get());
        }
        delta->Next();
    }

}

// ---------------------------------------------------------------------------------------------------------------

bool TELField::Click()
{
    if (!field_)
        return false;
    field_->FocusControl();
    return true;
}

void ELField(TField* field, IPtr<IfxErrLink>& link)
{
    link = make_intf<TELField, IfxErrLink>(field);
}

TClientQuery* CreateClientQuery(QObject* owner, IDataBase* db, const QString& sql, TSQLParamList list, bool open)
{
    return CreateQuery<TClientQuery>(owner, db, sql, std::move(list), open);
}

TClientQuery* CreateClientQuery(IDataBase* db, const QString& sql, TSQLParamList list, bool open)
{
    return CreateQuery<TClientQuery>(nullptr, db, sql, std::move(list), open);
}

namespace {
const bool clientQueryRegistered = (RegisterClasses<TClientQuery, TClientUpdateObject>(), true);
}  // namespace
