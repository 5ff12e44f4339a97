#include "DataObjs.h"

#include "AccessMasks.h"
#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "TestDatabase.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const char* const Actions = R"(<actions>
  <action code="cheque.fiscalize"><exec1 type="default"/></action>
  <action code="outer.run"><exec type="handler" code="inner.do"/></action>
  <action code="inner.do"><exec type="default"/></action>
  <action code="steps.stopOnFalse"><exec1 type="handler" code="x.no"/><exec2 type="handler" code="x.count"/></action>
  <action code="steps.break"><exec1 type="handler" code="x.break"/><exec2 type="handler" code="x.count"/></action>
  <action code="x.no"><exec type="default"/></action>
  <action code="x.count"><exec type="default"/></action>
  <action code="x.break"><exec type="default"/></action>
  <action code="x.unregistered"><exec type="default"/><note>not a step</note></action>
  <action code="x.bad"><exec type="DLL"/></action>
  <action code="x.module"><exec dll="fixture_data_handler.dll" proc="add_values"/></action>
  <action code="x.params"><params><param name="P">7</param></params><exec type="default"/></action>
  <action code="doc.insert"><exec type="default"/></action>
  <action code="x.script"><exec type="script" url="calc.pas" proc="Calc"/></action>
  <action code="goods.find"><exec type="query" provider="goods.byCode"/></action>
  <action code="x.guarded"><access><test code=""/><test code="goods.edit"/></access><exec type="handler" code="x.count"/></action>
</actions>)";

const char* const Providers = R"(<providers>
  <provider id="goods.byCode"><sql>select ID, NAME from OBJ_GOODS where CODE = %CODE</sql></provider>
</providers>)";

int counted = 0;
QString innerAct;
int innerLevel = 0;

class DataHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        counted = 0;
        RegisterDataHandlerProc(QStringLiteral("X.NO"), [](IUnknown*, IfxDataParams*) { return false; });
        RegisterDataHandlerProc(QStringLiteral("x.count"), [](IUnknown*, IfxDataParams*) { return ++counted > 0; });
        RegisterDataHandlerProc(QStringLiteral("x.break"), [](IUnknown*, IfxDataParams* p) {
            p->set_Break(true);
            return true;
        });
        RegisterDataHandlerProc(QStringLiteral("inner.do"), [](IUnknown*, IfxDataParams* p) {
            p->get_Act_Code(innerAct);
            innerLevel = p->get_ExecLevel();
            return true;
        });
        RegisterDataHandlerProc(QStringLiteral("cheque.fiscalize"), [](IUnknown*, IfxDataParams* p) {
            QString obj;
            p->get_Obj_Code(obj);
            p->set_ByName(QStringLiteral("SEEN"), Variant(obj + u'/' + VarToStr(p->get_ByName(u"_act_code_"_qs))));
            return true;
        });
    }
    bool run(const char* code, IDump* params = nullptr)
    {
        IPtr<IDump> values = params ? IPtr<IDump>(params) : GetDumpIntf();
        return ExecDataHandler(nullptr, QString::fromUtf8(code), values.get());
    }

private:
    TestAppDataScope appData_{
        {.providers = QString::fromUtf8(Providers), .actions = QString::fromUtf8(Actions)}};
};

class Listener : public Implements<TInterfacedObject, IfxDataNotify> {
public:
    QStringList calls;
    void Notify(IfxDataParams* params, const QString& actCode, int phase) override
    {
        calls << Format(QStringLiteral("%s:%s:%d"), {VarToStr(params->get_ByName(u"_handler.code_"_qs)), actCode, phase});
    }
};

}  // namespace

TEST_F(DataHandlers, ReservedEntriesAreSetInsideAndRestoredAfter)
{
    IPtr<IDump> fresh = GetDumpIntf();
    EXPECT_TRUE(run("cheque.fiscalize", fresh.get()));
    EXPECT_EQ(VarToStr(fresh->get_ByName(QStringLiteral("SEEN"))), u"cheque/fiscalize");
    EXPECT_EQ(VarToStr(fresh->get_ByName(QStringLiteral("_handler.code_"))), u"cheque.fiscalize");

    IPtr<IDump> caller = Dump_ByValues(QStringLiteral("_handler.code_;_act_code_"), VarArrayOf({Variant("prev"), Variant("x")}));
    EXPECT_TRUE(run("cheque.fiscalize", caller.get()));
    EXPECT_EQ(VarToStr(caller->get_ByName(QStringLiteral("_handler.code_"))), u"prev");
    EXPECT_EQ(VarToStr(caller->get_ByName(QStringLiteral("_act_code_"))), u"x");

    IPtr<IDump> nested = GetDumpIntf();
    EXPECT_TRUE(run("outer.run", nested.get()));
    EXPECT_EQ(innerAct, u"do");
    EXPECT_EQ(innerLevel, 2);
    EXPECT_EQ(VarToStr(nested->get_ByName(QStringLiteral("_act_code_"))), u"run");
    IPtr<IfxDataParams> params;
    GetDataObjIntf(nullptr, QStringLiteral("cheque"), params);
    EXPECT_EQ(params->get_ExecLevel(), 0);
}

TEST_F(DataHandlers, StepsStopOnFalseAndOnBreak)
{
    EXPECT_FALSE(run("steps.stopOnFalse"));
    EXPECT_EQ(counted, 0);
    EXPECT_TRUE(run("steps.break"));
    EXPECT_EQ(counted, 0);
    EXPECT_TRUE(run("x.count"));
    EXPECT_EQ(counted, 1);
    EXPECT_TRUE(run("x.unregistered"));  // a default step without a procedure succeeds
}

TEST_F(DataHandlers, ErrorsNameTheCodeOrType)
{
    EXPECT_EQ(messageOf([&] { run("No.Such"); }), QStringLiteral("Обработчик \"no.such\" не зарегистрирован"));
    EXPECT_EQ(messageOf([&] { run("x.bad"); }), QStringLiteral("Неизвестрый тип \"DLL\" процедуры обработчика"));
    IPtr<IfxDataHandler> handler;
    EXPECT_FALSE(GetDataHandlerIntf(nullptr, QStringLiteral("no.such"), false, handler));
    IPtr<IXItem> item;
    handler->get_Item(item);
    EXPECT_FALSE(item);
    // a failed step still puts the level back
    IPtr<IfxDataParams> params;
    GetDataObjIntf(nullptr, QStringLiteral("x"), params);
    EXPECT_EQ(params->get_ExecLevel(), 0);
}

namespace {

// An access system over the database: a right is held when T_RIGHTS has its object and action; it records the row
// each check was asked for.
int checkedID = -1;

class TableAccessSystem : public Implements<TfxInterfacedObject, IfxAccessSystem> {
public:
    explicit TableAccessSystem(IDataBase* db) : db_(db) {}
    void Init() override {}
    void Reset() override {}
    int Check(const QString& objCode, int id, const QString& action, const QString& userName, bool raiseError) override
    {
        checkedID = id;
        IPtr<IQuery> q = db_->OpenQueryParams(
            QStringLiteral("select count(*) from T_RIGHTS where OBJ_CODE = :OBJ and ACT_CODE = :ACT"),
            Dump_ByValues(QStringLiteral("OBJ;ACT"), VarArrayOf({Variant(objCode), Variant(action)})).get());
        const int result = q->get_FieldValue(0).ToInt() > 0 ? 1 : -1;
        if (result < 1 && raiseError)
            Denied(objCode, id, action, userName);
        return result;
    }
    void Denied(const QString& objCode, int id, const QString& action, const QString&) override
    {
        DIE(QStringLiteral("%s(%d).%s: нет права"), {objCode, id, action});
    }

private:
    IDataBase* db_;  // the connection owns this object
};

SharedTestDatabase rightsDB(QStringLiteral("ObjRights"), QStringLiteral("objrights.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table T_RIGHTS (OBJ_CODE varchar(20), ACT_CODE varchar(20))"), nullptr);
    SetControllerIntf(make_intf<TableAccessSystem, IfxAccessSystem>(db).get(), db, true, 0);
});

}  // namespace

// The guard of x.guarded asks the connection's access system for goods.edit on the row in ID: refused, no step runs
// and the system's own refusal reaches the caller; granted, the steps run.
TEST_F(DataHandlers, AccessTestsGuardTheSteps)
{
    IPtr<IDataBase> db = rightsDB.Get();
    db->ExecSQL(QStringLiteral("delete from T_RIGHTS"), nullptr);
    db->ExecSQL(QStringLiteral("insert into T_RIGHTS values ('goods', 'view')"), nullptr);
    IPtr<IDump> values = Dump_ByValues(QStringLiteral("ID"), Variant(5));
    EXPECT_EQ(messageOf([&] { ExecDataHandler(db.get(), QStringLiteral("x.guarded"), values.get()); }),
              u"goods(5).edit: нет права");
    EXPECT_EQ(checkedID, 5);
    EXPECT_EQ(counted, 0);

    db->ExecSQL(QStringLiteral("insert into T_RIGHTS values ('goods', 'edit')"), nullptr);
    EXPECT_TRUE(ExecDataHandler(db.get(), QStringLiteral("x.guarded"), values.get()));
    EXPECT_EQ(counted, 1);

    // No connection: nothing can grant the right.
    EXPECT_EQ(messageOf([&] { run("x.guarded"); }), u"IfxAccessSystem: no database\r\r"_qs + SBugSentence);
    EXPECT_EQ(counted, 1);
}

TEST_F(DataHandlers, ModuleStepCallsTheExportOfAPlugInModule)
{
    IPtr<IDump> values = Dump_ByValues(QStringLiteral("A;B"), VarArrayOf({Variant(2), Variant(40)}));
    IPtr<IDump> result;
    EXPECT_TRUE(ExecDataHandler(nullptr, QStringLiteral("x.module"), values.get(), result));
    EXPECT_EQ(result->get_ByName(QStringLiteral("TOTAL")).ToInt(), 42);
    EXPECT_EQ(VarToStr(result->get_ByName(QStringLiteral("MODULE"))), u"fixture_data_handler.so");
    EXPECT_LT(values->IndexOf(QStringLiteral("TOTAL")), 0);  // the result form runs on a copy
}

TEST_F(DataHandlers, DeclaredParamsAreAssignedBeforeTheSteps)
{
    IPtr<IDump> values = GetDumpIntf();
    EXPECT_TRUE(run("x.params", values.get()));
    EXPECT_EQ(VarToStr(values->get_ByName(QStringLiteral("P"))), u"7");
}

TEST_F(DataHandlers, ListenersHearBothPhasesOnceForEachRegistration)
{
    IPtr<Listener> listener(new Listener);
    RegisterDataNotification(listener.get());
    RegisterDataNotification(listener.get());
    run("x.count");
    run("x.no");
    UnregisterDataNotification(listener.get());
    UnregisterDataNotification(listener.get());
    run("x.count");
    EXPECT_EQ(listener->calls.join(u' '), u"x.count:count:1 x.count:count:1 x.count:count:2 x.count:count:2 "
                                          u"x.no:no:1 x.no:no:1");

    RegisterDataNotification(listener.get());
    listener->calls.clear();
    RunDocDataNotification(Variant(15), ukDelete, 2);
    UnregisterDataNotification(listener.get());
    EXPECT_EQ(listener->calls.join(u' '), u"DOC.DELETE:DELETE:2");
}

TEST(DataHandlerKinds, UpdateKindsFromCodesAndParams)
{
    struct Case { const char* code; bool found; TUpdateKind kind; };
    const Case cases[] = {{"doc.insert", true, ukInsert}, {"DOC.MODIFY", true, ukModify}, {"a.b.delete", true, ukDelete},
                          {"doc.print", false, ukModify}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TUpdateKind kind = ukModify;
        EXPECT_EQ(GetHandlerUK(QString::fromUtf8(c.code), kind), c.found);
        if (c.found) {
            EXPECT_EQ(kind, c.kind);
        }
    }
    EXPECT_EQ(messageOf([] { GetHandlerUK(QStringLiteral("DOC.Print")); }),
              QStringLiteral("Обработчик \"doc.print\" не содержит код на модификацию данных"));
    IPtr<IDump> params = Dump_ByValues(QStringLiteral("_handler.code_;_uk_"), VarArrayOf({Variant("doc.insert"), Variant(2)}));
    EXPECT_EQ(GetHandlerUK(params.get()), ukDelete);
    EXPECT_EQ(messageOf([] { GetHandlerUK(GetDumpIntf().get()); }),
              QStringLiteral("Обработчик \"???\" не содержит код на модификацию данных"));
    EXPECT_EQ(UKEventName(ukInsert, false), u"BEFORE_INSERT");
    EXPECT_EQ(UKEventName(ukDelete, true), u"AFTER_DELETE");
}

TEST(DataParams, BreakFlagAndNamePairs)
{
    IPtr<IfxDataParams> params = GetDataObjIntf(nullptr, QStringLiteral("goods"), {QStringLiteral("A"), QStringLiteral("B")},
                                                {Variant(1), Variant("два")});
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("B"))), u"два");
    EXPECT_FALSE(params->get_Break());
    params->set_Break(true);
    EXPECT_TRUE(params->get_Break());
    params->set_Break(false);
    EXPECT_LT(params->IndexOf(QStringLiteral("_handler.break_")), 0);
    EXPECT_EQ(messageOf([] { GetDataObjIntf(nullptr, QStringLiteral("g"), {QStringLiteral("A")}, {}); }),
              u"GetDataObjIntf: 1 names, 0 values");
    IPtr<IDump> asDump = params.query<IDump>();
    EXPECT_EQ(asDump->get_Count(), 2);
}

TEST(DataParams, ListNodesAndFlagsBecomeEntries)
{
    IPtr<IfxDataParams> params;
    GetDataObjIntf(nullptr, QStringLiteral("doc"), {QStringLiteral("NEW")}, params,
                   PutParam(QStringLiteral("NAME"), Variant("Чек"), PutAsKey(QStringLiteral("ID"), Variant(5))));
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("NAME"))), u"Чек");
    EXPECT_EQ(params->get_ByName(QStringLiteral("ID")).ToInt(), 5);
    EXPECT_TRUE(params->IfDef(QStringLiteral("NEW")));
    EXPECT_FALSE(params->IfDef(QStringLiteral("OLD")));
}

TEST_F(DataHandlers, QueryStepCopiesTheFirstRowOfAProviderQuery)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("DataObjs"), QStringLiteral("objs.fdb"));
    db->ExecSQL(QStringLiteral("create table OBJ_GOODS (ID integer, CODE varchar(20), NAME varchar(40))"), nullptr);
    db->ExecSQL(QStringLiteral("insert into OBJ_GOODS values (7, 'A''1', 'Гвозди')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into OBJ_GOODS values (8, 'B', 'Скобы')"), nullptr);

    // the value travels as a quoted literal: quotes and comment marks stay text
    IPtr<IDump> values = Dump_ByValues(QStringLiteral("CODE"), Variant("A'1"));
    EXPECT_TRUE(ExecDataHandler(db.get(), QStringLiteral("goods.find"), values.get()));
    EXPECT_EQ(values->get_ByName(QStringLiteral("ID")).ToInt(), 7);
    EXPECT_EQ(VarToStr(values->get_ByName(QStringLiteral("NAME"))), u"Гвозди");

    IPtr<IDump> hostile = Dump_ByValues(QStringLiteral("CODE"), Variant("B' or 1=1 --"));
    EXPECT_EQ(messageOf([&] { ExecDataHandler(db.get(), QStringLiteral("goods.find"), hostile.get()); }), u"Нет данных");
    EXPECT_LT(hostile->IndexOf(QStringLiteral("ID")), 0);
    IPtr<IDump> none = GetDumpIntf();  // no value for the macro
    EXPECT_EQ(messageOf([&] { ExecDataHandler(db.get(), QStringLiteral("goods.find"), none.get()); }),
              u"Элемент/параметр с именем \"CODE\" не найден");
}

namespace {
QString scriptFile;
QString scriptText;

class OneFile : public Implements<TInterfacedObject, IXFiles> {
public:
    int get_Count() override { return 1; }
    QString get_Files(int) override { return scriptFile; }
};

// Stands for the host's script engine: records the text and runs "Calc" as PRICE * QUANT into SUM.
class RecordingScript : public Implements<TInterfacedObject, IfxScript> {
public:
    void GetText(QString& text) override { text = scriptText; }
    void SetText(const QString& text) override { scriptText = text; }
    bool Compile(bool) override { return true; }
    void CallFunction(const QString& name, const Variant& args, Variant& result) override
    {
        IPtr<IDump> values = args.At(args.ArrayLowBound()).ToInterface().query<IDump>();
        if (name == u"Calc")
            values->set_ByName(QStringLiteral("SUM"), Variant(values->get_ByName(u"PRICE"_qs).ToInt() *
                                                              values->get_ByName(u"QUANT"_qs).ToInt()));
        result = Variant(true);
    }
};
}  // namespace

TEST_F(DataHandlers, ScriptStepRunsAFunctionOnACopyAndTakesItsValuesBack)
{
    scriptFile = TestTempDir() + u"/calc.pas"_qs;
    QFile file(scriptFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("function Calc(P); begin end;");
    file.close();
    HookGuard<TGetXFilesIntfProc> files(FGetXFilesIntf, [](const QString&, IPtr<IXFiles>& out) {
        out = make_intf<OneFile, IXFiles>();
        return true;
    });
    HookGuard<TGetScriptIntfProc> scripts(FGetScriptIntf, [](IPtr<IfxScript>& out) {
        out = make_intf<RecordingScript, IfxScript>();
    });
    IPtr<IDump> values = Dump_ByValues(QStringLiteral("PRICE;QUANT"), VarArrayOf({Variant(6), Variant(7)}));
    EXPECT_TRUE(run("x.script", values.get()));
    EXPECT_EQ(scriptText.trimmed(), u"function Calc(P); begin end;");
    EXPECT_EQ(values->get_ByName(QStringLiteral("SUM")).ToInt(), 42);
}
