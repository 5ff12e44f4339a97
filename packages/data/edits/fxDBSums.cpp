#include "fxDBSums.h"
#include "KeyValues_p.h"
#include "DataSetHelpers.h"
#include "MemData.h"
#include "SysServ.h"

#include <QHash>

namespace {
bool HasNull(const Variant& v)
{
    if (v.IsEmptyOrNull())
        return true;
    if (v.IsArray())
        for (int i = 0; i <= v.ArrayHighBound(); ++i)
            if (HasNull(v[i]))
                return true;
    return false;
}

Variant FloatOf(const TField* field)
{
    return field->IsNull() ? Variant(Null) : Variant(field->AsFloat());
}
}  // namespace

QString TfxDBSummaryItem::DisplayName() const
{
    if (FieldName.isEmpty())
        return QString::fromLatin1(metaObject()->className());
    return ResultFieldName.isEmpty() ? FieldName : FieldName + QStringLiteral(" > ") + ResultFieldName;
}

TfxDBSummaryItems::TfxDBSummaryItems(TfxDBSummator* owner)
    : TCollection(owner, [](TCollection* c) { return new TfxDBSummaryItem(c); })
{
}

TfxDBSummator::TfxDBSummator(QObject* AOwner) : items_(new TfxDBSummaryItems(this))
{
    InitComponent(this, AOwner);
}

TfxDBSummator::~TfxDBSummator()
{
    // The source gets its handlers back; the result keeps what it holds.
    const bool saved = std::exchange(totalizing_, true);
    active_ = false;
    DoClose();
    totalizing_ = saved;
}

void TfxDBSummator::Loaded() {}

void TfxDBSummator::SetActive(bool value)
{
    active_ = value;
    if (IsLoading(this))
        return;
    if (value)
        DoOpen();
    else
        DoClose();
}

void TfxDBSummator::Recalc(bool force)
{
    if (!force && !active_)
        return;
    DoClose();
    DoOpen();
}

void TfxDBSummator::Totalize()
{
    if (active_)
        return;
    totalizing_ = true;
    try {
        DoOpen();
        if (!open_)
            throw Exception(QStringLiteral("Data not ready for totalize"));
        DoClose();
    } catch (...) {
        DoClose();
        totalizing_ = false;
        throw;
    }
    totalizing_ = false;
}

void TfxDBSummator::SetDataSet(TDataSet* value)
{
    if (value == dataSet_)
        return;
    if (active_)
        throw Exception(QStringLiteral("Summator is active"));
    dataSet_ = value;
    if (!IsLoading(this))
        Recalc(false);
}

TfxDBSummaryItem* TfxDBSummator::FindByResultFieldName(const QString& name, bool raise) const
{
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Items(i)->CurrentResultName().compare(name, Qt::CaseInsensitive) == 0)
            return items_->Items(i);
    if (raise)
        throw Exception(QStringLiteral("Summary item with result field name \"%1\" not found").arg(name));
    return nullptr;
}

QString TfxDBSummator::KeyNames() const
{
    return !ResultKeyFields.isEmpty() && !GroupBy.isEmpty() ? ResultKeyFields : GroupBy;
}

void TfxDBSummator::HookOpenEvents(bool on)
{
    if (on == openHooked_ || !dataSet_)
        return;
    openHooked_ = on;
    if (on) {
        prevAfterOpen_ = dataSet_->AfterOpen;
        prevAfterClose_ = dataSet_->AfterClose;
        dataSet_->AfterOpen = [this](TDataSet* ds) {
            DoOpen();
            if (prevAfterOpen_.Assigned())
                prevAfterOpen_(ds);
        };
        dataSet_->AfterClose = [this](TDataSet* ds) {
            DoClose();
            if (prevAfterClose_.Assigned())
                prevAfterClose_(ds);
        };
    } else {
        dataSet_->AfterOpen = prevAfterOpen_;
        dataSet_->AfterClose = prevAfterClose_;
    }
}

void TfxDBSummator::HookEditEvents(bool on)
{
    if (on == editHooked_ || !dataSet_)
        return;
    editHooked_ = on;
    TDataSet* ds = dataSet_;
    if (!on) {
        ds->AfterEdit = prevAfterEdit_;
        ds->BeforePost = prevBeforePost_;
        ds->AfterPost = prevAfterPost_;
        ds->BeforeDelete = prevBeforeDelete_;
        ds->AfterDelete = prevAfterDelete_;
        return;
    }
    prevAfterEdit_ = ds->AfterEdit;
    prevBeforePost_ = ds->BeforePost;
    prevAfterPost_ = ds->AfterPost;
    prevBeforeDelete_ = ds->BeforeDelete;
    prevAfterDelete_ = ds->AfterDelete;
    ds->AfterEdit = [this](TDataSet* d) {
        if (prevAfterEdit_.Assigned())
            prevAfterEdit_(d);
        SaveGroup();
        SaveOld(false);
    };
    ds->BeforeDelete = [this](TDataSet* d) {
        if (prevBeforeDelete_.Assigned())
            prevBeforeDelete_(d);
        SaveGroup();
        SaveOld(false);
    };
    ds->BeforePost = [this](TDataSet* d) {
        if (prevBeforePost_.Assigned())
            prevBeforePost_(d);
        if (d->State() == dsInsert) {
            SaveGroup();
            SaveOld(true);
        }
    };
    ds->AfterPost = [this](TDataSet* d) {
        if (!inEvent_) {
            inEvent_ = true;
            try {
                SaveNew();
                const Variant oldGroup = group_;
                if (!GroupBy.isEmpty()) {
                    SaveGroup();
                    const Variant newGroup = group_;
                    if (!SameKeyValue(oldGroup, newGroup)) {
                        group_ = oldGroup;
                        Sum(0, -1);
                        group_ = newGroup;
                        Sum(1, 0);
                    } else {
                        Sum(1, -1);
                    }
                } else {
                    Sum(1, -1);
                }
            } catch (...) {
                inEvent_ = false;
                throw;
            }
            inEvent_ = false;
        }
        if (prevAfterPost_.Assigned())
            prevAfterPost_(d);
    };
    ds->AfterDelete = [this](TDataSet* d) {
        if (prevAfterDelete_.Assigned())
            prevAfterDelete_(d);
        if (inEvent_)
            return;
        inEvent_ = true;
        try {
            SaveNew();
            Sum(0, -1);
        } catch (...) {
            inEvent_ = false;
            throw;
        }
        inEvent_ = false;
    };
}

void TfxDBSummator::SaveGroup()
{
    group_ = GroupBy.isEmpty() ? Variant() : dataSet_->FieldValues(GroupBy);
}

void TfxDBSummator::SaveNew()
{
    for (int i = 0; i < items_->Count(); ++i) {
        TfxDBSummaryItem* item = items_->Items(i);
        if (item->field_)
            item->new_ = FloatOf(item->field_);
    }
}

void TfxDBSummator::SaveOld(bool nulls)
{
    for (int i = 0; i < items_->Count(); ++i) {
        TfxDBSummaryItem* item = items_->Items(i);
        if (item->field_)
            item->old_ = nulls ? Variant(Null) : FloatOf(item->field_);
    }
}

void TfxDBSummator::Sum(double newFactor, double oldFactor)
{
    TDataSet* r = resultDataSet_;
    if (GroupBy.isEmpty()) {
        if (r->IsEmpty())
            r->Append();
        else {
            r->First();
            r->Edit();
        }
    } else {
        if (HasNull(group_))
            return;
        if (r->Locate(KeyNames(), group_, loCaseInsensitive))
            r->Edit();
        else {
            r->Append();
            r->SetFieldValues(KeyNames(), group_);
        }
    }
    bool allZero = true;
    for (int i = 0; i < items_->Count(); ++i) {
        TfxDBSummaryItem* item = items_->Items(i);
        if (!item->Active || !item->resultField_)
            continue;
        double v = item->resultField_->IsNull() ? 0 : item->resultField_->AsFloat();
        if (!item->new_.IsEmptyOrNull())
            v += newFactor * item->new_.ToDouble();
        if (!item->old_.IsEmptyOrNull())
            v += oldFactor * item->old_.ToDouble();
        item->resultField_->SetValue(v);
        allZero = allZero && v == 0;
    }
    if (allZero && ClearZeroValues) {
        if (r->State() == dsInsert)
            r->Cancel();
        else
            r->Delete();
    } else {
        r->Post();
    }
}

void TfxDBSummator::DoOpen()
{
    if (active_)
        HookOpenEvents(true);
    if (open_ || !resultDataSet_ || !dataSet_ || !dataSet_->Active())
        return;
    TDataSet* r = resultDataSet_;
    if (r == dataSet_)
        DIE(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".") + objectName() +
            QStringLiteral("\r\r") + QStringLiteral("ResultDS = DataSet: not implemented"));
    try {
        createdFields_ = r->FieldCount() == 0 && r->FieldDefs().Count() == 0;
        resultWasEmpty_ = !r->Active() || r->IsEmpty();
        std::vector<std::pair<TField*, QString>> made;  // source field, result name
        if (createdFields_) {
            std::vector<TField*> keys;
            if (!KeyNames().isEmpty())
                dataSet_->GetFieldList(keys, GroupBy);
            const QStringList keyNames = KeyNames().split(u';', Qt::SkipEmptyParts);
            for (size_t i = 0; i < keys.size(); ++i) {
                const QString name = i < size_t(keyNames.size()) ? keyNames.at(int(i)).trimmed() : keys[i]->FieldName;
                r->FieldDefs().Add(name, keys[i]->DataType(), keys[i]->Size());
                made.emplace_back(keys[i], name);
            }
            for (int i = 0; i < items_->Count(); ++i) {
                TfxDBSummaryItem* item = items_->Items(i);
                TField* f = dataSet_->FieldByName(item->FieldName);
                r->FieldDefs().Add(item->CurrentResultName(), ftFloat);
                made.emplace_back(f, item->CurrentResultName());
            }
        }
        if (!r->Active()) {
            if (auto* mem = dynamic_cast<TCustomMemDataSet*>(r); mem && createdFields_)
                mem->CreateDataSet();
            else
                r->Open();
        }
        for (auto& [src, name] : made) {
            TField* f = r->FieldByName(name);
            f->SetDisplayLabel(src->DisplayLabel());
            f->SetDisplayWidth(src->DisplayWidth());
            f->EditMask = src->EditMask;
            f->Required = src->Required;
            f->ReadOnly = src->ReadOnly;
            f->Visible = src->Visible;
            f->Alignment = src->Alignment;
            f->ProviderFlags = src->ProviderFlags;
            f->Tag = src->Tag;
            if (src->DataType() == f->DataType())
                f->DisplayFormat = src->DisplayFormat;
        }
        for (int i = 0; i < items_->Count(); ++i) {
            TfxDBSummaryItem* item = items_->Items(i);
            item->field_ = dataSet_->FieldByName(item->FieldName);
            item->resultField_ = r->FieldByName(item->CurrentResultName());
        }
        SumAll();
        HookEditEvents(true);
        open_ = true;
    } catch (...) {
        open_ = true;
        DoClose();
        throw;
    }
}

// Summing every record in one by one would locate and post a result row per record; the totals of each group are
// added up first and each result row is written once, with the same sums.
void TfxDBSummator::SumAll()
{
    std::vector<TField*> groupFields;
    if (!GroupBy.isEmpty())
        dataSet_->GetFieldList(groupFields, GroupBy);
    struct Group {
        Variant values;
        std::vector<double> sums;
    };
    std::vector<Group> groups;
    // Groups by their values' text (case aside, as the result is searched), or by an integer when the one grouping
    // field holds integers.
    QHash<QString, int> index;
    QHash<qint64, int> intIndex;
    const int count = items_->Count();
    std::vector<TField*> summed(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
        if (items_->Items(i)->Active)
            summed[size_t(i)] = items_->Items(i)->field_;
    const TBookmark bookmark = Data_LockCtrls(dataSet_);
    try {
        for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next()) {
            Variant values;
            int g = -1;
            if (groupFields.size() == 1) {
                values = groupFields.front()->Value();
                if (values.IsEmptyOrNull())
                    continue;
                const TVarType vt = values.VarType();
                if (vt == varInteger || vt == varSmallint || vt == varInt64 || vt == varShortInt || vt == varByte ||
                    vt == varWord || vt == varLongWord) {
                    const qint64 k = values.ToInt64();
                    auto it = intIndex.constFind(k);
                    if (it == intIndex.constEnd())
                        intIndex.insert(k, g = int(groups.size()));
                    else
                        g = it.value();
                }
            } else if (!groupFields.empty()) {
                std::vector<Variant> list;
                list.reserve(groupFields.size());
                bool hasNull = false;
                for (TField* f : groupFields) {
                    list.push_back(f->Value());
                    if (list.back().IsEmptyOrNull()) {
                        hasNull = true;
                        break;
                    }
                }
                if (hasNull)
                    continue;
                values = VarArrayOf(list);
            }
            if (g < 0) {
                QString key;
                if (values.IsArray())
                    for (int i = 0; i <= values.ArrayHighBound(); ++i)
                        key += VarToStr(values[i]).toUpper() + QChar(0x1F);
                else if (!values.IsEmpty())
                    key = VarToStr(values).toUpper();
                auto it = index.constFind(key);
                if (it == index.constEnd())
                    index.insert(key, g = int(groups.size()));
                else
                    g = it.value();
            }
            if (g == int(groups.size()))
                groups.push_back({values, std::vector<double>(size_t(count), 0.0)});
            std::vector<double>& sums = groups[size_t(g)].sums;
            for (int i = 0; i < count; ++i)
                if (TField* f = summed[size_t(i)]) {
                    const Variant v = f->Value();
                    if (!v.IsEmptyOrNull())
                        sums[size_t(i)] += v.ToDouble();
                }
        }
    } catch (...) {
        Data_UnLockCtrls(dataSet_, bookmark);
        throw;
    }
    Data_UnLockCtrls(dataSet_, bookmark);
    for (const Group& group : groups) {
        group_ = group.values;
        for (int i = 0; i < count; ++i) {
            items_->Items(i)->new_ = group.sums[size_t(i)];
            items_->Items(i)->old_ = Null;
        }
        Sum(1, 0);
    }
}

void TfxDBSummator::ClearResult()
{
    TDataSet* r = resultDataSet_;
    if (!r)
        return;
    if (resultWasEmpty_) {
        r->Close();
        if (createdFields_) {
            Data_ClearFields(r);
            r->FieldDefs().Clear();
        }
        return;
    }
    if (!r->Active())
        return;
    const TBookmark bookmark = Data_LockCtrls(r);
    for (r->First(); !r->Eof(); r->Next()) {
        r->Edit();
        for (int i = 0; i < items_->Count(); ++i) {
            TfxDBSummaryItem* item = items_->Items(i);
            if (item->Active && item->resultField_)
                item->resultField_->Clear();
        }
        r->Post();
    }
    Data_UnLockCtrls(r, bookmark);
}

void TfxDBSummator::DoClose()
{
    if (open_) {
        open_ = false;
        if (!totalizing_)
            ClearResult();
        for (int i = 0; i < items_->Count(); ++i) {
            items_->Items(i)->field_ = nullptr;
            items_->Items(i)->resultField_ = nullptr;
        }
        HookEditEvents(false);
    }
    if (!active_)
        HookOpenEvents(false);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBSummator>();
    return true;
}();
}  // namespace
