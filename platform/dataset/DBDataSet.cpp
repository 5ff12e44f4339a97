// TDataSet: state machine, navigation, editing and events over the record-buffer protocol; data links and sources.
#include "DB.h"
#include "Format.h"

#include <algorithm>

namespace {
const QString SDataSetClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString SDataSetOpen = QStringLiteral("Cannot perform this operation on an open dataset");
const QString SNotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString SDataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
const QString SDataSetEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString SFieldReadOnly = QStringLiteral("Field '%s' cannot be modified");
const QString SFieldRequired = QStringLiteral("Field '%s' must have a value");
const QString SCircularDataLink = QStringLiteral("Circular datalinks are not allowed");

// Runs an operation that an error handler may retry (OnPostError, OnDeleteError, OnEditError).
template <class Fn>
void WithErrorHandler(TDataSet* ds, const TDataSetErrorEvent& handler, Fn fn)
{
    for (;;) {
        try {
            fn();
            return;
        } catch (EDatabaseError& e) {
            if (!handler)
                throw;
            TDataAction action = daFail;
            handler(ds, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
        }
    }
}
}  // namespace

TDataSet::TDataSet(QObject* AOwner)
    : fields_(std::make_unique<TFields>(this)), aggFields_(std::make_unique<TFields>(this))
{
    InitComponent(this, AOwner);
}

TDataSet::~TDataSet()
{
    // Descendants close in their own destructor (their protocol is gone by now); here only links are dropped.
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->dataSet_ = nullptr;
    if (activeBuf_)
        delete activeBuf_;
    if (tempBuf_)
        delete tempBuf_;
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive || state_ == dsOpening)
        DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const
{
    if (state_ != dsInactive && state_ != dsOpening)
        DatabaseError(SDataSetOpen, this);
}

TField* TDataSet::FindField(const QString& name) const
{
    if (TField* f = fields_->FindField(name))
        return f;
    return aggFields_->FindField(name);
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError(Format(QStringLiteral("Field '%s' not found"), {name}), this);
    return f;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const
{
    for (const QString& n : SplitFieldNames(fieldNames))
        list.push_back(FieldByName(n));
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList names;
    for (TField* f : *fields_)
        names << f->FieldName;
    return names;
}

Variant TDataSet::FieldValues(const QString& names) const
{
    std::vector<TField*> list;
    GetFieldList(list, names);
    if (list.size() == 1)
        return list[0]->Value();
    Variant result = VarArrayCreate(0, int(list.size()) - 1);
    for (size_t i = 0; i < list.size(); ++i)
        result[int(i)] = list[i]->Value();
    return result;
}

void TDataSet::SetFieldValues(const QString& names, const Variant& values)
{
    std::vector<TField*> list;
    GetFieldList(list, names);
    if (list.size() == 1 && !values.IsArray()) {
        list[0]->SetValue(values);
        return;
    }
    if (!values.IsArray() || values.ArrayCount() < int(list.size()))
        DatabaseError(QStringLiteral("Wrong number of values for fields '%1'").arg(names), this);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(values.At(values.ArrayLowBound() + int(i)));
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool value)
{
    if (IsLoading(this)) {
        openOnLoaded_ = value;
        return;
    }
    if (value == Active())
        return;
    if (value) {
        DoBeforeOpen();
        state_ = dsOpening;
        try {
            OpenCursor();
        } catch (...) {
            state_ = dsInactive;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        state_ = dsInactive;
        SetState(dsBrowse);
        InternalFirst();
        if (Step(gmNext))
            SetEofBof(false, true);
        else
            SetEofBof(true, true);
        DataEvent(deDataSetChange);
        DoAfterOpen();
        DoAfterScroll();
    } else {
        if (state_ == dsEdit || state_ == dsInsert || state_ == dsSetKey)
            Cancel();
        DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        SetEofBof(true, true);
        DoAfterClose();
    }
}

void TDataSet::UpdateFieldDefs()
{
    if (IsCursorOpen()) {
        InternalInitFieldDefs();
        return;
    }
    state_ = dsOpening;
    try {
        OpenCursor();
        CloseCursor();
    } catch (...) {
        try {
            CloseCursor();
        } catch (...) {
        }
        state_ = dsInactive;
        throw;
    }
    state_ = dsInactive;
}

void TDataSet::Loaded()
{
    if (std::exchange(openOnLoaded_, false))
        SetActive(true);
}

void TDataSet::OpenCursor()
{
    InternalOpen();
    if (fields_->Count() == 0 || defaultFields_) {
        // Fields made from definitions live only while the data set is open.
        if (defaultFields_)
            fields_->Clear();
        defaultFields_ = true;
        CreateFields();
    }
    BindFields(true);
    activeBuf_ = AllocRecordBuffer();
    tempBuf_ = AllocRecordBuffer();
    activeBuf_->Calc.resize(size_t(calcFieldCount_));
    tempBuf_->Calc.resize(size_t(calcFieldCount_));
}

void TDataSet::CloseCursor()
{
    if (activeBuf_)
        FreeRecordBuffer(activeBuf_);
    if (tempBuf_)
        FreeRecordBuffer(tempBuf_);
    activeBuf_ = tempBuf_ = nullptr;
    InternalClose();
    BindFields(false);
    if (defaultFields_) {
        fields_->Clear();
        defaultFields_ = false;
    }
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete buffer;
    buffer = nullptr;
}

void TDataSet::CreateFields()
{
    for (const TFieldDef& def : fieldDefs_)
        def.CreateField(this);  // hidden columns get a field too, only not a visible one
}

void TDataSet::BindFields(bool binding)
{
    calcFieldCount_ = 0;
    for (TField* f : *fields_) {
        f->calcIndex_ = -1;
        f->fieldNo_ = 0;
        if (!binding)
            continue;
        if (f->FieldKind == fkCalculated || f->FieldKind == fkLookup) {
            f->calcIndex_ = calcFieldCount_++;
            continue;
        }
        const int i = fieldDefs_.IndexOf(f->FieldName);
        if (i < 0) {
            if (f->FieldKind == fkInternalCalc) {
                f->calcIndex_ = calcFieldCount_++;
                continue;
            }
            DatabaseError(Format(QStringLiteral("Field '%s' not found"), {f->FieldName}), this);
        }
        f->fieldNo_ = i + 1;
    }
}

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state)
        return;
    state_ = state;
    modified_ = false;
    DataEvent(deUpdateState);
}

void TDataSet::SetTempState(TDataSetState state, TRecordBuffer buffer, TDataSetState& saved, TRecordBuffer& savedBuffer)
{
    saved = state_;
    savedBuffer = stateBuf_;
    state_ = state;
    stateBuf_ = buffer;
}

void TDataSet::RestoreState(TDataSetState saved, TRecordBuffer savedBuffer)
{
    state_ = saved;
    stateBuf_ = savedBuffer;
}

TRecordBuffer TDataSet::ActiveBuffer() const
{
    switch (state_) {
    case dsCalcFields: case dsFilter: case dsInternalCalc: case dsBlockRead: return stateBuf_;
    default: return activeBuf_;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Field access

bool TDataSet::GetFieldValue(const TField* field, Variant& value) const
{
    if (state_ == dsInactive || state_ == dsOpening)
        return false;
    if (field->FieldKind == fkAggregate)
        return GetFieldData(field, nullptr, value) && !value.IsEmptyOrNull();
    if (state_ == dsOldValue || state_ == dsNewValue || state_ == dsCurValue)
        return GetStateFieldValue(state_, field, value);
    TRecordBuffer buf = ActiveBuffer();
    if (!buf)
        return false;
    if (buf == activeBuf_ && state_ == dsBrowse && eof_ && bof_)
        return false;  // no current record
    if (field->calcIndex_ >= 0) {
        if (size_t(field->calcIndex_) >= buf->Calc.size())
            return false;
        value = buf->Calc[size_t(field->calcIndex_)];
        return !value.IsEmptyOrNull();
    }
    return GetFieldData(field, buf, value) && !value.IsEmptyOrNull();
}

bool TDataSet::GetStateFieldValue(TDataSetState, const TField* field, Variant& value) const
{
    TRecordBuffer buf = activeBuf_;
    if (!buf || (state_ == dsBrowse && eof_ && bof_))
        return false;
    if (field->calcIndex_ >= 0) {
        value = buf->Calc[size_t(field->calcIndex_)];
        return true;
    }
    return GetFieldData(field, buf, value);
}

void TDataSet::SetFieldValue(TField* field, const Variant& value)
{
    const bool calcState = state_ == dsCalcFields || state_ == dsInternalCalc;
    const bool writable = state_ == dsEdit || state_ == dsInsert || state_ == dsSetKey || calcState ||
                          state_ == dsFilter || state_ == dsNewValue;
    if (!writable)
        DatabaseError(SNotEditing, this);
    if (field->FieldKind == fkAggregate || ((field->FieldKind == fkLookup || field->FieldKind == fkCalculated) && !calcState) ||
        (field->ReadOnly && !calcState && state_ != dsSetKey && state_ != dsFilter))
        DatabaseError(Format(SFieldReadOnly, {field->DisplayName()}), this);
    if (calcState && field->calcIndex_ < 0 && field->FieldKind == fkData)
        DatabaseError(Format(SFieldReadOnly, {field->DisplayName()}), this);
    const Variant converted = field->ConvertValue(value);
    if (field->OnValidate && state_ != dsSetKey && !calcState) {
        field->validating_ = &converted;
        try {
            field->OnValidate(field);
        } catch (...) {
            field->validating_ = nullptr;
            throw;
        }
        field->validating_ = nullptr;
    }
    TRecordBuffer buf = ActiveBuffer();
    if (field->calcIndex_ >= 0 && state_ != dsSetKey)
        buf->Calc[size_t(field->calcIndex_)] = converted;
    else
        SetFieldData(field, buf, converted);
    if (!calcState && state_ != dsFilter && state_ != dsNewValue)
        DataEvent(deFieldChange, field);
}

void TDataSet::ClearCalcFields(TRecordBuffer buffer)
{
    for (Variant& v : buffer->Calc)
        v = Null;
}

void TDataSet::CalculateFields(TRecordBuffer buffer)
{
    if (calcFieldCount_ == 0)
        return;
    if (buffer->Calc.size() != size_t(calcFieldCount_))
        buffer->Calc.resize(size_t(calcFieldCount_));
    ClearCalcFields(buffer);
    TDataSetState saved;
    TRecordBuffer savedBuf;
    SetTempState(dsCalcFields, buffer, saved, savedBuf);
    try {
        for (TField* f : *fields_) {
            if (f->FieldKind != fkLookup || !f->LookupDataSet || f->KeyFields.isEmpty())
                continue;
            const Variant keys = FieldValues(f->KeyFields);
            bool anyNull = false;
            if (keys.IsArray()) {
                for (int i = keys.ArrayLowBound(); i <= keys.ArrayHighBound(); ++i)
                    anyNull = anyNull || keys.At(i).IsEmptyOrNull();
            } else {
                anyNull = keys.IsEmptyOrNull();
            }
            if (!anyNull && f->LookupDataSet->Active())
                buffer->Calc[size_t(f->calcIndex_)] =
                    f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField);
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        RestoreState(saved, savedBuf);
        throw;
    }
    RestoreState(saved, savedBuf);
}

bool TDataSet::RecordAccepted(TRecordBuffer buffer)
{
    if (!filtered_ || !onFilterRecord_)
        return true;
    TDataSetState saved;
    TRecordBuffer savedBuf;
    SetTempState(dsFilter, buffer, saved, savedBuf);
    bool accept = true;
    try {
        if (calcFieldCount_)
            CalculateFields(buffer);
        onFilterRecord_(this, accept);
    } catch (...) {
        RestoreState(saved, savedBuf);
        throw;
    }
    RestoreState(saved, savedBuf);
    return accept;
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation

bool TDataSet::Step(TGetMode mode)
{
    for (;;) {
        const TGetResult r = GetRecord(tempBuf_, mode, true);
        if (r != grOK)
            break;
        if (HandlesFilter() || RecordAccepted(tempBuf_)) {
            std::swap(activeBuf_, tempBuf_);
            CalculateFields(activeBuf_);
            return true;
        }
        if (mode == gmCurrent)
            mode = gmNext;
    }
    if (!(eof_ && bof_))
        InternalSetToRecord(activeBuf_);
    return false;
}

bool TDataSet::ReadCurrent()
{
    const bool wasEmpty = eof_ && bof_;
    SetEofBof(false, false);
    for (TGetMode mode : {gmCurrent, gmPrior, gmNext}) {
        TGetResult r = GetRecord(tempBuf_, mode, false);
        while (r == grOK && !HandlesFilter() && !RecordAccepted(tempBuf_))
            r = GetRecord(tempBuf_, mode == gmPrior ? gmPrior : gmNext, false);
        if (r == grOK) {
            std::swap(activeBuf_, tempBuf_);
            CalculateFields(activeBuf_);
            return true;
        }
    }
    (void)wasEmpty;
    SetEofBof(true, true);
    return false;
}

void TDataSet::DoBeforeScroll()
{
    if (BeforeScroll && !suppressScroll_)
        BeforeScroll(this);
}

void TDataSet::DoAfterScroll()
{
    if (AfterScroll && !suppressScroll_)
        AfterScroll(this);
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    SetEofBof(true, true);
    if (Step(gmNext))
        SetEofBof(false, true);
    else
        SetEofBof(true, true);
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    SetEofBof(true, true);
    if (Step(gmPrior))
        SetEofBof(true, false);
    else
        SetEofBof(true, true);
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        DoBeforeScroll();
        if (eof_ && bof_)
            return 0;
        while (distance > 0) {
            if (!Step(gmNext)) {
                eof_ = true;
                break;
            }
            bof_ = false;
            ++moved;
            --distance;
        }
        while (distance < 0) {
            if (!Step(gmPrior)) {
                bof_ = true;
                break;
            }
            eof_ = false;
            --moved;
            ++distance;
        }
        if (moved)
            DataEvent(deDataSetScroll);
        DoAfterScroll();
    }
    return moved;
}

void TDataSet::Next()
{
    if (Active() && !eof_)
        MoveBy(1);
    else
        CheckActive();
}

void TDataSet::Prior()
{
    if (Active() && !bof_)
        MoveBy(-1);
    else
        CheckActive();
}

bool TDataSet::IsEmpty() const
{
    if (!Active() || state_ == dsOpening)
        return true;  // a closed data set has no records to show
    return state_ != dsInsert && eof_ && bof_;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return GetRecordCount();
}

int TDataSet::RecNo() const
{
    CheckActive();
    return GetRecNo();
}

void TDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    if (value == GetRecNo())
        return;
    DoBeforeScroll();
    InternalSetRecNo(value);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// ---------------------------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::Bookmark() const
{
    // While a row is read in place (ReadRow, calculated fields, the filter) the bookmark is that row's.
    TRecordBuffer buffer = ActiveBuffer();
    if (!Active() || state_ == dsInsert || (eof_ && bof_) || !buffer)
        return TBookmark();
    TBookmark bm;
    GetBookmarkData(buffer, bm);
    return bm;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const { return !bookmark.isEmpty(); }

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls and events

void TDataSet::DisableControls()
{
    if (disableCount_++ == 0)
        pendingDataChange_ = false;
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0 && pendingDataChange_) {
        pendingDataChange_ = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    if (event == deFieldChange && field) {
        if (field->FieldKind == fkData || field->FieldKind == fkInternalCalc)
            modified_ = true;
        if (AutoCalcFields && (state_ == dsEdit || state_ == dsInsert) && calcFieldCount_ &&
            field->FieldKind != fkCalculated && field->FieldKind != fkLookup)
            CalculateFields(activeBuf_);
        if (field->OnChange)
            field->OnChange(field);
    }
    DataChanged(event, field);
    if (disableCount_ > 0) {
        if (event != deFieldChange && event != deCheckBrowseMode && event != deUpdateRecord &&
            event != deFocusControl)
            pendingDataChange_ = true;
        if (event != deUpdateState && event != deCheckBrowseMode && event != deUpdateRecord)
            return;
    }
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
            s->DataEvent(event, field);
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
        DatabaseError(SNotEditing, this);
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (state_) {
    case dsEdit: case dsInsert:
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey: Post(); break;
    default: break;
    }
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    CheckActive();
    if (!CanModify())
        DatabaseError(SDataSetReadOnly, this);
    if (state_ != dsBrowse)
        CheckBrowseMode();
    if (IsEmpty()) {
        Append();
        return;
    }
    DoBeforeEdit();
    WithErrorHandler(this, OnEditError, [this] { InternalEdit(); });
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    beginInsert(false);
}

void TDataSet::Append()
{
    beginInsert(true);
}

// Insert and Append differ only in where the new record goes: before the current one, or after the last.
void TDataSet::beginInsert(bool append)
{
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(SDataSetReadOnly, this);
    DoBeforeInsert();
    DoBeforeScroll();
    insertOrigin_ = Bookmark();
    InternalInsert();
    if (append)
        InternalLast();
    InternalInitRecord(activeBuf_);
    activeBuf_->Flag = append ? bfEOF : bfInserted;
    ClearCalcFields(activeBuf_);
    SetEofBof(false, false);
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        InternalCancel();
        SetState(dsBrowse);
        if (!insertOrigin_.isEmpty())
            InternalGotoBookmark(insertOrigin_);
        ReadCurrent();
        throw;
    }
    modified_ = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::DoOnNewRecord()
{
    if (OnNewRecord)
        OnNewRecord(this);
}

void TDataSet::CheckRequiredFields()
{
    for (TField* f : *fields_)
        if (f->Required && !f->ReadOnly && f->FieldKind == fkData && f->IsNull()) {
            f->FocusControl();
            DatabaseError(Format(SFieldRequired, {f->DisplayName()}), this);
        }
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ == dsSetKey) {
        DataEvent(deCheckBrowseMode);
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert)
        DatabaseError(SNotEditing, this);
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckRequiredFields();
    WithErrorHandler(this, OnPostError, [this] { InternalPost(); });
    SetState(dsBrowse);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterPost();
}

void TDataSet::Cancel()
{
    CheckActive();
    if (state_ == dsSetKey) {
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    const bool wasInsert = state_ == dsInsert;
    InternalCancel();
    SetState(dsBrowse);
    if (wasInsert && !insertOrigin_.isEmpty())
        InternalGotoBookmark(insertOrigin_);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterCancel();
    if (wasInsert)
        DoAfterScroll();
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (IsEmpty())
        DatabaseError(SDataSetEmpty, this);
    if (!CanModify())
        DatabaseError(SDataSetReadOnly, this);
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    if (state_ == dsEdit)
        InternalCancel();
    WithErrorHandler(this, OnDeleteError, [this] { InternalDelete(); });
    SetState(dsBrowse);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values)
{
    Insert();
    postNewRecord(values);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values)
{
    Append();
    postNewRecord(values);
}

// Fills the fields of the record just begun (empty values keep their defaults) and posts it; a failure cancels it.
void TDataSet::postNewRecord(const std::vector<Variant>& values)
{
    try {
        for (size_t i = 0; i < values.size() && i < size_t(fields_->Count()); ++i)
            if (!values[i].IsEmpty())
                (*fields_)[int(i)]->SetValue(values[i]);
        Post();
    } catch (...) {
        if (state_ == dsInsert)
            Cancel();
        throw;
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    InternalRefresh();
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterRefresh();
}

void TDataSet::Resync()
{
    CheckActive();
    ReadCurrent();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------------------------------------------
// Filter and search

void TDataSet::SetFilter(const QString& text)
{
    if (text == filterText_)
        return;
    if (filtered_ && Active())
        CheckBrowseMode();
    const QString old = filterText_;
    filterText_ = text;
    if (filtered_ && Active()) {
        try {
            FilterChanged();
        } catch (...) {
            filterText_ = old;  // a text that does not compile leaves the filter as it was
            throw;
        }
    }
}

void TDataSet::SetFiltered(bool value)
{
    if (value == filtered_)
        return;
    if (Active())
        CheckBrowseMode();
    filtered_ = value;
    if (Active()) {
        try {
            FilterChanged();
        } catch (...) {
            filtered_ = !value;
            throw;
        }
    }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    onFilterRecord_ = std::move(handler);
    if (filtered_ && Active()) {
        CheckBrowseMode();
        FilterChanged();
    }
}

bool TDataSet::FindFirst()
{
    First();
    return !IsEmpty();
}

bool TDataSet::FindNext()
{
    const TBookmark bm = Bookmark();
    Next();
    return !eof_ || Bookmark() != bm;
}

namespace {
bool ValueMatches(const Variant& fieldValue, const Variant& key, TLocateOptions options)
{
    if (key.IsEmptyOrNull() || fieldValue.IsEmptyOrNull())
        return key.IsEmptyOrNull() && fieldValue.IsEmptyOrNull();
    if (fieldValue.IsStr()) {
        const QString f = fieldValue.ToString(), k = key.ToString();
        const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return f.startsWith(k, cs);
        return f.compare(k, cs) == 0;
    }
    try {
        return CompareValues(fieldValue, key) == 0;
    } catch (const EVariantError&) {
        return false;
    }
}
}  // namespace

bool LocateValuesMatch(const std::vector<Variant>& row, const Variant& keyValues, TLocateOptions options)
{
    if (row.size() == 1 && !keyValues.IsArray())
        return ValueMatches(row[0], keyValues, options);
    if (!keyValues.IsArray())
        return false;
    const int lo = keyValues.ArrayLowBound();
    for (size_t i = 0; i < row.size(); ++i)
        if (!ValueMatches(row[i], keyValues.At(lo + int(i)), options))
            return false;
    return true;
}

bool TDataSet::LocateDefault(const std::vector<TField*>& fields, const Variant& keyValues, TLocateOptions options)
{
    const TBookmark saved = Bookmark();
    DisableControls();
    suppressScroll_ = true;
    bool found = false;
    try {
        InternalFirst();
        SetEofBof(false, false);
        std::vector<Variant> row(fields.size());
        while (Step(gmNext)) {
            for (size_t i = 0; i < fields.size(); ++i)
                row[i] = fields[i]->Value();
            if (LocateValuesMatch(row, keyValues, options)) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (!saved.isEmpty())
                InternalGotoBookmark(saved);
            ReadCurrent();
        } else {
            SetEofBof(false, false);
        }
    } catch (...) {
        suppressScroll_ = false;
        EnableControls();
        throw;
    }
    suppressScroll_ = false;
    EnableControls();
    return found;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    if (fields.size() > 1 && (!keyValues.IsArray() || keyValues.ArrayCount() < int(fields.size())))
        DatabaseError(QStringLiteral("Locate on '%1' needs %2 key values").arg(keyFields).arg(fields.size()), this);
    DoBeforeScroll();
    const bool found = LocateDefault(fields, keyValues, options);
    if (found) {
        DataEvent(deDataSetChange);
        DoAfterScroll();
    }
    return found;
}

Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    const TBookmark saved = Bookmark();
    DisableControls();
    suppressScroll_ = true;
    Variant result = Null;
    try {
        if (LocateDefault(fields, keyValues, 0))
            result = FieldValues(resultFields);
        if (!saved.isEmpty())
            InternalGotoBookmark(saved);
        ReadCurrent();
    } catch (...) {
        suppressScroll_ = false;
        EnableControls();
        throw;
    }
    suppressScroll_ = false;
    EnableControls();
    return result;
}

bool TDataSet::ReadRow(int row, const std::function<void()>& reader)
{
    if (!Active() || row < 0)
        return false;
    if (state_ != dsBrowse) {
        // Editing: only the current row can be shown, with its pending values.
        if (row != GetRecNo() - 1)
            return false;
        reader();
        return true;
    }
    const TBookmark saved = Bookmark();
    const bool pending = pendingDataChange_;
    ++disableCount_;
    suppressScroll_ = true;
    bool ok = false;
    auto restore = [&] {
        suppressScroll_ = false;
        --disableCount_;
        pendingDataChange_ = pending;  // the cursor comes back: nothing for a view to redraw
    };
    try {
        InternalFirst();
        SetEofBof(true, true);
        int i = -1;
        while (i < row && Step(gmNext)) {
            SetEofBof(false, false);
            ++i;
        }
        if (i == row) {
            ok = true;
            reader();
        }
        if (!saved.isEmpty())
            InternalGotoBookmark(saved);
        ReadCurrent();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == dataSource_)
        return;
    if (source && source->DataSet()) {
        if (TMasterDataLink* ml = dynamic_cast<TMasterDataLink*>(this))
            if (source->IsLinkedTo(ml->Detail()))
                DatabaseError(SCircularDataLink);
    }
    if (dataSource_) {
        auto& links = dataSource_->links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    dataSource_ = source;
    if (dataSource_)
        dataSource_->links_.push_back(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && !ds->IsEmpty() ? 1 : 0;
}

bool TDataLink::Edit()
{
    if (dataSource_ && !ReadOnly && dataSource_->AutoEdit)
        dataSource_->Edit();
    return editing_;
}

void TDataLink::UpdateRecord()
{
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::UpdateState()
{
    const bool active = dataSource_ && dataSource_->Enabled() && DataSet() && DataSet()->Active();
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    const TDataSetState st = active ? DataSet()->State() : dsInactive;
    const bool editing = !ReadOnly && (st == dsEdit || st == dsInsert || st == dsSetKey);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, TField* field)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case deFieldChange: case deRecordChange:
        if (!updating_)
            RecordChanged(field);
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(field); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject* AOwner)
{
    InitComponent(this, AOwner);
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        l->dataSource_ = nullptr;
        l->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet && IsLinkedTo(dataSet))
        DatabaseError(SCircularDataLink);
    if (dataSet_) {
        auto& s = dataSet_->sources_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    lastState_ = State();
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->UpdateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->UpdateState();
}

TDataSetState TDataSource::State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }

void TDataSource::Edit()
{
    if (AutoEdit && dataSet_ && dataSet_->State() == dsBrowse)
        dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const
{
    const TDataSource* source = this;
    for (int guard = 0; source && guard < 64; ++guard) {
        TDataSet* ds = source->DataSet();
        if (!ds)
            return false;
        if (ds == dataSet)
            return true;
        source = ds->DataSource();
    }
    return false;
}

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    if (event == deUpdateState) {
        const TDataSetState st = State();
        for (TDataLink* l : std::vector<TDataLink*>(links_))
            l->DataEvent(event, field);
        if (st != lastState_) {
            lastState_ = st;
            if (OnStateChange)
                OnStateChange(this);
        }
        return;
    }
    if (!enabled_ || State() == dsInactive)
        return;
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            l->DataEvent(event, field);
    switch (event) {
    case deFieldChange: case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TFieldDataLink

TFieldDataLink::~TFieldDataLink() = default;

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    const QString old = fieldName_;
    fieldName_ = name;
    try {
        UpdateField();
    } catch (...) {
        fieldName_ = old;  // an unknown name leaves the link as it was
        throw;
    }
}

void TFieldDataLink::UpdateField()
{
    TDataSet* ds = DataSet();
    field_ = Active() && ds && !fieldName_.isEmpty() ? ds->FieldByName(fieldName_) : nullptr;  // raises first
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    if (field && field != field_)
        return;
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateData()
{
    if (modified_ && field_ && OnUpdateData)
        OnUpdateData();
    modified_ = false;
}

void TFieldDataLink::FocusControl(TField* field)
{
    if (field && field == field_ && OnFocusControl)
        OnFocusControl();
}

// ---------------------------------------------------------------------------------------------------------------
// TMasterDataLink

TMasterDataLink::~TMasterDataLink() = default;

void TMasterDataLink::SetFieldNames(const QString& names)
{
    fieldNames_ = names;
    if (Active())
        ActiveChanged();
}

std::vector<TField*> TMasterDataLink::Fields() const
{
    std::vector<TField*> list;
    if (DataSet() && DataSet()->Active())
        DataSet()->GetFieldList(list, fieldNames_);
    return list;
}

void TMasterDataLink::ActiveChanged()
{
    if (Active()) {
        if (OnMasterChange)
            OnMasterChange();
    } else if (OnMasterDisable) {
        OnMasterDisable();
    }
}

void TMasterDataLink::CheckBrowseMode()
{
    if (detail_->Active())
        detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field)
{
    if (!OnMasterChange || !DataSet() || DataSource()->State() == dsSetKey)
        return;
    if (field) {
        if (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert)
            return;  // the master's key is being typed: follow it once it is posted
        bool ours = false;
        for (TField* f : Fields())
            ours = ours || f == field;
        if (!ours)
            return;
    }
    OnMasterChange();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }
