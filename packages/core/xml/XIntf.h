#pragma once
// The interfaces of the XML model that code outside pkg_core works with: items, documents, item lists and indexes,
// libraries of documents, file sets and the XML item attached to an object.
#include "Exceptions.h"
#include "SysIntf.h"

#include <QIODevice>

struct IXDoc;

struct IXItem : IUnknown {
    FX_INTERFACE(IUnknown, "{16D1914E-6324-4D95-8942-E407058C0332}")
    virtual IPtr<IXDoc> get_Doc() = 0;
    virtual IPtr<IXItem> get_Parent() = 0;
    virtual int get_Index() = 0;
    virtual int get_Count() = 0;
    virtual IPtr<IXItem> get_Items(int index) = 0;
    virtual QString get_Name() = 0;
    virtual void set_Name(const QString& name) = 0;
    virtual Variant get_Value() = 0;
    virtual void set_Value(const Variant& value) = 0;
    virtual bool get_IsCDATA() = 0;
    virtual QString get_CDATA() = 0;
    virtual void set_CDATA(const QString& text) = 0;
    virtual Variant get_Attr(const QString& name) = 0;
    virtual void set_Attr(const QString& name, const Variant& value) = 0;
    virtual QString get_XML() = 0;
    virtual void set_XML(const QString& text) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual IPtr<IXItem> Insert(int index, const QString& name) = 0;
    virtual IPtr<IXItem> Add(const QString& name) = 0;
    virtual bool FindItem(const QString& name, IPtr<IXItem>& item) = 0;
    virtual bool GetAttrList(IPtr<IDump>& attrs) = 0;
    virtual void LoadFromStream(QIODevice* stream) = 0;
    virtual void SaveToStream(QIODevice* stream) = 0;
};

struct IXDoc : IUnknown {
    FX_INTERFACE(IUnknown, "{894C6481-1981-43CD-AE55-D1CA9DBE70F1}")
    virtual IPtr<IXItem> get_Root() = 0;
    virtual QString get_FileName() = 0;
    virtual void set_FileName(const QString& name) = 0;
    virtual QString get_XML() = 0;
    virtual QString get_Encoding() = 0;
    virtual void set_Encoding(const QString& name) = 0;
    virtual void SaveToStream(QIODevice* stream, bool withHeader) = 0;
    virtual void SaveToFile(const QString& fileName, bool withHeader) = 0;
};

using TXItemCompare = int (*)(IXItem* item1, IXItem* item2, int data);

struct IXItemList : IXItem {
    FX_INTERFACE(IXItem, "{9A6FEB9F-E1D1-430A-9C0F-B6CAD111E6DB}")
    virtual void AddItem(IXItem* item) = 0;
    virtual void AddItems(IXItem* source) = 0;
    virtual int IndexOfItem(IXItem* item) = 0;
    virtual void Sort(TXItemCompare compare, int data) = 0;
};

struct IXItemIndex : IUnknown {
    FX_INTERFACE(IUnknown, "{83CD4045-D567-468B-9E30-5EE9F1A51D77}")
    virtual IPtr<IXItemList> get_List() = 0;
    virtual QString get_KeyName() = 0;
    virtual bool Find(const Variant& key, IPtr<IXItem>& item) = 0;
    virtual IPtr<IXItem> GetItem(const Variant& key) = 0;
    virtual void Reindex() = 0;
};

struct IXLib : IUnknown {
    FX_INTERFACE(IUnknown, "{973C14D6-3DA0-4391-9976-4D1EC2156837}")
    virtual int get_Count() = 0;
    virtual IPtr<IXItem> get_Items(int index) = 0;
    virtual QString get_Names(int index) = 0;
    virtual QString get_FileNames(int index) = 0;
    virtual void LoadMask(const QString& mask) = 0;
    virtual bool FindDoc(const QString& name, IPtr<IXItem>& root) = 0;
    virtual int IndexOfPrefix(const QString& prefix) = 0;
    virtual bool SelectByMask(const QString& mask, const QString& pattern, IPtr<IXItemList>& list) = 0;
    virtual bool Select(const QString& pattern, IPtr<IXItemList>& list) = 0;
    virtual bool SelectIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) = 0;
    virtual bool GetIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) = 0;
};

struct IXFiles : IUnknown {
    FX_INTERFACE(IUnknown, "{E70A275F-044F-466B-9808-5B65786DB01A}")
    virtual int get_Count() = 0;
    virtual QString get_Files(int index) = 0;
};

struct IXTag : IUnknown {
    FX_INTERFACE(IUnknown, "{A35F6CDB-8366-4AE3-A6C5-1C2AA519E4DD}")
    virtual IPtr<IXItem> GetData() = 0;
};
