#pragma once
// Stand-ins for the services these tests reach only through their hooks: the environment (a map of values), the
// XML libraries (the catalogue files of one folder) and the application's exception display (a list of messages).
#include "AppIntf.h"
#include "Forms.h"
#include "XData.h"

#include <QDir>
#include <QMap>
#include <QStringList>

template <class T>
class StoreHookGuard {
public:
    StoreHookGuard(T& hook, T value) : hook_(hook), saved_(hook) { hook_ = value; }
    ~StoreHookGuard() { hook_ = saved_; }
    StoreHookGuard(const StoreHookGuard&) = delete;
    StoreHookGuard& operator=(const StoreHookGuard&) = delete;

private:
    T& hook_;
    T saved_;
};

class TStoreTestEnv : public Implements<TInterfacedObject, IfxEnv> {
public:
    static inline QMap<QString, QString> Values;

    void LoadIni(const QString&, const QString&) override {}
    void LoadXML() override {}
    IPtr<IDump> GetVars() override { return {}; }
    QString GetStr(const QString& name, const QString& defaultValue) override
    {
        return Values.value(name, defaultValue);
    }
    bool GetBool(const QString& name, bool defaultValue) override
    {
        const QString v = Values.value(name);
        return v.isEmpty() ? defaultValue : v == QLatin1String("true") || v.toInt() > 0;
    }
    int GetInt(const QString& name, int defaultValue) override
    {
        bool ok = false;
        const int v = Values.value(name).toInt(&ok);
        return ok ? v : defaultValue;
    }
    QString GetStrDef(const QString& name, const QString& defaultValue) override
    {
        const QString v = Values.value(name).trimmed();
        return v.isEmpty() ? defaultValue : v;
    }

    static void Get(IPtr<IfxEnv>& env) { env = make_intf<TStoreTestEnv, IfxEnv>(); }
};

// The messages the application would have shown.
struct TShownErrors {
    static inline QStringList Messages;
    static void Show(const std::exception& e)
    {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        Messages << (ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
};

// An XML library over the files of one folder that match a mask; an index collects the root's children by tag.
class TStoreTestXLib : public Implements<TInterfacedObject, IXLib> {
public:
    static inline QString Dir;
    static inline int Loads = 0;  // how many libraries were made

    explicit TStoreTestXLib(const QString& mask)
    {
        ++Loads;
        for (const QString& name : QDir(Dir).entryList({mask}, QDir::Files, QDir::Name)) {
            IPtr<IXItem> root;
            GetXItemIntf(QDir(Dir).filePath(name), root);
            roots_ << root;
            files_ << QDir(Dir).filePath(name);
        }
    }
    static void Get(const QString& mask, IPtr<IXLib>& lib) { lib = make_intf<TStoreTestXLib, IXLib>(mask); }

    int get_Count() override { return int(roots_.size()); }
    IPtr<IXItem> get_Items(int index) override { return roots_[index]; }
    QString get_Names(int index) override { return QFileInfo(files_[index]).fileName(); }
    QString get_FileNames(int index) override { return files_[index]; }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>&) override { return false; }
    int IndexOfPrefix(const QString&) override { return -1; }
    bool SelectByMask(const QString&, const QString&, IPtr<IXItemList>&) override { return false; }
    bool Select(const QString& pattern, IPtr<IXItemList>& list) override
    {
        GetXItemListIntf(list);
        for (const IPtr<IXItem>& root : roots_)
            for (int i = 0; i < root->get_Count(); ++i)
                if (root->get_Items(i)->get_Name() == pattern)
                    list->AddItem(root->get_Items(i).get());
        return list->get_Count() > 0;
    }
    bool SelectIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override
    {
        IPtr<IXItemList> list;
        Select(pattern, list);
        GetXItemIndexIntf(list.get(), keyName, index);
        return true;
    }
    bool GetIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override
    {
        if (!index_)
            SelectIndex(pattern, keyName, index_);
        index = index_;
        return true;
    }

private:
    QList<IPtr<IXItem>> roots_;
    QStringList files_;
    IPtr<IXItemIndex> index_;
};
