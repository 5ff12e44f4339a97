#pragma once
// The data-object button of input forms: opens the edit form of a registered data object for the identity held in a
// field and writes the chosen identity back; its checked state shows whether the fields it watches hold anything.
#include "DBCtrls.h"
#include "fxStdCtrls.h"
#include "pkg_data_global.h"

// The data object a button opens: its code as registered for the data objects, and the key parameter's name.
class PKG_DATA_EXPORT TfxDataObjectLink : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Code MEMBER Code)
    Q_PROPERTY(QString KeyName MEMBER KeyName)
public:
    explicit TfxDataObjectLink(QObject* parent = nullptr) : QObject(parent) {}
    void Assign(const TfxDataObjectLink* source);
    bool IsPropStored(const QString& name) const;
    // Opens the object for the field's identity (insertion when it holds none) and writes back the identity chosen;
    // the result of the execution.
    bool Edit(TDataSet* dataSet, const QString& fieldName);
    QString Code;
    QString KeyName = QStringLiteral("id");
};

class TfxDataButton;

// The button's link: a change of any field of the record updates the checked state.
class PKG_DATA_EXPORT TfxDataButtonDataLink : public TFieldDataLink {
public:
    explicit TfxDataButtonDataLink(TfxDataButton* button) : button_(button) {}

protected:
    void RecordChanged(TField* field) override;
    void ActiveChanged() override;

private:
    TfxDataButton* button_;
};

class PKG_DATA_EXPORT TfxDataButton : public TfxCustomButton {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString CheckDataFields READ CheckDataFields WRITE SetCheckDataFields)
    Q_PROPERTY(TfxDataObjectLink* DataObject READ DataObject WRITE SetDataObject)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(TfxButtonMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(bool CheckBox READ CheckBox WRITE SetCheckBox)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxPopupStyle* PopupStyle READ PopupStyle WRITE SetPopupStyle)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
public:
    explicit TfxDataButton(QObject* AOwner = nullptr);
    ~TfxDataButton() override;
    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& value);
    QString CheckDataFields() const { return checkDataFields_; }
    void SetCheckDataFields(const QString& value);
    TfxDataObjectLink* DataObject() const { return dataObject_; }
    void SetDataObject(TfxDataObjectLink* value) { dataObject_->Assign(value); }
    TDataSet* DataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }
    void UpdateChecked();
    bool LastResult() const { return lastResult_; }

protected:
    bool event(QEvent* e) override;

private:
    std::unique_ptr<TfxDataButtonDataLink> link_;
    QMetaObject::Connection sourceDestroyed_;
    TfxDataObjectLink* dataObject_;
    QString checkDataFields_;
    bool lastResult_ = false;
};
