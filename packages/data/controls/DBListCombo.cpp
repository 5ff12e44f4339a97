#include "DBListCombo.h"
#include "AppServ.h"
#include "ClientQuery.h"
#include "Controls.h"
#include "DBClasses.h"
#include "DBGrids.h"
#include "DataSetHelpers.h"
#include "Forms.h"
#include "Menus.h"
#include "Messages.h"
#include "SQLParams.h"

#include <QContextMenuEvent>
#include <QLineEdit>

namespace {
// The item value of the create entry: the smallest Integer plus one.
constexpr int kCreateData = -2147483647;

// Empty equals only empty; Null equals only Null; anything else compares as variants.
bool ItemEqual(const Variant& a, const Variant& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    try {
        return a == b;
    } catch (const Exception&) {
        return false;
    }
}

QString KeyText(const Variant& key)
{
    if (key.IsNull())
        return QStringLiteral("null");
    try {
        return key.ToString();
    } catch (const Exception&) {
        return QStringLiteral("?");
    }
}
}  // namespace

TDBListCombo::TDBListCombo(QObject* AOwner)
    : TfxCustomComboBox(AOwner), listSource_(std::make_unique<TDataSource>()),
      fieldLink_(std::make_unique<TFieldDataLink>())
{
    InitComponent(this, AOwner);
    listSource_->OnUpdateData = [this](QObject*) { outdated_ = true; };
    fieldLink_->OnDataChange = [this] {
        // A value set from outside (not by this box writing it) becomes the key, even when no item has it.
        if (DataLinked() && !writingField_) {
            const Variant v = fieldLink_->Field()->Value();
            if (!ItemEqual(v, key_)) {
                SetupKeyValue(v);
                key_ = v;
                FireChanged();
            }
        }
        writingField_ = false;
    };
    fieldLink_->OnUpdateData = [this] {
        if (DataLinked() && !ItemEqual(fieldLink_->Field()->Value(), key_))
            fieldLink_->Field()->SetValue(key_);
    };
    defaultMenu_ = new TPopupMenu(nullptr);
    struct Entry {
        const char* caption;
        TShortCut shortCut;
        TUpdateKind kind;
    };
    for (const Entry& e : {Entry{"Создать...", TShortCut(Qt::Key_Insert), ukInsert},
                           Entry{"Правка...", TShortCut(Qt::Key_F2), ukModify},
                           Entry{"Удалить", TShortCut(Qt::CTRL | Qt::Key_Delete), ukDelete}}) {
        auto* item = new TMenuItem(defaultMenu_);
        item->SetCaption(QString::fromUtf8(e.caption));
        item->SetShortCut(e.shortCut);
        defaultMenu_->Items()->Add(item);
        BindMenuItem(item, e.kind);
    }
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            SafeHandle([this] {
                if (!key_.IsNull()) {
                    key_ = Null;
                    EditData();
                    FireChanged();
                }
            });
        });
}

TDBListCombo::~TDBListCombo()
{
    fieldLink_->SetDataSource(nullptr);
    listSource_->SetDataSet(nullptr);
    delete defaultMenu_;
}

void TDBListCombo::Loaded()
{
    TfxCustomComboBox::Loaded();
    RebuildItems();
    SetEditing(editing_);
}

bool TDBListCombo::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("KeyField"))
        return keyField_.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0;
    if (name == QLatin1String("KeyNameField"))
        return keyNameField_.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0;
    return TfxCustomComboBox::IsPropStored(name);
}

void TDBListCombo::SetDataBaseName(const QString& value)
{
    if (value == dataBaseName_)
        return;
    dataBaseName_ = value;
    RebuildItems();
}

void TDBListCombo::SetListSQL(const QStringList& value)
{
    if (value == listSQL_)
        return;
    listSQL_ = value;
    if (!listDataSet_)
        RebuildItems();
}

void TDBListCombo::SetListDataSet(TDataSet* value)
{
    if (value == listDataSet_)
        return;
    listDataSet_ = value;
    listSource_->SetDataSet(value);
    if (value)
        connect(value, &QObject::destroyed, this, [this] { listSource_->SetDataSet(nullptr); });
    RebuildItems();
}

QString TDBListCombo::DataField() const { return fieldLink_->FieldName(); }
void TDBListCombo::SetDataField(const QString& value) { fieldLink_->SetFieldName(value); }
TDataSource* TDBListCombo::DataSource() const { return fieldLink_->DataSource(); }

void TDBListCombo::SetDataSource(TDataSource* value)
{
    fieldLink_->SetDataSource(value);
    if (value)
        connect(value, &QObject::destroyed, this, [this] { fieldLink_->SetDataSource(nullptr); });
}

void TDBListCombo::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    RebuildItems();
}

void TDBListCombo::SetEditing(bool value)
{
    editing_ = value;
    if (!IsLoading(this)) {
        UpdateMenuItems();
        UpdateCreateItem();
    }
}

bool TDBListCombo::DataLinked() const
{
    return fieldLink_->Active() && fieldLink_->Field() && fieldLink_->DataSource();
}

// ---- items ----------------------------------------------------------------------------------------------------------
void TDBListCombo::ClearItems()
{
    recs_.clear();
    clear();
    setCurrentIndex(-1);
    if (lineEdit())
        lineEdit()->clear();
}

void TDBListCombo::AddItem(int index, const QString& text, const Variant& key, const Variant& data)
{
    index = qBound(0, index, int(recs_.size()));
    recs_.insert(recs_.begin() + index, TKeyDataRec{key, data});
    insertItem(index, text);
}

Variant TDBListCombo::GetKeyValues(int index) const
{
    return index >= 0 && index < int(recs_.size()) ? recs_[size_t(index)].Key : Variant();
}

Variant TDBListCombo::GetDatas(int index) const
{
    return index >= 0 && index < int(recs_.size()) ? recs_[size_t(index)].Data : Variant();
}

int TDBListCombo::IndexOfKey(const Variant& key) const
{
    if (key.IsEmpty())
        return -1;
    for (size_t i = 0; i < recs_.size(); ++i)
        if (!recs_[i].Key.IsEmpty() && ItemEqual(recs_[i].Key, key))
            return int(i);
    return -1;
}

int TDBListCombo::IndexOf(const Variant& key, const Variant& data) const
{
    for (size_t i = 0; i < recs_.size(); ++i)
        if (ItemEqual(recs_[i].Key, key) && ItemEqual(recs_[i].Data, data))
            return int(i);
    return -1;
}

Variant TDBListCombo::GetData(const Variant& key) const
{
    const int i = IndexOfKey(key);
    return i >= 0 ? recs_[size_t(i)].Data : Variant();
}

void TDBListCombo::SetData(const Variant& key, const Variant& data)
{
    const int i = IndexOfKey(key);
    if (i < 0)
        NotFound(key);
    recs_[size_t(i)].Data = data;
}

Variant TDBListCombo::FindKeyValue() const
{
    const int i = currentIndex();
    return i >= 0 ? recs_[size_t(i)].Key : Variant(Null);
}

bool TDBListCombo::HasNullKey() const
{
    return std::any_of(recs_.begin(), recs_.end(), [](const TKeyDataRec& r) { return r.Key.IsNull(); });
}

int TDBListCombo::GetKeyAsInt() const
{
    return key_.IsEmptyOrNull() ? 0 : key_.ToInt();
}

void TDBListCombo::NotFound(const Variant& key) const
{
    throw Exception(QStringLiteral("Cписок %1\r\rЗначение с кодом (%2) не найдено").arg(objectName(), KeyText(key)));
}

void TDBListCombo::FireChanged()
{
    if (OnChanged.Assigned())
        OnChanged(this);
}

// ---- building -------------------------------------------------------------------------------------------------------
void TDBListCombo::DoInitSQL(QString& sql, IDump* params)
{
    if (OnInitSQL)
        OnInitSQL(this, sql, params);
    if (!OnCreateListQuery.Assigned())
        return;
    TParams list;
    AssignParams(list, params, true);
    QStringList text = sql.split(u'\n');
    bool create = true;
    OnCreateListQuery(this, text, list, create);
    if (create) {
        sql = text.join(u'\n');
        AssignDumpParams(params, list);
    } else {
        sql.clear();
    }
}

void TDBListCombo::DoAfterBuild()
{
    if (AfterBuild.Assigned())
        AfterBuild(this);
}

void TDBListCombo::DoAssignText(TDataSet* dataSet, QString& text)
{
    if (OnAssignText.Assigned())
        OnAssignText(this, dataSet, text);
}

bool TDBListCombo::DoCanAddItem(TDataSet* dataSet)
{
    bool can = true;
    if (OnCanAddItem.Assigned())
        OnCanAddItem(dataSet, can);
    return can;
}

void TDBListCombo::FillFrom(TDataSet* ds, bool goLast)
{
    const bool wasOpen = ds->Active();
    TBookmark position;
    if (wasOpen)
        position = Data_LockCtrls(ds);
    else
        ds->Open();
    auto finish = [&] {
        if (wasOpen)
            Data_UnLockCtrls(ds, position);
        else
            ds->Close();
    };
    try {
        if (goLast)
            ds->Last();
        ds->First();
        TField* keyField = ds->FieldByName(keyField_);
        std::vector<TField*> nameFields;
        ds->GetFieldList(nameFields, keyNameField_);
        // The items go into the box at once: one change of its list instead of one per row.
        QStringList texts;
        std::vector<TKeyDataRec> recs;
        for (; !ds->Eof(); ds->Next()) {
            if (!DoCanAddItem(ds))
                continue;
            Variant data;
            if (OnAssignData.Assigned())
                OnAssignData(ds, data);
            QString text;
            if (nameFields.size() == 1) {
                text = VarToStr(nameFields[0]->Value());
            } else {
                QStringList parts;
                for (TField* f : nameFields)
                    parts << VarToStr(f->Value());
                text = parts.join(u' ');
            }
            DoAssignText(ds, text);
            texts << text;
            recs.push_back(TKeyDataRec{keyField->Value(), data});
        }
        recs_.insert(recs_.end(), recs.begin(), recs.end());
        insertItems(count(), texts);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TDBListCombo::RebuildItems()
{
    if (IsLoading(this) || building_)
        return;
    building_ = true;
    const bool signalsWere = blockSignals(true);
    auto done = [&] {
        blockSignals(signalsWere);
        building_ = false;
        outdated_ = false;
    };
    try {
        ClearItems();
        if (active_) {
            if (listDataSet_) {
                FillFrom(listDataSet_, true);
            } else {
                QString sql = listSQL_.join(u'\n');
                IPtr<IDump> params;
                GetSQLParams(sql, params, u':');
                DoInitSQL(sql, params.get());
                if (!sql.trimmed().isEmpty()) {
                    IPtr<IDataBase> db = DBSession()->GetDataBase(dataBaseName_);
                    TSQLParamList list;
                    AddParams(list, params.get());
                    std::unique_ptr<TClientQuery> query(CreateClientQuery(db.get(), sql, std::move(list), true));
                    FillFrom(query.get(), false);
                }
            }
            DoAfterBuild();
            if (!DirectInput() && !nullValueText_.isEmpty() && !HasNullKey())
                AddItem(0, nullValueText_, Null, Null);
            UpdateCreateItem();
            Variant v = DataLinked() ? fieldLink_->Field()->Value() : key_;
            const Variant old = key_;
            if (v.IsNull() && !HasNullKey() && AutoKey && !recs_.empty() &&
                (!DataSource() || (DataLinked() && !fieldLink_->Field()->ReadOnly))) {
                setCurrentIndex(0);
                v = recs_[0].Key;
            }
            SetupKeyValue(v);
            if (!ItemEqual(v, old)) {
                key_ = v;
                EditData();
                FireChanged();
            }
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TDBListCombo::UpdateCreateItem()
{
    const bool want = editing_ && active_;
    const bool has = !recs_.empty() && recs_.back().Key.IsEmpty() && recs_.back().Data == Variant(kCreateData);
    if (want && !has)
        AddItem(int(recs_.size()), QStringLiteral("<Создать...>"), Variant(), kCreateData);
    else if (!want && has) {
        recs_.pop_back();
        removeItem(count() - 1);
    }
}

// ---- the key --------------------------------------------------------------------------------------------------------
bool TDBListCombo::SetupKeyValue(const Variant& value)
{
    const bool signalsWere = blockSignals(true);
    bool found = false;
    const int i = IndexOfKey(value);
    if (i >= 0) {
        setCurrentIndex(i);
        key_ = recs_[size_t(i)].Key;
        found = true;
    } else if (value.IsNull()) {
        setCurrentIndex(-1);
        key_ = Null;
        if (lineEdit())
            lineEdit()->setText(nullValueText_);
        found = true;
    } else if (IndexOfKey(key_) < 0) {
        setCurrentIndex(-1);
        if (lineEdit())
            lineEdit()->clear();
    }
    blockSignals(signalsWere);
    return found;
}

void TDBListCombo::SetKeyValue(const Variant& value)
{
    if (value.IsEmpty() || ItemEqual(value, key_))
        return;
    if (!active_) {
        key_ = value;
        return;
    }
    if (!SetupKeyValue(value))
        NotFound(value);
    EditData();
    FireChanged();
}

void TDBListCombo::SelectFirst()
{
    for (const TKeyDataRec& r : recs_)
        if (!r.Key.IsEmpty()) {
            SetKeyValue(r.Key);
            return;
        }
}

void TDBListCombo::SearchChanged(int index) { SetKeyValue(GetKeyValues(index)); }

void TDBListCombo::EditData()
{
    if (!DataLinked())
        return;
    writingField_ = true;
    try {
        if (fieldLink_->Edit()) {
            fieldLink_->Field()->SetValue(key_);
            fieldLink_->Modified();
        }
    } catch (...) {
        writingField_ = false;
        throw;
    }
    writingField_ = false;
}

void TDBListCombo::Changed()
{
    const int i = currentIndex();
    if (editing_ && i >= 0 && i == int(recs_.size()) - 1 && recs_[size_t(i)].Key.IsEmpty()) {
        const Variant saved = key_;
        auto restore = [&] {
            const TNotifyEvent handler = OnChanged;
            OnChanged = TNotifyEvent();
            SetupKeyValue(saved);
            OnChanged = handler;
        };
        bool applied = false;
        try {
            applied = UpdateRecord(ukInsert);
        } catch (...) {
            restore();
            throw;
        }
        if (!applied || key_.IsEmpty())
            restore();
        return;
    }
    key_ = i >= 0 ? recs_[size_t(i)].Key : Variant(Null);
    EditData();
    FireChanged();
}

void TDBListCombo::showPopup()
{
    if (outdated_)
        SafeHandle([this] { RebuildItems(); });
    TfxCustomComboBox::showPopup();
}

// ---- list editing ---------------------------------------------------------------------------------------------------
void TDBListCombo::BindMenuItem(TMenuItem* item, TUpdateKind kind)
{
    boundItems_.emplace_back(item, kind);
    item->OnClick = [this, kind](QObject* sender) {
        switch (kind) {
        case ukInsert: InsertItemEvent(sender); break;
        case ukModify: ModifyItemEvent(sender); break;
        case ukDelete: DeleteItemEvent(sender); break;
        }
    };
}

void TDBListCombo::UpdateMenuItems()
{
    const bool on = editing_ && active_;
    for (auto& [item, kind] : boundItems_)
        if (item) {
            item->SetVisible(on);
            item->SetEnabled(on && (kind == ukInsert || CanKeyModify()));
        }
}

void TDBListCombo::InsertItemEvent(QObject*) { UpdateRecord(ukInsert); }

void TDBListCombo::ModifyItemEvent(QObject*)
{
    if (!CanKeyModify())
        ErrDlg(QStringLiteral("Изменение или удаление этого элемента запрещено"), mtError, true);
    UpdateRecord(ukModify);
}

void TDBListCombo::DeleteItemEvent(QObject*)
{
    if (!CanKeyModify())
        ErrDlg(QStringLiteral("Изменение или удаление этого элемента запрещено"), mtError, true);
    UpdateRecord(ukDelete);
}

bool TDBListCombo::UpdateRecord(TUpdateKind kind)
{
    if (OnUpdateRecord.Assigned()) {
        bool applied = false;
        OnUpdateRecord(this, kind, applied);
        return applied;
    }
    return DefaultUpdateRecord(kind);
}

bool TDBListCombo::DefaultUpdateRecord(TUpdateKind kind)
{
    switch (kind) {
    case ukModify: return ModifyItem();
    case ukInsert: return InsertItem();
    case ukDelete: return DeleteItem();
    }
    return false;
}

void TDBListCombo::CheckName(QString& text) const
{
    text = text.trimmed();
    if (text.isEmpty())
        ErrDlg(QStringLiteral("Нет данных"), mtError, true);
    for (int i = 0; i < int(recs_.size()); ++i)
        if (!recs_[size_t(i)].Key.IsEmpty() && itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            ErrDlg(QStringLiteral("В списке уже есть элемент \"%1\"").arg(text), mtError, true);
}

bool TDBListCombo::InsertItem()
{
    QString text;
    if (!InputQuery(QStringLiteral("Создание"), QStringLiteral("Введите данные для списка"), text))
        return false;
    CheckName(text);
    Variant focus;
    ExecSQL(Variant(), text, ukInsert, focus);
    RebuildItems();
    SetKeyValue(focus);
    return true;
}

bool TDBListCombo::ModifyItem()
{
    QString text = currentText();
    if (!InputQuery(QStringLiteral("Правка"), QStringLiteral("Введите данные для списка"), text))
        return false;
    CheckName(text);
    Variant focus = key_;
    ExecSQL(key_, text, ukModify, focus);
    RebuildItems();
    SetKeyValue(focus);
    return true;
}

bool TDBListCombo::DeleteItem()
{
    if (!ReqDlg(QStringLiteral("%1\r\rУдалить?").arg(currentText()), true))
        return false;
    Variant focus;
    ExecSQL(key_, QString(), ukDelete, focus);
    RebuildItems();
    if (focus.IsEmpty())
        SelectFirst();
    else
        SetKeyValue(focus);
    return true;
}

void TDBListCombo::ExecSQL(const Variant& keyValue, const QString& name, TUpdateKind kind, Variant& keyFocus)
{
    if (!OnExecSQL.Assigned())
        throw Exception(QStringLiteral("Список %1\r\rНет обработчика OnExecSQL").arg(objectName()));
    OnExecSQL(this, keyValue, name, kind, keyFocus);
}

// ---- events ---------------------------------------------------------------------------------------------------------
bool TDBListCombo::event(QEvent* e)
{
    if (e->type() == QEvent::Type(CM_GETDATALINK)) {
        static_cast<TMessageEvent*>(e)->Result = qintptr(static_cast<TDataLink*>(fieldLink_.get()));
        return true;
    }
    return TfxCustomComboBox::event(e);
}

void TDBListCombo::focusOutEvent(QFocusEvent* e)
{
    TfxCustomComboBox::focusOutEvent(e);
    if (!DataLinked())
        return;
    SafeHandle([this] {
        try {
            fieldLink_->UpdateRecord();
        } catch (...) {
            setFocus();
            throw;
        }
    });
}

void TDBListCombo::contextMenuEvent(QContextMenuEvent* e)
{
    TPopupMenu* menu = PopupMenu();
    if (!menu)
        return;
    UpdateMenuItems();
    UpdateCreateItem();
    menu->Popup(e->globalPos().x(), e->globalPos().y());
}

void TDBListCombo::keyPressEvent(QKeyEvent* e)
{
    // The shortcuts of the list edits work while the box has the focus.
    if (editing_ && active_) {
        const TShortCut sc = ShortCutOf(e);
        for (auto& [item, kind] : boundItems_)
            if (item && item->ShortCut() == sc) {
                UpdateMenuItems();
                if (item->Visible() && item->Enabled()) {
                    SafeHandle([&] { item->Click(); });
                    return;
                }
            }
    }
    TfxCustomComboBox::keyPressEvent(e);
}

namespace {
const bool registered = [] {
    RegisterClasses<TDBListCombo>();
    return true;
}();
}  // namespace
