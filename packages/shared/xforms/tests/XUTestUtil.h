#pragma once
// The XML library of the described-form tests: documents given per file mask (the shipped catalogues and the
// tests' own texts), with indexes by key like the application's library.
#include "../../../data/tests/DataTestUtil.h"
#include "SysClasses.h"
#include "TestUtil.h"
#include "XData.h"
#include "XUTypInfo.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
inline QString XUFileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("file not found: ") + path);
    return QString::fromUtf8(file.readAll());
}
inline QString XUCatalogText(const QString& name)
{
    return XUFileText(QStringLiteral(XU_CATALOGS_DIR "/") + name);
}
inline QString XUFixtureText(const QString& name)
{
    return XUFileText(QStringLiteral(XU_FIXTURES_DIR "/") + name);
}

class XUTestLib : public Implements<TInterfacedObject, IXLib> {
public:
    static inline std::map<QString, std::vector<IPtr<IXItem>>> Docs;  // by lower-cased mask

    explicit XUTestLib(const QString& mask) : docs_(Docs[mask.toLower()]) {}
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

    static void Hook(const QString& mask, IPtr<IXLib>& lib) { lib = make_intf<XUTestLib, IXLib>(mask); }

private:
    std::vector<IPtr<IXItem>> docs_;
};

// The library for the scope: each mask with its documents' texts; the type registry reads its libraries anew.
class XULibScope {
public:
    explicit XULibScope(const std::map<QString, QStringList>& texts) : hook_(FGetXLibIntf, &XUTestLib::Hook)
    {
        XUTestLib::Docs.clear();
        for (const auto& [mask, list] : texts)
            for (const QString& text : list)
                XUTestLib::Docs[mask.toLower()].push_back(ParseTestDoc(text));
        XUTypeLib()->ResetLibs();
    }
    ~XULibScope()
    {
        XUTypeLib()->ResetLibs();
        XUTestLib::Docs.clear();
    }

private:
    HookGuard<TGetXLibIntfProc> hook_;
};

inline void SaveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}
