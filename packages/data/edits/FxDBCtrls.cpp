#include "FxDBCtrls.h"
#include "DBGrids.h"
#include "DataSetHelpers.h"
#include "FxGraphics.h"
#include "KeyValues_p.h"
#include "Forms.h"
#include "Messages.h"
#include "fxDraw.h"

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {
bool IsStringField(const TField* field)
{
    return field->DataType() == ftString || field->DataType() == ftWideString;
}

// Puts the link into edit mode; false (nothing changes) when the data set cannot or will not edit.
bool EditLink(TFieldDataLink* link)
{
    if (!link->Field() || !link->CanModify() || (link->DataSet() && !link->DataSet()->CanModify()))
        return false;
    try {
        return link->Edit();
    } catch (const Exception& e) {
        HandleException(e);
        return false;
    }
}

}  // namespace

// ---- the edit -------------------------------------------------------------------------------------------------------
void TfxDBEditFieldDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    edit_->UpdateReadOnly();
}

TfxCustomDBEdit::TfxCustomDBEdit(QObject* AOwner)
    : TfxCustomEdit(AOwner), link_(std::make_unique<TfxDBEditFieldDataLink>(this))
{
    link_->OnDataChange = [this] { DataChange(); };
    link_->OnEditingChange = [this] { EditingChange(); };
    link_->OnUpdateData = [this] { UpdateData(); };
    link_->OnActiveChange = [this] { ActiveChange(); };
    InplaceEdit()->installEventFilter(this);
}

TfxCustomDBEdit::~TfxCustomDBEdit()
{
    disconnect(sourceDestroyed_);
    link_->SetDataSource(nullptr);
}

void TfxCustomDBEdit::SetDataSource(TDataSource* value)
{
    disconnect(sourceDestroyed_);
    link_->SetDataSource(value);
    if (value)
        sourceDestroyed_ = connect(value, &QObject::destroyed, this, [this] { link_->SetDataSource(nullptr); });
    UpdateReadOnly();
}

void TfxCustomDBEdit::SetReadOnly(bool value)
{
    link_->ReadOnly = value;
    TfxCustomEdit::SetReadOnly(value);
}

void TfxCustomDBEdit::SetAutoAlignment(bool value)
{
    autoAlignment_ = value;
    if (value)
        DataChange();
}

void TfxCustomDBEdit::SetLookupMode(bool value)
{
    if (value == lookupMode_)
        return;
    lookupMode_ = value;
    key_ = Variant();
    DataChange();
}

void TfxCustomDBEdit::UpdateReadOnly()
{
    InplaceEdit()->setReadOnly(!CanModify());
}

void TfxCustomDBEdit::Loaded()
{
    TfxCustomEdit::Loaded();
    ActiveChange();
}

void TfxCustomDBEdit::ActiveChange()
{
    UpdateReadOnly();
    // A length taken from the field goes, so that the next data change takes it from the field again.
    if (!lookupMode_ && Field() && IsStringField(Field()) && GetMaxLength() == Field()->Size())
        SetMaxLength(0);
}

bool TfxCustomDBEdit::CanModify() const
{
    if (!DataSource())
        return TfxCustomEdit::CanModify();
    return link_->CanModify();
}

bool TfxCustomDBEdit::DoCanEdit() const
{
    return CanModify() && (!DataSource() || link_->Edit());
}

bool TfxCustomDBEdit::IsValidChar(QChar c) const
{
    if (!TfxCustomEdit::IsValidChar(c))
        return false;
    if (!lookupMode_ && Field()) {
        // Numbers accept digits, signs and separators only.
        switch (Field()->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
            return c.isDigit() || c == u'-' || c == u'+';
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            return c.isDigit() || c == u'-' || c == u'+' || c == u'.' || c == u',' || c == u'e' || c == u'E';
        default:
            break;
        }
    }
    return true;
}

void TfxCustomDBEdit::SetText(const QString& value)
{
    if (DBAware())
        link_->Edit();
    TfxCustomEdit::SetText(value);
    if (DBAware() && Field())
        link_->UpdateRecord();
}

void TfxCustomDBEdit::Reset()
{
    if (!DBAware())
        return;
    link_->Reset();
    SelectAll(false);
}

bool TfxCustomDBEdit::DoKeyValueChanging(const Variant& newKey)
{
    bool allow = true;
    if (OnKeyValueChanging.Assigned())
        OnKeyValueChanging(this, newKey, allow);
    return allow;
}

void TfxCustomDBEdit::DoKeyValueChange()
{
    if (OnKeyValueChange.Assigned())
        OnKeyValueChange(this);
}

Variant TfxCustomDBEdit::GetKeyValue()
{
    KeyRefresh(false);
    return key_;
}

int TfxCustomDBEdit::GetKeyAsInt()
{
    const Variant key = GetKeyValue();
    return key.IsEmptyOrNull() ? 0 : key.ToInt();
}

void TfxCustomDBEdit::SetKeyValue(const Variant& value)
{
    if (value.IsEmpty() || !DoKeyValueChanging(value))
        return;
    if (DBAware() && Field()) {
        link_->Edit();
        link_->Modified();
    }
    KeySetValue(value, true, true, true, true);
    SelectAll(false);
}

bool TfxCustomDBEdit::TrySetKeyValue(const Variant& value, bool raiseErrors)
{
    const Variant saved = key_;
    try {
        SetKeyValue(value);
        return true;
    } catch (const Exception&) {
        key_ = saved;
        if (raiseErrors)
            throw;
        return false;
    }
}

void TfxCustomDBEdit::KeyRefresh(bool writeField)
{
    if (key_.IsEmpty()) {
        key_ = Null;
        keyPending_ = true;
    }
    if (!keyPending_)
        return;
    Variant key;
    LoadKey(key);
    const bool changed = !SameKeyValue(key, key_);
    KeySetValue(key, writeField, false, changed, false);
}

bool TfxCustomDBEdit::LoadKey(Variant& key)
{
    bool found = false;
    key = Variant();
    const QString text = GetText();
    try {
        if (LookupKey.Assigned())
            LookupKey(this, text, key, found);
        if (!found)
            DoLookupKey(text, key, found);
    } catch (const Exception& e) {
        HandleException(e);
        found = false;
    }
    if (!found && lookupMode_)
        key = Null;
    return found;
}

bool TfxCustomDBEdit::LoadText(bool raiseErrors)
{
    KeyRefresh(false);
    QString text;
    bool found = false;
    try {
        if (LookupText.Assigned())
            LookupText(this, key_, text, found);
        if (!found)
            DoLookupText(key_, text, found);
    } catch (const Exception&) {
        if (!raiseErrors)
            return false;
        if (lookupMode_)
            SetInplaceText(QString());
        throw;
    }
    if (found)
        SetInplaceText(text);
    else if (lookupMode_)
        SetInplaceText(QString());
    update();
    return found;
}

bool TfxCustomDBEdit::TextLookup(bool raiseErrors)
{
    const bool saved = std::exchange(textLookupRunning_, true);
    try {
        const bool result = LoadText(raiseErrors);
        textLookupRunning_ = saved;
        return result;
    } catch (...) {
        textLookupRunning_ = saved;
        throw;
    }
}

void TfxCustomDBEdit::KeySetValue(const Variant& value, bool writeField, bool writeRecord, bool notify,
                                  bool lookupText)
{
    key_ = value;
    keyPending_ = false;
    if (writeField && Field() && DBAware())
        Field()->SetValue(value);
    if (writeRecord && lookupMode_ && DBAware() && Field())
        link_->UpdateRecord();
    if (notify)
        DoKeyValueChange();
    if (lookupText)
        TextLookup(writeRecord);
    if (writeRecord && !lookupMode_ && DBAware() && Field())
        link_->UpdateRecord();
}

void TfxCustomDBEdit::DataChange()
{
    if (!DataSource())
        return;
    TField* field = Field();
    if (!lookupMode_) {
        const bool saved = std::exchange(textLookupRunning_, true);
        if (field) {
            if (autoAlignment_)
                SetAlignment(field->Alignment);
            SetEditMask(field->EditMask);
            if (IsStringField(field) && GetMaxLength() == 0)
                SetMaxLength(field->Size());
            // The same text again keeps the caret and the selection (entering edit mode reports a change).
            const QString text = focused_ && link_->CanModify() ? field->Text() : field->DisplayText();
            if (text != GetInplaceText())
                SetInplaceText(text);
        } else {
            if (autoAlignment_)
                SetAlignment(taLeftJustify);
            SetEditMask(QString());
            SetInplaceText(QString());
        }
        textLookupRunning_ = saved;
        keyPending_ = true;
        update();
        return;
    }
    if (!field)
        return;
    const Variant value = field->Value();
    if (!keyPending_ && !key_.IsEmpty() && SameKeyValue(key_, value))
        return;
    KeySetValue(value, false, false, false, true);
}

void TfxCustomDBEdit::EditingChange()
{
    UpdateReadOnly();
}

void TfxCustomDBEdit::UpdateData()
{
    if (!Field())
        return;
    if (lookupMode_) {
        try {
            KeyRefresh(false);
            Field()->SetValue(key_);
        } catch (...) {
            if (!SameKeyValue(Field()->Value(), key_))
                KeySetValue(Field()->Value(), false, false, false, true);
            throw;
        }
        if (!SameKeyValue(Field()->Value(), key_))
            KeySetValue(Field()->Value(), false, false, false, true);
        return;
    }
    Field()->SetText(GetText());
}

void TfxCustomDBEdit::Change()
{
    if (!textLookupRunning_) {
        keyPending_ = true;
        // Text set by the program (not typed here) is looked up at once.
        if (lookupMode_ && !InplaceEdit()->hasFocus() && !hasFocus() && !GetText().isEmpty())
            KeyRefresh(false);
        if (DBAware())
            link_->Modified();
    }
    TfxCustomEdit::Change();
}

void TfxCustomDBEdit::DoClear()
{
    if (lookupMode_) {
        SetKeyValue(Null);
        return;
    }
    key_ = Null;
    keyPending_ = false;
    SetText(QString());
}

void TfxCustomDBEdit::KeyDown(int& key, TShiftState shift)
{
    TfxCustomEdit::KeyDown(key, shift);
    if (!key || !DBAware())
        return;
    if (key == Qt::Key_Escape) {
        link_->Reset();
        SelectAll(false);
        key = 0;
        return;
    }
    const bool ctrl = shift.Contains(ssCtrl);
    if (key == Qt::Key_Backspace || (ctrl && (key == Qt::Key_V || key == Qt::Key_X)) || key == Qt::Key_Delete ||
        (key == Qt::Key_Insert && shift.Contains(ssShift))) {
        if (!EditLink(link_.get()))
            key = 0;
    }
}

void TfxCustomDBEdit::KeyPress(QChar& key)
{
    TfxCustomEdit::KeyPress(key);
    if (!key.isNull() && key.unicode() >= 32 && DBAware() && Field() && !EditLink(link_.get()))
        key = QChar();
}

void TfxCustomDBEdit::EnterEdit()
{
    if (focused_)
        return;
    focused_ = true;
    if (DBAware())
        link_->Reset();
}

void TfxCustomDBEdit::DoExit()
{
    WriteOnExit(this, [this] {
        if (DBAware() && Field())
            link_->UpdateRecord();
        KeyRefresh(false);
    }, [this] { SelectAll(false); });
    focused_ = false;
    if (DBAware())
        link_->Reset();
}

bool TfxCustomDBEdit::LeavingTo(QWidget* newFocus) const
{
    return newFocus != this && newFocus != InplaceEdit();
}

void TfxCustomDBEdit::focusInEvent(QFocusEvent* e)
{
    EnterEdit();
    TfxCustomEdit::focusInEvent(e);
}

void TfxCustomDBEdit::focusOutEvent(QFocusEvent* e)
{
    const bool leaving = focused_ && e->reason() != Qt::ActiveWindowFocusReason &&
                         LeavingTo(QApplication::focusWidget());
    if (leaving && !exiting_) {
        exiting_ = true;
        SafeHandle([this] { DoExit(); });
        exiting_ = false;
    }
    TfxCustomEdit::focusOutEvent(e);
}

bool TfxCustomDBEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == InplaceEdit()) {
        if (e->type() == QEvent::FocusIn)
            EnterEdit();
        else if (e->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(e);
            if (focused_ && !exiting_ && fe->reason() != Qt::ActiveWindowFocusReason &&
                LeavingTo(QApplication::focusWidget())) {
                exiting_ = true;
                SafeHandle([this] { DoExit(); });
                exiting_ = false;
            }
        }
    }
    return TfxCustomEdit::eventFilter(watched, e);
}

bool TfxCustomDBEdit::event(QEvent* e)
{
    if (e->type() == QEvent::Type(CM_GETDATALINK)) {
        static_cast<TMessageEvent*>(e)->Result = qintptr(static_cast<TDataLink*>(link_.get()));
        return true;
    }
    return TfxCustomEdit::event(e);
}

bool TfxDBEdit::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("Text"))
        return !DataSource() && !GetText().isEmpty();
    return TfxCustomDBEdit::IsPropStored(name);
}

// ---- free routines --------------------------------------------------------------------------------------------------
QString GetDataBaseNameFromDataSource(TDataSource* source)
{
    if (!source || !source->DataSet())
        return {};
    return Data_GetDataBaseName(source->DataSet());
}

TDataSource* GetDataSourceByDataSet(TDataSet* dataSet)
{
    for (QObject* c : Components(dataSet))
        if (auto* source = qobject_cast<TDataSource*>(c))
            return source;
    auto* source = new TDataSource(dataSet);
    SetOwner(source, dataSet);
    source->SetDataSet(dataSet);
    return source;
}

bool QueryDataLink(QObject* control, TDataLink*& link)
{
    link = nullptr;
    if (control && control->isWidgetType())
        link = reinterpret_cast<TDataLink*>(SendMessage(control, CM_GETDATALINK));
    return link != nullptr;
}

// ---- lookup list data -----------------------------------------------------------------------------------------------
TfxDBQueryLookupData::TfxDBQueryLookupData(IDataBase* db, const QString& sql, const QString& keyField,
                                           const QString& textField)
    : keyField_(keyField), textField_(textField)
{
    query_ = fxCreateClientQuery(nullptr, db, sql, nullptr, true);
}

TfxDBQueryLookupData::~TfxDBQueryLookupData() { delete query_; }

int TfxDBQueryLookupData::GetCount() { return query_->RecordCount(); }

void TfxDBQueryLookupData::MoveTo(int index) { query_->SetRecNo(index + 1); }

Variant TfxDBQueryLookupData::GetKey(int index)
{
    MoveTo(index);
    return query_->FieldByName(keyField_)->Value();
}

QString TfxDBQueryLookupData::GetText(int index)
{
    MoveTo(index);
    return query_->FieldByName(textField_)->AsString();
}

IPtr<IDump> TfxDBQueryLookupData::GetRec(int index)
{
    MoveTo(index);
    IPtr<IDump> rec;
    Data_GetRec(query_, rec);
    return rec;
}

// ---- check box ------------------------------------------------------------------------------------------------------
TfxDBCheckBox::TfxDBCheckBox(QObject* AOwner) : TfxCustomCheckBox(AOwner), TDBControlLink(this)
{
    DataLink()->OnDataChange = [this] { DataChange(); };
    DataLink()->OnUpdateData = [this] { UpdateData(); };
}

TfxDBCheckBox::~TfxDBCheckBox() = default;

void TfxDBCheckBox::SetValueBitMask(int value)
{
    valueBitMask_ = value;
    DataChange();
}

void TfxDBCheckBox::SetValueChecked(const QString& value)
{
    valueChecked_ = value;
    DataChange();
}

void TfxDBCheckBox::SetValueUnchecked(const QString& value)
{
    valueUnchecked_ = value;
    DataChange();
}

bool TfxDBCheckBox::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("ValueChecked"))
        return valueChecked_ != QLatin1String("1");
    if (name == QLatin1String("ValueUnchecked"))
        return valueUnchecked_ != QLatin1String("0");
    return TfxCustomCheckBox::IsPropStored(name);
}

bool TfxDBCheckBox::FieldChecked() const
{
    TField* field = Field();
    if (!field || field->IsNull())
        return false;
    if (valueBitMask_ != 0)
        return (field->AsInteger() & valueBitMask_) == valueBitMask_;
    if (field->DataType() == ftBoolean)
        return field->AsBoolean();
    const QString text = field->Text();
    for (const QString& alt : valueChecked_.split(u';'))
        if (QString::localeAwareCompare(alt.toUpper(), text.toUpper()) == 0)
            return true;
    return false;
}

void TfxDBCheckBox::DataChange()
{
    showing_ = true;
    TfxCustomCheckBox::SetChecked(FieldChecked());
    showing_ = false;
}

void TfxDBCheckBox::UpdateData()
{
    TField* field = Field();
    if (!field)
        return;
    if (valueBitMask_ != 0) {
        const int v = field->IsNull() ? 0 : field->AsInteger();
        field->SetValue(Checked() ? (v | valueBitMask_) : (v & ~valueBitMask_));
        return;
    }
    // Of a group only the checked box writes its value.
    if (GroupIndex() != 0 && !Checked())
        return;
    if (field->DataType() == ftBoolean)
        field->SetAsBoolean(Checked());
    else
        field->SetText((Checked() ? valueChecked_ : valueUnchecked_).section(u';', 0, 0));
}

void TfxDBCheckBox::SetDBChecked(bool value)
{
    if (value == Checked())
        return;
    if (Field() && !EditLink(DataLink()))
        return;
    TfxCustomCheckBox::SetChecked(value);
    if (Field() && !showing_) {
        DataLink()->Modified();
        // The box is written at once, so that a group member checked later overwrites the field.
        DataLink()->UpdateRecord();
    }
}

void TfxDBCheckBox::Toggle()
{
    SetDBChecked(!Checked());
}

void TfxDBCheckBox::DoExit()
{
    if (Field())
        WriteOnExit(this, [this] { DataLink()->UpdateRecord(); }, nullptr);
}

void TfxDBCheckBox::keyPressEvent(QKeyEvent* e)
{
    if (Field()) {
        if (e->key() == Qt::Key_Escape) {
            DataLink()->Reset();
            return;
        }
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Backspace) && !EditLink(DataLink()))
            return;
    }
    TfxCustomCheckBox::keyPressEvent(e);
}

void TfxDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    TfxCustomCheckBox::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason)
        SafeHandle([this] { DoExit(); });
}

bool TfxDBCheckBox::event(QEvent* e)
{
    return Answer(e) || TfxCustomCheckBox::event(e);
}

// ---- memo -----------------------------------------------------------------------------------------------------------
TfxDBMemo::TfxDBMemo(QObject* AOwner) : TDBMemo(AOwner), lab_(new TfxEditLabel(this)) {}

void TfxDBMemo::SetBorderStyle(TfxBorderStyle value)
{
    borderStyle_ = value;
    update();
}

void TfxDBMemo::CheckText()
{
    if (!toPlainText().trimmed().isEmpty())
        return;
    QString name = lab_->Caption().isEmpty() ? objectName() : lab_->Caption();
    name.remove(u'&');
    show();
    if (isVisible() && isEnabled())
        setFocus();
    throw Exception(Format(QStringLiteral("Нет данных в поле \"%s\""), {name}));
}

bool TfxDBMemo::event(QEvent* e)
{
    const bool done = TDBMemo::event(e);
    if (e->type() == QEvent::Paint) {
        TCanvas c(static_cast<QPaintDevice*>(this));
        TRect r(0, 0, width(), height());
        GetDrawTheme(borderStyle_)->DrawEditorBorderProc(&c, r, isEnabled(),
                                                         isEnabled() && (hasFocus() || mouseOver_));
    } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        update();
    }
    return done;
}

void TfxDBMemo::enterEvent(QEnterEvent* e)
{
    TDBMemo::enterEvent(e);
    mouseOver_ = isEnabled();
    update();
}

void TfxDBMemo::leaveEvent(QEvent* e)
{
    TDBMemo::leaveEvent(e);
    mouseOver_ = false;
    update();
}

// ---- combo box ------------------------------------------------------------------------------------------------------
TfxDBComboBox::TfxDBComboBox(QObject* AOwner) : TDBComboBox(AOwner), lab_(new TfxEditLabel(this)) {}

void TfxDBComboBox::SetValues(const QStringList& value)
{
    values_ = value;
    DataChange();
}

QString TfxDBComboBox::ValueToText(const QString& value) const
{
    const int i = values_.indexOf(value);
    return i >= 0 && i < count() ? itemText(i) : value;
}

QString TfxDBComboBox::TextToValue(const QString& text) const
{
    const int i = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return i >= 0 && i < values_.size() ? values_.at(i) : text;
}

void TfxDBComboBox::DataChange()
{
    SetComboText(Field() ? ValueToText(Field()->Text()) : QString());
}

void TfxDBComboBox::UpdateData()
{
    if (Field())
        Field()->SetText(TextToValue(ComboText()));
}

// ---- date edit ------------------------------------------------------------------------------------------------------
TfxDBDateEdit::TfxDBDateEdit(QObject* AOwner) : TfxCustomDateEdit(AOwner), TDBControlLink(this)
{
    DataLink()->OnDataChange = [this] { DataChange(); };
    DataLink()->OnUpdateData = [this] { UpdateData(); };
    DataLink()->OnEditingChange = [this] { InplaceEdit()->setReadOnly(!CanModify()); };
    DataLink()->OnActiveChange = [this] { InplaceEdit()->setReadOnly(!CanModify()); };
    InplaceEdit()->installEventFilter(this);
}

TfxDBDateEdit::~TfxDBDateEdit() = default;

void TfxDBDateEdit::SetReadOnly(bool value)
{
    DataLink()->ReadOnly = value;
    InplaceEdit()->setReadOnly(!CanModify());
}

bool TfxDBDateEdit::CanModify() const
{
    return DataSource() ? DataLink()->CanModify() : TfxCustomDateEdit::CanModify();
}

bool TfxDBDateEdit::DoCanEdit() const
{
    return CanModify() && (!DataSource() || DataLink()->Edit());
}

void TfxDBDateEdit::DataChange()
{
    showing_ = true;
    TField* field = Field();
    SetDate(field && !field->IsNull() ? field->AsDateTime() : TDateTime(NullDate));
    showing_ = false;
}

void TfxDBDateEdit::ValidateEdit()
{
    if (!IsEmpty())
        GetDate();
}

void TfxDBDateEdit::UpdateData()
{
    ValidateEdit();
    if (!Field())
        return;
    if (IsEmpty())
        Field()->Clear();
    else
        Field()->SetAsDateTime(GetDate());
}

void TfxDBDateEdit::ApplyDate(TDateTime value)
{
    if (Field())
        DataLink()->Edit();
    TfxCustomDateEdit::ApplyDate(value);
    if (Field()) {
        DataLink()->Modified();
        DataLink()->UpdateRecord();
    }
}

void TfxDBDateEdit::Reset()
{
    DataLink()->Reset();
    SelectAll(false);
}

void TfxDBDateEdit::Change()
{
    if (!showing_ && Field())
        DataLink()->Modified();
    TfxCustomDateEdit::Change();
}

void TfxDBDateEdit::KeyDown(int& key, TShiftState shift)
{
    TfxCustomDateEdit::KeyDown(key, shift);
    if (!key || !Field())
        return;
    if (key == Qt::Key_Escape) {
        Reset();
        key = 0;
        return;
    }
    const bool ctrl = shift.Contains(ssCtrl);
    if (key == Qt::Key_Backspace || (ctrl && (key == Qt::Key_V || key == Qt::Key_X)) || key == Qt::Key_Delete ||
        (key == Qt::Key_Insert && shift.Contains(ssShift))) {
        if (!EditLink(DataLink()))
            key = 0;
    }
}

void TfxDBDateEdit::KeyPress(QChar& key)
{
    TfxCustomDateEdit::KeyPress(key);
    if (!key.isNull() && key.unicode() >= 32 && Field() && !EditLink(DataLink()))
        key = QChar();
}

void TfxDBDateEdit::DoExit()
{
    if (Field())
        WriteOnExit(this, [this] { DataLink()->UpdateRecord(); }, [this] { SelectAll(false); });
}

void TfxDBDateEdit::Exit()
{
    SafeHandle([this] { DoExit(); });
}

void TfxDBDateEdit::focusOutEvent(QFocusEvent* e)
{
    TfxCustomDateEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && QApplication::focusWidget() != InplaceEdit() &&
        QApplication::focusWidget() != this)
        Exit();
}

bool TfxDBDateEdit::eventFilter(QObject* watched, QEvent* e)
{
    const bool result = TfxCustomDateEdit::eventFilter(watched, e);
    if (watched == InplaceEdit() && e->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        QApplication::focusWidget() != this && QApplication::focusWidget() != InplaceEdit() &&
        !(PopupEditor() && PopupEditor()->isAncestorOf(QApplication::focusWidget())))
        Exit();
    return result;
}

bool TfxDBDateEdit::event(QEvent* e)
{
    return Answer(e) || TfxCustomDateEdit::event(e);
}

// ---- image ----------------------------------------------------------------------------------------------------------
TfxDBImage::TfxDBImage(QObject* AOwner) : TDBImage(AOwner)
{
    SetStretch(true);
    SetTabStop(false);
}

void TfxDBImage::SetBorderStyle(TfxBorderStyle value)
{
    borderStyle_ = value;
    update();
}

void TfxDBImage::DoLoadPicture()
{
    const QByteArray data = Field()->AsString().toLatin1();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    try {
        TfxPictureLoader(&Picture()).LoadFromStream(&buffer);
    } catch (const Exception&) {
        // Bytes that are no picture leave the image empty.
        Picture().Clear();
    }
}

void TfxDBImage::UpdateData()
{
    if (!Field())
        return;
    if (!Picture().HasGraphic()) {
        Field()->Clear();
        return;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TfxPictureLoader(&Picture()).SaveToStream(&buffer);
    Field()->SetAsString(QString::fromLatin1(data));
}

void TfxDBImage::Paint()
{
    QPainter* p = Canvas()->Painter();
    const QRect client = rect();
    p->fillRect(client, palette().color(QPalette::Base));
    if (HasPicture()) {
        const QImage& image = Picture().Graphic;
        const TRect dest = PictureDestRect(TRect(client), image.width(), image.height(), Stretch(), Center());
        p->drawImage(dest.ToQRect(), image);
    } else {
        QString label = Field() ? Field()->DisplayLabel() : objectName();
        p->setPen(palette().color(QPalette::Text));
        p->drawText(client, Qt::AlignCenter, QStringLiteral("(%1)").arg(label));
    }
    if (hasFocus()) {
        p->setPen(QColor(Qt::black));
        p->drawRect(client.adjusted(0, 0, -1, -1));
    }
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBEdit, TfxDBCheckBox, TfxDBMemo, TfxDBComboBox, TfxDBDateEdit, TfxDBImage>();
    return true;
}();
}  // namespace
