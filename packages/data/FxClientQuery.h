#pragma once
// The read-mostly client query: an in-memory table filled lazily from a forward-only query of a named connection.
// Rows are copied in batches as the user scrolls or searches; once all rows are in, the query is released.
#include "ClientQuery.h"
#include "MemData.h"

class TfxRowSource;

// The in-memory table with a row source (a data set, or the cursor of a query).
class PKG_DATA_EXPORT TfxCustomClientDataSet : public TCustomMemDataSet, public IXTag {
public:
    TfxCustomClientDataSet();
    ~TfxCustomClientDataSet() override;

    // Rows per batch: at least 1 takes that many; otherwise 8192 bytes' worth of source records (at least 8).
    int PacketRecords = -1;
    TDataSetNotifyEvent OnFetchComplete;

    // The data set whose rows this table takes (set while closed); nullptr for none.
    void SetSource(TDataSet* source);
    TDataSet* Source() const { return sourceDataSet_; }
    // Loads every remaining row.
    void FetchAll();
    bool IsFetchComplete() const { return FetchComplete(); }
    // Locate that fetches further batches until a row matches (the loaded rows first).
    bool LocateFetch(const QString& fields, const Variant& values, TLocateOptions options);
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options = 0) override;
    // The number of rows a batch takes now.
    int BatchSize() const;
    bool IsSequenced() const override { return FetchComplete(); }
    // The XML item "tag" carried by the table, made on first use.
    IPtr<IXItem> GetData() override;
    IPtr<IXItem> XTag_GetData() { return GetData(); }
    // References taken on the table do not own it.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

protected:
    // Gives the table a row source for the next open (the source is opened then).
    void SetRowSource(std::unique_ptr<TfxRowSource> source);
    bool HasRowSource() const { return source_ != nullptr; }
    void ReleaseRowSource();
    void OpenData() override;
    bool FetchMore() override;
    bool FetchComplete() const override;
    void InternalClose() override;
    void CreateFields() override;
    void DoAfterOpen() override;
    // Fires OnFetchComplete the first time the open table's source is at its end.
    virtual void CheckFetchComplete();
    bool FetchCompleteNotified() const { return fetchNotified_; }

private:
    int FetchRows(int count);
    std::unique_ptr<TfxRowSource> source_;
    TDataSet* sourceDataSet_ = nullptr;
    std::vector<int> fieldMap_;  // per own column: the source column, -1 for none
    std::vector<Variant> row_;
    int recordSize_ = 0;
    bool defsFromSource_ = false;
    bool hadSource_ = false;
    bool fetchNotified_ = false;
    IPtr<IXItem> tag_;
};

class PKG_DATA_EXPORT TfxClientDataSet : public TfxCustomClientDataSet {
    Q_OBJECT
    Q_PROPERTY(int PacketRecords MEMBER PacketRecords)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(TDataSetNotifyEvent OnFetchComplete MEMBER OnFetchComplete)
public:
    explicit TfxClientDataSet(QObject* AOwner = nullptr);
    ~TfxClientDataSet() override;
};

class PKG_DATA_EXPORT TfxClientQueryLink : public TClientQueryLink {
public:
    using TClientQueryLink::TClientQueryLink;
    ~TfxClientQueryLink() override;
};

class PKG_DATA_EXPORT TfxClientQuery : public TfxClientDataSet {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int DataWait MEMBER DataWait)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString KeyFields MEMBER KeyFields)
public:
    explicit TfxClientQuery(QObject* AOwner = nullptr);
    ~TfxClientQuery() override;

    QString DatabaseName() const;
    // A change beyond letter case needs the query closed.
    void SetDatabaseName(const QString& name);
    void SetDataSource(TDataSource* source);
    int DataWait = 600;
    TParams& Params();
    TParams& Macros();
    QStringList SQL() const;
    QString SQLText() const;
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text);
    QString KeyFields = QStringLiteral("id");
    bool IsPropStored(const QString& name) const override;
    TfxInitSQLEvent OnInitSQL;

    void BeginLoading();
    void Loaded() override;
    void SetActive(bool value) override;

    TParam& ParamByName(const QString& name);
    TParam& MacroByName(const QString& name);
    Variant GetKeyValue() const;
    QString GetSQLText(bool replaceMacros) const;
    // The statement that opens the query, with a dump of the value of every parameter it names.
    TSQLText GetSQLCommand(IPtr<IDump>& params);
    // One row of this query's statement by the value of its key field (the column its field annotation names); with
    // raiseIfEmpty a missing row is an error.
    bool GetRec(const Variant& keyValue, IPtr<IDump>& row, bool raiseIfEmpty);
    // Reads the current row again: its new values, or, when another user deleted it, it leaves the table.
    void RefreshRec();
    // Reads a row by key and appends it.
    void AppendRec(const Variant& keyValue);
    // The open query while rows remain to be fetched; released once all are in.
    IQuery* Query() const { return query_.get(); }
    TfxClientQueryLink* MasterLink() const;

protected:
    virtual void DoInitSQL(QString& sql, IDump* params);
    void DoBeforeOpen() override;
    TDataSource* GetDataSource() const override;
    void OpenCursor() override;
    void InternalClose() override;
    void CheckFetchComplete() override;

private:
    // SQL, parameters, macros, connection name, master and owner links, loading state.
    std::unique_ptr<clientquery_p::TQueryStatement> statement_;
    IPtr<IQuery> query_;
};

// A TfxClientQuery on the connection with the SQL and the values of the list for the parameters the SQL declares,
// opened when asked. The list is freed in any case; a query that fails to open is freed too.
PKG_DATA_EXPORT TfxClientQuery* fxCreateClientQuery(QObject* owner, IDataBase* db, const QString& sql,
                                                    TSQLParamList list, bool open);
