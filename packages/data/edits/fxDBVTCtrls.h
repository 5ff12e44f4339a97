#pragma once
// The virtual tree over a SELECT text: every node carries all columns of its row. It loads the whole tree in one
// query, or, in query mode, one level ahead of what is shown with SELECT texts derived from the designer's text. Nodes
// can be marked by key and the tree then shows only the marked nodes with their ancestors (filter mode); the check
// boxes read and write as lists of integer identities.
#include "DBIntf.h"
#include "FxVTCtrls.h"
#include "pkg_data_global.h"

class TfxDBVTRows;

// What each node carries: its row's values in column-list order and its flags.
struct TfxDBVTKeyData {
    Variant Values;
    int Flags = 0;  // bit 0: children loaded; bit 1: marked
};

FX_EVENT(TfxDBVirtualTreeLoadNodeEvent, QObject*, PVirtualNode, TDataSet*, bool&)

class PKG_DATA_EXPORT TfxCustomDBVirtualTree : public TfxVirtualTree {
    Q_OBJECT
public:
    explicit TfxCustomDBVirtualTree(QObject* AOwner = nullptr);
    ~TfxCustomDBVirtualTree() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close();
    void Reopen();
    void Reopen(const Variant& key);
    bool QueryMode = false;
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& value);
    QStringList SQL;
    QString KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& value);
    QString ParentKeyFields() const { return parentKeyFields_; }
    void SetParentKeyFields(const QString& value);
    Variant RootValue() const { return rootValue_; }
    void SetRootValue(const Variant& value);
    QString RootValueFields;
    bool RootVisible() const { return rootVisible_; }
    void SetRootVisible(bool value);
    bool IsPropStored(const QString& name) const override;

    IPtr<IDataBase> DB() const;
    Variant NodeValue(PVirtualNode node, const QString& names);
    void SetNodeValue(PVirtualNode node, const QString& names, const Variant& value);
    Variant NodeKey(PVirtualNode node) { return NodeValue(node, keyFields_); }
    Variant NodeParentKey(PVirtualNode node) { return NodeValue(node, parentKeyFields_); }
    QString NodeText(PVirtualNode node);
    Variant KeyValue();
    void SetKeyValue(const Variant& key);
    bool FindNode(PVirtualNode start, const Variant& key, bool visibleOnly, PVirtualNode& node);
    PVirtualNode GetNodeByKey(const Variant& key);
    bool GetChecksIDs(IPtr<IfxIDList>& ids, const QString& column);
    void SetChecksIDs(IfxIDList* ids, const QString& column);
    bool NodeFiltered(PVirtualNode node);
    void SetNodeFiltered(PVirtualNode node, bool value);
    void SetKeyFiltered(const Variant& key, bool value);
    void SetKeyFiltered2(const QList<Variant>& keys, bool value);
    void SetKeyFiltered3(TDataSet* dataSet, const QString& columns, bool value);
    bool FilterMode() const { return filterMode_; }
    void SetFilterMode(bool value);
    // The text of one generated query: 2 the row of a key, 3 its children, 4 its grandchildren.
    virtual QString GenerateSQL(int kind, const Variant& key);
    virtual QString GetSQLText() const { return SQL.join(QStringLiteral("\r")); }
    QString Columns() const { return columns_.join(u';'); }
    int QueryCount() const { return queryCount_; }

    TfxInitSQLEvent OnInitSQL;
    TNotifyEvent OnAfterOpen;
    TfxDBVirtualTreeLoadNodeEvent OnLoadNode;

protected:
    void DoFreeNode(PVirtualNode node) override;
    void DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text) override;
    void DoPaintText(PVirtualNode node, TCanvas* canvas, int column, TVSTTextType type) override;
    quint32 DoInitChildren(PVirtualNode node) override;

private:
    TfxDBVTKeyData* Data(PVirtualNode node, bool create);
    void CheckInactive(const char* what) const;
    void ParseSQL();
    int ColumnIndex(const QString& name) const;
    IPtr<IQuery> DoCreateTreeQuery(const QString& sql);
    Variant RowValues(const TfxDBVTRows& rows) const;
    Variant ValuesOf(const Variant& values, const QList<int>& indexes) const;
    bool LoadNode(PVirtualNode node, const TfxDBVTRows& rows, const Variant& values);
    void FullLoad();
    void QueryRoot();
    void QueryBrChilds(PVirtualNode node);
    void DoOpen(const Variant& key);
    void Refilter(PVirtualNode node, bool expand);
    QList<int> Indexes(const QString& names) const;
    PVirtualNode GetNodeByKeyDepth(const Variant& key, int depth);

    bool active_ = false;
    bool loading_ = false;
    bool filterMode_ = false;
    QString databaseName_;
    QString keyFields_ = QStringLiteral("id");
    QString parentKeyFields_ = QStringLiteral("parent_id");
    Variant rootValue_ = Null;
    bool rootVisible_ = false;
    QStringList columns_;
    int textColumn_ = -1;
    QString tableName_, tableAlias_;
    bool listOnly_ = false;
    QList<int> keyIdx_, parentIdx_, rootIdx_;
    int queryCount_ = 0;
};

class PKG_DATA_EXPORT TfxDBVirtualTree : public TfxCustomDBVirtualTree {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool QueryMode MEMBER QueryMode)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QStringList SQL MEMBER SQL)
    Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
    Q_PROPERTY(QString ParentKeyFields READ ParentKeyFields WRITE SetParentKeyFields)
    Q_PROPERTY(QString RootValueFields MEMBER RootValueFields)
    Q_PROPERTY(bool RootVisible READ RootVisible WRITE SetRootVisible)
    Q_PROPERTY(TNotifyEvent OnAfterOpen MEMBER OnAfterOpen)
    Q_PROPERTY(TfxDBVirtualTreeLoadNodeEvent OnLoadNode MEMBER OnLoadNode)
public:
    explicit TfxDBVirtualTree(QObject* AOwner = nullptr) : TfxCustomDBVirtualTree(AOwner) {}
};
