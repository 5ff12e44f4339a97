// The in-memory data set against an in-memory SQLite database on the same work: load 200,000 rows of 8 columns,
// order them by a two-field index, 10,000 keyed Locate calls, one filter pass, one SUM aggregate; and the heap each
// holds for the loaded rows. Locate is also timed at 1,000,000 rows on a text key and on a three-field key. Ends with
// one "ratio NAME VALUE" line per operation (ours / SQLite; <= 1 is the aim).
#include "DBClient.h"

#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>

namespace {

constexpr int kRows = 200000;
constexpr int kBigRows = 1000000;
constexpr int kLocates = 10000;

// One generated row; both sides take the same values (texts as QString, as they come from the driver).
struct RowGen {
    std::mt19937 rng{12345};
    int id = 0;
    int good = 0, series = 0;
    QString name;
    double price = 0, quant = 0, date = 0;
    int flag = 0;
    void Next()
    {
        ++id;
        good = int(rng() % 5000) + 1;
        series = int(rng() % 40) + 1;
        name = QStringLiteral("Товар %1").arg(rng() % 100000);
        price = double(rng() % 100000) / 100.0;
        quant = double(rng() % 2000) / 100.0;
        date = 46000 + double(rng() % 365);
        flag = int(rng() % 2);
    }
};

std::vector<std::pair<int, int>> LocateKeys()
{
    std::mt19937 rng(777);
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < kLocates; ++i)
        keys.emplace_back(int(rng() % 5000) + 1, int(rng() % 40) + 1);
    return keys;
}

// Keys of rows that exist among the first `rows` generated: the text key (NAME) and the three-field key
// (GOOD_ID, SERIES_ID, DOC_DATE) of every (rows / kLocates)-th row.
struct RowKeys {
    std::vector<QString> names;
    std::vector<std::string> names8;
    std::vector<std::tuple<int, int, double>> triples;
};

const RowKeys& BigKeys()
{
    static const RowKeys keys = [] {
        RowKeys k;
        RowGen gen;
        std::mt19937 pick(4242);
        for (int i = 0; i < kBigRows; ++i) {
            gen.Next();
            if (pick() % (kBigRows / kLocates) == 0) {
                k.names.push_back(gen.name);
                k.names8.push_back(gen.name.toStdString());
                k.triples.emplace_back(gen.good, gen.series, gen.date);
            }
        }
        return k;
    }();
    return keys;
}

// ---------------------------------------------------------------------------------------------------------------
// Ours: a client data set fed by a provider whose cursor generates the rows.

struct GenProvider : TDataProvider {
    int rows = kRows;
    struct Cursor : TRowCursor {
        RowGen gen;
        int left = kRows;
        void GetFieldDefs(TFieldDefs& defs) override
        {
            defs.Add("ID", ftInteger);
            defs.Add("GOOD_ID", ftInteger);
            defs.Add("SERIES_ID", ftInteger);
            defs.Add("NAME", ftString, 60);
            defs.Add("PRICE_I", ftFloat);
            defs.Add("QUANT", ftFloat);
            defs.Add("DOC_DATE", ftDate);
            defs.Add("FLAG", ftSmallint);
        }
        bool Fetch(std::vector<Variant>& row) override
        {
            if (left-- <= 0)
                return false;
            gen.Next();
            row.resize(8);
            row[0] = gen.id;
            row[1] = gen.good;
            row[2] = gen.series;
            row[3] = gen.name;
            row[4] = gen.price;
            row[5] = gen.quant;
            row[6] = TDateTime(gen.date);
            row[7] = gen.flag;
            return true;
        }
    };
    std::unique_ptr<TRowCursor> Open(const QString&, const TParams&) override
    {
        auto cursor = std::make_unique<Cursor>();
        cursor->left = rows;
        return cursor;
    }
    void ApplyRecord(TUpdateKind, TClientDataSet&) override {}
};

std::unique_ptr<TClientDataSet> LoadOurs(int rows = kRows)
{
    auto ds = std::make_unique<TClientDataSet>();
    auto provider = std::make_shared<GenProvider>();
    provider->rows = rows;
    ds->Provider = provider;
    ds->Open();
    return ds;
}

TClientDataSet& Ours()
{
    static std::unique_ptr<TClientDataSet> ds = LoadOurs();
    return *ds;
}

TClientDataSet& OursBig()
{
    static std::unique_ptr<TClientDataSet> ds = LoadOurs(kBigRows);
    return *ds;
}

// ---------------------------------------------------------------------------------------------------------------
// SQLite

void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err);
        sqlite3_free(err);
        std::abort();
    }
}

sqlite3* LoadSqlite(int rows = kRows)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "create table T (ID integer primary key, GOOD_ID integer, SERIES_ID integer, NAME text, "
             "PRICE_I real, QUANT real, DOC_DATE real, FLAG integer)");
    Exec(db, "begin");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into T values (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    RowGen gen;
    for (int i = 0; i < rows; ++i) {
        gen.Next();
        sqlite3_bind_int(st, 1, gen.id);
        sqlite3_bind_int(st, 2, gen.good);
        sqlite3_bind_int(st, 3, gen.series);
        sqlite3_bind_text16(st, 4, gen.name.utf16(), int(gen.name.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, gen.price);
        sqlite3_bind_double(st, 6, gen.quant);
        sqlite3_bind_double(st, 7, gen.date);
        sqlite3_bind_int(st, 8, gen.flag);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "commit");
    return db;
}

sqlite3* Sqlite()
{
    static sqlite3* db = LoadSqlite();
    return db;
}

sqlite3* SqliteBig()
{
    static sqlite3* db = LoadSqlite(kBigRows);
    return db;
}

// ---------------------------------------------------------------------------------------------------------------
// The operations

void BM_Load_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        auto ds = LoadOurs();
        benchmark::DoNotOptimize(ds->RecordCount());
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_Load_Sqlite(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3* db = LoadSqlite();
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

void BM_Sort_Ours(benchmark::State& state)
{
    TClientDataSet& ds = Ours();
    for (auto _ : state) {
        state.PauseTiming();
        ds.SetIndexFieldNames("");
        state.ResumeTiming();
        ds.SetIndexFieldNames("GOOD_ID;SERIES_ID");
    }
}

void BM_Sort_Sqlite(benchmark::State& state)
{
    sqlite3* db = Sqlite();
    for (auto _ : state) {
        state.PauseTiming();
        Exec(db, "drop index if exists IX_GOOD_SERIES");
        state.ResumeTiming();
        Exec(db, "create index IX_GOOD_SERIES on T (GOOD_ID, SERIES_ID)");
    }
}

void BM_Locate_Ours(benchmark::State& state)
{
    TClientDataSet& ds = Ours();
    ds.SetIndexFieldNames("GOOD_ID;SERIES_ID");
    const auto keys = LocateKeys();
    int found = 0;
    for (auto _ : state)
        for (const auto& [g, s] : keys)
            found += ds.Locate("GOOD_ID;SERIES_ID", VarArrayOf({g, s}));
    benchmark::DoNotOptimize(found);
}

void BM_Locate_Sqlite(benchmark::State& state)
{
    sqlite3* db = Sqlite();
    Exec(db, "create index if not exists IX_GOOD_SERIES on T (GOOD_ID, SERIES_ID)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select ID from T where GOOD_ID = ? and SERIES_ID = ? order by GOOD_ID, SERIES_ID limit 1",
                       -1, &st, nullptr);
    const auto keys = LocateKeys();
    int found = 0;
    for (auto _ : state)
        for (const auto& [g, s] : keys) {
            sqlite3_bind_int(st, 1, g);
            sqlite3_bind_int(st, 2, s);
            found += sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(found);
}

void BM_LocateText_Ours(benchmark::State& state)
{
    TClientDataSet& ds = OursBig();
    ds.SetIndexFieldNames("NAME");
    const RowKeys& keys = BigKeys();
    int found = 0;
    for (auto _ : state)
        for (const QString& name : keys.names)
            found += ds.Locate("NAME", name);
    if (found != int(keys.names.size()) * int(state.iterations()))
        state.SkipWithError("a text key was not found");
    benchmark::DoNotOptimize(found);
}

void BM_LocateText_Sqlite(benchmark::State& state)
{
    sqlite3* db = SqliteBig();
    Exec(db, "create index if not exists IX_NAME on T (NAME)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select ID from T where NAME = ? order by NAME limit 1", -1, &st, nullptr);
    const RowKeys& keys = BigKeys();
    int found = 0;
    for (auto _ : state)
        for (const std::string& name : keys.names8) {
            sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_STATIC);
            found += sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(found);
}

void BM_Locate3Keys_Ours(benchmark::State& state)
{
    TClientDataSet& ds = OursBig();
    ds.SetIndexFieldNames("GOOD_ID;SERIES_ID;DOC_DATE");
    const RowKeys& keys = BigKeys();
    int found = 0;
    for (auto _ : state)
        for (const auto& [g, s, d] : keys.triples)
            found += ds.Locate("GOOD_ID;SERIES_ID;DOC_DATE", VarArrayOf({g, s, TDateTime(d)}));
    if (found != int(keys.triples.size()) * int(state.iterations()))
        state.SkipWithError("a three-field key was not found");
    benchmark::DoNotOptimize(found);
}

void BM_Locate3Keys_Sqlite(benchmark::State& state)
{
    sqlite3* db = SqliteBig();
    Exec(db, "create index if not exists IX_GOOD_SERIES_DATE on T (GOOD_ID, SERIES_ID, DOC_DATE)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select ID from T where GOOD_ID = ? and SERIES_ID = ? and DOC_DATE = ? "
                       "order by GOOD_ID, SERIES_ID, DOC_DATE limit 1",
                       -1, &st, nullptr);
    const RowKeys& keys = BigKeys();
    int found = 0;
    for (auto _ : state)
        for (const auto& [g, s, d] : keys.triples) {
            sqlite3_bind_int(st, 1, g);
            sqlite3_bind_int(st, 2, s);
            sqlite3_bind_double(st, 3, d);
            found += sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(found);
}

void BM_Filter_Ours(benchmark::State& state)
{
    TClientDataSet& ds = Ours();
    ds.SetIndexFieldNames("");
    ds.SetFilter("PRICE_I > 500 AND QUANT < 10 OR NAME = 'Товар 42'");
    int count = 0;
    for (auto _ : state) {
        ds.SetFiltered(true);
        count += ds.RecordCount();
        state.PauseTiming();
        ds.SetFiltered(false);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(count);
}

void BM_Filter_Sqlite(benchmark::State& state)
{
    sqlite3* db = Sqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from T where PRICE_I > 500 and QUANT < 10 or NAME = 'Товар 42'", -1, &st,
                       nullptr);
    int count = 0;
    for (auto _ : state) {
        sqlite3_step(st);
        count += sqlite3_column_int(st, 0);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(count);
}

void BM_Sum_Ours(benchmark::State& state)
{
    TClientDataSet& ds = Ours();
    ds.SetAggregatesActive(true);
    double total = 0;
    for (auto _ : state) {
        TAggregate& sum = ds.Aggregates().Add("SUM(PRICE_I * QUANT)", "TOTAL");
        total += sum.Value().ToDouble();
        state.PauseTiming();
        ds.Aggregates().Clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(total);
}

void BM_Sum_Sqlite(benchmark::State& state)
{
    sqlite3* db = Sqlite();
    sqlite3_stmt* st = nullptr;
    double total = 0;
    for (auto _ : state) {
        sqlite3_prepare_v2(db, "select sum(PRICE_I * QUANT) from T", -1, &st, nullptr);
        sqlite3_step(st);
        total += sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(total);
}

BENCHMARK(BM_Load_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sort_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Locate_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateText_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateText_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate3Keys_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate3Keys_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_Sqlite)->Unit(benchmark::kMillisecond);

size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Memory first, each side alone on a quiet heap.
    size_t before = HeapInUse();
    auto ours = LoadOurs();
    const double oursBytes = double(HeapInUse() - before);
    ours.reset();
    before = HeapInUse();
    sqlite3* db = LoadSqlite();
    const double sqliteBytes = double(HeapInUse() - before);
    sqlite3_close(db);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* name, const char* ours, const char* peer) { reporter.PrintRatio(name, ours, peer); };
    std::printf("bytes per row: ours %.1f, sqlite %.1f\n", oursBytes / kRows, sqliteBytes / kRows);
    ratio("load", "BM_Load_Ours", "BM_Load_Sqlite");
    ratio("sort", "BM_Sort_Ours", "BM_Sort_Sqlite");
    ratio("locate", "BM_Locate_Ours", "BM_Locate_Sqlite");
    ratio("locate_text", "BM_LocateText_Ours", "BM_LocateText_Sqlite");
    ratio("locate_3keys", "BM_Locate3Keys_Ours", "BM_Locate3Keys_Sqlite");
    ratio("filter", "BM_Filter_Ours", "BM_Filter_Sqlite");
    ratio("sum", "BM_Sum_Ours", "BM_Sum_Sqlite");
    std::printf("ratio memory %.3f\n", oursBytes / sqliteBytes);
    benchmark::Shutdown();
    return 0;
}
