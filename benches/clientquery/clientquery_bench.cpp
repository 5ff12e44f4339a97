// The client queries against the driver underneath them, on the same embedded database in one run: opening a
// TfxClientQuery over 100,000 rows and fetching them all against a fetch loop over the connection's forward-only query;
// writing 10,000 edited rows of a TClientQuery back with ApplyUpdates against one UPDATE run 10,000 times in one
// transaction through the connection's ExecSQL (prepared once, kept by the driver). A second write peer runs the
// driver's own statement class directly (prepared once, parameters set by position, no rows-affected check): the
// floor under any use of the connection.
#include "ClientQuery.h"
#include "FxClientQuery.h"
#include "IBClient.h"
#include "SysClasses.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <map>

namespace {

constexpr int FetchRows = 100000;
constexpr int PostRows = 10000;
// Each write pass has rows of its own, so that it meets the row versions of its own last run.
constexpr int StatementBase = 20000;
constexpr int DriverBase = 40000;
const char* const SelectSQL = "select ID, QTY, PRICE, NAME, DT, NOTE from BENCH";
const char* const EditSQL = "select ID, QTY, PRICE, NAME, DT, NOTE from BENCH where ID < 10000 order by ID";
const char* const UpdateSQL = "update BENCH set QTY = :QTY, NAME = :NAME where ID = :ID";

IPtr<IDataBase> db;
std::map<std::string, double> best;  // seconds per pass, the best of the runs
int generation = 0;                   // each write pass writes other values than the last one

using Clock = std::chrono::steady_clock;

void record(const std::string& name, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto it = best.find(name);
    if (it == best.end() || seconds < it->second)
        best[name] = seconds;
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
        IBCheck(st);
        GDS().isc_detach_database(st, &h);
        IBCheck(st);
    }
    db = DBSession()->ConnectEx("bench", path, "SYSDBA", "", true);
    db->ExecSQL("create table BENCH (ID integer not null primary key, QTY integer, PRICE numeric(15,2), "
                "NAME varchar(40), DT timestamp, NOTE varchar(40))",
                nullptr);
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                               "insert into BENCH values (:i, mod(:i, 97), :i * 0.25, 'Товар ' || :i, "
                               "dateadd(mod(:i, 1000) minute to timestamp '2024-01-01 08:00'), 'note'); "
                               "i = i + 1; end end")
                    .arg(FetchRows),
                nullptr);
}

void FetchRawPass(benchmark::State& state)
{
    const auto start = Clock::now();
    IPtr<IQuery> q = db->OpenQuery(SelectSQL, true);
    const int fields = q->get_FieldCount();
    int rows = 0;
    while (!q->Eof()) {
        for (int i = 0; i < fields; ++i) {
            Variant v = q->get_FieldValue(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
        q->Next();
    }
    q = nullptr;
    record("fetch raw", start);
    if (rows != FetchRows)
        state.SkipWithError("raw row count");
}

void FetchClientQueryPass(benchmark::State& state)
{
    const auto start = Clock::now();
    TfxClientQuery q;
    q.SetDatabaseName("bench");
    q.SetSQLText(SelectSQL);
    q.Open();
    q.Last();
    const int rows = q.RecordCount();
    q.Close();
    record("fetch cq", start);
    if (rows != FetchRows)
        state.SkipWithError("client query row count");
}

QString NameOf(int id) { return QStringLiteral("Изменено %1 / %2").arg(generation).arg(id); }

void PostStatementPass(benchmark::State&)
{
    ++generation;
    TFbAttachment* ib = db.query<IfxFbAttachment>()->Database();
    const auto start = Clock::now();
    TFbTransaction tr(ib, QStringList{"write", "read_committed", "rec_version", "nowait"});
    tr.StartTransaction();
    TFbStatement sql(ib, &tr);
    sql.SetSQL(UpdateSQL);
    sql.Prepare();
    const int qty = sql.ParamIndex("QTY"), name = sql.ParamIndex("NAME"), id = sql.ParamIndex("ID");
    for (int i = 0; i < PostRows; ++i) {
        sql.SetParam(qty, generation + i);
        sql.SetParam(name, NameOf(i));
        sql.SetParam(id, i + StatementBase);
        sql.ExecQuery();
    }
    sql.FreeHandle();
    tr.Commit();
    record("post ibsql", start);
}

// The UPDATE through the connection's ExecSQL, the path every write of the system takes.
void PostDriverPass(benchmark::State&)
{
    ++generation;
    const auto start = Clock::now();
    db->StartTransaction(1);
    IPtr<IDump> values = Dump_ByValues("QTY;NAME;ID", VarArrayOf({0, QString(), 0}));
    for (int i = 0; i < PostRows; ++i) {
        values->set_Value(0, generation + i);
        values->set_Value(1, NameOf(i));
        values->set_Value(2, i + DriverBase);
        db->ExecSQL(UpdateSQL, values.get());
    }
    db->Commit(1);
    record("post driver", start);
}

void PostClientQueryPass(benchmark::State& state)
{
    ++generation;
    TClientQuery q;
    q.SetDatabaseName("bench");
    q.SetSQLText(EditSQL);
    q.TableName = "BENCH";
    q.UpdateFields = QStringList{"ID", "QTY", "PRICE", "NAME", "DT", "NOTE"};
    q.Open();
    TField* qty = q.FieldByName("QTY");
    TField* name = q.FieldByName("NAME");
    // The edits that make the changes count with their write-back, as the peers' passes set their values too.
    const auto start = Clock::now();
    for (int i = 0; i < PostRows; ++i) {
        q.Edit();
        qty->SetAsInteger(generation + i);
        name->SetAsString(NameOf(i));
        q.Post();
        q.Next();
    }
    if (q.ChangeCount() != PostRows)
        state.SkipWithError("change count");
    q.ApplyUpdates(0);
    record("post cq", start);
}

// Each iteration runs the driver's pass and then the client query's on the same data, so that a change of machine
// load falls on both; the ratios use the best pass of each.
void BM_Fetch(benchmark::State& state)
{
    for (auto _ : state) {
        FetchRawPass(state);
        FetchClientQueryPass(state);
    }
    state.counters["raw_ms"] = best["fetch raw"] * 1000;
    state.counters["cq_ms"] = best["fetch cq"] * 1000;
}

void BM_Post(benchmark::State& state)
{
    for (auto _ : state) {
        PostStatementPass(state);
        PostDriverPass(state);
        PostClientQueryPass(state);
    }
    state.counters["ibsql_ms"] = best["post ibsql"] * 1000;
    state.counters["driver_ms"] = best["post driver"] * 1000;
    state.counters["cq_ms"] = best["post cq"] * 1000;
}

}  // namespace

BENCHMARK(BM_Fetch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Post)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (best.count("fetch raw") && best.count("fetch cq"))
        std::cout << "ratio cq_fetch " << best["fetch cq"] / best["fetch raw"] << std::endl;
    if (best.count("post driver") && best.count("post cq"))
        std::cout << "ratio cq_post " << best["post cq"] / best["post driver"] << std::endl;
    if (best.count("post ibsql") && best.count("post cq"))
        std::cout << "ratio cq_post_ibsql " << best["post cq"] / best["post ibsql"] << std::endl;
    return 0;
}
