#pragma once
// The data-aware controls of the input forms: the edit with a lookup key, the check box, memo, combo box, date edit
// and image, each bound to one field of a data source's data set; and the lookup-list data over a client query.
#include "DBCtrls.h"
#include "DBIntf.h"
#include "FxClientQuery.h"
#include "fxEditLookupList.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"
#include "fxStdCtrls.h"
#include "pkg_data_global.h"

#include <QPointer>
#include <memory>

FX_EVENT(TfxLookupKeyEvent, QObject*, const QString&, Variant&, bool&)
FX_EVENT(TfxLookupTextEvent, QObject*, const Variant&, QString&, bool&)
FX_EVENT(TfxLookupKeyValueChangingEvent, QObject*, const Variant&, bool&)

class TfxCustomDBEdit;

// The edit's field link: a layout change lets the edit refresh the read-only state of its inner editor.
class PKG_DATA_EXPORT TfxDBEditFieldDataLink : public TFieldDataLink {
public:
    explicit TfxDBEditFieldDataLink(TfxCustomDBEdit* edit) : edit_(edit) {}

protected:
    void LayoutChanged() override;

private:
    TfxCustomDBEdit* edit_;
};

// The data-aware edit. In plain mode it edits the field's text; in lookup mode the field holds a key and the edit
// shows the text that stands for it, turning typed text into a key through LookupKey and the key into text through
// LookupText (or the virtual DoLookupKey/DoLookupText of a descendant).
class PKG_DATA_EXPORT TfxCustomDBEdit : public TfxCustomEdit {
    Q_OBJECT
public:
    explicit TfxCustomDBEdit(QObject* AOwner = nullptr);
    ~TfxCustomDBEdit() override;

    Variant GetKeyValue();
    int GetKeyAsInt();
    void SetKeyValue(const Variant& value);
    virtual bool TrySetKeyValue(const Variant& value, bool raiseErrors);
    bool TextLookup(bool raiseErrors);
    bool DBAware() const { return DataSource() != nullptr; }

    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& value) { link_->SetFieldName(value); }
    TField* Field() const { return link_->Field(); }
    TDataSet* DataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }
    bool ReadOnly() const { return link_->ReadOnly; }
    void SetReadOnly(bool value);
    TFieldDataLink* DataLink() const { return link_.get(); }
    bool AutoAlignment() const { return autoAlignment_; }
    void SetAutoAlignment(bool value);
    bool LookupMode() const { return lookupMode_; }
    void SetLookupMode(bool value);
    bool KeyPending() const { return keyPending_; }

    void SetText(const QString& value) override;
    bool CanModify() const override;
    bool DoCanEdit() const override;
    bool IsValidChar(QChar c) const override;
    void Loaded() override;
    // Drops the control's pending change and selects all (data-aware only).
    virtual void Reset();
    // Writes the record and refreshes the key, as leaving the edit does; on failure selects all, takes the focus
    // back and raises.
    void DoExit();
    // The record writing of the data link: the key (lookup mode) or the text (plain mode) into the field.
    void UpdateRecord() { link_->UpdateRecord(); }
    void UpdateReadOnly();

    TfxLookupKeyEvent LookupKey;
    TfxLookupTextEvent LookupText;
    TfxLookupKeyValueChangingEvent OnKeyValueChanging;
    TNotifyEvent OnKeyValueChange;

protected:
    virtual void DoLookupKey(const QString& text, Variant& key, bool& found) {}
    virtual void DoLookupText(const Variant& key, QString& text, bool& found) {}
    virtual bool DoKeyValueChanging(const Variant& newKey);
    virtual void DoKeyValueChange();
    void DoClear() override;
    void Change() override;
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    void KeyRefresh(bool writeField);
    bool LoadKey(Variant& key);
    bool LoadText(bool raiseErrors);
    void KeySetValue(const Variant& value, bool writeField, bool writeRecord, bool notify, bool lookupText);
    void DataChange();
    void EditingChange();
    void UpdateData();
    void ActiveChange();
    void EnterEdit();
    // Focus moved somewhere outside the edit and its inner editor.
    bool LeavingTo(QWidget* newFocus) const;

private:
    friend class TfxDBEditFieldDataLink;
    std::unique_ptr<TfxDBEditFieldDataLink> link_;
    QMetaObject::Connection sourceDestroyed_;
    bool autoAlignment_ = true;
    bool lookupMode_ = false;
    bool focused_ = false;
    Variant key_;  // Unassigned until first refreshed
    bool keyPending_ = false;
    bool textLookupRunning_ = false;
    bool exiting_ = false;
};

class PKG_DATA_EXPORT TfxDBEdit : public TfxCustomDBEdit {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoAlignment READ AutoAlignment WRITE SetAutoAlignment)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton)
    Q_PROPERTY(TfxPublishedEditUpDown* UpDown READ UpDown WRITE SetUpDown)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(bool CanClear READ CanClear WRITE SetCanClear)
    Q_PROPERTY(bool CanClearButton READ CanClearButton WRITE SetCanClearButton)
    Q_PROPERTY(TEditCharCase CharCase READ GetCharCase WRITE SetCharCase)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TfxEditType EditType READ EditType WRITE SetEditType)
    Q_PROPERTY(TfxEditMode EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(bool LookupMode READ LookupMode WRITE SetLookupMode)
    Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxPopupStyle* PopupStyle READ PopupStyle WRITE SetPopupStyle)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
    Q_PROPERTY(TfxLookupKeyEvent LookupKey MEMBER LookupKey)
    Q_PROPERTY(TfxLookupTextEvent LookupText MEMBER LookupText)
    Q_PROPERTY(TNotifyEvent OnButtonClick MEMBER OnButtonClick)
    Q_PROPERTY(TfxEditGetDisplayTextEvent OnGetDisplayText MEMBER OnGetDisplayText)
    Q_PROPERTY(TfxEditUpDownEvent OnUpDown MEMBER OnUpDown)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnClear MEMBER OnClear)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER OnKeyUp)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
    Q_PROPERTY(TfxEditLookupListGetDataEvent OnLookupListGetData MEMBER OnLookupListGetData)
    Q_PROPERTY(TfxEditLookupListSelectItemEvent OnLookupListSelectItem MEMBER OnLookupListSelectItem)
    Q_PROPERTY(TfxLookupKeyValueChangingEvent OnKeyValueChanging MEMBER OnKeyValueChanging)
    Q_PROPERTY(TNotifyEvent OnKeyValueChange MEMBER OnKeyValueChange)
public:
    explicit TfxDBEdit(QObject* AOwner = nullptr) : TfxCustomDBEdit(AOwner) {}
    // The text is stored only for an edit without a data source.
    bool IsPropStored(const QString& name) const override;
};

// The database name of the data set behind a data source; empty without one.
PKG_DATA_EXPORT QString GetDataBaseNameFromDataSource(TDataSource* source);
// The first data source the data set owns, else a new one owned by it and linked to it.
PKG_DATA_EXPORT TDataSource* GetDataSourceByDataSet(TDataSet* dataSet);
// The data link a control answers to the data-link query; false (and nullptr) for anything else.
PKG_DATA_EXPORT bool QueryDataLink(QObject* control, TDataLink*& link);

// The drop-down list data of an edit over a client query opened at once: the key and text fields of each record.
class PKG_DATA_EXPORT TfxDBQueryLookupData : public Implements<TInterfacedObject, IfxEditLookupListData> {
public:
    TfxDBQueryLookupData(IDataBase* db, const QString& sql, const QString& keyField, const QString& textField);
    ~TfxDBQueryLookupData() override;
    int GetCount() override;
    Variant GetKey(int index) override;
    QString GetText(int index) override;
    IPtr<IDump> GetRec(int index) override;
    TDataSet* Query() const { return query_; }

private:
    void MoveTo(int index);
    TfxClientQuery* query_ = nullptr;
    QString keyField_, textField_;
};

// ---- check box ------------------------------------------------------------------------------------------------------
class PKG_DATA_EXPORT TfxDBCheckBox : public TfxCustomCheckBox, public TDBControlLink {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int ValueBitMask READ ValueBitMask WRITE SetValueBitMask)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TfxDBCheckBox(QObject* AOwner = nullptr);
    ~TfxDBCheckBox() override;
    int ValueBitMask() const { return valueBitMask_; }
    void SetValueBitMask(int value);
    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& value);
    bool IsPropStored(const QString& name) const override;
    // Sets the box through the data link (edit mode first; nothing changes when the data set refuses).
    void SetDBChecked(bool value);
    void Toggle() override;
    // Writes the record as leaving the box does; on failure the focus comes back and the error passes on.
    void DoExit();
    // The state the field gives.
    bool FieldChecked() const;

protected:
    void DataChange();
    void UpdateData();
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    int valueBitMask_ = 0;
    QString valueChecked_ = QStringLiteral("1");
    QString valueUnchecked_ = QStringLiteral("0");
    bool showing_ = false;
};

// ---- memo -----------------------------------------------------------------------------------------------------------
class PKG_DATA_EXPORT TfxDBMemo : public TDBMemo {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
public:
    explicit TfxDBMemo(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle value);
    TfxEditLabel* Lab() const { return lab_; }
    void SetLab(TfxEditLabel* value) { lab_->Assign(value); }
    // Raises "Нет данных в поле" with the label's caption when the text is empty after trimming.
    void CheckText();

protected:
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TfxEditLabel* lab_;
    TfxBorderStyle borderStyle_ = xbsDefault;
    bool mouseOver_ = false;
};

// ---- combo box ------------------------------------------------------------------------------------------------------
// The field holds a stored value, the list shows display items: Values[i] is stored for Items[i].
class PKG_DATA_EXPORT TfxDBComboBox : public TDBComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
public:
    explicit TfxDBComboBox(QObject* AOwner = nullptr);
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& value);
    TfxEditLabel* Lab() const { return lab_; }
    void SetLab(TfxEditLabel* value) { lab_->Assign(value); }
    QString ValueToText(const QString& value) const;
    QString TextToValue(const QString& text) const;

protected:
    void DataChange() override;
    void UpdateData() override;

private:
    QStringList values_;
    TfxEditLabel* lab_;
};

// ---- date edit ------------------------------------------------------------------------------------------------------
class PKG_DATA_EXPORT TfxDBDateEdit : public TfxCustomDateEdit, public TDBControlLink {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool SyncPopupValue MEMBER SyncPopupValue)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton STORED false)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(bool FourDigitYear READ FourDigitYear WRITE SetFourDigitYear)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
public:
    explicit TfxDBDateEdit(QObject* AOwner = nullptr);
    ~TfxDBDateEdit() override;
    // The field link's flag, not the edit's own.
    bool ReadOnly() const { return TDBControlLink::ReadOnly(); }
    void SetReadOnly(bool value);
    bool CanModify() const override;
    bool DoCanEdit() const override;
    void ApplyDate(TDateTime value) override;
    void Reset();
    // Raises the date edit's message for a text that is not a date (an empty text is fine).
    void ValidateEdit();
    // Writes the record as leaving the edit does; on failure selects all, takes the focus back and raises.
    void DoExit();

protected:
    void DataChange();
    void UpdateData();
    void Change() override;
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Exit();
    bool showing_ = false;
};

// ---- image ----------------------------------------------------------------------------------------------------------
class PKG_DATA_EXPORT TfxDBImage : public TDBImage {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
public:
    explicit TfxDBImage(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }
    bool HasPicture() const { return loaded_ && Picture().HasGraphic(); }
    TPicture& Picture() { return TDBImage::Picture(); }
    const TPicture& Picture() const { return const_cast<TfxDBImage*>(this)->TDBImage::Picture(); }

protected:
    void DoLoadPicture() override;
    void UpdateData() override;
    void Paint() override;

private:
    TfxBorderStyle borderStyle_ = xbsNone;
};
