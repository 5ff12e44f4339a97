// The driver's cursor and parameter paths against a raw loop over the client library's C API, on the same embedded
// database in one run: fetching 1,000,000 rows of 6 columns, and inserting 100,000 rows with a prepared statement.
#include "IBClient.h"
#include "SysClasses.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <map>

namespace {

constexpr int FetchRows = 1000000;
constexpr int InsertRows = 100000;
const char* const SelectSQL = "select ID, QTY, PRICE, NAME, DT, NOTE from BENCH";
const char* const InsertSQL =
    "insert into BENCH_INS (ID, QTY, PRICE, NAME, DT, NOTE) values (:ID, :QTY, :PRICE, :NAME, :DT, :NOTE)";

IPtr<IDataBase> db;
std::map<std::string, double> best;  // seconds per iteration, the best of the runs

void record(const std::string& name, double seconds)
{
    auto it = best.find(name);
    if (it == best.end() || seconds < it->second)
        best[name] = seconds;
}

void check(const ISC_STATUS* status)
{
    IBCheck(status);
}

// A raw statement: prepared, described, with one buffer per column.
struct RawStatement {
    isc_stmt_handle stmt = 0;
    std::vector<char> daMem;
    std::vector<char> data;
    std::vector<short> ind;
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(daMem.data()); }

    void prepare(isc_db_handle* dbh, isc_tr_handle* tr, const char* sql, bool input)
    {
        const TGDSEntries& g = GDS();
        ISC_STATUS_ARRAY st;
        g.isc_dsql_alloc_statement2(st, dbh, &stmt);
        check(st);
        daMem.assign(XSQLDA_LENGTH(8), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = 8;
        g.isc_dsql_prepare(st, tr, &stmt, 0, sql, 3, input ? nullptr : da());
        check(st);
        if (input) {
            g.isc_dsql_describe_bind(st, &stmt, 3, da());
            check(st);
        }
        size_t size = 0;
        std::vector<size_t> offsets;
        for (int i = 0; i < da()->sqld; ++i) {
            offsets.push_back(size);
            size += (size_t(da()->sqlvar[i].sqllen) + 2 + 7) & ~size_t(7);
        }
        data.assign(size, 0);
        ind.assign(size_t(da()->sqld), 0);
        for (int i = 0; i < da()->sqld; ++i) {
            da()->sqlvar[i].sqldata = data.data() + offsets[size_t(i)];
            da()->sqlvar[i].sqlind = &ind[size_t(i)];
        }
    }
    ~RawStatement()
    {
        ISC_STATUS_ARRAY st;
        if (stmt)
            GDS().isc_dsql_free_statement(st, &stmt, DSQL_drop);
    }
};

isc_db_handle* rawHandle()
{
    return IPtr<IDataBase>(db).query<IfxFbAttachment>()->Database()->Handle();
}

void setUp(const QString& path)
{
    RegisterClientDriver();
    DBSession()->CreateDatabaseEx(path, "SYSDBA", "");
    {
        // Asynchronous writes for this scratch database: the comparison is about the client paths, not the disk.
        const QByteArray name = path.toUtf8();
        const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A',
                            isc_dpb_force_write, 1, 0};
        ISC_STATUS_ARRAY st;
        isc_db_handle h = 0;
        GDS().isc_attach_database(st, short(name.size()), name.constData(), &h, sizeof dpb, dpb);
        check(st);
        GDS().isc_detach_database(st, &h);
        check(st);
    }
    db = DBSession()->ConnectEx("bench", path, "SYSDBA", "", true);
    db->ExecSQL("create table BENCH (ID integer, QTY integer, PRICE numeric(15,2), NAME varchar(40), DT timestamp, "
                "NOTE varchar(40))",
                nullptr);
    db->ExecSQL("create table BENCH_INS (ID integer, QTY integer, PRICE numeric(15,2), NAME varchar(40), "
                "DT timestamp, NOTE varchar(40))",
                nullptr);
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                               "insert into BENCH values (:i, mod(:i, 97), :i * 0.25, 'Товар ' || :i, "
                               "dateadd(mod(:i, 1000) minute to timestamp '2024-01-01 08:00'), 'note'); "
                               "i = i + 1; end end")
                    .arg(FetchRows),
                nullptr);
}

void FetchDriverPass(benchmark::State& state)
{
    {
        const auto start = std::chrono::steady_clock::now();
        IPtr<IQuery> q = db->OpenQuery(SelectSQL, true);
        qint64 rows = 0;
        while (!q->Eof()) {
            for (int i = 0; i < 6; ++i) {
                Variant v = q->get_FieldValue(i);
                benchmark::DoNotOptimize(v);
            }
            ++rows;
            q->Next();
        }
        q = nullptr;
        record("fetch driver", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rows != FetchRows)
            state.SkipWithError("row count");
    }
}

void FetchRawPass(benchmark::State& state)
{
    const TGDSEntries& g = GDS();
    {
        const auto start = std::chrono::steady_clock::now();
        ISC_STATUS_ARRAY st;
        isc_tr_handle tr = 0;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
        struct {
            isc_db_handle* db;
            ISC_LONG len;
            const char* tpb;
        } teb{rawHandle(), sizeof tpb, tpb};
        g.isc_start_multiple(st, &tr, 1, &teb);
        check(st);
        qint64 rows = 0;
        qint64 sum = 0;
        {
            RawStatement s;
            s.prepare(rawHandle(), &tr, SelectSQL, false);
            g.isc_dsql_execute(st, &tr, &s.stmt, 3, nullptr);
            check(st);
            XSQLDA* da = s.da();
            while (g.isc_dsql_fetch(st, &s.stmt, 3, da) == 0) {
                // Read every value as the caller would: numbers and dates as such, texts by length and content.
                for (int i = 0; i < da->sqld; ++i) {
                    const XSQLVAR& v = da->sqlvar[i];
                    if ((v.sqltype & 1) && *v.sqlind < 0)
                        continue;
                    switch (v.sqltype & ~1) {
                    case SQL_VARYING: {
                        short len;
                        std::memcpy(&len, v.sqldata, 2);
                        sum += len + (len ? v.sqldata[2] : 0);
                        break;
                    }
                    case SQL_LONG: {
                        ISC_LONG x;
                        std::memcpy(&x, v.sqldata, 4);
                        sum += x;
                        break;
                    }
                    default: {
                        qint64 x;
                        std::memcpy(&x, v.sqldata, 8);
                        sum += x;
                        break;
                    }
                    }
                }
                ++rows;
            }
        }
        g.isc_commit_transaction(st, &tr);
        check(st);
        benchmark::DoNotOptimize(sum);
        record("fetch raw", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rows != FetchRows)
            state.SkipWithError("row count");
    }
}

// A fresh table for every pass: no deleted rows for the garbage collector to chase while the next pass runs.
void emptyInsertTable()
{
    db->ExecSQL("recreate table BENCH_INS (ID integer, QTY integer, PRICE numeric(15,2), NAME varchar(40), "
                "DT timestamp, NOTE varchar(40))",
                nullptr);
}

void InsertDriverPass(benchmark::State& state)
{
    // The parameter dump is built once by name; each row then sets its values by position, as a loop over one
    // prepared statement does.
    IPtr<IDump> params = Dump_ByValues("ID;QTY;PRICE;NAME;DT;NOTE", Variant{0, 0, 0.0, "", TDateTime(0), "note"});
    {
        emptyInsertTable();
        const auto start = std::chrono::steady_clock::now();
        db->StartTransaction(1);
        for (int i = 0; i < InsertRows; ++i) {
            params->set_Value(0, i);
            params->set_Value(1, i % 97);
            params->set_Value(2, i * 0.25);
            params->set_Value(3, QStringLiteral("Товар %1").arg(i));
            params->set_Value(4, TDateTime(45292.0 + (i % 1000) / 1440.0));
            params->set_Value(5, QStringLiteral("note"));
            db->ExecSQL(InsertSQL, params.get());
        }
        db->Commit(1);
        record("insert driver", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void InsertRawPass(benchmark::State& state)
{
    const TGDSEntries& g = GDS();
    {
        emptyInsertTable();
        const auto start = std::chrono::steady_clock::now();
        ISC_STATUS_ARRAY st;
        isc_tr_handle tr = 0;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        struct {
            isc_db_handle* db;
            ISC_LONG len;
            const char* tpb;
        } teb{rawHandle(), sizeof tpb, tpb};
        g.isc_start_multiple(st, &tr, 1, &teb);
        check(st);
        {
            RawStatement s;
            s.prepare(rawHandle(), &tr,
                      "insert into BENCH_INS (ID, QTY, PRICE, NAME, DT, NOTE) values (?, ?, ?, ?, ?, ?)", true);
            XSQLDA* da = s.da();
            char name[64];
            for (int i = 0; i < InsertRows; ++i) {
                // The same values as the driver's path, converted by hand into the described types.
                ISC_LONG id = i, qty = i % 97;
                const ISC_INT64 price = std::llround(i * 0.25 * 100);
                const QByteArray text = QStringLiteral("Товар %1").arg(i).toUtf8();
                std::memcpy(name, text.constData(), size_t(text.size()));
                const ISC_TIMESTAMP ts = DateTimeToIBTimestamp(45292.0 + (i % 1000) / 1440.0);
                std::memcpy(da->sqlvar[0].sqldata, &id, 4);
                std::memcpy(da->sqlvar[1].sqldata, &qty, 4);
                da->sqlvar[2].sqltype = SQL_INT64 | 1;
                da->sqlvar[2].sqllen = 8;
                std::memcpy(da->sqlvar[2].sqldata, &price, 8);
                da->sqlvar[3].sqltype = SQL_TEXT | 1;
                da->sqlvar[3].sqllen = short(text.size());
                std::memcpy(da->sqlvar[3].sqldata, name, size_t(text.size()));
                std::memcpy(da->sqlvar[4].sqldata, &ts, 8);
                da->sqlvar[5].sqltype = SQL_TEXT | 1;
                da->sqlvar[5].sqllen = 4;
                std::memcpy(da->sqlvar[5].sqldata, "note", 4);
                for (int k = 0; k < 6; ++k)
                    *da->sqlvar[k].sqlind = 0;
                g.isc_dsql_execute(st, &tr, &s.stmt, 3, da);
                check(st);
            }
        }
        g.isc_commit_transaction(st, &tr);
        check(st);
        record("insert raw", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Each iteration runs the raw pass and then the driver's on the same data, so that a change of machine load falls on
// both; the ratios use the best pass of each.
void BM_Fetch(benchmark::State& state)
{
    for (auto _ : state) {
        FetchRawPass(state);
        FetchDriverPass(state);
    }
    state.counters["raw_ms"] = best["fetch raw"] * 1000;
    state.counters["driver_ms"] = best["fetch driver"] * 1000;
}

void BM_Insert(benchmark::State& state)
{
    for (auto _ : state) {
        InsertRawPass(state);
        InsertDriverPass(state);
    }
    state.counters["raw_ms"] = best["insert raw"] * 1000;
    state.counters["driver_ms"] = best["insert driver"] * 1000;
}

}  // namespace

BENCHMARK(BM_Fetch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Insert)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    setUp(dir.filePath("bench.fdb"));
    {
        IPtr<IQuery> warm = db->OpenQuery("select count(*), sum(QTY) from BENCH", true);  // reads every page once
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db = nullptr;
    if (best.count("fetch raw") && best.count("fetch driver"))
        std::cout << "ratio fetch " << best["fetch driver"] / best["fetch raw"] << std::endl;
    if (best.count("insert raw") && best.count("insert driver"))
        std::cout << "ratio insert " << best["insert driver"] / best["insert raw"] << std::endl;
    return 0;
}
