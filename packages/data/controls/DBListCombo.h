#pragma once
// The combo box that picks a reference entry by key: its items come from a SQL text run on a named database of the
// session (or from a data set on the form), each item carrying a key and a data value beside its text. The form reads
// and writes the choice as a key; the box can be bound to a field, and with Editing the user adds, renames and deletes
// entries through the form's OnExecSQL handler.
#include "DB.h"
#include "DBIntf.h"
#include "fxStdCtrls.h"
#include "pkg_data_global.h"

#include <QPointer>
#include <vector>

class TPopupMenu;
class TMenuItem;

// The key and data value of one item.
struct TKeyDataRec {
    Variant Key;
    Variant Data;
};

FX_EVENT(TAssignDataEvent, TDataSet*, Variant&)
FX_EVENT(TAssignTextEvent, QObject*, TDataSet*, QString&)
FX_EVENT(TCreateListQueryEvent, QObject*, QStringList&, TParams&, bool&)
FX_EVENT(TCanAddItemEvent, TDataSet*, bool&)
FX_EVENT(TExecSQLEvent, QObject*, Variant, QString, TUpdateKind, Variant&)
FX_EVENT(TUpdateRecordEvent, QObject*, TUpdateKind, bool&)

class PKG_DATA_EXPORT TDBListCombo : public TfxCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(QString DataBaseName READ DataBaseName WRITE SetDataBaseName)
    Q_PROPERTY(QStringList ListSQL READ ListSQL WRITE SetListSQL)
    Q_PROPERTY(TDataSet* ListDataSet READ ListDataSet WRITE SetListDataSet)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString KeyNameField READ KeyNameField WRITE SetKeyNameField)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool AutoKey MEMBER AutoKey)
    Q_PROPERTY(bool DirectInput READ DirectInput WRITE SetDirectInput STORED false)
    Q_PROPERTY(QString NullValueText READ NullValueText WRITE SetNullValueText)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(TAssignDataEvent OnAssignData MEMBER OnAssignData)
    Q_PROPERTY(TAssignTextEvent OnAssignText MEMBER OnAssignText)
    Q_PROPERTY(TNotifyEvent AfterBuild MEMBER AfterBuild)
    Q_PROPERTY(TCreateListQueryEvent OnCreateListQuery MEMBER OnCreateListQuery)
    Q_PROPERTY(TCanAddItemEvent OnCanAddItem MEMBER OnCanAddItem)
    Q_PROPERTY(TExecSQLEvent OnExecSQL MEMBER OnExecSQL)
    Q_PROPERTY(TUpdateRecordEvent OnUpdateRecord MEMBER OnUpdateRecord)
    Q_PROPERTY(TNotifyEvent OnChanged MEMBER OnChanged)
public:
    explicit TDBListCombo(QObject* AOwner = nullptr);
    ~TDBListCombo() override;
    void Loaded() override;
    bool IsPropStored(const QString& name) const override;

    QString DataBaseName() const { return dataBaseName_; }
    void SetDataBaseName(const QString& value);
    QStringList ListSQL() const { return listSQL_; }
    void SetListSQL(const QStringList& value);
    TDataSet* ListDataSet() const { return listDataSet_; }
    void SetListDataSet(TDataSet* value);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& value) { keyField_ = value; }
    QString KeyNameField() const { return keyNameField_; }
    void SetKeyNameField(const QString& value) { keyNameField_ = value; }
    QString DataField() const;
    void SetDataField(const QString& value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    bool Active() const { return active_; }
    void SetActive(bool value);
    bool DirectInput() const { return Style() != csDropDownList; }
    void SetDirectInput(bool value) { SetStyle(value ? csDropDown : csDropDownList); }
    QString NullValueText() const { return nullValueText_; }
    void SetNullValueText(const QString& value) { nullValueText_ = value; }
    bool Editing() const { return editing_; }
    void SetEditing(bool value);
    bool AutoKey = true;

    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void RebuildItems();
    void SetKeyValue(const Variant& value);
    Variant KeyValue() const { return key_; }
    int GetKeyAsInt() const;
    Variant GetKeyValues(int index) const;
    Variant GetDatas(int index) const;
    Variant GetData(const Variant& key) const;
    void SetData(const Variant& key, const Variant& data);
    Variant FindKeyValue() const;
    int IndexOfKey(const Variant& key) const;
    int IndexOf(const Variant& key, const Variant& data) const;
    void AddItem(int index, const QString& text, const Variant& key, const Variant& data);
    void SelectFirst();
    bool HasNullKey() const;
    bool DataLinked() const;
    bool CanKeyModify() const { return !key_.IsEmptyOrNull(); }
    bool InsertItem();
    bool ModifyItem();
    bool DeleteItem();
    bool UpdateRecord(TUpdateKind kind);
    bool DefaultUpdateRecord(TUpdateKind kind);
    void ExecSQL(const Variant& keyValue, const QString& name, TUpdateKind kind, Variant& keyFocus);
    // The menu that opens on the box: PopupMenu when set, else the default one.
    TPopupMenu* PopupMenu() const { return popupMenu_ ? popupMenu_.data() : defaultMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    TPopupMenu* DefaultMenu() const { return defaultMenu_; }
    // Binds a menu item of any popup menu to one of the list edits (insert, modify or delete).
    void BindMenuItem(TMenuItem* item, TUpdateKind kind);
    // Shows or hides and enables the bound menu items by Editing, Active and CanKeyModify.
    void UpdateMenuItems();
    // The data link of the bound field (what the data-link query answers).
    TFieldDataLink* FieldLink() const { return fieldLink_.get(); }

    Q_INVOKABLE void InsertItemEvent(QObject* sender);
    Q_INVOKABLE void ModifyItemEvent(QObject* sender);
    Q_INVOKABLE void DeleteItemEvent(QObject* sender);
    void SearchChanged(int index) override;
    void showPopup() override;

    TAssignDataEvent OnAssignData;
    TAssignTextEvent OnAssignText;
    TNotifyEvent AfterBuild;
    TfxInitSQLEvent OnInitSQL;
    TCreateListQueryEvent OnCreateListQuery;
    TCanAddItemEvent OnCanAddItem;
    TExecSQLEvent OnExecSQL;
    TUpdateRecordEvent OnUpdateRecord;

protected:
    virtual void DoInitSQL(QString& sql, IDump* params);
    virtual void DoAfterBuild();
    virtual void DoAssignText(TDataSet* dataSet, QString& text);
    virtual bool DoCanAddItem(TDataSet* dataSet);
    void Changed() override;
    bool SetupKeyValue(const Variant& value);
    void UpdateCreateItem();
    void FillFrom(TDataSet* dataSet, bool goLast);
    void EditData();
    void FireChanged();
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ClearItems();
    void CheckName(QString& text) const;
    [[noreturn]] void NotFound(const Variant& key) const;
    QString dataBaseName_ = QStringLiteral("NQ");
    QStringList listSQL_;
    QPointer<TDataSet> listDataSet_;
    QString keyField_ = QStringLiteral("ID");
    QString keyNameField_ = QStringLiteral("NAME");
    QString nullValueText_;
    bool active_ = false;
    bool editing_ = false;
    Variant key_ = Null;
    std::vector<TKeyDataRec> recs_;  // one per item, in item order
    std::unique_ptr<TDataSource> listSource_;
    std::unique_ptr<TFieldDataLink> fieldLink_;
    bool outdated_ = false;
    bool writingField_ = false;
    bool building_ = false;
    TPopupMenu* defaultMenu_ = nullptr;
    QPointer<TPopupMenu> popupMenu_;
    std::vector<std::pair<QPointer<TMenuItem>, TUpdateKind>> boundItems_;
};
