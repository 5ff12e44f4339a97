// A header with 1,000 lines of five fields, saved through a work set (entity_save_1000: the save alone; and
// entity_input_1000: the lines added through the header's item list, then saved), against prepared inserts of the
// same rows through the driver in one transaction, on the same embedded database in one run.
#include "DBClasses.h"
#include "EntClasses.h"
#include "IBClient.h"
#include "RDBLib.h"
#include "RatioReporter.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "XData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int Lines = 1000;
using Clock = std::chrono::steady_clock;

const char* const EntText = R"(<entities>
  <entity name="doc"><intf guid="{00000000-0000-0000-0000-EEEEEEEEEEEE}"/><rdb tablename="B_DOCS"/>
    <attrs><attr name="ID"/><attr name="NUM"/></attrs>
    <items name="lines" entity="line"><condition field="DOC_ID" key="ID"/></items></entity>
  <entity name="line"><intf guid="{00000000-0000-0000-0000-EEEEEEEEEEEE}"/><rdb tablename="B_LINES"/>
    <attrs><attr name="ID"/><attr name="DOC_ID"/><attr name="KIND"/><attr name="NAME"/><attr name="QTY"/>
      <attr name="PRICE"/><attr name="NOTE"/></attrs>
    <item name="doc" entity="doc" key="DOC_ID"/></entity>
</entities>)";
const char* const RdbText = R"(<rdb>
  <object name="B_DOCS"><table>B_DOCS</table><attributes><attribute name="ID"/><attribute name="NUM"/></attributes></object>
  <object name="B_LINES"><table>B_LINES</table><attributes><attribute name="ID"/><attribute name="DOC_ID"/>
    <attribute name="KIND"/><attribute name="NAME"/><attribute name="QTY"/><attribute name="PRICE"/><attribute name="NOTE"/>
  </attributes></object>
</rdb>)";

IPtr<IXItem> entDoc, rdbDoc;

class BenchXLib : public Implements<TInterfacedObject, IXLib> {
public:
    explicit BenchXLib(IXItem* doc) : doc_(doc) {}
    int get_Count() override { return 1; }
    IPtr<IXItem> get_Items(int) override { return doc_; }
    QString get_Names(int) override { return QStringLiteral("bench"); }
    QString get_FileNames(int) override { return QStringLiteral("bench"); }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>& root) override
    {
        root = doc_;
        return true;
    }
    int IndexOfPrefix(const QString&) override { return 0; }
    bool SelectByMask(const QString&, const QString& pattern, IPtr<IXItemList>& list) override
    {
        return Select(pattern, list);
    }
    bool Select(const QString& pattern, IPtr<IXItemList>& list) override
    {
        list = XMatchPatt(doc_.get(), pattern);
        return list->get_Count() > 0;
    }
    bool SelectIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    bool GetIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }

private:
    IPtr<IXItem> doc_;
};

void benchXLib(const QString& mask, IPtr<IXLib>& lib)
{
    lib = make_intf<BenchXLib, IXLib>(mask.contains(QStringLiteral("ent")) ? entDoc.get() : rdbDoc.get());
}

IPtr<IDataBase> db;

QString nameOf(int i)
{
    return QStringLiteral("Строка %1").arg(i);
}

void fillLine(IfxEntityObject* line, int i)
{
    line->BeginUpdate();
    line->set_FieldValue(QStringLiteral("KIND"), Variant(i % 3));
    line->set_FieldValue(QStringLiteral("NAME"), Variant(nameOf(i)));
    line->set_FieldValue(QStringLiteral("QTY"), Variant(double(i) + 0.5));
    line->set_FieldValue(QStringLiteral("PRICE"), Variant(double(i) * 1.25));
    line->set_FieldValue(QStringLiteral("NOTE"), Variant(QStringLiteral("примечание")));
    line->EndUpdate();
}

void clearTables()
{
    RunSQL(db.get(), QStringLiteral("delete from B_LINES"));
    RunSQL(db.get(), QStringLiteral("delete from B_DOCS"));
}

// The header and its lines in a new work set, ready to save.
IPtr<IfxEntityObject> makeDoc(IPtr<IfxEntityWorkSet>& ws)
{
    EntityLib()->GetWorkSet(db.get(), ws);
    IPtr<IfxEntityObject> doc;
    ws->New(QStringLiteral("doc"), doc);
    doc->set_FieldValue(QStringLiteral("NUM"), Variant(QStringLiteral("1")));
    IPtr<IfxEntityItems> items = doc->GetObjItems(QStringLiteral("lines"), true);
    for (int i = 0; i < Lines; ++i) {
        IPtr<IfxEntityObject> line;
        items->Add(line);
        fillLine(line.get(), i);
    }
    return doc;
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DriverInsert(benchmark::State& state)
{
    const TSQLText docSQL(QStringLiteral("insert into B_DOCS (ID, NUM) values (:ID, :NUM)"));
    const TSQLText lineSQL(QStringLiteral("insert into B_LINES (ID, DOC_ID, KIND, NAME, QTY, PRICE, NOTE) values "
                                          "(:ID, :DOC_ID, :KIND, :NAME, :QTY, :PRICE, :NOTE)"));
    for (auto _ : state) {
        clearTables();
        const auto start = Clock::now();
        db->StartTransaction(1);
        const qint64 docID = db->GenID(QStringLiteral("B_DOCS"), 1);
        IPtr<IDump> doc = GetDumpIntf();
        doc->set_ByName(QStringLiteral("ID"), Variant(docID));
        doc->set_ByName(QStringLiteral("NUM"), Variant(QStringLiteral("1")));
        db->ExecSQL(docSQL, doc.get());
        const qint64 first = db->GenID(QStringLiteral("B_LINES"), Lines) - Lines + 1;
        IPtr<IDump> line = GetDumpIntf();
        for (const char* name : {"ID", "DOC_ID", "KIND", "NAME", "QTY", "PRICE", "NOTE"})
            line->set_ByName(QString::fromUtf8(name), Variant());
        for (int i = 0; i < Lines; ++i) {
            line->set_Value(0, Variant(first + i));
            line->set_Value(1, Variant(docID));
            line->set_Value(2, Variant(i % 3));
            line->set_Value(3, Variant(nameOf(i)));
            line->set_Value(4, Variant(double(i) + 0.5));
            line->set_Value(5, Variant(double(i) * 1.25));
            line->set_Value(6, Variant(QStringLiteral("примечание")));
            db->ExecSQL(lineSQL, line.get());
        }
        db->Commit(1);
        state.SetIterationTime(seconds(start));
    }
}

void BM_EntitySave(benchmark::State& state)
{
    for (auto _ : state) {
        clearTables();
        IPtr<IfxEntityWorkSet> ws;
        IPtr<IfxEntityObject> doc = makeDoc(ws);
        const auto start = Clock::now();
        doc->Save();
        state.SetIterationTime(seconds(start));
        if (doc->get_UK() != ukModify)
            state.SkipWithError("not saved");
    }
}

void BM_EntityInput(benchmark::State& state)
{
    for (auto _ : state) {
        clearTables();
        const auto start = Clock::now();
        IPtr<IfxEntityWorkSet> ws;
        IPtr<IfxEntityObject> doc = makeDoc(ws);
        doc->Save();
        state.SetIterationTime(seconds(start));
    }
}

void setUp(const QString& path)
{
    RegisterClientDriver();
    DBSession()->CreateDatabaseEx(path, QStringLiteral("SYSDBA"), QString());
    db = DBSession()->ConnectEx(QStringLiteral("bench"), path, QStringLiteral("SYSDBA"), QString(), true);
    for (const char* sql : {"create table B_DOCS (ID integer not null primary key, NUM varchar(20))",
                            "create table B_LINES (ID integer not null primary key, DOC_ID integer not null "
                            "references B_DOCS(ID), KIND integer, NAME varchar(60), QTY numeric(15,3), "
                            "PRICE numeric(15,2), NOTE varchar(60))",
                            "create generator B_DOCS_ID", "create generator B_LINES_ID"})
        db->ExecSQL(QString::fromUtf8(sql), nullptr);
    GetXItemIntf(entDoc);
    entDoc->set_XML(QString::fromUtf8(EntText));
    GetXItemIntf(rdbDoc);
    rdbDoc->set_XML(QString::fromUtf8(RdbText));
    FGetXLibIntf = &benchXLib;
}

}  // namespace

BENCHMARK(BM_DriverInsert)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EntitySave)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EntityInput)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    setUp(dir.filePath(QStringLiteral("entity.fdb")));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("entity_save_1000", "BM_EntitySave",
                        "BM_DriverInsert");
    reporter.PrintRatio("entity_input_1000", "BM_EntityInput",
                        "BM_DriverInsert");
    EntityLib_Reset();
    RDBLib_Reset();
    db = nullptr;
    entDoc = nullptr;
    rdbDoc = nullptr;
    return 0;
}
