#include "SQLBuilder.h"

#include "AccessMasks.h"
#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "RDBLib.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>

namespace {

// The relational description of the tests: documents with their firm, lines, goods and a one-to-one extension.
const char* const SCatalogue = R"(<rdb>
  <object name="T_DOCS"><table>T_DOCS</table><attributes>
    <attribute name="ID"/><attribute name="NUM"/><attribute name="FACE_ID"><link to="FACES" key="FACE_ID"/></attribute>
    <attribute name="NAME"/><attribute name="DT"/></attributes></object>
  <object name="FACES"><table>FACES</table>
    <attributes><attribute name="ID"/><attribute name="NAME"/><attribute name="ACTIVED"/></attributes>
    <constraint>ACTIVED = 1</constraint></object>
  <object name="DOCLINES"><table>DOCLINES</table><attributes><attribute name="ID"/>
    <attribute name="DOC_ID"><link to="T_DOCS" key="DOC_ID"/></attribute>
    <attribute name="GOOD_ID"><link to="T_GOODS" key="GOOD_ID"/></attribute><attribute name="QNT"/></attributes></object>
  <object name="T_GOODS"><table>T_GOODS</table><attributes><attribute name="ID"/><attribute name="NAME"/></attributes>
  </object>
  <object name="DOCEXT"><table>DOCEXT</table><attributes><attribute name="ID"/>
    <attribute name="DOC_ID"><link to="T_DOCS" key="DOC_ID" one-to-one="1"/></attribute><attribute name="NOTE"/>
  </attributes></object>
  <object name="LONELY"><table>LONELY</table><attributes><attribute name="ID"/><attribute name="NAME"/></attributes>
  </object>
</rdb>)";

// Names a user may type; document 100 + i belongs to firm i + 1 and bears its name.
const QStringList SNames = {
    "O'Brien", "x' or '1'='1", "a -- b", "/* c */", "q; delete from T_DOCS", "Ёлка зелёная", "50%", "5_0", "plain",
};

// Firms 1 to 9 are active, firm 10 is closed with its document 109; document 110 has no name. Documents 100 and 101
// and firm 1 carry the browse right 2; document 100 is dated 7 March 2024 and has an extension note.
void createData(IDataBase* db)
{
    for (const char* ddl : {
             // The tests' own counterparty table in place of the schema's.
             "drop table FACES",
             "create table FACES (ID integer, NAME varchar(60), ACTIVED integer, ACC$BROWSE ACC$MASK_T)",
             "create table T_DOCS (ID integer, NUM integer, DT date, FACE_ID integer, NAME varchar(60), "
             "ACC$BROWSE ACC$MASK_T)",
             "create table DOCLINES (ID integer, DOC_ID integer, GOOD_ID integer, QNT integer)",
             "create table T_GOODS (ID integer, NAME varchar(60))",
             "create table DOCEXT (ID integer, DOC_ID integer, NOTE varchar(60))",
             "create table LONELY (ID integer, NAME varchar(60))",
         })
        db->ExecSQL(ddl, nullptr);
    const QString right2(QChar(0x82));
    for (int i = 0; i < SNames.size(); ++i) {
        db->ExecSQL("insert into FACES values (:ID, :NAME, 1, :ACC)",
                    Dump_ByValues("ID;NAME;ACC", Variant{i + 1, SNames[i], i == 0 ? Variant(right2) : Variant(Null)})
                        .get());
        db->ExecSQL("insert into T_DOCS values (:ID, :ID, '2024-01-01', :FID, :NAME, :ACC)",
                    Dump_ByValues("ID;FID;NAME;ACC",
                                  Variant{100 + i, i + 1, SNames[i], i < 2 ? Variant(right2) : Variant(Null)})
                        .get());
    }
    for (const char* dml : {
             "update T_DOCS set DT = '2024-03-07' where ID = 100",
             "insert into FACES (ID, NAME, ACTIVED) values (10, 'Закрытая', 0)",
             "insert into T_DOCS (ID, NUM, DT, FACE_ID, NAME) values (109, 109, '2024-01-01', 10, 'closed')",
             "insert into T_DOCS (ID, NUM, DT) values (110, 110, '2024-01-01')",
             "insert into T_GOODS values (1, 'Gear')",
             "insert into T_GOODS values (2, 'Bolt')",
             "insert into DOCLINES values (1, 100, 1, 10)",
             "insert into DOCLINES values (2, 101, 2, 10)",
             "insert into DOCLINES values (3, 101, 1, 1)",
             "insert into DOCEXT values (1, 100, 'x-note')",
             "insert into DOCEXT values (2, 101, 'y-note')",
         })
        db->ExecSQL(dml, nullptr);
}

SharedTestDatabase data(QStringLiteral("SQLBuilderDB"), QStringLiteral("sqlbuilder.fdb"), createData);

QString generate(IfxSQLBuilder* builder, bool replaceMacros = true)
{
    QString sql;
    builder->GenerateSQL(replaceMacros, sql);
    return sql;
}

// The first column of every row the text selects, in order.
QList<int> idsOf(const QString& sql, IDump* params = nullptr)
{
    IPtr<IQuery> q = data.Get()->OpenQueryParams(sql, params);
    QList<int> ids;
    for (; !q->Eof(); q->Next())
        ids << q->get_FieldValue(0).ToInt();
    return ids;
}

QList<int> idsOf(IfxSQLBuilder* builder, IDump* params = nullptr)
{
    return idsOf(generate(builder), params);
}

IPtr<IXItem> xml(const QString& text)
{
    IPtr<IXItem> item;
    GetXItemIntf(item);
    item->set_XML(text);
    return item;
}

// Every test reads the relational description above and the shared database.
class SQLBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        RDBLib_Reset();
        data.Get();
    }
    void TearDown() override { RDBLib_Reset(); }  // before the catalogue is given back

private:
    TestXLibScope lib_{QString::fromUtf8(SCatalogue), QStringLiteral("builder.rdb.xml")};
};

}  // namespace

TEST_F(SQLBuilder, JoinsTheTablesThatConditionsName)
{
    struct Case {
        const char* name;
        QString source;
        std::function<void(TfxSQLFilter*)> fill;
        QList<int> expected;
    };
    const std::vector<Case> cases = {
        {"left join to the key's target", "select d.ID from t_docs d order by d.ID",
         [](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", "plain"); }, {108}},
        {"the target's constraint joins no closed firm", "select d.ID from t_docs d order by d.ID",
         [](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", QStringLiteral("Закрытая")); }, {}},
        {"inner join for one-to-one next to its table",
         "select d.ID from t_docs d, faces f where f.ID = d.FACE_ID order by d.ID",
         [](TfxSQLFilter* f) { f->AddFldCond("DOCEXT e", "NOTE", "like", "x%"); }, {100}},
        {"exists for one-to-many, items of one chain together", "select d.ID from t_docs d where d.NUM > 0 order by 1",
         [](TfxSQLFilter* f) {
             f->Add("[DOCLINES l].QNT", ">", 5);
             f->Add("[T_GOODS g].NAME", "=", "Gear*");
             f->Add("d.NUM", "<", 101);
         },
         {100}},
        {"a table two steps away joins after the table between", "select l.ID from DOCLINES l order by l.ID",
         [](TfxSQLFilter* f) { f->Add("[FACES f].NAME", "=", "O'Brien"); }, {1}},
        {"or-filter and nested groups", "select d.ID from t_docs d order by d.ID",
         [](TfxSQLFilter* f) {
             f->set_Logic(2);
             f->Add("[d].NUM", "between", Variant{100, 101});
             f->AddGroup(3)->Add("[d].NAME", "<>", Null);
             f->AddGroup(1)->AddGroup(2);  // empty groups add nothing
         },
         {100, 101, 110}},
        {"upper-case search", "select d.ID from t_docs d order by d.ID",
         [](TfxSQLFilter* f) { f->Add("[d].NAME", "=", "!^o'b*"); }, {100}},
        {"unified search", "select d.ID from t_docs d order by d.ID",
         [](TfxSQLFilter* f) { f->Add("[d].NAME", "=", QStringLiteral("!$ёлка-Зелёная")); }, {105}},
    };
    for (const Case& c : cases) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(c.source);
        c.fill(builder->get_Filter());
        EXPECT_EQ(idsOf(builder.get()), c.expected) << c.name << "\n" << generate(builder.get()).toStdString();
    }
}

TEST_F(SQLBuilder, ValuesAndParameters)
{
    IPtr<IfxIDList> ids = GetIDListIntf();
    for (int id : {105, 103, 104, 108})
        ids->Add(id);
    struct Case {
        const char* name;
        std::function<void(TfxSQLFilter*)> fill;
        QList<int> expected;
    };
    const std::vector<Case> cases = {
        {"value list", [](TfxSQLFilter* f) { f->Add("[d].ID", "in", Variant{100, 101}); }, {100, 101}},
        {"identity list as ranges",
         [&](TfxSQLFilter* f) { f->Add("[d].ID", "IN", Variant(static_cast<IUnknown*>(ids.get()))); },
         {103, 104, 105, 108}},
        {"empty identity list",
         [](TfxSQLFilter* f) { f->Add("[d].ID", "in", Variant(static_cast<IUnknown*>(GetIDListIntf().get()))); }, {}},
        {"parameter", [](TfxSQLFilter* f) { f->Add("[d].NUM", "=", ":NUM", false); }, {102}},
        {"date", [](TfxSQLFilter* f) { f->Add("[d].DT", ">=", TDateTime(EncodeDate(2024, 3, 7))); }, {100}},
        {"quoted text", [](TfxSQLFilter* f) { f->Add("[d].NAME", "in", "x' or '1'='1"); }, {101}},
    };
    IPtr<IDump> params = Dump_ByValues("NUM", Variant{102});
    for (const Case& c : cases) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from t_docs d order by d.ID");
        c.fill(builder->get_Filter());
        EXPECT_EQ(idsOf(builder.get(), params.get()), c.expected) << c.name;
    }
}

TEST_F(SQLBuilder, WhereSectionKeepsTheStatementsOwnCondition)
{
    // Without parentheses around the statement's own "or" the document 100 would come along.
    IPtr<IfxSQLBuilder> builder =
        GetSQLBuilderIntf("select d.ID from t_docs d where d.NUM = 100 or d.NUM = 101 order by 1");
    builder->get_Filter()->Add("[d].NAME", "=", "x' or '1'='1");
    EXPECT_EQ(idsOf(builder.get()), QList<int>{101});
    builder->get_Filter()->set_Logic(3);
    EXPECT_EQ(idsOf(builder.get()), QList<int>{100});
}

TEST_F(SQLBuilder, ChangesResetThePreparedState)
{
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from t_docs d");
    TfxSQLCondition* item = builder->get_Filter()->Add("[FACES f].NAME", "=", "plain");
    const QString first = generate(builder.get());
    EXPECT_EQ(generate(builder.get()), first);
    EXPECT_EQ(idsOf(first), QList<int>{108});
    item->set_FieldName("[LONELY n].NAME");
    EXPECT_EQ(messageOf([&] { generate(builder.get()); }), "Link info for object [LONELY] not found");
    item->set_FieldName("[d].NAME");
    item->set_Value("a -- b");
    EXPECT_EQ(idsOf(builder.get()), QList<int>{102});
    TfxSQLBuilder* object = static_cast<TfxSQLBuilder*>(builder.get());
    object->set_SourceSQL("select x.ID from t_docs x");
    EXPECT_EQ(messageOf([&] { generate(builder.get()); }), "RDB object for table [d] not found");
    item->set_FieldName("[x].NAME");
    EXPECT_EQ(idsOf(builder.get()), QList<int>{102});
}

TEST_F(SQLBuilder, RelationMacrosOfTheSource)
{
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from {rdb#T_DOCS} d");
    builder->get_Filter()->Add("[FACES f].NAME", "=", "plain");
    EXPECT_EQ(idsOf(generate(builder.get(), true)), QList<int>{108});
    const QString kept = generate(builder.get(), false);
    EXPECT_TRUE(kept.contains("{rdb#T_DOCS} d")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("left join FACES f")) << kept.toStdString();
}

TEST_F(SQLBuilder, LoadsConditionsFromXML)
{
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from t_docs d order by d.ID");
    TfxSQLFilter* filter = builder->get_Filter();
    filter->Load(xml(R"(<filter logic="OR">
        <condition field="ID" tablealias="d" key="ID"/>
        <condition field="[d].NAME" value="O'Brie_" operator="like"/>
        <condition field="NUM" tablealias="d" active="false" value="104"/>
        <conditions logic="not and"><condition field="d.NUM" value="102" operator="&lt;&gt;"/></conditions>
        <conditions><condition field="d.NUM" active="0"/></conditions>
      </filter>)")
                     .get());
    EXPECT_EQ(filter->get_Logic(), 2);
    ASSERT_EQ(filter->get_Count(), 3);
    EXPECT_EQ(filter->get_Item(0)->get_Value().ToString(), ":ID");
    EXPECT_FALSE(filter->get_Item(0)->get_FormatValue());
    IPtr<IDump> params = Dump_ByValues("ID", Variant{108});
    EXPECT_EQ(idsOf(builder.get(), params.get()), (QList<int>{100, 102, 108}));

    IPtr<IfxSQLBuilder> inactive = GetSQLBuilderIntf("select * from t_docs d");
    inactive->get_Filter()->Load(xml(R"(<filter active="false"><condition field="ID" value="1"/></filter>)").get());
    EXPECT_EQ(inactive->get_Filter()->get_Count(), 0);
}

// Saved filters are outside input: only column references and parameter names get into the SQL text.
TEST_F(SQLBuilder, RejectsFieldsAndKeysThatAreNotNames)
{
    const QStringList badFields = {
        "ID = 1 or 1",  "ID) or (1=1", "ID --", "ID /* x */", "ID; delete from T_DOCS", "[d x y].ID", "[d;x].ID",
        "[d].ID, NAME", "",
    };
    for (const QString& field : badFields) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from t_docs d");
        EXPECT_THROW(builder->get_Filter()->Load(
                         xml("<filter><condition field=\"" + field.toHtmlEscaped() + "\" value=\"1\"/></filter>").get()),
                     Exception)
            << field.toStdString();
    }
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select * from t_docs d");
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

TEST_F(SQLBuilder, ReportsBadConditionsAndLinks)
{
    struct Case {
        QString source;
        QString field;
        QString op;
        QString message;
    };
    const std::vector<Case> cases = {
        {"select * from t_docs d", "[d.NAME", "=", "Invalid condition syntax \"[d.NAME\".\rRecognize fieldname error."},
        {"select * from t_docs d", "[d].NAME", "~",
         "unknown operator: ~\r\r" + SBugSentence},
        {"select * from t_docs d", "[NOWHERE n].ID", "=", "RDB object for table [NOWHERE] not found"},
        {"select * from t_docs d", "[LONELY n].ID", "=", "Link info for object [LONELY] not found"},
        {"select * from t_docs d", "[rdb#MISSING m].ID", "=", "RDB: object \"MISSING\" not found"},
        {"select * from t_docs d, faces f", "[T_GOODS f].ID", "=", "Duplicate table alias: f"},
    };
    for (const Case& c : cases) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(c.source);
        builder->get_Filter()->Add(c.field, c.op, 1);
        EXPECT_EQ(messageOf([&] { generate(builder.get()); }), c.message) << c.field.toStdString();
    }
}

TEST_F(SQLBuilder, AccessConditions)
{
    // The user holds right 2; the quote in the mask must stay inside its literal.
    TfxAccessMaskPr::Init(QString(QChar(0x82)) + u'\'');
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from t_docs d order by d.ID");
    builder->get_Filter()->AddAccOk("d", "acc$browse");
    builder->get_Filter()->AddAccCond("FACES f", "acc$browse", 0);
    const QList<int> ids = idsOf(builder.get());
    TfxAccessMaskPr::Init(TfxAccessMaskPr::GetAdminMask());
    EXPECT_EQ(ids, QList<int>{101});  // 100 has the right, but its firm has it too
}

TEST_F(SQLBuilder, ScriptsReachConditionsByName)
{
    const TRTTIClass* cls = FindRTTIClass("TfxSQLBuilder");
    ASSERT_NE(cls, nullptr);
    Variant params = Variant{"select d.ID from t_docs d order by d.ID"};
    Variant created = cls->Binding()->CallMethod(nullptr, "TfxSQLBuilder", "CREATE", params);
    IPtr<IObjectRTTI> builder = created.ToIntf<IObjectRTTI>();
    ASSERT_TRUE(builder);
    IPtr<IObjectRTTI> filter = builder->GetProp(nullptr, "", "FILTER").ToIntf<IObjectRTTI>();
    Variant addParams = Variant{"[d].NUM", ">", 102};
    IPtr<IObjectRTTI> item = filter->CallMethod(nullptr, "", "ADD", addParams).ToIntf<IObjectRTTI>();
    item->SetProp(nullptr, "", "OPERATOR", "<");
    EXPECT_EQ(filter->GetProp(nullptr, "", "COUNT").ToInt(), 1);
    Variant index = Variant{0};
    EXPECT_EQ(filter->CallMethod(nullptr, "", "ITEMS.GET", index).ToIntf<IObjectRTTI>(), item);
    Variant none;
    EXPECT_EQ(idsOf(builder->CallMethod(nullptr, "", "GENERATESQL", none).ToString()), (QList<int>{100, 101}));
}

TEST_F(SQLBuilder, AddJoinAddsColumnsAndTheJoin)
{
    const QString sql = "select d.ID, d.NUM, d.NAME\rfrom t_docs d\rwhere d.ID < 102 order by d.ID";
    const QString joined = TfxSQLBuilder::AddJoin(sql, "left", "FACES", "f", {"NAME"}, "d", "FACE_ID");
    IPtr<IQuery> q = data.Get()->OpenQuery(joined, true);
    QStringList columns;
    for (int i = 0; i < q->get_FieldCount(); ++i)
        columns << q->get_FieldName(i);
    // The new columns stand where the link column stands among the object's attributes.
    EXPECT_EQ(columns, QStringList({"ID", "NUM", "FACE_ID", "F_NAME", "NAME"})) << joined.toStdString();
    QStringList firms;
    for (; !q->Eof(); q->Next())
        firms << q->GetValues("F_NAME").ToString();
    EXPECT_EQ(firms, QStringList({"O'Brien", "x' or '1'='1"}));
    EXPECT_THROW(TfxSQLBuilder::AddJoin(sql, "left", "FACES", "f", {"NAME"}, "zz", "FACE_ID"), Exception);
    EXPECT_EQ(messageOf([&] { TfxSQLBuilder::AddJoin(sql, "left", "NOPE", "f", {}, "d", "FACE_ID"); }),
              "RDB: object \"NOPE\" not found");
}

// Generated statements run on a real database; values typed by a user stay values.
TEST_F(SQLBuilder, RunsWithHostileValuesInTheDatabase)
{
    IPtr<IDataBase> db = data.Get();
    const QStringList& names = SNames;
    auto ids = [&](const std::function<void(TfxSQLFilter*)>& fill) {
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf("select d.ID from T_DOCS d order by d.ID");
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
                  f->Add("[T_GOODS g].NAME", "=", "Gear");
                  f->Add("[DOCLINES l].QNT", ">", 5);
              }),
              QList<int>{100});
    EXPECT_EQ(ids([](TfxSQLFilter* f) {
                  TfxSQLCondition* g = f->AddGroup(2);
                  g->Add("[T_GOODS g].NAME", "=", "Bolt");
                  g->Add("[d].NAME", "=", "plain");
              }),
              (QList<int>{101, 108}));
    EXPECT_EQ(ids([](TfxSQLFilter* f) {
                  f->set_Logic(3);
                  f->Add("[DOCLINES l].QNT", ">", 0);
              }),
              (QList<int>{102, 103, 104, 105, 106, 107, 108, 109, 110}));
}
