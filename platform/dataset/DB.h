#pragma once
// The data-set layer every grid, form and document sits on: field definitions and typed fields, parameters, data
// sources and data links, and TDataSet with its state machine and record-buffer protocol. Descendants (the in-memory
// data sets of MemData.h, file tables, driver cursors) implement the protected Internal* / GetRecord / GetFieldData
// operations; everything a caller uses (navigation, editing, events, bookmarks, Locate) lives here. Data sets, fields
// and data sources are components: a form or data module declares them, and their published properties and events
// are read from its resource.
#include "ComponentModel.h"
#include "Exceptions.h"
#include "Variant.h"
#include "platform_dataset_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TDataSet;
class TField;
class TFields;
class TDataSource;
class TDataLink;

// Every failure of the layer: an unknown field, a wrong state, a bad value, a failed post.
class DATASET_EXPORT EDatabaseError : public Exception {
public:
    using Exception::Exception;
    ~EDatabaseError() override;
};
class DATASET_EXPORT EFilterError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    ~EFilterError() override;
};
[[noreturn]] DATASET_EXPORT void DatabaseError(const QString& message, const TDataSet* component = nullptr);

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob,
    ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};
DATASET_EXPORT QString FieldTypeName(TFieldType type);  // "String", "Integer" ... (the name without "ft")
DATASET_EXPORT TFieldType FieldTypeByName(const QString& name);  // ftUnknown when there is none

FX_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
    dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll, deConnectChange
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

enum TFieldAttribute { faHiddenCol = 1, faReadonly = 2, faRequired = 4, faLink = 8, faUnNamed = 16, faFixed = 32 };
using TFieldAttributes = int;


// How a field takes part in the statements that write its row back.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = int;

using TBookmark = QByteArray;

// The record buffer: descendants derive their own buffer from it. The base keeps the values of calculated and lookup
// fields and the bookmark flag, so a descendant only stores its own data.
struct DATASET_EXPORT TRecBuf {
    virtual ~TRecBuf();
    std::vector<Variant> Calc;
    TBookmarkFlag Flag = bfCurrent;
};
using TRecordBuffer = TRecBuf*;

// Events: (DataSet), (DataSet, E, Action), (DataSet, Accept), (Sender), (Sender, Text, DisplayText), (Sender, Text),
// (Sender, Field), (Sender).
FX_EVENT(TDataSetNotifyEvent, TDataSet*)
FX_EVENT(TDataSetErrorEvent, TDataSet*, EDatabaseError&, TDataAction&)
FX_EVENT(TFilterRecordEvent, TDataSet*, bool&)
FX_EVENT(TFieldNotifyEvent, TField*)
FX_EVENT(TFieldGetTextEvent, TField*, QString&, bool)
FX_EVENT(TFieldSetTextEvent, TField*, const QString&)
FX_EVENT(TDataChangeEvent, TDataSource*, TField*)
FX_EVENT(TDataSourceNotifyEvent, QObject*)

// ---------------------------------------------------------------------------------------------------------------
// Field definitions

class DATASET_EXPORT TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString& name, TFieldType dataType, int size = 0, bool required = false)
        : Name(name), DataType(dataType), Size(size), Required(required) {}

    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    TFieldAttributes Attributes = 0;
    bool InternalCalcField = false;
    QString Origin;  // "TABLE.COLUMN" the column comes from, when the source knows it
    int FieldNo = 0;  // 1-based, set by the list

    TField* CreateField(TDataSet* dataSet) const;  // the field of the class that fits the data type
};

class DATASET_EXPORT TFieldDefs {
public:
    int Count() const { return int(items_.size()); }
    TFieldDef& operator[](int index);
    const TFieldDef& operator[](int index) const;
    TFieldDef& Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    TFieldDef& AddFieldDef();
    void Clear() { items_.clear(); }
    int IndexOf(const QString& name) const;  // case-insensitive, -1 when absent
    TFieldDef* Find(const QString& name);    // the "Field 'X' not found" error when absent
    void Assign(const TFieldDefs& other) { items_ = other.items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TFieldDef> items_;
};

// ---------------------------------------------------------------------------------------------------------------
// Fields

// A field declared in a resource is nested in its data set's object and joins the data set's fields there; it is freed
// by its owner or with its data set, whichever goes first.
class DATASET_EXPORT TField : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TFieldKind FieldKind MEMBER FieldKind)
    Q_PROPERTY(TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(bool Required MEMBER Required)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(int Precision MEMBER Precision)
    Q_PROPERTY(QString Origin MEMBER Origin)
    Q_PROPERTY(QString EditMask MEMBER EditMask)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat)
    Q_PROPERTY(QString EditFormat MEMBER EditFormat)
    Q_PROPERTY(TDataSet* LookupDataSet MEMBER LookupDataSet)
    Q_PROPERTY(QString KeyFields MEMBER KeyFields)
    Q_PROPERTY(QString LookupKeyFields MEMBER LookupKeyFields)
    Q_PROPERTY(QString LookupResultField MEMBER LookupResultField)
    Q_PROPERTY(TFieldGetTextEvent OnGetText MEMBER OnGetText)
    Q_PROPERTY(TFieldSetTextEvent OnSetText MEMBER OnSetText)
    Q_PROPERTY(TFieldNotifyEvent OnValidate MEMBER OnValidate)
    Q_PROPERTY(TFieldNotifyEvent OnChange MEMBER OnChange)
public:
    TField(TFieldType dataType, int size = 0);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // Joins a data set's field list (the data set owns it from then on). Fields can be added only while it is closed.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    // In a resource the field's container is its data set.
    QObject* GetParentComponent() const override;
    bool SetParentComponent(QObject* parent) override;
    // The display label and width are stored only when they were set.
    bool IsPropStored(const QString& name) const override;

    QString FieldName;
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? FieldName : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    TFieldKind FieldKind = fkData;
    bool Visible = true;
    TAlignment Alignment = taLeftJustify;
    int Tag = 0;
    bool Required = false;
    bool ReadOnly = false;
    int Precision = 15;
    QString Origin;  // "TABLE.COLUMN" the value comes from
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    QString EditMask;
    QString DisplayFormat;  // numbers: the Format mask ("%.2f" style) or a FormatFloat-like "0.00"; dates: FormatDateTime
    QString EditFormat;
    int FieldNo() const { return fieldNo_; }
    int Index() const;  // position in the data set's field list
    bool Calculated() const { return FieldKind == fkCalculated; }
    bool Lookup() const { return FieldKind == fkLookup; }
    bool IsBlob() const;
    bool CanModify() const;

    // A lookup field shows LookupResultField of the LookupDataSet row whose LookupKeyFields equal this data set's
    // KeyFields.
    TDataSet* LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;
    std::shared_ptr<void> ExtraProps;  // what the data layer attaches to the field; freed with it

    // Value of the current record in the current state. Null for an empty field.
    Variant Value() const;
    void SetValue(const Variant& value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant& value) { SetValue(value); }
    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    ::Currency AsCurrency() const;
    void SetAsCurrency(::Currency value) { SetValue(value); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(Null); }
    QString Text() const;          // the editing text (OnGetText with DisplayText False)
    void SetText(const QString&);  // OnSetText, or the conversion of the text to the field's type
    QString DisplayText() const;   // the text a grid shows

    // The value before the current edit (the stored row), the value being posted, the value in the store.
    Variant OldValue() const;
    Variant NewValue() const;
    Variant CurValue() const;
    void SetNewValue(const Variant& value);

    // Checks and converts a value to the field's type; raises the field's conversion error when it cannot.
    Variant ConvertValue(const Variant& value) const;
    // The Variant type of values of this field.
    TVarType ValueVarType() const;

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    void FocusControl();
    int CalcIndex() const { return calcIndex_; }  // slot in TRecBuf::Calc for calculated and lookup fields

protected:
    virtual QString GetText(bool displayText) const;

private:
    friend class TDataSet;
    friend class TFields;
    [[noreturn]] void ConvertError(const Variant& value) const;
    TDataSet* dataSet_ = nullptr;
    TFieldType dataType_;
    int size_;
    QString displayLabel_;
    int displayWidth_ = 0;
    int fieldNo_ = 0;
    int calcIndex_ = -1;
    const Variant* validating_ = nullptr;  // the value OnValidate is judging (the field reads it meanwhile)
};

// The body of a field class of one data type (moc reads Q_OBJECT in the class itself, so the class is written out).
#define FX_FIELD_CLASS_BODY(Name, Type, Align)                                                                         \
public:                                                                                                                \
    explicit Name(int size = 0) : TField(Type, size) { Alignment = Align; }                                            \
    Name(TFieldType type, int size) : TField(type, size) { Alignment = Align; }                                         \
    ~Name() override;
class DATASET_EXPORT TStringField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TStringField, ftString, taLeftJustify)
};
class DATASET_EXPORT TWideStringField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TWideStringField, ftWideString, taLeftJustify)
};
class DATASET_EXPORT TGuidField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TGuidField, ftGuid, taLeftJustify)
};
class DATASET_EXPORT TSmallintField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TSmallintField, ftSmallint, taRightJustify)
};
class DATASET_EXPORT TIntegerField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TIntegerField, ftInteger, taRightJustify)
};
class DATASET_EXPORT TWordField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TWordField, ftWord, taRightJustify)
};
class DATASET_EXPORT TAutoIncField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TAutoIncField, ftAutoInc, taRightJustify)
};
class DATASET_EXPORT TLargeintField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TLargeintField, ftLargeint, taRightJustify)
};
class DATASET_EXPORT TFloatField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TFloatField, ftFloat, taRightJustify)
};
class DATASET_EXPORT TCurrencyField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TCurrencyField, ftCurrency, taRightJustify)
};
class DATASET_EXPORT TBCDField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TBCDField, ftBCD, taRightJustify)
};
class DATASET_EXPORT TFMTBCDField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TFMTBCDField, ftFMTBcd, taRightJustify)
};
class DATASET_EXPORT TDateField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TDateField, ftDate, taLeftJustify)
};
class DATASET_EXPORT TTimeField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TTimeField, ftTime, taLeftJustify)
};
class DATASET_EXPORT TDateTimeField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TDateTimeField, ftDateTime, taLeftJustify)
};
class DATASET_EXPORT TSQLTimeStampField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TSQLTimeStampField, ftTimeStamp, taLeftJustify)
};
class DATASET_EXPORT TBooleanField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TBooleanField, ftBoolean, taCenter)
};
class DATASET_EXPORT TMemoField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TMemoField, ftMemo, taLeftJustify)
};
class DATASET_EXPORT TWideMemoField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TWideMemoField, ftWideMemo, taLeftJustify)
};
class DATASET_EXPORT TBlobField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TBlobField, ftBlob, taLeftJustify)
};
class DATASET_EXPORT TVariantField : public TField {
    Q_OBJECT
    FX_FIELD_CLASS_BODY(TVariantField, ftVariant, taLeftJustify)
};

// A field whose value is a maintained aggregate of an in-memory data set (Expression such as "SUM(PRICE_I * QUANT)").
class DATASET_EXPORT TAggregateField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString Expression MEMBER Expression)
    Q_PROPERTY(bool Active MEMBER Active)
public:
    TAggregateField() : TField(ftVariant) { FieldKind = fkAggregate; Alignment = taRightJustify; }
    ~TAggregateField() override;
    QString Expression;
    bool Active = true;
};

class DATASET_EXPORT TFields {
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
    ~TFields();
    int Count() const { return int(list_.size()); }
    TField* operator[](int index) const;
    TField* Fields(int index) const { return (*this)[index]; }
    TField* FindField(const QString& name) const;   // case-insensitive; nullptr when absent
    TField* FieldByName(const QString& name) const;  // "Field 'X' not found"
    TField* FieldByNumber(int fieldNo) const;
    int IndexOf(const TField* field) const;
    void Add(TField* field);  // takes ownership
    void Remove(TField* field);  // gives ownership back to the caller
    void Clear();
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    TDataSet* dataSet_;
    std::vector<TField*> list_;
};

// ---------------------------------------------------------------------------------------------------------------
// Parameters

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class DATASET_EXPORT TParam {
public:
    TParam() = default;
    TParam(const QString& name, TParamType type = ptInput) : Name(name), ParamType(type) {}
    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptUnknown;
    bool Bound = false;
    int Size = 0;

    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value);  // binds the parameter and, when unknown, takes the data type of the value
    bool IsNull() const { return value_.IsEmptyOrNull(); }
    void Clear() { value_ = Null; }
    QString AsString() const { return VarToStr(value_); }
    void SetAsString(const QString& v) { DataType = ftString; SetValue(v); }
    int AsInteger() const { return value_.IsEmptyOrNull() ? 0 : value_.ToInt(); }
    void SetAsInteger(int v) { DataType = ftInteger; SetValue(v); }
    double AsFloat() const { return value_.IsEmptyOrNull() ? 0 : value_.ToDouble(); }
    void SetAsFloat(double v) { DataType = ftFloat; SetValue(v); }
    TDateTime AsDateTime() const { return value_.ToDateTime(); }
    void SetAsDateTime(TDateTime v) { DataType = ftDateTime; SetValue(v); }
    void AssignField(const TField* field);  // name, type and value of a field
    void Assign(const TParam& other) { *this = other; }

private:
    Variant value_ = Null;
};

class DATASET_EXPORT TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& operator[](int index);
    const TParam& operator[](int index) const;
    TParam& Items(int index) { return (*this)[index]; }
    TParam& CreateParam(TFieldType dataType, const QString& name, TParamType type);
    TParam& AddParam(const TParam& param);
    TParam* FindParam(const QString& name);  // case-insensitive
    const TParam* FindParam(const QString& name) const;
    TParam& ParamByName(const QString& name);  // "Parameter 'X' not found"
    Variant ParamValues(const QString& names) const;  // one value, or a variant array for a ";"-list
    void SetParamValues(const QString& names, const Variant& values);
    void RemoveParam(const QString& name);
    void Clear() { items_.clear(); }
    void Assign(const TParams& other) { items_ = other.items_; }
    // Keeps the values of entries whose name is also in other (the rebuild of a parameter list from new SQL text).
    void AssignValues(const TParams& other);
    QString ParseSQL(const QString& sql, bool doCreate);  // adds a parameter for every ":name"; returns the text
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TParam> items_;
};

// ---------------------------------------------------------------------------------------------------------------
// Data sources and data links

class DATASET_EXPORT TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly = false;
    int ActiveRecord() const { return 0; }
    int BufferCount() const { return 1; }
    int RecordCount() const;
    bool Edit();  // puts the data set into edit (with AutoEdit); false when it cannot
    void UpdateRecord();

protected:
    friend class TDataSource;
    friend class TDataSet;
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}
    virtual void DataEvent(TDataEvent event, TField* field);

private:
    void UpdateState();
    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
};

class DATASET_EXPORT TDataSource : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoEdit MEMBER AutoEdit)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(TDataSourceNotifyEvent OnStateChange MEMBER OnStateChange)
    Q_PROPERTY(TDataChangeEvent OnDataChange MEMBER OnDataChange)
    Q_PROPERTY(TDataSourceNotifyEvent OnUpdateData MEMBER OnUpdateData)
public:
    explicit TDataSource(QObject* AOwner = nullptr);
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource() override;
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;
    int Tag = 0;
    TDataSetState State() const;
    void Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const;  // a master chain through this source reaches the data set

    TDataSourceNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnUpdateData;

private:
    friend class TDataLink;
    friend class TDataSet;
    void DataEvent(TDataEvent event, TField* field);
    void NotifyLinks(void (*fn)(TDataLink*));
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    std::vector<TDataLink*> links_;
    TDataSetState lastState_ = dsInactive;
};

// The link of a control that shows and edits one field: it finds the field by name whenever the data set's layout
// changes, tells the control when the value or the editing state changes, and asks it for its value when the record
// is posted (only when the control said it was modified).
class DATASET_EXPORT TFieldDataLink : public TDataLink {
public:
    ~TFieldDataLink() override;
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TField* Field() const { return field_; }
    bool CanModify() const { return !ReadOnly && field_ && field_->CanModify(); }
    void Modified() { modified_ = true; }
    void Reset();  // drops the control's pending change and shows the field's value again
    std::function<void()> OnDataChange;     // show the field's value
    std::function<void()> OnEditingChange;  // the data set entered or left edit
    std::function<void()> OnUpdateData;     // write the control's value into the field
    std::function<void()> OnActiveChange;
    std::function<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField* field) override;

private:
    void UpdateField();
    QString fieldName_;
    TField* field_ = nullptr;
    bool modified_ = false;
};

// Follows a master data set for a detail: tells the detail when the master opens, closes or moves.
class DATASET_EXPORT TMasterDataLink : public TDataLink {
public:
    explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}
    ~TMasterDataLink() override;
    TDataSet* Detail() const { return detail_; }
    QString FieldNames() const { return fieldNames_; }
    void SetFieldNames(const QString& names);
    std::vector<TField*> Fields() const;  // the master fields named by FieldNames (raises when one is missing)
    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;

private:
    TDataSet* detail_;
    QString fieldNames_;
};

// ---------------------------------------------------------------------------------------------------------------
// The data set

class DATASET_EXPORT TDataSet : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(bool AutoCalcFields MEMBER AutoCalcFields)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(TDataSetNotifyEvent BeforeOpen MEMBER BeforeOpen)
    Q_PROPERTY(TDataSetNotifyEvent AfterOpen MEMBER AfterOpen)
    Q_PROPERTY(TDataSetNotifyEvent BeforeClose MEMBER BeforeClose)
    Q_PROPERTY(TDataSetNotifyEvent AfterClose MEMBER AfterClose)
    Q_PROPERTY(TDataSetNotifyEvent BeforeInsert MEMBER BeforeInsert)
    Q_PROPERTY(TDataSetNotifyEvent AfterInsert MEMBER AfterInsert)
    Q_PROPERTY(TDataSetNotifyEvent BeforeEdit MEMBER BeforeEdit)
    Q_PROPERTY(TDataSetNotifyEvent AfterEdit MEMBER AfterEdit)
    Q_PROPERTY(TDataSetNotifyEvent BeforePost MEMBER BeforePost)
    Q_PROPERTY(TDataSetNotifyEvent AfterPost MEMBER AfterPost)
    Q_PROPERTY(TDataSetNotifyEvent BeforeCancel MEMBER BeforeCancel)
    Q_PROPERTY(TDataSetNotifyEvent AfterCancel MEMBER AfterCancel)
    Q_PROPERTY(TDataSetNotifyEvent BeforeDelete MEMBER BeforeDelete)
    Q_PROPERTY(TDataSetNotifyEvent AfterDelete MEMBER AfterDelete)
    Q_PROPERTY(TDataSetNotifyEvent BeforeScroll MEMBER BeforeScroll)
    Q_PROPERTY(TDataSetNotifyEvent AfterScroll MEMBER AfterScroll)
    Q_PROPERTY(TDataSetNotifyEvent BeforeRefresh MEMBER BeforeRefresh)
    Q_PROPERTY(TDataSetNotifyEvent AfterRefresh MEMBER AfterRefresh)
    Q_PROPERTY(TDataSetNotifyEvent OnNewRecord MEMBER OnNewRecord)
    Q_PROPERTY(TDataSetNotifyEvent OnCalcFields MEMBER OnCalcFields)
    Q_PROPERTY(TDataSetErrorEvent OnPostError MEMBER OnPostError)
    Q_PROPERTY(TDataSetErrorEvent OnEditError MEMBER OnEditError)
    Q_PROPERTY(TDataSetErrorEvent OnDeleteError MEMBER OnDeleteError)
    Q_PROPERTY(TFilterRecordEvent OnFilterRecord READ OnFilterRecord WRITE SetOnFilterRecord)
public:
    explicit TDataSet(QObject* AOwner = nullptr);
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component name (the owner's FindComponent finds the data set by it).
    QString Name() const { return objectName(); }
    int Tag = 0;

    // Opening and state. While the data set is read from a resource an open waits for Loaded.
    bool Active() const { return state_ != dsInactive; }
    virtual void SetActive(bool value);
    void Loaded() override;
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    bool CanModify() const { return !ReadOnly && GetCanModify(); }
    bool ReadOnly = false;
    bool AutoCalcFields = true;

    // Fields
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    TFields& Fields() { return *fields_; }
    const TFields& Fields() const { return *fields_; }
    TFields& AggFields() { return *aggFields_; }
    int FieldCount() const { return fields_->Count(); }
    TField* FindField(const QString& name) const;   // nullptr when absent
    TField* FieldByName(const QString& name) const;  // "Field 'X' not found"
    void GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const;  // ";"-list; raises on a miss
    Variant FieldValues(const QString& names) const;  // one value, or a variant array for a ";"-list
    void SetFieldValues(const QString& names, const Variant& values);
    bool DefaultFields() const { return defaultFields_; }
    // Reads the field definitions again from the data set's source: an open data set asks its cursor; a closed one
    // opens its cursor for them and closes it again, without events.
    void UpdateFieldDefs();
    QStringList GetFieldNames() const;

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;
    void SetRecNo(int value);
    virtual bool IsSequenced() const { return true; }

    // Bookmarks
    TBookmark Bookmark() const;
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    TBookmark GetBookmark() const { return Bookmark(); }
    void GotoBookmark(const TBookmark& bookmark);
    virtual bool BookmarkValid(const TBookmark& bookmark) const;
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void InsertRecord(const std::vector<Variant>& values);
    void AppendRecord(const std::vector<Variant>& values);
    void CheckBrowseMode();
    void UpdateRecord();
    virtual void Refresh();
    void Resync();
    void CheckActive() const;
    void CheckInactive() const;

    // Search
    virtual bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options = 0);
    virtual Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);

    // Filter
    QString Filter() const { return filterText_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value);
    TFilterRecordEvent OnFilterRecord() const { return onFilterRecord_; }
    void SetOnFilterRecord(TFilterRecordEvent handler);
    bool FindFirst();
    bool FindNext();

    // Sources of this data set
    TDataSource* DataSource() const { return GetDataSource(); }

    // Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // Read access for views and field code
    TRecordBuffer ActiveBuffer() const;
    bool GetFieldValue(const TField* field, Variant& value) const;  // false for Null
    void SetFieldValue(TField* field, const Variant& value);        // through the state checks of TField::SetValue
    // Makes row (0-based, in the current order) readable through the fields while reader runs, without moving the
    // cursor or firing scroll events, for item views. False when there is no such row. The default walks the cursor
    // there with controls disabled and comes back; in-memory data sets read the row in place.
    virtual bool ReadRow(int row, const std::function<void()>& reader);
    virtual void DataEvent(TDataEvent event, TField* field = nullptr);

protected:
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;

    // The record-buffer protocol
    virtual TRecordBuffer AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBuffer& buffer);
    virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalPost() = 0;
    virtual void InternalCancel() {}
    virtual void InternalDelete() = 0;
    virtual void InternalRefresh() {}
    virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
    // Adds a whole record at once; a data set that cannot refuses ("Not implemented").
    virtual void InternalAddRecord(TRecordBuffer buffer, bool append) { DatabaseError("Not implemented", this); }
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const { return buffer->Flag; }
    virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) { buffer->Flag = flag; }
    virtual int GetRecordSize() const { return 0; }
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    virtual void InternalHandleException() {}
    virtual void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const = 0;
    virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) {}
    virtual bool GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const = 0;
    virtual void SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value) = 0;
    // Old, new and stored values of a field during an edit; the default answers the current value.
    virtual bool GetStateFieldValue(TDataSetState state, const TField* field, Variant& value) const;
    virtual void ClearCalcFields(TRecordBuffer buffer);
    virtual int GetRecordCount() const { return -1; }
    virtual int GetRecNo() const { return -1; }
    virtual void InternalSetRecNo(int) {}
    virtual bool GetCanModify() const { return true; }
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // True when GetRecord already skips records the filter (expression and OnFilterRecord) rejects.
    virtual bool HandlesFilter() const { return false; }
    virtual void FilterChanged() { if (Active()) First(); }
    // Event hooks: descendants override them to act around the events (and call the inherited one).
    virtual void DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
    virtual void DoAfterClose() { if (AfterClose) AfterClose(this); }
    virtual void DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
    virtual void DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
    virtual void DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
    virtual void DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
    virtual void DoAfterPost() { if (AfterPost) AfterPost(this); }
    virtual void DoAfterRefresh() { if (AfterRefresh) AfterRefresh(this); }
    virtual void DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
    virtual void DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
    virtual void DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
    virtual void DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
    virtual void DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
    virtual void DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
    virtual void DoBeforePost() { if (BeforePost) BeforePost(this); }
    virtual void DoBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(this); }
    virtual void DoOnNewRecord();
    virtual void DoAfterScroll();
    virtual void DoBeforeScroll();
    virtual void CreateFields();
    virtual void OpenCursor();
    virtual void CloseCursor();
    virtual void DataChanged(TDataEvent event, TField* field) {}
    // Evaluates the filter for the record in buffer (expression filters are the descendant's; this runs the handler).
    bool RecordAccepted(TRecordBuffer buffer);
    void CalculateFields(TRecordBuffer buffer);
    void SetState(TDataSetState state);
    void SetTempState(TDataSetState state, TRecordBuffer buffer, TDataSetState& saved, TRecordBuffer& savedBuffer);
    void RestoreState(TDataSetState saved, TRecordBuffer savedBuffer);
    void CheckRequiredFields();
    void ClearBuffers();
    void SetEofBof(bool eof, bool bof) { eof_ = eof; bof_ = bof; }
    bool HasCalcFields() const { return calcFieldCount_ > 0; }
    TRecordBuffer CurrentBuffer() const { return activeBuf_; }
    bool Filtering() const { return filtered_ && onFilterRecord_; }
    // Moves to the current (gmCurrent) record after a change and fills the buffer; false when there is none.
    bool ReadCurrent();
    bool suppressScroll_ = false;
    TDataSource* dataSourceOwner_ = nullptr;

private:
    void beginInsert(bool append);
    void postNewRecord(const std::vector<Variant>& values);
    bool Step(TGetMode mode);
    void DoScrollEvents(bool before);
    void BindFields(bool binding);
    bool LocateDefault(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options);

    friend class TFields;
    TDataSetState state_ = dsInactive;
    TRecordBuffer activeBuf_ = nullptr;
    TRecordBuffer tempBuf_ = nullptr;
    TRecordBuffer stateBuf_ = nullptr;  // the buffer of a temporary state (calc, filter)
    TFieldDefs fieldDefs_;
    std::unique_ptr<TFields> fields_;
    std::unique_ptr<TFields> aggFields_;
    bool defaultFields_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    int disableCount_ = 0;
    bool pendingDataChange_ = false;
    int calcFieldCount_ = 0;
    QString filterText_;
    bool filtered_ = false;
    TFilterRecordEvent onFilterRecord_;
    TBookmark insertOrigin_;  // where the cursor stood before an insert, for Cancel
    bool openOnLoaded_ = false;
    std::vector<TDataSource*> sources_;
};

// Runs work with the data set's controls disabled and enables them again however work ends; its result is returned.
template <class F>
auto WithControlsDisabled(TDataSet* dataSet, F&& work) -> decltype(work())
{
    dataSet->DisableControls();
    if constexpr (std::is_void_v<decltype(work())>) {
        try {
            work();
        } catch (...) {
            dataSet->EnableControls();
            throw;
        }
        dataSet->EnableControls();
    } else {
        auto result = [&] {
            try {
                return work();
            } catch (...) {
                dataSet->EnableControls();
                throw;
            }
        }();
        dataSet->EnableControls();
        return result;
    }
}

// True when the values of a row (one per key field) match Locate's key values under the options.
DATASET_EXPORT bool LocateValuesMatch(const std::vector<Variant>& row, const Variant& keyValues, TLocateOptions options);
// Splits a ";"-separated field list (also accepting ",") into trimmed names.
DATASET_EXPORT QStringList SplitFieldNames(const QString& names);
// The decimals a decimal (FMTBcd) field keeps: its Size, or all that a decimal holds when the size is not given.
DATASET_EXPORT int DecimalFieldScale(int size);
// Compares two values as an index does: null first, numbers numerically, texts by code point (or case-insensitively).
DATASET_EXPORT int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive = false);
