#pragma once
// The class library's data-aware memo, combo box and image: each shows one field of a data source's data set through
// a field data link, writes it back when the record is written, and answers the data-link query with its link.
#include "Controls.h"
#include "DB.h"
#include "Graphics.h"
#include "Menus.h"
#include "platform_dbctrls_global.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <functional>
#include <memory>

// Runs a record write that leaving a control starts. On failure onFailure runs, the focus returns to the control once
// the focus change under way has ended (taking it inside that change would start another one), and the error passes on.
DBCTRLS_EXPORT void WriteOnExit(QWidget* control, const std::function<void()>& write,
                                const std::function<void()>& onFailure = nullptr);

// The field binding of a data-aware control, inherited by it: the field data link, the data-source and data-field
// properties, clearing the source when it goes, and the answer to the data-link query.
class DBCTRLS_EXPORT TDBControlLink {
public:
    explicit TDBControlLink(QObject* control);
    ~TDBControlLink();
    TFieldDataLink* DataLink() const { return link_.get(); }
    TField* Field() const { return link_->Field(); }
    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& value) { link_->SetFieldName(value); }
    bool ReadOnly() const { return link_->ReadOnly; }
    void SetReadOnly(bool value) { link_->ReadOnly = value; }
    // Writes the control's value into the field when it was changed.
    void UpdateRecord() { link_->UpdateRecord(); }
    // True when the control answered the data-link query.
    bool Answer(QEvent* e);

private:
    QObject* control_;
    std::unique_ptr<TFieldDataLink> link_;
    QMetaObject::Connection destroyed_;
};

class DBCTRLS_EXPORT TDBMemo : public QPlainTextEdit, public TComponentHooks, public TDBControlLink {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBMemo(QObject* AOwner = nullptr);
    ~TDBMemo() override;
    void SetReadOnly(bool value);

protected:
    virtual void DataChange();
    virtual void UpdateData();
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool showing_ = false;
};

class DBCTRLS_EXPORT TDBComboBox : public QComboBox, public TComponentHooks, public TDBControlLink {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBComboBox(QObject* AOwner = nullptr);
    ~TDBComboBox() override;
    QStringList Items() const;
    void SetItems(const QStringList& items);
    // The list-only box (no typing) shows only its items.
    bool ListOnly() const { return !isEditable(); }
    void SetListOnly(bool value) { setEditable(!value); }
    // The selected item's text for a list-only box (empty when none), else the typed text.
    QString ComboText() const;
    // Shows a text: selects the item of that text, or, for a box that takes typing, types it.
    void SetComboText(const QString& text);

protected:
    virtual void DataChange();
    virtual void UpdateData();
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool showing_ = false;
};

// The image shows a blob field as a picture; AutoDisplay loads it as soon as the record changes.
class DBCTRLS_EXPORT TDBImage : public TCustomControl, public TDBControlLink {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool AutoDisplay MEMBER AutoDisplay)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBImage(QObject* AOwner = nullptr);
    ~TDBImage() override;
    TPicture& Picture() { return picture_; }
    bool PictureLoaded() const { return loaded_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool AutoDisplay = true;
    // Reads the field's picture now.
    void LoadPicture();

protected:
    virtual void DataChange();
    virtual void UpdateData();
    // Fills the picture from the field's blob (the base reads any format the image readers know).
    virtual void DoLoadPicture();
    bool event(QEvent* e) override;
    bool loaded_ = false;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool center_ = true;
};
