// The data-aware trees and totals against plain peers in one run. The virtual tree loads a 100,000-row table of five
// levels (ID, PARENT_ID, NAME) from an embedded database in one query, against reading the same rows of the same
// SELECT (ordered by the parent key, as the tree orders it) through the driver's cursor. The summator opens over a
// 100,000-row in-memory data set grouped by one field with two summed fields, against a loop over the same data set
// that sums the two fields by group into a hash table.
#include "DBClasses.h"
#include "IBClient.h"
#include "MemData.h"
#include "SQLParams.h"
#include "fxDBSums.h"
#include "fxDBVTCtrls.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

namespace {
constexpr int Rows = 100000;
const char* const TreeSQL = "select t.ID, t.PARENT_ID, t.NAME from TREE_ROWS t";
const char* const CursorSQL = "select t.ID, t.PARENT_ID, t.NAME from TREE_ROWS t order by 2";

IPtr<IDataBase> db;
TMemTable* lines;
TMemTable* totals;

void setUpDatabase(const QString& path)
{
    RegisterClientDriver();
    DBSession()->CreateDatabaseEx(path, "SYSDBA", "");
    db = DBSession()->ConnectEx("NQ", path, "SYSDBA", "", true);
    db->ExecSQL("create table TREE_ROWS (ID integer not null primary key, PARENT_ID integer, NAME varchar(40))",
                nullptr);
    // 1..10 at the top; the parent of every other row is its identity divided by 10: five levels down to 100,000.
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                               "insert into TREE_ROWS values (:i, iif(:i <= 10, null, :i / 10), 'Группа ' || :i); "
                               "i = i + 1; end end")
                    .arg(Rows),
                nullptr);
}

void setUpData()
{
    lines = new TMemTable;
    lines->FieldDefs().Add("ID", ftInteger);
    lines->FieldDefs().Add("GRP", ftInteger);
    lines->FieldDefs().Add("QTY", ftFloat);
    lines->FieldDefs().Add("AMOUNT", ftFloat);
    lines->CreateDataSet();
    lines->DisableControls();
    for (int i = 1; i <= Rows; ++i)
        lines->AppendRecord({i, i % 100, double(i % 7), i * 0.25});
    lines->EnableControls();
    lines->First();
    totals = new TMemTable;
}

void BM_VirtualTreeLoad(benchmark::State& state)
{
    TfxDBVirtualTree tree(nullptr);
    tree.SetDatabaseName("NQ");
    tree.SQL = QStringList{TreeSQL};
    for (auto _ : state) {
        tree.Close();
        tree.Open();
        benchmark::DoNotOptimize(tree.TotalCount());
    }
    if (tree.TotalCount() != Rows)
        state.SkipWithError("the tree lost rows");
}

void BM_CursorFetch(benchmark::State& state)
{
    for (auto _ : state) {
        IPtr<IQuery> q = CreateQuery(db.get(), CursorSQL);
        int n = 0;
        for (; !q->Eof(); q->Next()) {
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(q->get_FieldValue(i));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_SummatorOpen(benchmark::State& state)
{
    TfxDBSummator sum;
    sum.Items()->Add()->FieldName = "QTY";
    sum.Items()->Add()->FieldName = "AMOUNT";
    sum.GroupBy = "GRP";
    sum.SetDataSet(lines);
    sum.SetResultDataSet(totals);
    for (auto _ : state) {
        sum.Close();
        sum.Open();
        benchmark::DoNotOptimize(totals->RecordCount());
    }
    if (totals->RecordCount() != 100)
        state.SkipWithError("wrong number of groups");
    sum.Close();
}

void BM_HashSum(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<int, std::pair<double, double>> sums;
        TField* grp = lines->FieldByName("GRP");
        TField* qty = lines->FieldByName("QTY");
        TField* amount = lines->FieldByName("AMOUNT");
        lines->DisableControls();
        for (lines->First(); !lines->Eof(); lines->Next()) {
            auto& s = sums[grp->AsInteger()];
            s.first += qty->AsFloat();
            s.second += amount->AsFloat();
        }
        lines->EnableControls();
        benchmark::DoNotOptimize(sums.size());
    }
}

BENCHMARK(BM_VirtualTreeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummatorOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSum)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    setUpDatabase(dir.filePath("dbtrees_bench.fdb"));
    setUpData();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("dbvtree_load", "BM_VirtualTreeLoad", "BM_CursorFetch");
    reporter.PrintRatio("summator_open", "BM_SummatorOpen", "BM_HashSum");
    delete totals;
    delete lines;
    db.reset();
    return 0;
}
