#include "DBTestUtils.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cmath>
#include <thread>

namespace {

IPtr<IDump> Params(std::initializer_list<std::pair<QString, Variant>> values)
{
    IPtr<IDump> d = GetDumpIntf();
    for (const auto& [name, value] : values)
        d->set_ByName(name, value);
    return d;
}

int CountRows(IDataBase* db, const QString& table)
{
    return SelectValue(db, "select count(*) from " + table).ToInt();
}

void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Every test gets a connection of its own and a table T with an ID key and a NAME.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = QStringLiteral("T_%1").arg(++serial);
        db = ConnectTestDB(QStringLiteral("driver_%1").arg(serial));
        db->ExecSQL(QStringLiteral("create table %1 (ID integer not null primary key, NAME varchar(40))").arg(table),
                    nullptr);
    }
    void TearDown() override
    {
        FReconnectQueryProc = nullptr;
        db = nullptr;
    }
    IPtr<IDataBase> Second() { return ConnectTestDB(QStringLiteral("driver_%1_b").arg(serial)); }
    void Insert(IDataBase* target, int id, const QString& name)
    {
        target->ExecSQL("insert into " + table + " (ID, NAME) values (:ID, :NAME)",
                        Params({{"ID", id}, {"NAME", name}}).get());
    }

    static inline int serial = 0;
    QString table;
    IPtr<IDataBase> db;
};

}  // namespace

TEST_F(DriverTest, ConnectionRecordsTheServerAttachmentAndKeepsTheDescription)
{
    const qint64 attachment = SelectValue(db.get(), "select current_connection from rdb$database").ToInt64();
    EXPECT_EQ(db->GetParam("ATTACH_ID").ToInt64(), attachment);
    EXPECT_EQ(db->get_ConnectStr(), TestDatabasePath());
    // The column set is WIN1251, the connection UTF8: the engine converts both ways.
    EXPECT_EQ(SelectValue(db.get(), "select rdb$character_set_name from rdb$database").ToString(), "WIN1251");
    EXPECT_EQ(SelectValue(db.get(), "select trim(c.rdb$character_set_name) from mon$attachments a join "
                                    "rdb$character_sets c on c.rdb$character_set_id = a.mon$character_set_id "
                                    "where a.mon$attachment_id = current_connection")
                  .ToString(),
              "UTF8");
}

TEST_F(DriverTest, ExecSQLFillsNamedParametersAndCountsRows)
{
    Insert(db.get(), 1, "один");
    Insert(db.get(), 2, "два");
    // A name used twice takes one value; a Null value writes NULL.
    EXPECT_EQ(db->ExecSQL("update " + table + " set NAME = :N where ID = :ID or ID = :ID + 1",
                          Params({{"ID", 1}, {"N", Null}}).get()),
              2);
    EXPECT_EQ(SelectValue(db.get(), "select count(*) from " + table + " where NAME is null").ToInt(), 2);
    EXPECT_EQ(db->ExecSQL("delete from " + table + " where ID > :ID", Params({{"ID", 100}}).get()), 0);
    // An insert from a select counts what it wrote; a statement kept prepared does not hold a later drop back.
    db->ExecSQL("create table " + table + "_COPY (ID integer, NAME varchar(40))", nullptr);
    EXPECT_EQ(db->ExecSQL("insert into " + table + "_COPY select ID, NAME from " + table + " where ID >= :ID",
                          Params({{"ID", 1}}).get()),
              2);
    EXPECT_EQ(db->ExecSQL("insert into " + table + "_COPY (ID, NAME) values (:ID, 'x')", Params({{"ID", 3}}).get()), 1);
    db->ExecSQL("drop table " + table + "_COPY", nullptr);
    // Text longer than its column is the engine's truncation error, never cut short silently.
    const QString tooLong = messageOf([&] {
        db->ExecSQL("insert into " + table + " (ID, NAME) values (:ID, :NAME)",
                    Params({{"ID", 9}, {"NAME", QString(41, QChar(u'я'))}}).get());
    });
    EXPECT_TRUE(tooLong.contains("truncation")) << tooLong.toStdString();
    EXPECT_EQ(SelectValue(db.get(), "select count(*) from " + table + " where ID = 9").ToInt(), 0);
}

// Statements stay prepared between calls: each call must send its own values whole, whatever the last one left in
// the parameter buffers, also when two texts take turns.
TEST_F(DriverTest, KeptStatementsTakeEachCallsOwnValues)
{
    const QString t = table + "_S";
    db->ExecSQL("create table " + t + " (ID integer, V varchar(10), C char(4))", nullptr);
    const QString insert = "insert into " + t + " (ID, V, C) values (:ID, :V, :C)";
    const QString update = "update " + t + " set V = :V, C = :C where ID = :ID";
    struct Case {
        const char* v;
        const char* c;
    };
    const std::vector<Case> cases = {{"десять букв", "abcd"}, {"ab", "x"}, {"", ""}, {"Ёж ёж", "яя"}, {"0123456789", "a"}};
    int id = 0;
    for (const Case& c : cases) {
        const QString v = QString::fromUtf8(c.v).left(10), ch = QString::fromUtf8(c.c);
        SCOPED_TRACE(v.toStdString());
        ++id;
        db->ExecSQL(insert, Params({{"ID", id}, {"V", QStringLiteral("заполнено")}, {"C", QStringLiteral("wxyz")}}).get());
        EXPECT_EQ(db->ExecSQL(update, Params({{"V", v}, {"C", ch}, {"ID", id}}).get()), 1);
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select V from %1 where ID = %2").arg(t).arg(id)).ToString(), v);
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select trim(trailing from C) || '|' from %1 where ID = %2")
                                            .arg(t)
                                            .arg(id))
                      .ToString(),
                  ch + u'|');
    }
    // Too long either way is the engine's truncation error and writes nothing.
    for (const QString& tooLong : {QString(11, QChar(u'я')), QString(14, QChar(u'z'))}) {
        const QString error = messageOf([&] { db->ExecSQL(update, Params({{"V", tooLong}, {"C", "a"}, {"ID", 1}}).get()); });
        EXPECT_TRUE(error.contains("truncation")) << error.toStdString();
    }
    EXPECT_EQ(SelectValue(db.get(), "select V from " + t + " where ID = 1").ToString(), QStringLiteral("десять бук"));
}

TEST_F(DriverTest, MissingParameterIsReportedBeforeAnythingRuns)
{
    const QString error = messageOf([&] {
        db->ExecSQL("insert into " + table + " (ID, NAME) values (:ID, :NAME)", Params({{"ID", 1}}).get());
    });
    EXPECT_EQ(error, "Param \"NAME\" not found");
    EXPECT_EQ(CountRows(db.get(), table), 0);
}

TEST_F(DriverTest, ParameterMarksInsideLiteralsAndCommentsStayText)
{
    db->ExecSQL("insert into " + table + " (ID, NAME) values (:ID, ':NOT_A_PARAM' /* :NOR_THIS */) -- :NOR_THAT",
                Params({{"ID", 7}}).get());
    EXPECT_EQ(SelectValue(db.get(), "select NAME from " + table).ToString(), ":NOT_A_PARAM");
}

TEST_F(DriverTest, ValuesRoundTripThroughEveryColumnKind)
{
    db->ExecSQL("create table " + table + "_V (K integer, I integer, B bigint, N numeric(15,2), D double precision, "
                "S varchar(50), C char(10), DT date, TS timestamp, TM time, F boolean, TXT blob sub_type 1, "
                "BIN blob sub_type 0, SM smallint)",
                nullptr);
    struct Case {
        const char* column;
        Variant value;
        Variant expected;
    };
    const TDateTime ts(45000.75);  // 2023-03-15 18:00
    const QString longText = QString(70000, QChar(u'ж'));
    const QString binary = QString::fromLatin1(QByteArray("\x00\x01\xFF\x80 bytes", 10));
    const std::vector<Case> cases = {
        {"I", 2147483647, 2147483647},
        {"B", Variant(qint64(9007199254740993)), Variant(qint64(9007199254740993))},
        {"N", 1234.565, 1234.57},
        {"N", Currency::FromScaled(-12345), -1.23},
        {"D", 0.1, 0.1},
        {"S", QStringLiteral("Ёлка «кавычки» №5"), QStringLiteral("Ёлка «кавычки» №5")},
        {"C", QStringLiteral("ab"), QStringLiteral("ab")},
        {"DT", TDateTime(45000), TDateTime(45000)},
        {"TS", ts, ts},
        {"TM", TDateTime(0.5), TDateTime(0.5)},
        {"F", true, true},
        {"TXT", longText, longText},
        {"BIN", binary, binary},
        {"SM", -7, -7},
        {"S", Null, Null},
        {"S", 12, QStringLiteral("12")},
    };
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + VarToStr(c.value).left(20).toStdString());
        ++key;
        db->ExecSQL(QStringLiteral("insert into %1_V (K, %2) values (:K, :V)").arg(table, c.column),
                    Params({{"K", key}, {"V", c.value}}).get());
        const Variant read =
            SelectValue(db.get(), QStringLiteral("select %2 from %1_V where K = %3").arg(table, c.column).arg(key));
        if (c.expected.IsFloat() || c.expected.VarType() == varDate)
            EXPECT_NEAR(read.ToDouble(), c.expected.ToDouble(), 1e-9);
        else
            EXPECT_TRUE(read == c.expected) << VarToStr(read).left(40).toStdString();
    }
}

TEST_F(DriverTest, TransactionIdentitiesFollowTheRules)
{
    // Identities chosen by the driver go below every active one.
    EXPECT_EQ(db->StartTransaction(0), -1);
    EXPECT_EQ(db->StartTransaction(0), -2);
    EXPECT_EQ(db->StartTransaction(1), 1);
    EXPECT_TRUE(db->InTransaction());
    EXPECT_EQ(messageOf([&] { db->StartTransaction(1); }), "Транзакция (ID = 1) уже включена.");
    EXPECT_EQ(messageOf([&] { db->Commit(5); }), "У базы данных нет активной транзакции (ID = 5).");
    EXPECT_EQ(messageOf([&] { db->Rollback(5); }), "У базы данных нет активной транзакции (ID = 5).");
    db->Commit(-1);
    db->Rollback(-2);
    db->Commit(1);
    EXPECT_FALSE(db->InTransaction());
}

TEST_F(DriverTest, CommitPublishesAndRollbackDiscards)
{
    IPtr<IDataBase> other = Second();
    db->StartTransaction(1);
    Insert(db.get(), 1, "a");
    EXPECT_EQ(CountRows(db.get(), table), 1);    // the cursor reads inside the open transaction
    EXPECT_EQ(CountRows(other.get(), table), 0);  // nobody else sees it yet
    db->Commit(1);
    EXPECT_EQ(CountRows(other.get(), table), 1);

    db->StartTransaction(1);
    Insert(db.get(), 2, "b");
    db->Rollback(1);
    EXPECT_EQ(CountRows(other.get(), table), 1);
}

TEST_F(DriverTest, StatementWithoutTransactionCommitsItself)
{
    IPtr<IDataBase> other = Second();
    Insert(db.get(), 1, "a");
    EXPECT_EQ(CountRows(other.get(), table), 1);
    // A failing statement in its own transaction leaves nothing behind and no transaction open.
    EXPECT_THROW(Insert(db.get(), 1, "duplicate"), Exception);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(CountRows(other.get(), table), 1);
}

TEST_F(DriverTest, ReadsOutsideTransactionsDoNotBlockWriters)
{
    IPtr<IDataBase> other = Second();
    Insert(db.get(), 1, "a");
    IPtr<IQuery> reading = db->OpenQuery("select ID, NAME from " + table, true);
    ASSERT_FALSE(reading->Eof());
    other->StartTransaction(1);
    other->ExecSQL("update " + table + " set NAME = 'b' where ID = 1", nullptr);
    other->Commit(1);
    // The shared read-only transaction reads committed data: a new query sees the change.
    EXPECT_EQ(SelectValue(db.get(), "select NAME from " + table).ToString(), "b");
}

TEST_F(DriverTest, ConcurrentUpdateRaisesTheLockConflict)
{
    Insert(db.get(), 1, "a");
    IPtr<IDataBase> other = Second();
    db->StartTransaction(1);
    db->ExecSQL("update " + table + " set NAME = 'mine' where ID = 1", nullptr);
    other->StartTransaction(1);
    EXPECT_THROW(other->ExecSQL("update " + table + " set NAME = 'theirs' where ID = 1", nullptr), EDBDeadLockError);
    other->Rollback(1);
    db->Commit(1);
    EXPECT_EQ(SelectValue(other.get(), "select NAME from " + table).ToString(), "mine");
}

TEST_F(DriverTest, TransactionLeftOpenIsRolledBackWhenTheConnectionGoes)
{
    IPtr<IDataBase> other = Second();
    db->StartTransaction(1);
    Insert(db.get(), 1, "unfinished");
    db = nullptr;  // the connection goes with the transaction still open
    EXPECT_EQ(CountRows(other.get(), table), 0);
}

TEST_F(DriverTest, CursorMovesForwardOnly)
{
    for (int i = 1; i <= 3; ++i)
        Insert(db.get(), i, QStringLiteral("n%1").arg(i));
    IPtr<IQuery> q = db->OpenQueryParams("select ID, NAME from " + table + " where ID >= :FROM order by ID",
                                         Params({{"FROM", 2}}).get());
    EXPECT_TRUE(q->BOF());
    EXPECT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->get_FieldCount(), 2);
    EXPECT_EQ(q->get_FieldName(1), "NAME");
    q->First();  // still on the first row: nothing to do
    EXPECT_EQ(q->get_FieldValue(0).ToInt(), 2);
    const Variant both = q->GetValues("id;Name");
    EXPECT_EQ(both[0].ToInt(), 2);
    EXPECT_EQ(both[1].ToString(), "n2");
    q->Next();
    EXPECT_FALSE(q->BOF());
    EXPECT_EQ(q->GetValues("NAME").ToString(), "n3");
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(messageOf([&] { q->First(); }), "Not supported");
    EXPECT_EQ(messageOf([&] { q->Prior(); }), "Not supported");
    EXPECT_EQ(messageOf([&] { q->GetValues("NOPE"); }), "Нет поля с именем \"NOPE\"");

    IPtr<IQuery> last = db->OpenQuery("select ID from " + table + " order by ID", true);
    last->Last();
    EXPECT_EQ(last->get_FieldValue(0).ToInt(), 3);

    IPtr<IQuery> empty = db->OpenQuery("select ID from " + table + " where ID < 0", true);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->get_FieldValue(0).IsNull());

    IPtr<IQuery> closed = db->OpenQuery("select 1 from rdb$database", false);
    EXPECT_EQ(closed->get_SQL(), "select 1 from rdb$database");
    EXPECT_TRUE(closed->Eof());
}

namespace {
// Kills a connection's attachment from another one: its next call meets "connection shutdown".
void KillAttachment(IDataBase* victim, IDataBase* killer)
{
    const qint64 id = SelectValue(victim, "select current_connection from rdb$database").ToInt64();
    killer->ExecSQL("delete from mon$attachments where mon$attachment_id = :ID", Params({{"ID", id}}).get());
}
}  // namespace

TEST_F(DriverTest, LostConnectionAsksAndReconnectsOnYes)
{
    IPtr<IDataBase> other = Second();
    QStringList asked;
    FReconnectQueryProc = [&](const QString& q) {
        asked << q;
        return true;
    };
    KillAttachment(db.get(), other.get());
    Insert(db.get(), 1, "after reconnect");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("При работе программы произошла ошибка:\r\r"));
    EXPECT_TRUE(asked[0].endsWith("\r\rПопытаться переподключиться к базе данных ?"));
    EXPECT_TRUE(asked[0].contains("connection shutdown"));
    EXPECT_EQ(CountRows(other.get(), table), 1);
}

TEST_F(DriverTest, LostConnectionPassesTheErrorOnNo)
{
    IPtr<IDataBase> other = Second();
    FReconnectQueryProc = [](const QString&) { return false; };
    KillAttachment(db.get(), other.get());
    EXPECT_TRUE(messageOf([&] { db->OpenQuery("select 1 from rdb$database", true); }).contains("connection shutdown"));
}

TEST_F(DriverTest, TransactionCutByALostConnectionIsNeverReportedCommitted)
{
    IPtr<IDataBase> other = Second();
    FReconnectQueryProc = [](const QString&) { return true; };
    db->StartTransaction(1);
    Insert(db.get(), 1, "half");
    KillAttachment(db.get(), other.get());
    // The reconnect gives a new attachment; the old transaction's work is gone and Commit says so.
    EXPECT_THROW(db->ExecSQL("select 1 from rdb$database", nullptr), ETransactionLostError);
    EXPECT_THROW(db->Commit(1), ETransactionLostError);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(CountRows(other.get(), table), 0);
    Insert(db.get(), 2, "fresh");
    EXPECT_EQ(CountRows(other.get(), table), 1);
}

namespace {
class TTraceRecorder : public Implements<TInterfacedObject, IfxSysMonitor> {
public:
    void TraceStart(const QString& category, const QString& operation, const QString& text, const QString& details,
                    int& traceID) override
    {
        lines << category + "|" + operation + "|" + text + "|" + details;
        traceID = int(lines.size());
    }
    void TraceNext(int, const QString&, const QString& text) override { lines << "end|" + text; }
    QStringList lines;
};
}  // namespace

TEST_F(DriverTest, TracesStatementsWithoutSecrets)
{
    auto* recorder = new TTraceRecorder;
    IPtr<IfxSysMonitor> sink(recorder);
    TfxSysMonitor::RegIntf(sink.get());
    db->ExecSQL("insert into " + table + " (ID, NAME) values (:ID, :PWD)",
                Params({{"ID", 1}, {"PWD", QStringLiteral("s3cr3t")}}).get());
    IPtr<IQuery> q = db->OpenQueryParams("select NAME from " + table + " where ID = :ID", Params({{"ID", 1}}).get());
    EXPECT_THROW(db->ExecSQL("insert into NO_SUCH_TABLE values (1)", nullptr), EFbError);
    TfxSysMonitor::RegIntf(nullptr);

    const QString all = recorder->lines.join("\n");
    EXPECT_FALSE(all.contains("s3cr3t")) << all.toStdString();
    EXPECT_TRUE(all.contains("sql|exec|insert into " + table + " (ID, NAME) values (:ID, :PWD)|ID = 1\rPWD = ***"));
    EXPECT_TRUE(all.contains("end|rows affected: 1"));
    EXPECT_TRUE(all.contains("sql|open|select NAME from " + table + " where ID = :ID|ID = 1"));
    EXPECT_TRUE(all.contains("end|PLAN")) << all.toStdString();
    EXPECT_TRUE(all.contains("end|error: ")) << all.toStdString();
    EXPECT_FALSE(all.contains("|start|"));  // transactions only with SQL_TRACE=1
}

TEST_F(DriverTest, SQLTraceSwitchAddsConnectionsAndTransactions)
{
    auto* recorder = new TTraceRecorder;
    IPtr<IfxSysMonitor> sink(recorder);
    TfxSysMonitor::RegIntf(sink.get());
    qputenv("SQL_TRACE", "1");
    IPtr<IDataBase> traced = Second();
    qunsetenv("SQL_TRACE");
    traced->StartTransaction(1);
    traced->Commit(1);
    traced->StartTransaction(0);
    traced->Rollback(-1);
    TfxSysMonitor::RegIntf(nullptr);
    EXPECT_EQ(recorder->lines.filter("|connect|").size(), 1);
    EXPECT_FALSE(recorder->lines.join("\n").contains(QStringLiteral("PWD")));
    EXPECT_TRUE(recorder->lines.contains("sql|start|ID = 1|"));
    EXPECT_TRUE(recorder->lines.contains("sql|commit|ID = 1|"));
    EXPECT_TRUE(recorder->lines.contains("sql|rollback|ID = -1|"));
}

TEST(Driver, CreatesTestsAndDropsDatabases)
{
    RegisterClientDriver();
    IPtr<IfxDBDriver> driver = DBSession()->GetDriver();
    EXPECT_EQ(driver->get_Name(), "IBX");
    EXPECT_EQ(driver->GetAdminName(), "SYSDBA");
    const QString path = TestTempDir() + "/created.fdb";
    IPtr<IDump> description = Params({{"DATABASE", path}, {"UID", "SYSDBA"}, {"PWD", ""}});
    EXPECT_FALSE(driver->DatabaseExists(description.get()));
    DBSession()->CreateDatabaseEx(path, "SYSDBA", "");
    EXPECT_TRUE(driver->DatabaseExists(description.get()));
    {
        IPtr<IDataBase> db = ConnectTestDB("created", path);
        EXPECT_EQ(SelectValue(db.get(), "select rdb$character_set_name from rdb$database").ToString(), "WIN1251");
    }
    DBSession()->DropDatabase(description.get());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DriverTest, TranslatesConstraintAndTableErrors)
{
    db->ExecSQL("create table " + table + "_C (ID integer not null, P integer, Q integer, constraint PK_" + table +
                    "_C primary key (ID), constraint FK_" + table + "_C foreign key (P) references " + table +
                    " (ID), constraint CK_" + table + "_C check (Q > 0))",
                nullptr);
    db->ExecSQL("insert into " + table + "_C (ID) values (1)", nullptr);
    IPtr<IfxDBDriver> driver = DBSession()->GetDriver();
    struct Case {
        QString sql;
        int code;
        QString constraint;
    };
    const std::vector<Case> cases = {
        {"insert into " + table + "_C (ID) values (1)", -3, "PK_" + table + "_C"},
        {"insert into " + table + "_C (ID, P) values (2, 99)", -4, "FK_" + table + "_C"},
        {"insert into " + table + "_C (ID, Q) values (3, -1)", -5, "CK_" + table + "_C"},
        {"select * from NO_SUCH_TABLE", -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            db->ExecSQL(c.sql, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EFbError& e) {
            int code = 0;
            QString text;
            EXPECT_TRUE(driver->TranslateError(e, code, text));
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(text, e.Message());
            EXPECT_EQ(e.ConstraintName(), c.constraint);
        }
    }
    int code = 1;
    QString text;
    EXPECT_FALSE(driver->TranslateError(Exception("plain"), code, text));
    EXPECT_EQ(code, 0);
}

TEST(SQLWait, StaysWhileStatementsFollowAndGoesAfterTheLast)
{
    ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    RegisterClientDriver();
    ShowSQLWait();
    EXPECT_TRUE(TfxSQLWait::Showing());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Wait(30);
    ShowSQLWait();
    Wait(30);
    EXPECT_TRUE(TfxSQLWait::Showing());  // 60 ms after the first start, 30 after the last
    Wait(150);
    EXPECT_FALSE(TfxSQLWait::Showing());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SQLWait, OtherThreadsLeaveTheCursorAlone)
{
    RegisterClientDriver();
    std::thread worker([] { ShowSQLWait(); });
    worker.join();
    EXPECT_FALSE(TfxSQLWait::Showing());
}

TEST_F(DriverTest, ExecutesProceduresWithInputsAndOutputs)
{
    db->ExecSQL("create procedure " + table + "_P (A integer, B varchar(20)) returns (S integer, T varchar(40)) as "
                "begin insert into " + table + " (ID, NAME) values (:A, :B); S = :A + 1; T = :B || '!'; end",
                nullptr);
    TParams params;
    params.CreateParam(ftInteger, "A", ptInput).SetValue(41);
    params.CreateParam(ftString, "B", ptInput).SetValue(QStringLiteral("ёж"));
    params.CreateParam(ftInteger, "S", ptOutput);
    params.CreateParam(ftString, "T", ptOutput);
    auto* recorder = new TTraceRecorder;
    IPtr<IfxSysMonitor> sink(recorder);
    TfxSysMonitor::RegIntf(sink.get());
    db->ExecProc(table + "_P", &params, false);
    TfxSysMonitor::RegIntf(nullptr);
    EXPECT_EQ(params.ParamByName("S").AsInteger(), 42);
    EXPECT_EQ(params.ParamByName("T").AsString(), "ёж!");
    // Without a transaction of the caller it ran in one of its own, committed.
    EXPECT_EQ(CountRows(Second().get(), table), 1);
    EXPECT_TRUE(recorder->lines.contains("sql|exec|execute procedure " + table + "_P(:A,:B)|"));
    EXPECT_TRUE(recorder->lines.contains("end|A = 41\rB = ёж\rS = 42\rT = ёж!"));

    TParams unbound;
    unbound.CreateParam(ftInteger, "A", ptInput);
    unbound.CreateParam(ftString, "B", ptInput).SetValue("x");
    EXPECT_EQ(messageOf([&] { db->ExecProc(table + "_P", &unbound, false); }), "Required parameter \"A\" has no value");
    EXPECT_THROW(db->ExecProc("P; drop table X", &unbound, false), Exception);
}

TEST_F(DriverTest, CursorReportsDataSetFieldTypes)
{
    IPtr<IQuery> q = db->OpenQuery("select cast(1 as smallint), 1, cast(1 as bigint), cast(1.5 as numeric(9,2)), "
                                   "1e0, 'x', current_date, current_time, current_timestamp, true, "
                                   "cast('t' as blob sub_type 1), cast('b' as blob sub_type 0), "
                                   "cast(1.5 as numeric(18,6)), cast(1.5 as decimal(4,1)) from rdb$database",
                                   true);
    // NUMERIC and DECIMAL are exact: currency fields up to four decimals, decimal fields beyond, sized by decimals.
    const std::vector<TFieldType> expected = {ftSmallint, ftInteger, ftLargeint, ftBCD,  ftFloat, ftString, ftDate,
                                              ftTime,     ftDateTime, ftBoolean, ftMemo, ftBlob,  ftFMTBcd, ftBCD};
    EXPECT_EQ(q->get_FieldSize(3), 2);
    EXPECT_EQ(q->get_FieldSize(12), 6);
    EXPECT_EQ(q->get_FieldSize(13), 1);
    ASSERT_EQ(q->get_FieldCount(), int(expected.size()));
    for (int i = 0; i < q->get_FieldCount(); ++i)
        EXPECT_EQ(q->get_FieldType(i), expected[size_t(i)]) << i;
}

TEST_F(DriverTest, ProviderFeedsAClientDataSetAndAppliesItsChanges)
{
    for (int i = 1; i <= 3; ++i)
        Insert(db.get(), i, QStringLiteral("n%1").arg(i));
    IPtr<IDataBase> other = Second();

    // Computed columns come editable: the client data set's own update SQL decides what is written.
    TClientDataSet computed;
    computed.Provider = db->GetProvider()->get_DataProvider();
    computed.CommandText = "select ID, NAME, ID * 2 as DBL from " + table + " where ID >= :MINID order by ID";
    computed.Params().CreateParam(ftInteger, "MINID", ptInput).SetValue(2);
    computed.Open();
    EXPECT_EQ(computed.RecordCount(), 2);
    EXPECT_EQ(computed.FieldByName("ID")->DataType(), ftInteger);
    EXPECT_EQ(computed.FieldByName("NAME")->DataType(), ftString);
    EXPECT_EQ(computed.FieldByName("DBL")->AsVariant().ToInt(), 4);
    computed.Edit();
    computed.FieldByName("DBL")->SetValue(100);
    computed.Post();
    EXPECT_EQ(computed.FieldByName("DBL")->AsVariant().ToInt(), 100);
    computed.CancelUpdates();

    TClientDataSet cds;
    cds.Provider = db->GetProvider()->get_DataProvider();
    cds.CommandText = "select ID, NAME from " + table + " order by ID";
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 3);
    cds.Edit();
    cds.FieldByName("NAME")->SetValue(QStringLiteral("первый"));
    cds.Post();
    cds.Append();
    cds.FieldByName("ID")->SetValue(10);
    cds.FieldByName("NAME")->SetValue(QStringLiteral("новый"));
    cds.Post();
    cds.First();
    cds.Next();
    cds.Delete();  // ID 2
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(SelectValue(other.get(), "select NAME from " + table + " where ID = 1").ToString(), "первый");
    EXPECT_EQ(SelectValue(other.get(), "select NAME from " + table + " where ID = 10").ToString(), "новый");
    EXPECT_EQ(CountRows(other.get(), table), 3);

    // A row changed by someone else meanwhile: the change fails and nothing of the apply is written.
    other->ExecSQL("update " + table + " set NAME = 'theirs' where ID = 3", nullptr);
    cds.First();
    cds.Edit();
    cds.FieldByName("NAME")->SetValue(QStringLiteral("mine one"));
    cds.Post();
    cds.Next();
    ASSERT_EQ(cds.FieldByName("ID")->AsVariant().ToInt(), 3);
    cds.Edit();
    cds.FieldByName("NAME")->SetValue(QStringLiteral("mine three"));
    cds.Post();
    EXPECT_THROW(cds.ApplyUpdates(0), Exception);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(SelectValue(other.get(), "select NAME from " + table + " where ID = 1").ToString(), "первый");
    EXPECT_EQ(SelectValue(other.get(), "select NAME from " + table + " where ID = 3").ToString(), "theirs");
}

TEST_F(DriverTest, QueryOffersItsRowsAsADataSet)
{
    for (int i = 1; i <= 250; ++i)
        Insert(db.get(), i, QStringLiteral("n%1").arg(i));
    IPtr<IQuery> q = db->OpenQuery("select ID, NAME from " + table + " order by ID", true);
    TDataSet* ds = q->get_DataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(q->get_DataSet(), ds);
    EXPECT_EQ(ds->FieldByName("NAME")->AsVariant().ToString(), "n1");
    int count = 0;
    qint64 sum = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++count;
        sum += ds->FieldByName("ID")->AsVariant().ToInt();
    }
    EXPECT_EQ(count, 250);
    EXPECT_EQ(sum, 250 * 251 / 2);
    ds->First();  // rows already read stay reachable
    EXPECT_EQ(ds->FieldByName("ID")->AsVariant().ToInt(), 1);
}
