#pragma once
// Client queries: TClientQuery is a client data set that carries SQL with %NAME macros and :name parameters, reads
// its rows through the provider of a named connection, follows a master data set, and writes its change log back with
// statements it generates itself (TClientUpdateObject). The creation routines build one from a parameter list.
#include "DBIntf.h"
#include "DBClient.h"
#include "AppIntf.h"
#include "DataSetHelpers.h"
#include "SQLParams.h"
#include "XIntf.h"

#include <QStringList>

#include <memory>

class QObject;
class QTimer;
class TClientQuery;
namespace clientquery_p {
class TQueryStatement;
}

// The master link of a client query: when the master opens, closes or moves to another row, the open detail reads
// its rows again, at once or DataWait milliseconds after the last move.
class PKG_DATA_EXPORT TClientQueryLink : public TDataLink {
public:
    // dataWait is read at each refresh (the detail's property).
    TClientQueryLink(TDataSet* detail, const int* dataWait);
    ~TClientQueryLink() override;
    TDataSet* GetDetailDataSet() const { return detail_; }
    // True while a delayed refresh is pending.
    bool RefreshPending() const;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void RecordChanged(TField* field) override;

private:
    void RefreshDetail(bool delayed);
    void ReopenDetail();
    TDataSet* detail_;
    const int* dataWait_;
    std::unique_ptr<QTimer> timer_;
};

// Writes one change of a delta back to TableName with statements generated from UpdateFields (field
// specifications, one a line), the row found by the old values of KeyFields. Its query owns it.
class PKG_DATA_EXPORT TClientUpdateObject : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString KeyFields MEMBER KeyFields)
    Q_PROPERTY(QStringList UpdateFields MEMBER UpdateFields)
public:
    explicit TClientUpdateObject(QObject* AOwner = nullptr);
    ~TClientUpdateObject() override;
    QString TableName;
    QString KeyFields = QStringLiteral("id");
    QStringList UpdateFields;
    bool KeyFieldsStored() const;
    bool IsPropStored(const QString& name) const override;
    // The number of rows the statement affected (0 when nothing was to be written). With checkRows a statement that
    // touched no row or several is an error.
    int ExecSQL(IDataBase* db, TUpdateKind kind, bool checkRows, bool withOld, TDataSet* dataSet);

private:
    // Rows of one delta share their value names and, mostly, their statement: both are kept between calls.
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// (Sender, DeltaDS, UpdateKind, Applied)
FX_EVENT(TClientUpdateRecordEvent, TClientQuery*, TClientDataSet&, TUpdateKind, bool&)

// The data set answers its interfaces for its own life: references taken on it do not own it.
class PKG_DATA_EXPORT TClientQuery : public TClientDataSet, public IfxFieldsIndex, public IXTag {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int DataWait MEMBER DataWait)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString KeyFields MEMBER KeyFields)
    Q_PROPERTY(QStringList UpdateFields MEMBER UpdateFields)
    Q_PROPERTY(bool LogChanges READ LogChanges WRITE SetLogChanges)
    Q_PROPERTY(bool SkipReconcile MEMBER SkipReconcile)
    Q_PROPERTY(TClientUpdateRecordEvent OnUpdateRecord MEMBER OnUpdateRecord)
public:
    explicit TClientQuery(QObject* AOwner = nullptr);
    ~TClientQuery() override;

    QString DatabaseName() const;
    // A change beyond letter case needs the query closed.
    void SetDatabaseName(const QString& name);
    // The master; a link that would lead back to this query is refused.
    void SetDataSource(TDataSource* source);
    int DataWait = 600;
    QStringList SQL() const;
    QString SQLText() const;
    // Any change closes the query and rebuilds its macros and parameters (values of names that stay are kept).
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text);
    TParams& Macros();
    QString TableName;
    QString KeyFields = QStringLiteral("id");
    bool KeyFieldsStored() const;
    bool IsPropStored(const QString& name) const override;
    QStringList UpdateFields;
    bool SkipReconcile = true;
    TClientUpdateRecordEvent OnUpdateRecord;
    // Kept while the data set is closed and applied again after each open.
    void SetLogChanges(bool value);
    bool LogChanges() const { return logChanges_; }

    // Component loading (a resource being read, or BeginLoading): an open requested meanwhile waits for Loaded.
    void BeginLoading();
    void Loaded() override;

    TParam& ParamByName(const QString& name);
    TParam& MacroByName(const QString& name);
    // The field by name through a sorted index of the fields; with mustExist a missing field is an error.
    TField* FindField(const QString& name, bool mustExist) override;
    using TDataSet::FindField;
    // The XML item "tag" carried by the query, made on first use.
    IPtr<IXItem> GetData() override;
    IPtr<IXItem> XTag_GetData() { return GetData(); }

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    // Closes and opens again with controls disabled, back on the current row when keepPosition.
    void Reopen(bool keepPosition);
    // The SQL with its macros replaced by their texts.
    QString GetSQLText(bool replaceMacros) const;

    void SetActive(bool value) override;
    int ApplyUpdates(int maxErrors) override;
    void Apply(TUpdateKind kind, TClientDataSet& delta, bool checkRows);
    Variant GetKeyValue() const;
    TClientUpdateObject* GetUpdateObject();
    QStringList GetUpdateFields() const { return UpdateFields; }
    TClientQueryLink* MasterLink() const;
    void DataEvent(TDataEvent event, TField* field = nullptr) override;

protected:
    void DoBeforeOpen() override;
    TDataSource* GetDataSource() const override;
    void OpenCursor() override;
    void CloseCursor() override;
    void OpenData() override;
    void CreateFields() override;

private:
    void ApplyDelta(IDataBase* db);
    // SQL, macros, connection name, master and owner links, loading state (the parameters are the data set's own).
    std::unique_ptr<clientquery_p::TQueryStatement> statement_;
    IPtr<IProviderInfo> providerInfo_;
    std::unique_ptr<TClientUpdateObject> updateObject_;
    struct FieldsIndex;
    std::unique_ptr<FieldsIndex> fieldsIndex_;
    IPtr<IXItem> tag_;
    bool logChanges_ = true;
};

// Creates a client query on the connection with the SQL, gives the parameters that the SQL declares their values from
// the list and opens it when asked. The list is freed in any case; a query that fails to open is freed too. With an
// owner the query is one of its components and goes when the owner goes.
PKG_DATA_EXPORT TClientQuery* CreateClientQuery(QObject* owner, IDataBase* db, const QString& sql, TSQLParamList list,
                                                 bool open);
PKG_DATA_EXPORT TClientQuery* CreateClientQuery(IDataBase* db, const QString& sql, TSQLParamList list, bool open);

// The error link to a field: focusing it focuses the control that shows the field.
class PKG_DATA_EXPORT TELField : public Implements<TInterfacedObject, IfxErrLink> {
public:
    explicit TELField(TField* field) : field_(field) {}
    bool Click() override;

private:
    TField* field_;
};
PKG_DATA_EXPORT void ELField(TField* field, IPtr<IfxErrLink>& link);
