#pragma once
// A report folder and per-user data folder for a test: the process's catalogues are released and the user's files
// removed, so that each test starts without saved lists.
#include "RptScan.h"
#include "RptTestEngine.h"
#include "SysFiles.h"

#include <QCoreApplication>

#include <QDir>
#include <QWidget>

inline void shot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// The process's report folder: "rpt_dir" points at a fixed temporary folder before the first use.
inline QString testRptDir()
{
    static const QString dir = [] {
        const QString base = QDir::tempPath() + QStringLiteral("/rptdata_tests_%1").arg(QCoreApplication::applicationPid());
        qputenv("rpt_dir", (base + QStringLiteral("/RPT")).toUtf8());
        qputenv("APPDATA", (base + QStringLiteral("/appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
        return DelPathDelim(GetRptDir());
    }();
    return dir;
}

inline void resetRptFolder()
{
    ReleaseRptCatalogues();
    const QString dir = testRptDir();
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/sub"));
    QFile::remove(RptListFileName());
    QFile::remove(RptInfosFileName());
    registerTestEngine(QStringLiteral("A"), QStringLiteral("fr3;rpt"));
    registerTestEngine(QStringLiteral("W"), QStringLiteral("doc"));
}
