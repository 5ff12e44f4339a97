// The typed record filter against the in-memory table's own filter expression, in one run. Both filter the same
// 200,000-row table by the same three conditions (an integer comparison, a numeric interval and a text that the name
// contains, in any case) and walk the rows that pass; each iteration switches filtering off and on, so every row is
// judged again.
#include "DBFilter.h"
#include "DataSetHelpers.h"
#include "MemData.h"

#include "RatioReporter.h"

#include <QCoreApplication>

namespace {
constexpr int Rows = 200000;
TMemTable* table;

void setUpData()
{
    table = new TMemTable;
    table->FieldDefs().Add("ID", ftInteger);
    table->FieldDefs().Add("QTY", ftInteger);
    table->FieldDefs().Add("PRICE", ftFloat);
    table->FieldDefs().Add("NAME", ftString, 40);
    table->CreateDataSet();
    table->DisableControls();
    for (int i = 1; i <= Rows; ++i)
        table->AppendRecord({i, i % 100, (i % 1000) * 0.75, QStringLiteral("Товар %1").arg(i)});
    table->EnableControls();
}

int walk()
{
    int n = 0;
    for (table->First(); !table->Eof(); table->Next())
        ++n;
    return n;
}

void BM_DBFilter(benchmark::State& state)
{
    TDBFilter filter;
    filter.SetDataSet(table);
    filter.SetMappings({"QTY=>=50", "PRICE=10..500", "NAME=77"});
    filter.SetActive(true);
    int n = 0;
    for (auto _ : state) {
        Refilter(table);
        n = walk();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = n;
    filter.SetActive(false);
}
BENCHMARK(BM_DBFilter)->Unit(benchmark::kMillisecond);

void BM_FilterExpression(benchmark::State& state)
{
    table->SetFilter("QTY >= 50 and PRICE >= 10 and PRICE <= 500 and UPPER(NAME) like '%77%'");
    int n = 0;
    for (auto _ : state) {
        Refilter(table);
        n = walk();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = n;
    table->SetFiltered(false);
    table->SetFilter(QString());
}
BENCHMARK(BM_FilterExpression)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUpData();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("dbfilter", "BM_DBFilter", "BM_FilterExpression");
    delete table;
    return 0;
}
