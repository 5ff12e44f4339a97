#pragma once
// The XML document model: items (TXItem) kept compactly in single-byte Windows-1251 text, their reference-counted
// interface objects, documents, and the routines that load and save items.
//
// Memory: a document read from a file keeps the file's text in one block; the items read from it are allocated in
// the same block and their name, attribute text and value point into the text. An item changed later keeps the
// changed part in its own heap copy. Each item holds one reference on its block, so moving an item to another tree
// is safe; the block goes when its last item goes.
#include "XIntf.h"

#include <QStringList>

class TXItem;
class TXItemIntf;
class TXDocIntf;
class TXReader;

namespace xdoc_detail {
struct XBlock;
}

// A reader or model failure on outside input, with the place where it was found (1-based; 0 when unknown).
class PKG_CORE_EXPORT EXMLError : public Exception {
public:
    EXMLError(const QString& message, int line = 0, int column = 0) : Exception(message), Line(line), Column(column) {}
    ~EXMLError() override;
    int Line;
    int Column;
};

class PKG_CORE_EXPORT TXItem {
public:
    TXItem();
    // A document root: the item's interface object is created at once with the given controller.
    explicit TXItem(IUnknown* controller);
    ~TXItem();  // frees the children, leaves the parent's list, releases the interface object
    TXItem(const TXItem&) = delete;
    TXItem& operator=(const TXItem&) = delete;

    // Frees an item (and its subtree) however it was allocated.
    static void Free(TXItem* item);

    void Assign(const TXItem* source);
    void Clear();
    void InsertItem(int index, TXItem* item);
    void AddItem(TXItem* item);
    TXItem* Insert(int index);
    TXItem* Add();
    void RemoveItem(TXItem* item);
    int IndexOf(const QString& name) const;
    bool FindItem(const QString& name, TXItem*& item) const;

    int get_Index() const;
    int get_Count() const { return int(count_); }
    TXItem* get_Items(int index) const;
    TXItem* Parent() const { return parent_; }
    TXItem* Root();

    QString get_Name() const;
    void set_Name(const QString& name);
    bool NameIs(const QString& name) const;  // without regard to case
    Variant get_Value() const;
    void set_Value(const Variant& value);
    bool IsNullValue() const { return valKind_ == ValNull; }
    bool get_IsCDATA() const { return cdata_; }
    QString get_CDATA() const;
    void set_CDATA(const QString& text);
    bool get_IsText() const;

    QString AttrText() const;
    void SetAttrText(const QString& text);
    Variant get_Attr(const QString& name) const;
    void set_Attr(const QString& name, const Variant& value);
    bool GetAttrList(IPtr<IDump>& attrs) const;
    // Attributes as a list of name, stored value (still encoded).
    bool ExtractAttr(qsizetype& position, QString& name, QString& value, qsizetype& start, qsizetype& length,
                     const char* prefix = nullptr) const;
    bool FindAttr(const QString& name, QString& value, qsizetype& length, qsizetype& start) const;
    void BuildIdx(const QString& attrName, bool recursive, QStringList& strings, QList<TXItem*>& objects) const;
    QString TagXML() const;

    IPtr<IXItem> get_Intf();
    TXItemIntf* IntfObject() const { return intf_; }

    // Raw single-byte forms, for the reader, the writer and fast lookups.
    QByteArrayView NameBytes() const { return {name_, qsizetype(nameLen_)}; }
    QByteArrayView AttrBytes() const { return {attrs_, qsizetype(attrsLen_)}; }
    // The value's text for a text value read from a file or set as a string; false for Null and other variants.
    bool ValueBytes(QByteArrayView& bytes) const;
    const Variant* ValueVariant() const { return valKind_ == ValVariant ? variant_ : nullptr; }

private:
    friend class TXReader;
    friend class TXItemIntf;
    friend struct xdoc_detail::XBlock;
    enum : uint8_t { ValNull = 0, ValText = 1, ValVariant = 2 };
    enum : uint8_t { OwnName = 1, OwnAttrs = 2, OwnValue = 4, InBlock = 8 };

    void destroyFields();
    void setNameBytes(const char* p, qsizetype len, bool copy);
    void setAttrBytes(const char* p, qsizetype len, bool copy);
    void setValueBytes(const char* p, qsizetype len, bool copy);
    void setValueVariant(const Variant& value);
    void clearValue();
    void ensureOwnChildren(uint32_t need);
    void detachFromParent();
    void releaseBlock();
    QByteArray encodedAttr(const Variant& value) const;
    bool findAttrBytes(QByteArrayView name, qsizetype& start, qsizetype& length, QByteArrayView& value) const;

    TXItem* parent_ = nullptr;
    xdoc_detail::XBlock* block_ = nullptr;
    TXItemIntf* intf_ = nullptr;
    TXItem** children_ = nullptr;
    const char* name_ = "";
    const char* attrs_ = "";
    union {
        const char* text_;
        Variant* variant_;
    };
    uint32_t nameLen_ = 0;
    uint32_t attrsLen_ = 0;
    uint32_t valueLen_ = 0;
    uint32_t count_ = 0;
    uint32_t cap_ = 0;  // 0 while the children array lives in the block
    uint8_t valKind_ = ValNull;
    uint8_t own_ = 0;
    bool cdata_ = false;
};

// The interface object of one item. Its references also count on the controller (the document for a root, the
// root's interface object otherwise), so holding any item keeps the whole document alive.
class PKG_CORE_EXPORT TXItemIntf final : public IXItem {
public:
    TXItemIntf(TXItem* item, IUnknown* controller);

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override;
    int32_t _Release() override;

    IPtr<IXDoc> get_Doc() override;
    IPtr<IXItem> get_Parent() override;
    int get_Index() override;
    int get_Count() override;
    IPtr<IXItem> get_Items(int index) override;
    QString get_Name() override;
    void set_Name(const QString& name) override;
    Variant get_Value() override;
    void set_Value(const Variant& value) override;
    bool get_IsCDATA() override;
    QString get_CDATA() override;
    void set_CDATA(const QString& text) override;
    Variant get_Attr(const QString& name) override;
    void set_Attr(const QString& name, const Variant& value) override;
    QString get_XML() override;
    void set_XML(const QString& text) override;
    void Clear() override;
    void Delete(int index) override;
    IPtr<IXItem> Insert(int index, const QString& name) override;
    IPtr<IXItem> Add(const QString& name) override;
    bool FindItem(const QString& name, IPtr<IXItem>& item) override;
    bool GetAttrList(IPtr<IDump>& attrs) override;
    void LoadFromStream(QIODevice* stream) override;
    void SaveToStream(QIODevice* stream) override;

    TXItem* Item() const { return item_; }
    // The item is being freed: free this object when nobody holds it, else leave it detached.
    void DoRelease();

private:
    friend class TXItem;
    ~TXItemIntf() = default;
    TXItem* item();  // the live item, or the "deleted element" error

    IUnknown* controller_;
    TXItem* item_;
    std::atomic<int32_t> refCount_{0};
};

class PKG_CORE_EXPORT TXDocIntf final : public Implements<TInterfacedObject, IXDoc> {
public:
    TXDocIntf();
    explicit TXDocIntf(QIODevice* stream);
    TXDocIntf(const QString& fileName, const QString& encoding);
    ~TXDocIntf() override;

    IPtr<IXItem> get_Root() override;
    QString get_FileName() override { return fileName_; }
    void set_FileName(const QString& name) override { fileName_ = name; }
    QString get_XML() override;
    QString get_Encoding() override { return encoding_; }
    void set_Encoding(const QString& name) override;
    void SaveToStream(QIODevice* stream, bool withHeader) override;
    void SaveToFile(const QString& fileName, bool withHeader) override;

    TXItem* RootItem() const { return root_; }

private:
    QString fileName_;
    QString encoding_ = QStringLiteral("Windows-1251");
    TXItem* root_;
};

// Called after a file was loaded with patches asked for; the host applies its patch documents here.
using TXFixProc = void (*)(TXItem* item, const QString& fileName);
PKG_CORE_EXPORT extern TXFixProc XFixProc;

PKG_CORE_EXPORT void LoadXData(TXItem* item, QIODevice* stream);
PKG_CORE_EXPORT void LoadXData(TXItem* item, const QString& fileName, bool applyPatches);
// Loads a file whose text is in the given encoding ("UTF-8" is converted as a whole first).
PKG_CORE_EXPORT void LoadXData(TXItem* item, const QString& fileName, const QString& encoding, bool applyPatches);
PKG_CORE_EXPORT void SaveXData(TXItem* item, bool withHeader, QIODevice* stream, const QString& encoding);
PKG_CORE_EXPORT void SaveXData(TXItem* item, bool withHeader, QIODevice* stream);
PKG_CORE_EXPORT void SaveXData(TXItem* item, bool withHeader, const QString& fileName);

PKG_CORE_EXPORT void GetXDocIntf(const QString& fileName, const QString& encoding, IPtr<IXDoc>& doc);
PKG_CORE_EXPORT void GetXDocIntf(QIODevice* stream, IPtr<IXDoc>& doc);
PKG_CORE_EXPORT void GetXDocIntf(const QString& fileName, IPtr<IXDoc>& doc);

// Checks an encoding name ("Windows-1251" or "UTF-8", without regard to case) and fails on any other.
PKG_CORE_EXPORT void CheckXEncoding(const QString& name);

// Patches: the mode of a patch item and the patch algorithm driven by "fix" attributes.
PKG_CORE_EXPORT QChar GetXFixMode(const TXItem* item, QChar defaultMode);
PKG_CORE_EXPORT void XFix(TXItem* target, const TXItem* patch);

