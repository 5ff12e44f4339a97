#include "SQLBuilder.h"

#include "AccessMasks.h"
#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A relational description for the tests: documents with their firm, lines, goods and a one-to-one extension.
const char* const SRelations = R"(<links>
  <link object="DOCS" table="DOCS" key="FACE_ID" link_to="FACES" to="FACES">
    <constraint>[FACES].ACTIVED = 1</constraint>
  </link>
  <link object="DOCLINES" table="DOCLINES" key="DOC_ID" link_to="DOCS" to="DOCS"/>
  <link object="DOCLINES" table="DOCLINES" key="GOOD_ID" link_to="GOODS" to="GOODS"/>
  <link object="DOCEXT" table="DOCEXT" key="DOC_ID" link_to="DOCS" to="DOCS" one-to-one="1"/>
</links>)";

struct RDBFixture {
    std::map<QString, TfxSQLBuilderRDBObj> objects;
    IPtr<IXItemList> relations;

    RDBFixture()
    {
        auto add = [&](const QString& name, const QString& table, QStringList attrs) {
            objects[name] = {name, table, QStringLiteral("ID"), attrs};
        };
        add("DOCS", "DOCS", {"ID", "NUM", "FACE_ID", "NAME"});
        add("FACES", "FACES", {"ID", "NAME", "ACTIVED"});
        add("DOCLINES", "DOCLINES", {"ID", "DOC_ID", "GOOD_ID", "QNT"});
        add("GOODS", "GOODS", {"ID", "NAME"});
        add("DOCEXT", "DOCEXT", {"ID", "DOC_ID", "NOTE"});
        add("LONELY", "LONELY", {"ID"});
        add("ALIASED", "DOCS", {"ID"});
        IPtr<IXItem> root;
        GetXItemIntf(root);
        root->set_XML(QString::fromUtf8(SRelations));
        GetXItemListIntf(relations);
        for (int i = 0; i < root->get_Count(); ++i)
            relations->AddItem(root->get_Items(i).get());
    }
};

void installRDB()
{
    static RDBFixture rdb;
    SQLBuilderRDB.GetObj = [](const QString& name, TfxSQLBuilderRDBObj& obj) {
        auto it = rdb.objects.find(name.toUpper());
        if (it == rdb.objects.end())
            return false;
        obj = it->second;
        return true;
    };
    SQLBuilderRDB.GetLinks = [] { return rdb.relations; };
}

QString generate(IfxSQLBuilder* builder, bool replaceMacros = true)
{
    QString sql;
    builder->GenerateSQL(replaceMacros, sql);
    return sql;
}

QString oneLine(QString sql)
{
    return sql.replace(u'\r', u'|');
}

IPtr<IXItem> xml(const QString& text)
{
    IPtr<IXItem> item;
    GetXItemIntf(item);
    item->set_XML(text);
    return item;
}

}  // namespace

TEST(SQLBuilder, JoinsTheTablesThatConditionsName)
{
    installRDB();
    struct Case {
        const char* name;
        QString source;
        std::function<void(TfxSQLFilter*)> fill;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"left join to the key's target", "select d.* from docs d",
         [](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", "A"); },
         "select d.* from|  docs d|  left join FACES f on (f.id = d.FACE_ID) and (f.ACTIVED = 1)|"
         "WHERE|(f.NAME = 'A')|"},
        {"inner join for one-to-one, moved next to its table", "select d.* from docs d, faces f",
         [](TfxSQLFilter* f) { f->AddFldCond("DOCEXT e", "NOTE", "like", "x%"); },
         "select d.* from|  docs d|  join DOCEXT e on (e.DOC_ID = d.id)|  , faces f|WHERE|(e.NOTE LIKE 'x%')|"},
        {"exists for one-to-many, items of one chain together", "select d.* from docs d where d.NUM > 0",
         [](TfxSQLFilter* f) {
             f->Add("[DOCLINES l].QNT", ">", 5);
             f->Add("[GOODS g].NAME", "=", "Gear*");
             f->Add("d.NUM", "<", 100);
         },
         "select d.* from|  docs d|where|  (d.NUM > 0) and (exists (select * from DOCLINES l left join GOODS g on "
         "(g.id = l.GOOD_ID) where (l.DOC_ID = d.id)|  and ((l.QNT > 5) and (g.NAME LIKE 'Gear%'))))|and (d.NUM < "
         "100)|"},
        {"a table two steps away joins after the table between", "select l.* from DOCLINES l",
         [](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", "A"); },
         "select l.* from|  DOCLINES l|  left join DOCS on (DOCS.id = l.DOC_ID)|  left join FACES f on (f.id = "
         "DOCS.FACE_ID) and (f.ACTIVED = 1)|WHERE|(f.NAME = 'A')|"},
        {"or-filter and nested group", "select * from docs d",
         [](TfxSQLFilter* f) {
             f->set_Logic(2);
             f->Add("[d].NUM", "between", Variant{1, 9});
             TfxSQLCondition* g = f->AddGroup(3);
             g->Add("[d].NAME", "=", Null);
             g->Add("[d].NAME", "<>", Null);
             f->AddGroup(1)->AddGroup(2);  // empty groups add nothing
         },
         "select * from|  docs d|WHERE|(d.NUM BETWEEN 1 AND 9)|or (not ((d.NAME IS NULL)|and (d.NAME IS NOT NULL)))|"},
        {"search prefixes", "select * from docs d",
         [](TfxSQLFilter* f) {
             f->Add("[d].NAME", "=", "!^ab*");
             f->Add("[d].NAME", "=", "!$A-b");
             f->Add("[d].NAME", "=", "50%*");
         },
         "select * from|  docs d|WHERE|(upper(d.NAME) LIKE 'AB%')|and (srchstr(d.NAME) = 'ab')|and (d.NAME LIKE "
         "'50!%%' escape '!' )|"},
    };
    for (const Case& c : cases) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(c.source);
        c.fill(builder->get_Filter());
        EXPECT_EQ(oneLine(generate(builder.get())), c.expected) << c.name;
    }
}

TEST(SQLBuilder, ValuesAndParameters)
{
    installRDB();
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d");
    TfxSQLFilter* filter = builder->get_Filter();
    filter->Add("[d].ID", "in", Variant{1, 2});
    IPtr<IfxIDList> ids = GetIDListIntf();
    for (int id : {5, 3, 4, 9})
        ids->Add(id);
    filter->Add("[d].ID", "IN", Variant(static_cast<IUnknown*>(ids.get())));
    filter->Add("[d].ID", "in", Variant(static_cast<IUnknown*>(GetIDListIntf().get())));
    filter->Add("[d].NUM", "=", ":NUM", false);
    filter->Add("[d].DT", ">=", TDateTime(EncodeDate(2024, 3, 7)));
    filter->Add("[d].NAME", "in", "a'b");
    EXPECT_EQ(oneLine(generate(builder.get())),
              "select * from|  docs d|WHERE|(d.ID IN (1, 2))|and ((d.ID between 3 and 5)or(d.ID=9))|and (1=0)|"
              "and (d.NUM = :NUM)|and (d.DT >= '03/07/2024')|and (d.NAME IN ('a''b'))|");
}

TEST(SQLBuilder, WhereSectionKeepsTheStatementsOwnCondition)
{
    installRDB();
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d where d.NUM = 1 or d.NUM = 2 order by 1");
    builder->get_Filter()->Add("[d].NAME", "=", "x");
    EXPECT_EQ(oneLine(generate(builder.get())),
              "select * from|  docs d|where|  (d.NUM = 1 or d.NUM = 2) and (d.NAME = 'x')|order by 1");
    builder->get_Filter()->set_Logic(3);
    EXPECT_EQ(oneLine(generate(builder.get())),
              "select * from|  docs d|where|  (d.NUM = 1 or d.NUM = 2) and not ((d.NAME = 'x'))|order by 1");
}

TEST(SQLBuilder, ChangesResetThePreparedState)
{
    installRDB();
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.* from docs d");
    TfxSQLCondition* item = builder->get_Filter()->Add("[FACES f].NAME", "=", "A");
    const QString first = generate(builder.get());
    EXPECT_EQ(generate(builder.get()), first);
    item->set_FieldName("[LONELY n].NAME");
    EXPECT_EQ(messageOf([&] { generate(builder.get()); }), "Link info for object [LONELY] not found");
    item->set_FieldName("[d].NAME");
    item->set_Value("B");
    EXPECT_EQ(oneLine(generate(builder.get())), "select d.* from|  docs d|WHERE|(d.NAME = 'B')|");
    TfxSQLBuilder* object = static_cast<TfxSQLBuilder*>(builder.get());
    object->set_SourceSQL("select x.* from docs x");
    EXPECT_EQ(messageOf([&] { generate(builder.get()); }), "RDB object for table [d] not found");
    item->set_FieldName("[x].NAME");
    EXPECT_EQ(oneLine(generate(builder.get())), "select x.* from|  docs x|WHERE|(x.NAME = 'B')|");
}

TEST(SQLBuilder, RelationMacrosOfTheSource)
{
    installRDB();
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.* from {rdb#DOCS} d");
    builder->get_Filter()->Add("[FACES f].NAME", "=", "A");
    EXPECT_EQ(oneLine(generate(builder.get(), true)),
              "select d.* from|  DOCS d|  left join FACES f on (f.id = d.FACE_ID) and (f.ACTIVED = 1)|WHERE|(f.NAME = "
              "'A')|");
    EXPECT_EQ(oneLine(generate(builder.get(), false)),
              "select d.* from|  {rdb#DOCS} d|  left join FACES f on (f.id = d.FACE_ID) and (f.ACTIVED = 1)|WHERE|"
              "(f.NAME = 'A')|");
}

TEST(SQLBuilder, LoadsConditionsFromXML)
{
    installRDB();
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d");
    TfxSQLFilter* filter = builder->get_Filter();
    filter->Load(xml(R"(<filter logic="OR">
        <condition field="ID" tablealias="d" key="ID"/>
        <condition field="[d].NAME" value="it's" operator="like"/>
        <condition field="NUM" tablealias="d" active="false" value="1"/>
        <conditions logic="not and"><condition field="d.NUM" value="7" operator="&lt;&gt;"/></conditions>
        <conditions><condition field="d.NUM" active="0"/></conditions>
      </filter>)")
                     .get());
    EXPECT_EQ(filter->get_Logic(), 2);
    ASSERT_EQ(filter->get_Count(), 3);
    EXPECT_EQ(filter->get_Item(0)->get_Value().ToString(), ":ID");
    EXPECT_FALSE(filter->get_Item(0)->get_FormatValue());
    EXPECT_EQ(oneLine(generate(builder.get())),
              "select * from|  docs d|WHERE|(d.ID = :ID)|or (d.NAME LIKE 'it''s')|or (not ((d.NUM <> '7')))|");

    IPtr<IfxSQLBuilder> inactive = GetSQLBuilderIntf("select * from docs d");
    inactive->get_Filter()->Load(xml(R"(<filter active="false"><condition field="ID" value="1"/></filter>)").get());
    EXPECT_EQ(inactive->get_Filter()->get_Count(), 0);
}

// Saved filters are outside input: only column references and parameter names get into the SQL text.
TEST(SQLBuilder, RejectsFieldsAndKeysThatAreNotNames)
{
    installRDB();
    const QStringList badFields = {
        "ID = 1 or 1",  "ID) or (1=1", "ID --", "ID /* x */", "ID; delete from DOCS", "[d x y].ID", "[d;x].ID",
        "[d].ID, NAME", "",
    };
    for (const QString& field : badFields) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d");
        EXPECT_THROW(builder->get_Filter()->Load(
                         xml("<filter><condition field=\"" + field.toHtmlEscaped() + "\" value=\"1\"/></filter>").get()),
                     Exception)
            << field.toStdString();
    }
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d");
    EXPECT_EQ(messageOf([&] {
                  builder->get_Filter()->Load(
                      xml(R"(<filter><condition field="ID" tablealias="d) or (1=1" value="1"/></filter>)").get());
              }),
              "Invalid condition syntax \"[d) or (1=1].ID\".\rRecognize fieldname error.");
    EXPECT_EQ(messageOf([&] {
                  builder->get_Filter()->Load(xml(R"(<filter><condition field="ID" key="ID or 1=1"/></filter>)").get());
              }),
              "Invalid parameter name \"ID or 1=1\"");
    EXPECT_EQ(builder->get_Filter()->get_Count(), 0);
}

TEST(SQLBuilder, ReportsBadConditionsAndLinks)
{
    installRDB();
    struct Case {
        QString source;
        QString field;
        QString op;
        QString message;
    };
    const std::vector<Case> cases = {
        {"select * from docs d", "[d.NAME", "=", "Invalid condition syntax \"[d.NAME\".\rRecognize fieldname error."},
        {"select * from docs d", "[d].NAME", "~",
         "unknown operator: ~\r\r" + SBugSentence},
        {"select * from docs d", "[NOWHERE n].ID", "=", "RDB object for table [NOWHERE] not found"},
        {"select * from docs d", "[LONELY n].ID", "=", "Link info for object [LONELY] not found"},
        {"select * from docs d", "[rdb#MISSING m].ID", "=", "RDB: object \"MISSING\" not found"},
        {"select * from docs d, faces f", "[GOODS f].ID", "=", "Duplicate table alias: f"},
    };
    for (const Case& c : cases) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(c.source);
        builder->get_Filter()->Add(c.field, c.op, 1);
        EXPECT_EQ(messageOf([&] { generate(builder.get()); }), c.message) << c.field.toStdString();
    }
}

TEST(SQLBuilder, AccessConditions)
{
    installRDB();
    TfxAccessMaskPr::Init(QString(QChar(0x82)) + u'\'');
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from docs d");
    builder->get_Filter()->AddAccOk("d", "acc$browse");
    builder->get_Filter()->AddAccCond("FACES f", "acc$browse", 0);
    EXPECT_EQ(oneLine(generate(builder.get())),
              "select * from|  docs d|  left join FACES f on (f.id = d.FACE_ID) and (f.ACTIVED = 1)|WHERE|"
              "(acc_ok(d.acc$browse, '" + QString(QChar(0x82)) + "''') > 0)|and (acc_ok(f.acc$browse, '" +
                  QString(QChar(0x82)) + "''') = 0)|");
    TfxAccessMaskPr::Init(TfxAccessMaskPr::GetAdminMask());
}

TEST(SQLBuilder, ScriptsReachConditionsByName)
{
    installRDB();
    const TRTTIClass* cls = FindRTTIClass("TfxSQLBuilder");
    ASSERT_NE(cls, nullptr);
    Variant params = Variant{"select * from docs d"};
    Variant created = cls->Binding()->CallMethod(nullptr, "TfxSQLBuilder", "CREATE", params);
    IPtr<IObjectRTTI> builder = created.ToIntf<IObjectRTTI>();
    ASSERT_TRUE(builder);
    IPtr<IObjectRTTI> filter = builder->GetProp(nullptr, "", "FILTER").ToIntf<IObjectRTTI>();
    Variant addParams = Variant{"[d].NUM", ">", 3};
    IPtr<IObjectRTTI> item = filter->CallMethod(nullptr, "", "ADD", addParams).ToIntf<IObjectRTTI>();
    item->SetProp(nullptr, "", "OPERATOR", "<");
    EXPECT_EQ(filter->GetProp(nullptr, "", "COUNT").ToInt(), 1);
    Variant index = Variant{0};
    EXPECT_EQ(filter->CallMethod(nullptr, "", "ITEMS.GET", index).ToIntf<IObjectRTTI>(), item);
    Variant none;
    EXPECT_EQ(oneLine(builder->CallMethod(nullptr, "", "GENERATESQL", none).ToString()),
              "select * from|  docs d|WHERE|(d.NUM < 3)|");
}

TEST(SQLBuilder, AddJoinAddsColumnsAndTheJoin)
{
    installRDB();
    const QString sql = "select d.ID, d.NUM, d.NAME\rfrom docs d\rwhere d.ID > 0";
    EXPECT_EQ(oneLine(TfxSQLBuilder::AddJoin(sql, "left", "FACES", "f", {"NAME"}, "d", "FACE_ID")),
              "select d.ID, d.NUM,|d.face_id,|f.name as f_name, d.NAME|from docs d||left join FACES f on (f.ID = "
              "d.FACE_ID)|where d.ID > 0");
    EXPECT_THROW(TfxSQLBuilder::AddJoin(sql, "left", "FACES", "f", {"NAME"}, "zz", "FACE_ID"), Exception);
    EXPECT_EQ(messageOf([&] { TfxSQLBuilder::AddJoin(sql, "left", "NOPE", "f", {}, "d", "FACE_ID"); }),
              "RDB: object \"NOPE\" not found");
}

// Generated statements run on a real database; values typed by a user stay values.
TEST(SQLBuilder, RunsWithHostileValuesInTheDatabase)
{
    installRDB();
    IPtr<IDataBase> db = ConnectTestDatabase(QStringLiteral("SQLBuilderDB"), TestDatabasePath());
    for (const char* ddl : {
             "create table FACES (ID integer, NAME varchar(60), ACTIVED integer)",
             "create table DOCS (ID integer, NUM integer, FACE_ID integer, NAME varchar(60))",
             "create table DOCLINES (ID integer, DOC_ID integer, GOOD_ID integer, QNT integer)",
             "create table GOODS (ID integer, NAME varchar(60))",
         })
        db->ExecSQL(ddl, nullptr);
    const QStringList names = {
        "O'Brien", "x' or '1'='1", "a -- b", "/* c */", "q; delete from DOCS", "Ёлка зелёная", "50%", "5_0", "plain",
    };
    for (int i = 0; i < names.size(); ++i) {
        db->ExecSQL("insert into FACES values (:ID, :NAME, 1)", Dump_ByValues("ID;NAME", Variant{i + 1, names[i]}).get());
        db->ExecSQL("insert into DOCS values (:ID, :ID, :FID, :NAME)",
                    Dump_ByValues("ID;FID;NAME", Variant{100 + i, i + 1, names[i]}).get());
    }
    db->ExecSQL("insert into GOODS values (1, 'Gear')", nullptr);
    db->ExecSQL("insert into GOODS values (2, 'Bolt')", nullptr);
    db->ExecSQL("insert into DOCLINES values (1, 100, 1, 10)", nullptr);
    db->ExecSQL("insert into DOCLINES values (2, 101, 2, 10)", nullptr);
    db->ExecSQL("insert into DOCLINES values (3, 101, 1, 1)", nullptr);

    auto ids = [&](const std::function<void(TfxSQLFilter*)>& fill) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from DOCS d order by d.ID");
        fill(builder->get_Filter());
        QList<int> result;
        IPtr<IQuery> q = db->OpenQuery(generate(builder.get()), true);
        for (; !q->Eof(); q->Next())
            result << q->get_FieldValue(0).ToInt();
        return result;
    };
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ids([&](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", names[i]); }), QList<int>{100 + i})
            << names[i].toStdString();
        EXPECT_EQ(ids([&](TfxSQLFilter* f) { f->Add("[d].NAME", "in", names[i]); }), QList<int>{100 + i})
            << names[i].toStdString();
    }
    // Wildcards: "*" and "#" are the user's, "%" and "_" are plain characters.
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "50%*"); }), QList<int>{106});
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "5#0"); }), QList<int>{107});
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "Ёлка*"); }), QList<int>{105});
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", "*' or '1'='1*"); }), QList<int>{101});
    // Search prefixes compare upper-case and unified forms on the server.
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "!^ёлка*"); }), QList<int>{105});
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "!$ЁЛКА-ЗЕЛЁНАЯ"); }), QList<int>{105});
    EXPECT_EQ(ids([](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "!$o'brien"); }), QList<int>{100});
    {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select l.ID from DOCLINES l order by l.ID");
        builder->get_Filter()->Add("[FACES f].NAME", "=", "x' or '1'='1");
        IPtr<IQuery> q = db->OpenQuery(generate(builder.get()), true);
        QList<int> lines;
        for (; !q->Eof(); q->Next())
            lines << q->get_FieldValue(0).ToInt();
        EXPECT_EQ(lines, (QList<int>{2, 3}));
    }
    // One-to-many: documents having a line of goods "Gear" with more than 5.
    EXPECT_EQ(ids([](TfxSQLFilter* f) {
                  f->Add("[GOODS g].NAME", "=", "Gear");
                  f->Add("[DOCLINES l].QNT", ">", 5);
              }),
              QList<int>{100});
    EXPECT_EQ(ids([](TfxSQLFilter* f) {
                  TfxSQLCondition* g = f->AddGroup(2);
                  g->Add("[GOODS g].NAME", "=", "Bolt");
                  g->Add("[d].NAME", "=", "plain");
              }),
              (QList<int>{101, 108}));
    EXPECT_EQ(ids([](TfxSQLFilter* f) {
                  f->set_Logic(3);
                  f->Add("[DOCLINES l].QNT", ">", 0);
              }),
              (QList<int>{102, 103, 104, 105, 106, 107, 108}));
}
