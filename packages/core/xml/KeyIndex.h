#pragma once
// The key index: variant keys with attached data, in insertion order or sorted for halving search, with a rule for
// equal keys; TfxKeyData offers it to code outside the package through IfxKeyData.
#include "Classes.h"
#include "Exceptions.h"
#include "SysIntf.h"

#include <vector>

struct TfxKeyRec {
    Variant Key;
    void* Data = nullptr;  // in TfxKeyVarIndex: a Variant*
};

class PKG_CORE_EXPORT TfxKeyIndex : public TObject {
public:
    TfxKeyIndex(TDuplicates duplicates, bool ignoreCase, bool sorted);
    ~TfxKeyIndex() override;

    int AddKey(const Variant& key, void* data);
    bool FindKey(const Variant& key, int& index);
    bool KeyExist(const Variant& key);
    bool RemoveKey(const Variant& key);
    void DeleteKey(int index);
    void Clear();
    int get_Count() const { return int(list_.size()); }
    TfxKeyRec* get_Rec(int index);
    Variant get_KeyValue(int index);
    void* get_KeyData(int index);
    void set_KeyData(int index, void* data);

    TDuplicates Duplicates() const { return duplicates_; }
    bool IgnoreCase() const { return ignoreCase_; }
    bool Sorted() const { return sorted_; }

protected:
    virtual TfxKeyRec* NewKeyRec(const Variant& key);
    virtual void FreeKeyRec(TfxKeyRec* rec);
    virtual void SetKeyData(TfxKeyRec* rec, void* data);

private:
    TDuplicates duplicates_;
    bool ignoreCase_;
    bool sorted_;
    std::vector<TfxKeyRec*> list_;
};

class PKG_CORE_EXPORT TfxKeyVarIndex : public TfxKeyIndex {
public:
    using TfxKeyIndex::TfxKeyIndex;
    ~TfxKeyVarIndex() override;

    int AddKey(const Variant& key, const Variant& value);
    Variant get_KeyData(int index);
    void set_KeyData(int index, const Variant& value);

protected:
    TfxKeyRec* NewKeyRec(const Variant& key) override;
    void FreeKeyRec(TfxKeyRec* rec) override;
    void SetKeyData(TfxKeyRec* rec, void* data) override;
};

struct IfxKeyData : IUnknown {
    FX_INTERFACE(IUnknown, "{951A8087-DD74-4186-B44F-590A58C24F3F}")
    virtual int get_Count() = 0;
    virtual Variant get_Key(int index) = 0;
    virtual Variant get_Data(int index) = 0;
    virtual void set_Data(int index, const Variant& value) = 0;
    virtual Variant get_KeyData(const Variant& key) = 0;
    virtual void set_KeyData(const Variant& key, const Variant& value) = 0;
    virtual int Add(const Variant& key, const Variant& value) = 0;
    virtual bool FindKey(const Variant& key, int& index) = 0;
    virtual bool Remove(const Variant& key) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
};

class PKG_CORE_EXPORT TfxKeyData : public Implements<TInterfacedObject, IfxKeyData> {
public:
    TfxKeyData(TDuplicates duplicates, bool ignoreCase, bool sorted) : index_(duplicates, ignoreCase, sorted) {}

    int get_Count() override { return index_.get_Count(); }
    Variant get_Key(int index) override { return index_.get_KeyValue(index); }
    Variant get_Data(int index) override { return index_.get_KeyData(index); }
    void set_Data(int index, const Variant& value) override { index_.set_KeyData(index, value); }
    Variant get_KeyData(const Variant& key) override;
    void set_KeyData(const Variant& key, const Variant& value) override;
    int Add(const Variant& key, const Variant& value) override { return index_.AddKey(key, value); }
    bool FindKey(const Variant& key, int& index) override { return index_.FindKey(key, index); }
    bool Remove(const Variant& key) override { return index_.RemoveKey(key); }
    void Delete(int index) override { index_.DeleteKey(index); }
    void Clear() override { index_.Clear(); }

private:
    TfxKeyVarIndex index_;
};

PKG_CORE_EXPORT void GetKeyDataIntf(IPtr<IfxKeyData>& intf, TDuplicates duplicates, bool ignoreCase, bool sorted);
