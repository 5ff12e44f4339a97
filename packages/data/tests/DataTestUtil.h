#pragma once
// Fakes of the host services and database helpers shared by the tests of the data layer.
#include "AppIntf.h"
#include "DBClasses.h"
#include "IBClient.h"
#include "SysClasses.h"
#include "TestDatabase.h"
#include "XData.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <utility>
#include <vector>

// Sets a hook variable for the scope and gives it back its earlier value when the scope ends.
template <class T>
class HookGuard {
public:
    HookGuard(T& hook, std::type_identity_t<T> value) : hook_(hook), saved_(std::move(hook))
    {
        hook_ = std::move(value);
    }
    ~HookGuard() { hook_ = std::move(saved_); }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    T& hook_;
    T saved_;
};

// A parsed XML document, or none for empty text.
inline IPtr<IXItem> ParseTestDoc(const QString& xml)
{
    IPtr<IXItem> doc;
    if (!xml.isEmpty()) {
        GetXItemIntf(doc);
        doc->set_XML(xml);
    }
    return doc;
}

// The catalogues of the application data as XML text; an empty one has no index.
struct TestCatalogues {
    QString attributes;  // <attributes><attribute id="..."> by "id"
    QString providers;   // <providers><provider id="..."> by "id"
    QString actions;     // <actions><action code="..."> by "code"
};

// Application data whose catalogues are the documents that TestAppDataScope parsed.
class TestAppData : public Implements<TInterfacedObject, IfxAppData> {
public:
    static inline IPtr<IXItem> Attributes, Providers, Actions;

    void GetAttributes(IPtr<IXItemIndex>& index) override
    {
        Index(Attributes, QStringLiteral("attribute"), QStringLiteral("id"), index);
    }
    void GetViews(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetCommands(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetProviders(IPtr<IXItemIndex>& index) override
    {
        Index(Providers, QStringLiteral("provider"), QStringLiteral("id"), index);
    }
    void GetActions(IPtr<IXItemIndex>& index) override
    {
        Index(Actions, QStringLiteral("action"), QStringLiteral("code"), index);
    }
    void GetObjects(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void Reset() override {}

    static void Hook(IPtr<IfxAppData>& data) { data = make_intf<TestAppData, IfxAppData>(); }

private:
    static void Index(const IPtr<IXItem>& doc, const QString& element, const QString& key, IPtr<IXItemIndex>& index)
    {
        if (doc)
            GetXItemIndexIntf(XMatchPatt(doc.get(), element).get(), key, index);
        else
            index = nullptr;
    }
};

// Makes TestAppData with these catalogues the application data for the scope (each parsed once, here).
class TestAppDataScope {
public:
    explicit TestAppDataScope(const TestCatalogues& catalogues)
        : attributes_(TestAppData::Attributes, ParseTestDoc(catalogues.attributes)),
          providers_(TestAppData::Providers, ParseTestDoc(catalogues.providers)),
          actions_(TestAppData::Actions, ParseTestDoc(catalogues.actions)),
          hook_(FGetAppDataIntf, &TestAppData::Hook)
    {
    }

private:
    HookGuard<IPtr<IXItem>> attributes_, providers_, actions_;
    HookGuard<TGetAppDataIntfProc> hook_;
};

// A library of one document.
class TestXLib : public Implements<TInterfacedObject, IXLib> {
public:
    static inline IPtr<IXItem> Doc;
    static inline QString Name;

    int get_Count() override { return 1; }
    IPtr<IXItem> get_Items(int) override { return Doc; }
    QString get_Names(int) override { return Name; }
    QString get_FileNames(int) override { return Name; }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>& root) override
    {
        root = Doc;
        return true;
    }
    int IndexOfPrefix(const QString&) override { return 0; }
    bool SelectByMask(const QString&, const QString& pattern, IPtr<IXItemList>& list) override
    {
        return Select(pattern, list);
    }
    bool Select(const QString& pattern, IPtr<IXItemList>& list) override
    {
        list = XMatchPatt(Doc.get(), pattern);
        return list->get_Count() > 0;
    }
    bool SelectIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    bool GetIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }

    static void Hook(const QString&, IPtr<IXLib>& lib) { lib = make_intf<TestXLib, IXLib>(); }
};

// Makes TestXLib with this document (parsed once, here) the library of every mask for the scope.
class TestXLibScope {
public:
    explicit TestXLibScope(const QString& xml, const QString& name = QStringLiteral("test.xml"))
        : doc_(TestXLib::Doc, ParseTestDoc(xml)), name_(TestXLib::Name, name), hook_(FGetXLibIntf, &TestXLib::Hook)
    {
    }

private:
    HookGuard<IPtr<IXItem>> doc_;
    HookGuard<QString> name_;
    HookGuard<TGetXLibIntfProc> hook_;
};

// A library over the documents given for each file mask; a mask without documents gives an empty library.
class MaskXLib : public Implements<TInterfacedObject, IXLib> {
public:
    static inline std::map<QString, std::vector<IPtr<IXItem>>> Docs;  // by lower-cased mask

    explicit MaskXLib(const QString& mask) : docs_(Docs[mask.toLower()]) {}
    int get_Count() override { return int(docs_.size()); }
    IPtr<IXItem> get_Items(int index) override { return docs_.at(size_t(index)); }
    QString get_Names(int) override { return QString(); }
    QString get_FileNames(int) override { return QString(); }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>& root) override
    {
        root = docs_.empty() ? nullptr : docs_.front();
        return bool(root);
    }
    int IndexOfPrefix(const QString&) override { return -1; }
    bool SelectByMask(const QString&, const QString& pattern, IPtr<IXItemList>& list) override
    {
        return Select(pattern, list);
    }
    bool Select(const QString& pattern, IPtr<IXItemList>& list) override
    {
        GetXItemListIntf(list);
        for (const IPtr<IXItem>& doc : docs_)
            XMatchPatt(doc.get(), pattern, list.get());
        return list->get_Count() > 0;
    }
    bool SelectIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override
    {
        IPtr<IXItemList> list;
        const bool found = Select(pattern, list);
        GetXItemIndexIntf(list.get(), keyName, index);
        return found;
    }
    bool GetIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override
    {
        return SelectIndex(pattern, keyName, index);
    }

    static void Hook(const QString& mask, IPtr<IXLib>& lib) { lib = make_intf<MaskXLib, IXLib>(mask); }

private:
    std::vector<IPtr<IXItem>> docs_;
};

// Connects `name` through the session to the database file at `path` (embedded, as SYSDBA).
inline IPtr<IDataBase> ConnectTestDatabase(const QString& name, const QString& path, bool asDefault = false)
{
    RegisterClientDriver();
    return DBSession()->ConnectEx(name, path, QStringLiteral("SYSDBA"), QString(), asDefault);
}

// Connects `name` to a fresh copy of the test database kept as `fileName`.
inline IPtr<IDataBase> ConnectNewTestDatabase(const QString& name, const QString& fileName, bool asDefault = false)
{
    return ConnectTestDatabase(name, NewTestDatabase(fileName), asDefault);
}

// A fresh database that the tests of one file share: connected and filled by `create` on first use, and let go when
// the tests end, while the engine is still there to detach it.
class SharedTestDatabase {
public:
    using TCreate = void (*)(IDataBase* db);

    SharedTestDatabase(QString name, QString fileName, TCreate create)
        : name_(std::move(name)), fileName_(std::move(fileName)), create_(create)
    {
        ::testing::AddGlobalTestEnvironment(new Release(this));
    }

    const QString& Name() const { return name_; }

    IPtr<IDataBase> Get()
    {
        if (!db_) {
            db_ = ConnectNewTestDatabase(name_, fileName_);
            if (create_)
                create_(db_.get());
        }
        return db_;
    }

private:
    class Release : public ::testing::Environment {
    public:
        explicit Release(SharedTestDatabase* owner) : owner_(owner) {}
        void TearDown() override { owner_->db_.reset(); }

    private:
        SharedTestDatabase* owner_;
    };

    QString name_;
    QString fileName_;
    TCreate create_;
    IPtr<IDataBase> db_;
};
