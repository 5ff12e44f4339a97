#include "ModeCtrl.h"

#include "DataSetHelpers.h"
#include "Format.h"

#include <QApplication>

EModeControl::~EModeControl() = default;

namespace {
const QString SModeNotFound = QStringLiteral("Идентификатор режима \"%d\" не найден");
const QString SItemNotListed = QStringLiteral("В перечне нет элементов с ID \"%d\"");
const QString SModeUndefined = QStringLiteral("Режим не определен");
const QString SNameSQLEmpty = QStringLiteral("Name SQL is empty");
const QString KeepSQL = QStringLiteral("#");
const QString KeyField = QStringLiteral("ID");

[[noreturn]] void modeError(const QString& fmt, int id)
{
    throw EModeControl(Format(fmt, {id}));
}
}  // namespace

// ---- TMode -----------------------------------------------------------------------------------------------------------

TMode::TMode(TModeControl* control) : control_(control)
{
    if (control_)
        control_->modes_.push_back(this);
}

TMode::~TMode()
{
    if (!control_)
        return;
    auto& list = control_->modes_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Modes of a master that list this one forget it.
    if (TModeControl* master = control_->master_)
        for (TMode* m : master->modes_)
            m->items_.erase(std::remove(m->items_.begin(), m->items_.end(), this), m->items_.end());
}

void TMode::SetSQLName(const QString& value)
{
    if (value == sqlName_)
        return;
    TNoteList& notes = control_->sql_;
    if (!value.isEmpty() && !sqlName_.isEmpty() && notes.IndexOfNote(value) < 0 &&
        notes.IndexOfNote(sqlName_) >= 0 && !SQL().trimmed().isEmpty()) {
        const bool shared = std::any_of(control_->modes_.begin(), control_->modes_.end(),
                                        [&](TMode* m) { return m != this && m->sqlName_ == sqlName_; });
        if (shared)
            notes.NoteByName(value)->SetTextStr(SQL());
        else
            notes.RenameNote(sqlName_, value);
    }
    sqlName_ = value;
}

QString TMode::SQL() const
{
    if (sqlName_.isEmpty())
        throw EModeControl(SNameSQLEmpty);
    return control_->sql_.NoteByName(sqlName_)->GetTextStr();
}

void TMode::SetSQL(const QString& text)
{
    if (sqlName_.isEmpty())
        throw EModeControl(SNameSQLEmpty);
    control_->sql_.NoteByName(sqlName_)->SetTextStr(text);
}

void TMode::SetItemModes(const QString& value)
{
    itemModes_ = value;
    if (!IsLoading(control_))
        UpdateItems();
}

bool TMode::FindItem(int id, TMode*& mode) const
{
    for (TMode* m : items_)
        if (m->ID == id) {
            mode = m;
            return true;
        }
    mode = nullptr;
    return false;
}

bool TMode::SetItemMode_ID(int id)
{
    TMode* m;
    if (!FindItem(id, m))
        return false;
    ItemMode_ID = id;
    return true;
}

void TMode::UpdateItems()
{
    items_.clear();
    TModeControl* dependent = control_->itemMode_;
    if (!dependent)
        return;
    for (const QString& part : itemModes_.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        TMode* m;
        if (ok && dependent->FindMode(id, m))
            items_.push_back(m);
    }
}

// ---- TModeControl ----------------------------------------------------------------------------------------------------

TModeControl::TModeControl(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TModeControl::~TModeControl()
{
    if (itemMode_ && itemMode_->master_ == this)
        itemMode_->master_ = nullptr;
    if (master_ && master_->itemMode_ == this) {
        master_->itemMode_ = nullptr;
        for (TMode* m : master_->modes_)
            m->items_.clear();
    }
    master_ = nullptr;
    Clear();
}

QStringList TModeControl::SQLLines() const
{
    QStringList lines;
    for (int i = 0; i < sql_.Count(); ++i)
        lines << sql_.Get(i);
    return lines;
}

void TModeControl::SetSQLLines(const QStringList& lines)
{
    sql_.SetTextStr(lines.join(u'\n'));
}

void TModeControl::SetMenuItem(TMenuItem* value)
{
    menuItem_ = value;
    UpdateMenuItem();
}

void TModeControl::SetItemMode(TModeControl* value)
{
    if (value == itemMode_ || value == this)
        return;
    if (itemMode_ && itemMode_->master_ == this)
        itemMode_->master_ = nullptr;
    itemMode_ = value;
    if (value) {
        if (value->master_ && value->master_ != this)
            value->master_->SetItemMode(nullptr);
        value->master_ = this;
    }
    UpdateItems();
}

void TModeControl::SetMode_ID(int id)
{
    if (IsLoading(this)) {
        modeID_ = id;
        return;
    }
    if (id != modeID_)
        SetMode(id, Variant());
}

bool TModeControl::FindMode(int id, TMode*& mode) const
{
    for (TMode* m : modes_)
        if (m->ID == id) {
            mode = m;
            return true;
        }
    mode = nullptr;
    return false;
}

TMode* TModeControl::ModeByID(int id) const
{
    TMode* m;
    if (!FindMode(id, m))
        modeError(SModeNotFound, id);
    return m;
}

TMode* TModeControl::AddMode(int id, const QString& caption, const QString& sqlName, const QString& sql)
{
    auto* m = new TMode(this);
    m->ID = id;
    m->Caption = caption;
    m->sqlName_ = sqlName;
    if (!sql.isEmpty())
        m->SetSQL(sql);
    return m;
}

void TModeControl::Clear()
{
    while (!modes_.empty())
        delete modes_.back();
}

void TModeControl::UpdateItems()
{
    for (TMode* m : modes_)
        m->UpdateItems();
}

void TModeControl::DisableControls()
{
    if (!query_)
        return;
    query_->DisableControls();
    ++disabled_;
}

void TModeControl::EnableControls(bool deep)
{
    for (; disabled_ > 0; --disabled_)
        if (query_)
            query_->EnableControls();
    disabled_ = 0;
    if (deep && itemMode_)
        itemMode_->EnableControls(true);
}

void TModeControl::SetActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    try {
        if (on) {
            int id = modeID_;
            if (master_)
                id = master_->GetCurMode()->ItemMode_ID;
            InternalOpen(id);
        } else {
            InternalClose();
            UpdateMenuItem();
        }
    } catch (...) {
        // A mode that could not be opened leaves the control closed.
        if (on) {
            active_ = false;
            try {
                InternalClose();
            } catch (...) {
            }
        }
        EnableControls(true);
        throw;
    }
    EnableControls(true);
}

void TModeControl::SetMode(int id, const Variant& key)
{
    if (!key.IsEmptyOrNull())
        if (TMode* m; FindMode(id, m))
            m->SavedKey = key;
    if (!active_) {
        modeID_ = id;
        return;
    }
    try {
        InternalClose();
        InternalOpen(id);
    } catch (...) {
        EnableControls(true);
        throw;
    }
    EnableControls(true);
}

void TModeControl::InternalOpen(int id)
{
    TMode* mode = nullptr;
    if (master_) {
        TMode* masterMode = master_->GetCurMode();
        if (masterMode->GetItemCount() > 0 && !masterMode->FindItem(id, mode))
            modeError(SItemNotListed, id);
        masterMode->ItemMode_ID = id;
    } else {
        mode = ModeByID(id);
    }
    DoPrepareOpen(mode);
    modeID_ = id;
    UpdateMenuItem();
    bool applied = false;
    if (mode && !mode->SQLName().isEmpty() && query_) {
        if (mode->SQLName() != KeepSQL)
            Data_SetSQLText(query_, mode->SQL());
        applied = true;
    }
    DoBeforeOpen();
    if (applied) {
        query_->Open();
        if (KeyPosRestore && !mode->SavedKey.IsEmptyOrNull())
            Data_Locate(query_, KeyField, mode->SavedKey);
        mode->SavedKey = Variant();
    }
    DoAfterOpen();
    EnableControls(false);
    if (itemMode_ && itemMode_->active_) {
        if (!mode)
            throw EModeControl(SModeUndefined);
        itemMode_->InternalOpen(mode->ItemMode_ID);
    }
}

bool TModeControl::closeMode(TMode*& mode) const
{
    return FindMode(modeID_, mode);
}

void TModeControl::InternalClose()
{
    if (!query_)
        return;
    if (itemMode_ && itemMode_->active_)
        itemMode_->InternalClose();
    DisableControls();
    if (!query_->Active())
        return;
    TMode* mode = nullptr;
    closeMode(mode);
    if (KeyPosRestore && mode && mode->SavedKey.IsEmptyOrNull())
        try {
            if (!query_->IsEmpty())
                mode->SavedKey = GetFieldValue(query_, KeyField);
        } catch (const Exception&) {
        }
    DoBeforeClose();
    query_->Close();
    // The next mode's SQL defines its own fields; a mode that keeps the query's SQL keeps its fields too.
    if (!(mode && mode->SQLName() == KeepSQL))
        Data_ClearFields(query_);
}

void TModeControl::DoPrepareOpen(TMode* mode)
{
    if (OnPrepareOpen)
        OnPrepareOpen(this, mode);
}

void TModeControl::DoBeforeOpen()
{
    if (OnBeforeOpen)
        OnBeforeOpen(this);
}

void TModeControl::DoAfterOpen()
{
    if (OnAfterOpen)
        OnAfterOpen(this);
}

void TModeControl::DoBeforeClose()
{
    if (OnBeforeClose)
        OnBeforeClose(this);
}

void TModeControl::UpdateMenuItem()
{
    if (!menuItem_)
        return;
    // The item being clicked may be among the old ones: they go once the click is over.
    while (menuItem_->Count() > 0) {
        TMenuItem* old = menuItem_->Items(menuItem_->Count() - 1);
        menuItem_->Remove(old);
        old->deleteLater();
    }
    QApplication::processEvents();
    if (active_) {
        std::vector<TMode*> shown;
        if (master_) {
            TMode* masterMode;
            if (master_->FindMode(master_->modeID_, masterMode))
                shown = masterMode->items_;
        } else {
            shown = modes_;
        }
        for (TMode* m : shown) {
            auto* item = new TModeMenuItem(menuItem_);
            item->SetCaption(m->Caption);
            item->SetRadioItem(true);
            item->ModeID = m->ID;
            item->SetChecked(m->ID == modeID_);
            QPointer<TModeControl> self(this);
            item->OnClick = TNotifyEvent([self](QObject* sender) {
                if (self)
                    self->MenuItemClick(sender);
            });
            menuItem_->Add(item);
        }
        QApplication::processEvents();
    }
    menuItem_->SetEnabled(menuItem_->Count() > 0);
}

void TModeControl::MenuItemClick(QObject* sender)
{
    auto* item = qobject_cast<TModeMenuItem*>(sender);
    if (!item)
        return;
    const int id = item->ModeID;
    QApplication::processEvents();
    if (!OnMenuItemClick) {
        SetMode_ID(id);
        return;
    }
    if (TMode* m; FindMode(id, m))
        OnMenuItemClick(this, m);
}

void TModeControl::Loaded()
{
    UpdateItems();
}

// ---- form resource ---------------------------------------------------------------------------------------------------

namespace {
TResValue resInt(qint64 v)
{
    TResValue r;
    r.Kind = TResValue::vaInt;
    r.Int = v;
    return r;
}
TResValue resStr(const QString& s)
{
    TResValue r;
    r.Kind = TResValue::vaString;
    r.Str = s;
    return r;
}
TResValue resIdent(const QString& s)
{
    TResValue r;
    r.Kind = TResValue::vaIdent;
    r.Str = s;
    return r;
}

// Reads the list as records of a fixed shape, each led by an identifier.
QList<QList<TResValue>> records(const TResValue& value, int size, const QString& property)
{
    if (value.Kind != TResValue::vaList || value.List.size() % (size + 1) != 0)
        throw EReadError(QStringLiteral("Invalid property value: %1").arg(property));
    QList<QList<TResValue>> out;
    for (int i = 0; i < value.List.size(); i += size + 1) {
        if (value.List[i].Kind != TResValue::vaIdent)
            throw EReadError(QStringLiteral("Invalid property value: %1").arg(property));
        out << value.List.mid(i + 1, size);
    }
    return out;
}

int intOf(const TResValue& v, const QString& property)
{
    if (v.Kind != TResValue::vaInt)
        throw EReadError(QStringLiteral("Invalid property value: %1").arg(property));
    return int(v.Int);
}

QString strOf(const TResValue& v, const QString& property)
{
    if (v.Kind != TResValue::vaString && v.Kind != TResValue::vaIdent)
        throw EReadError(QStringLiteral("Invalid property value: %1").arg(property));
    return v.Str;
}
}  // namespace

TResValue TModeControl::writeModes() const
{
    TResValue list;
    list.Kind = TResValue::vaList;
    for (TMode* m : modes_)
        list.List << resIdent(QStringLiteral("Mode")) << resInt(m->ID) << resStr(m->Caption) << resStr(m->sqlName_)
                  << resInt(m->Tag);
    return list;
}

TResValue TModeControl::writeItems() const
{
    TResValue list;
    list.Kind = TResValue::vaList;
    for (TMode* m : modes_)
        if (!m->itemModes_.isEmpty())
            list.List << resIdent(QStringLiteral("Item")) << resInt(m->ID) << resStr(m->itemModes_)
                      << resInt(m->ItemMode_ID);
    return list;
}

void TModeControl::readModes(const TResValue& value)
{
    const QString prop = QStringLiteral("MODES");
    const auto recs = records(value, 4, prop);
    // Everything is checked before the present modes go.
    for (const auto& r : recs) {
        intOf(r[0], prop);
        strOf(r[1], prop);
        strOf(r[2], prop);
        intOf(r[3], prop);
    }
    Clear();
    for (const auto& r : recs) {
        auto* m = new TMode(this);
        m->ID = intOf(r[0], prop);
        m->Caption = strOf(r[1], prop);
        m->sqlName_ = strOf(r[2], prop);
        m->Tag = intOf(r[3], prop);
    }
}

void TModeControl::readItems(const TResValue& value)
{
    const QString prop = QStringLiteral("ITEMS");
    for (const auto& r : records(value, 3, prop)) {
        TMode* m;
        if (!FindMode(intOf(r[0], prop), m))
            continue;
        m->itemModes_ = strOf(r[1], prop);
        m->ItemMode_ID = intOf(r[2], prop);
    }
}

void TModeControl::DefineProperties(TFiler& filer)
{
    const bool hasItems =
        std::any_of(modes_.begin(), modes_.end(), [](TMode* m) { return !m->itemModes_.isEmpty(); });
    filer.DefineProperty(
        QStringLiteral("MODES"), [this](const TResValue& v) { readModes(v); }, [this] { return writeModes(); },
        !modes_.empty());
    filer.DefineProperty(
        QStringLiteral("ITEMS"), [this](const TResValue& v) { readItems(v); }, [this] { return writeItems(); },
        hasItems);
}

namespace {
const bool registered = [] {
    RegisterClasses<TModeControl>();
    return true;
}();
}  // namespace
