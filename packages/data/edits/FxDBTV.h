#pragma once
// The tree view over a self-referencing table (key, parent key, text): it loads lazily, one level ahead of what is
// shown, through SELECT texts of its own, or builds the whole tree from a data set handed to it (LookupDataSet).
#include "DB.h"
#include "DBIntf.h"
#include "fxComCtrls.h"
#include "pkg_data_global.h"

#include <QPointer>

class TfxCustomDBTreeView;

// A node with the key of its row and the mark that its children's children were loaded.
class PKG_DATA_EXPORT TfxDBTreeNode : public TTreeNode {
public:
    explicit TfxDBTreeNode(const QString& text) : TTreeNode(text) {}
    void Assign(const TfxDBTreeNode* source);
    Variant Key;
    bool ChildrenLoaded = false;
};

FX_ENUM(TfxDBTVSqlKind, sqlKey, sqlBranch, sqlBranchChildren)
FX_EVENT(TfxDBTVFilterNodeEvent, QObject*, TTreeNode*, TDataSet*, bool&)
FX_EVENT(TfxDBTVLoadNodeEvent, QObject*, TDataSet*, TTreeNode*)

class PKG_DATA_EXPORT TfxCustomDBTreeView : public TfxCustomTreeView {
    Q_OBJECT
public:
    explicit TfxCustomDBTreeView(QObject* AOwner = nullptr);
    ~TfxCustomDBTreeView() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    QString DatabaseName = QStringLiteral("NQ");
    QString TableName;
    QString KeyField = QStringLiteral("ID");
    QString KeyParentField = QStringLiteral("PARENT_ID");
    QString KeyTextField = QStringLiteral("NAME");
    QString KeyDataField;
    QString Filter;
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* value) { lookupDataSet_ = value; }
    bool RootVisible = false;
    Variant RootValue = Null;
    // RootValue as the form resource carries it: its text, empty for Null; "NULL" or empty reads as Null.
    QString RootValueProp() const;
    void SetRootValueProp(const QString& value);
    bool IsPropStored(const QString& name) const override;
    bool ReadOnly = true;

    Variant GetKeyValue() const;
    void SetKeyValue(const Variant& key);
    TfxDBTreeNode* GetNodeByKey(const Variant& key);
    void ExpandKey(const Variant& key);
    TfxDBTreeNode* FindNode(TTreeNode* start, const Variant& key, bool visibleOnly) const;
    void Rebuild();
    void RebuildKey(const Variant& key);
    TfxDBTreeNode* AddNode(TTreeNode* parent, const QString& text, const Variant& key, void* data);
    TfxDBTreeNode* AddNodeFirst(TTreeNode* parent, const QString& text, const Variant& key, void* data);
    TTreeNode* GetNodeFirstChild(TTreeNode* node) const;
    static QString TableAlias(bool parent) { return parent ? QStringLiteral("TBLPARENT") : QStringLiteral("TBL"); }
    virtual QString CreateSqlText(TfxDBTVSqlKind kind, const Variant& value) const;
    // The node's children and grandchildren are present.
    void BuildBranchChildren(TfxDBTreeNode* node);
    int QueryCount() const { return queryCount_; }

    TfxDBTVFilterNodeEvent OnFilterNode;
    TfxDBTVLoadNodeEvent OnLoadNode;

protected:
    virtual void ActiveChanged() {}
    virtual void DoLoadNode(TDataSet* dataSet, TTreeNode* node);
    void Expand(TTreeNode* node) override;

private:
    IPtr<IQuery> RunQuery(TfxDBTVSqlKind kind, const Variant& value);
    TfxDBTreeNode* LoadRow(TTreeNode* parent, TDataSet* row);
    void BuildRoot();
    void BuildFromLookupDataSet();
    TfxDBTreeNode* FindByKeyIn(TTreeNode* parent, const Variant& key) const;
    TfxDBTreeNode* GetNodeByKeyDepth(const Variant& key, int depth);
    TfxDBTreeNode* insertNode(TTreeNode* parent, int index, const QString& text, const Variant& key, void* data);

    bool active_ = false;
    QPointer<TDataSet> lookupDataSet_;
    int queryCount_ = 0;
};

class PKG_DATA_EXPORT TfxDBTreeView : public TfxCustomDBTreeView {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString DatabaseName MEMBER DatabaseName)
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString KeyField MEMBER KeyField)
    Q_PROPERTY(QString KeyParentField MEMBER KeyParentField)
    Q_PROPERTY(QString KeyTextField MEMBER KeyTextField)
    Q_PROPERTY(QString KeyDataField MEMBER KeyDataField)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(TDataSet* LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
    Q_PROPERTY(bool RootVisible MEMBER RootVisible)
    Q_PROPERTY(QString RootValueProp READ RootValueProp WRITE SetRootValueProp)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE SetCheckboxes)
    Q_PROPERTY(bool HalfCheck READ HalfCheck WRITE SetHalfCheck)
    Q_PROPERTY(TfxDBTVFilterNodeEvent OnFilterNode MEMBER OnFilterNode)
    Q_PROPERTY(TfxDBTVLoadNodeEvent OnLoadNode MEMBER OnLoadNode)
public:
    explicit TfxDBTreeView(QObject* AOwner = nullptr) : TfxCustomDBTreeView(AOwner) {}
};
