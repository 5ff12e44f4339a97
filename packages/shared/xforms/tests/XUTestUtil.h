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

// The library for the scope: each mask with its documents' texts; the type registry reads its libraries anew.
class XULibScope {
public:
    explicit XULibScope(const std::map<QString, QStringList>& texts) : hook_(FGetXLibIntf, &MaskXLib::Hook)
    {
        MaskXLib::Docs.clear();
        for (const auto& [mask, list] : texts)
            for (const QString& text : list)
                MaskXLib::Docs[mask.toLower()].push_back(ParseTestDoc(text));
        XUTypeLib()->ResetLibs();
    }
    ~XULibScope()
    {
        XUTypeLib()->ResetLibs();
        MaskXLib::Docs.clear();
    }

private:
    HookGuard<TGetXLibIntfProc> hook_;
};

inline void SaveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}
