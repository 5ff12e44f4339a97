#pragma once
// A recording report engine for the tests: a template is a text file of "name=value" lines; "title" and "key" make
// it usable, "engine" (when present) names the only engine that takes it. Opening and running are recorded.
#include "RptIntf.h"
#include "SysClasses.h"
#include "SysDump.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

#include <functional>

struct RptTestLog {
    int Created = 0;
    QStringList Runs;  // "<engine>:<file>" per Execute
    IPtr<IDataModule> OpenedWith;
    IPtr<IDump> RunParams;
    std::function<void()> OnRun;  // called while a template runs
};

inline RptTestLog& rptLog()
{
    static RptTestLog log;
    return log;
}

class TTestRpt : public Implements<TInterfacedObject, IfxRpt> {
public:
    TTestRpt(const QString& engine, const QString& fileName) : engine_(engine), fileName_(fileName)
    {
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                const int eq = int(line.indexOf(u'='));
                if (eq > 0)
                    values_.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
            }
        }
    }
    QString get_FileName() override { return fileName_; }
    Variant get_Vars(const QString& name) override { return vars_.contains(name) ? vars_.value(name) : Variant(Null); }
    void set_Vars(const QString& name, const Variant& value) override { vars_.insert(name, value); }
    bool Describe(IPtr<IDump>& info) override
    {
        if (!values_.contains(QStringLiteral("title")) || !values_.contains(QStringLiteral("key")))
            return false;
        if (values_.contains(QStringLiteral("engine")) && values_.value(QStringLiteral("engine")) != engine_)
            return false;
        info = GetDumpIntf();
        info->set_ByName(QStringLiteral("rpt.info_title"), values_.value(QStringLiteral("title")));
        info->set_ByName(QStringLiteral("rpt.info_key"), values_.value(QStringLiteral("key")));
        if (values_.contains(QStringLiteral("comments")))
            info->set_ByName(QStringLiteral("rpt.info_comments"), values_.value(QStringLiteral("comments")));
        return true;
    }
    bool GetDataInfo(IPtr<IXItem>& info) override { return false; }
    IPtr<IDump> GetVars() override
    {
        IPtr<IDump> d = GetDumpIntf();
        for (auto it = vars_.begin(); it != vars_.end(); ++it)
            d->set_ByName(it.key(), it.value());
        return d;
    }
    void Open(IDataModule* module) override { rptLog().OpenedWith = IPtr<IDataModule>(module); }
    void Execute(IDump* params) override
    {
        rptLog().Runs.append(engine_ + u':' + fileName_);
        rptLog().RunParams = Dump_Clone(params);
        if (rptLog().OnRun)
            rptLog().OnRun();
    }
    QString Value(const QString& name) const { return values_.value(name); }

    QMap<QString, Variant> vars_;

private:
    QString engine_;
    QString fileName_;
    QMap<QString, QString> values_;
};

// Registers the engine once per name for the process.
inline void registerTestEngine(const QString& name, const QString& exts)
{
    for (int i = 0; i < RptEngines->get_Count(); ++i)
        if (RptEngines->get_Info(i)->Name == name)
            return;
    RptEngines->Register(name, exts, [name](const QString& fileName) -> IPtr<IfxRpt> {
        ++rptLog().Created;
        return make_intf<TTestRpt, IfxRpt>(name, fileName);
    });
}

inline void writeTemplate(const QString& fileName, const QString& title, const QString& key, const QString& extra = {})
{
    QFile f(fileName);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("title=%1\nkey=%2\n%3").arg(title, key, extra).toUtf8());
}
