// A report folder of 2,000 templates in 20 sub-folders; every tenth serves the key "INV". The catalogue has described
// every file once (the warm cache), so a scan only reads the files' dates and matches the cached keys. The peer walks
// the same folders reading the same dates and nothing else.
#include "RatioReporter.h"
#include "RptScan.h"
#include "SysClasses.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString gDir;
IPtr<IfxRptFiles> gFiles;

// A template is a text file "title=...\nkey=...".
class TBenchRpt : public Implements<TInterfacedObject, IfxRpt> {
public:
    explicit TBenchRpt(const QString& fileName) : fileName_(fileName) {}
    QString get_FileName() override { return fileName_; }
    Variant get_Vars(const QString&) override { return Variant(Null); }
    void set_Vars(const QString&, const Variant&) override {}
    bool Describe(IPtr<IDump>& info) override
    {
        QFile f(fileName_);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (lines.size() < 2)
            return false;
        info = GetDumpIntf();
        info->set_ByName(QStringLiteral("rpt.info_title"), lines.at(0).mid(6));
        info->set_ByName(QStringLiteral("rpt.info_key"), lines.at(1).mid(4));
        return true;
    }
    bool GetDataInfo(IPtr<IXItem>&) override { return false; }
    IPtr<IDump> GetVars() override { return GetDumpIntf(); }
    void Open(IDataModule*) override {}
    void Execute(IDump*) override {}

private:
    QString fileName_;
};

void walkDates(const QString& dir, int& count)
{
    const QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (fi.lastModified().isValid())
            ++count;
    for (const QFileInfo& fi : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        walkDates(fi.absoluteFilePath(), count);
}

void BM_RptScan_Warm(benchmark::State& state)
{
    for (auto _ : state) {
        IPtr<IfxRptList> list;
        gFiles->ScanByKey(QStringLiteral("INV"), list);
        benchmark::DoNotOptimize(list->get_Count());
    }
}

void BM_PlainWalk_Dates(benchmark::State& state)
{
    for (auto _ : state) {
        int count = 0;
        walkDates(gDir, count);
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(BM_RptScan_Warm)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainWalk_Dates)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    gDir = tmp.filePath(QStringLiteral("RPT"));
    for (int folder = 0; folder < 20; ++folder) {
        const QString sub = gDir + QStringLiteral("/f%1").arg(folder, 2, 10, QLatin1Char('0'));
        QDir().mkpath(sub);
        for (int i = 0; i < 100; ++i) {
            const int n = folder * 100 + i;
            QFile f(sub + QStringLiteral("/t%1.fr3").arg(n, 4, 10, QLatin1Char('0')));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(QStringLiteral("title=Бланк %1\nkey=%2").arg(n).arg(n % 10 == 0 ? QStringLiteral("DOC;INV")
                                                                                    : QStringLiteral("DOC;ORD"))
                        .toUtf8());
        }
    }
    RptEngines->Register(QStringLiteral("bench"), QStringLiteral("fr3"),
                         [](const QString& fileName) -> IPtr<IfxRpt> { return make_intf<TBenchRpt, IfxRpt>(fileName); });
    gFiles = make_intf<TfxRptFiles, IfxRptFiles>(gDir, QString(), QString());
    IPtr<IfxRptList> first;
    gFiles->ScanByKey(QStringLiteral("INV"), first);  // describes every file once
    std::printf("templates: 2000, serving the key: %d\n", first->get_Count());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("rpt_scan_warm", "BM_RptScan_Warm", "BM_PlainWalk_Dates");
    gFiles = nullptr;
    return 0;
}
