#include "KeyIndex.h"

#include "XText_p.h"

TfxKeyIndex::TfxKeyIndex(TDuplicates duplicates, bool ignoreCase, bool sorted)
    : duplicates_(duplicates), ignoreCase_(ignoreCase), sorted_(sorted)
{
}

TfxKeyIndex::~TfxKeyIndex()
{
    // A derived index frees its own records first; what is left here was made by this class.
    Clear();
}

TfxKeyRec* TfxKeyIndex::NewKeyRec(const Variant& key)
{
    auto* rec = new TfxKeyRec;
    rec->Key = key;
    return rec;
}

void TfxKeyIndex::FreeKeyRec(TfxKeyRec* rec)
{
    delete rec;
}

void TfxKeyIndex::SetKeyData(TfxKeyRec* rec, void* data)
{
    rec->Data = data;
}

bool TfxKeyIndex::FindKey(const Variant& key, int& index)
{
    if (sorted_) {
        int l = 0, h = int(list_.size()) - 1;
        bool found = false;
        while (l <= h) {
            const int m = int((unsigned(l) + unsigned(h)) >> 1);
            if (xtext::compareVar(list_[m]->Key, key, ignoreCase_) < 0) {
                l = m + 1;
            } else {
                h = m - 1;
                if (xtext::compareVar(list_[m]->Key, key, ignoreCase_) == 0) {
                    found = true;
                    if (duplicates_ != dupAccept)
                        l = m;
                }
            }
        }
        index = l;
        return found;
    }
    for (size_t i = 0; i < list_.size(); ++i)
        if (xtext::compareVar(list_[i]->Key, key, ignoreCase_) == 0) {
            index = int(i);
            return true;
        }
    index = int(list_.size());
    return false;
}

bool TfxKeyIndex::KeyExist(const Variant& key)
{
    int index;
    return FindKey(key, index);
}

int TfxKeyIndex::AddKey(const Variant& key, void* data)
{
    int pos = int(list_.size());
    if (sorted_ || duplicates_ != dupAccept) {
        int found;
        if (FindKey(key, found)) {
            if (duplicates_ == dupIgnore)
                return found;
            if (duplicates_ == dupError)
                throw EListError(QStringLiteral("TfxKeyIndex: Дублирование значения ключа (%1).").arg(VarToStr(key)));
        }
        if (sorted_)
            pos = found;
    }
    TfxKeyRec* rec = NewKeyRec(key);
    SetKeyData(rec, data);
    list_.insert(list_.begin() + pos, rec);
    return pos;
}

bool TfxKeyIndex::RemoveKey(const Variant& key)
{
    bool removed = false;
    int index;
    while (FindKey(key, index)) {
        DeleteKey(index);
        removed = true;
    }
    return removed;
}

void TfxKeyIndex::DeleteKey(int index)
{
    TfxKeyRec* rec = get_Rec(index);
    list_.erase(list_.begin() + index);
    FreeKeyRec(rec);
}

void TfxKeyIndex::Clear()
{
    while (!list_.empty())
        DeleteKey(0);
}

TfxKeyRec* TfxKeyIndex::get_Rec(int index)
{
    if (index < 0 || index >= int(list_.size()))
        ListIndexError(index);
    return list_[index];
}

Variant TfxKeyIndex::get_KeyValue(int index)
{
    return get_Rec(index)->Key;
}

void* TfxKeyIndex::get_KeyData(int index)
{
    return get_Rec(index)->Data;
}

void TfxKeyIndex::set_KeyData(int index, void* data)
{
    SetKeyData(get_Rec(index), data);
}

TfxKeyVarIndex::~TfxKeyVarIndex()
{
    // The base destructor would call the base FreeKeyRec; the variant cells are freed here.
    Clear();
}

TfxKeyRec* TfxKeyVarIndex::NewKeyRec(const Variant& key)
{
    TfxKeyRec* rec = TfxKeyIndex::NewKeyRec(key);
    rec->Data = new Variant;
    return rec;
}

void TfxKeyVarIndex::FreeKeyRec(TfxKeyRec* rec)
{
    delete static_cast<Variant*>(rec->Data);
    TfxKeyIndex::FreeKeyRec(rec);
}

void TfxKeyVarIndex::SetKeyData(TfxKeyRec* rec, void* data)
{
    *static_cast<Variant*>(rec->Data) = data ? *static_cast<const Variant*>(data) : Variant();
}

int TfxKeyVarIndex::AddKey(const Variant& key, const Variant& value)
{
    return TfxKeyIndex::AddKey(key, const_cast<Variant*>(&value));
}

Variant TfxKeyVarIndex::get_KeyData(int index)
{
    return *static_cast<Variant*>(TfxKeyIndex::get_KeyData(index));
}

void TfxKeyVarIndex::set_KeyData(int index, const Variant& value)
{
    TfxKeyIndex::set_KeyData(index, const_cast<Variant*>(&value));
}

Variant TfxKeyData::get_KeyData(const Variant& key)
{
    int index;
    return index_.FindKey(key, index) ? index_.get_KeyData(index) : Variant();
}

void TfxKeyData::set_KeyData(const Variant& key, const Variant& value)
{
    int index;
    if (index_.FindKey(key, index))
        index_.set_KeyData(index, value);
    else
        index_.AddKey(key, value);
}

void GetKeyDataIntf(IPtr<IfxKeyData>& intf, TDuplicates duplicates, bool ignoreCase, bool sorted)
{
    intf = make_intf<TfxKeyData, IfxKeyData>(duplicates, ignoreCase, sorted);
}
