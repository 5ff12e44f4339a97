#include "FieldAnnotations.h"

#include "Components.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "DataTestUtil.h"
#include "FieldExtraProps.h"
#include "FxClientQuery.h"
#include "IBClient.h"
#include "MemData.h"
#include "RDBLib.h"
#include "SysClasses.h"
#include "TestDatabase.h"
#include "TestUtil.h"
#include "XData.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// The application's attribute catalogue as the annotations see it.
const QString Catalogue = QStringLiteral(
    "<attributes>"
    "<attribute id=\"string\"><type>String</type><size>100</size></attribute>"
    "<attribute id=\"integer\"><type>Integer</type></attribute>"
    "<attribute id=\"float\"><type>Float</type></attribute>"
    "<attribute id=\"money\"><type>Currency</type><label>Сумма</label><width>12</width><visible>1</visible>"
    "<align>right</align></attribute>"
    "<attribute id=\"chk\"><type>Boolean</type><drawmode>CHK</drawmode><visible>true</visible></attribute>"
    "<attribute id=\"notype\"><label>Без типа</label></attribute>"
    "<attribute id=\"PRICE\"><type>Float</type><label>Цена</label><visible>1</visible></attribute>"
    "</attributes>");

// Dump entries as "key=value;key=value" in their order.
QString DumpText(IDump* dump)
{
    QStringList parts;
    for (int i = 0; i < dump->get_Count(); ++i)
        parts << dump->get_Name(i) + u'=' + VarToStr(dump->get_Value(i));
    return parts.join(u';');
}

class AnnotationTest : public ::testing::Test {
private:
    TestAppDataScope appData_{{.attributes = Catalogue}};
};

}  // namespace

// A holder of text handlers, as forms and data modules are.
class TextHandlers : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void FmtName(TField* Sender, QString& Text, bool DisplayText)
    {
        Text = u"<"_qs + Sender->AsString() + (DisplayText ? u">"_qs : u"]"_qs);
    }
};


// A data set placed on a form: a component with published SQL and connection name.
class ComponentTable : public TMemTable {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL MEMBER SQL)
    Q_PROPERTY(QString DatabaseName MEMBER DatabaseName)
public:
    QStringList SQL;
    QString DatabaseName;
};

// ---------------------------------------------------------------------------------------------------------------
// Annotation text

TEST(FieldAnnotations, ParseAttrParamsItems)
{
    struct Case {
        QString text;
        bool laterWins;
        QString expected;
    };
    const Case cases[] = {
        {u"@string z=300 w=40 l=\"Группа\" c+ v+"_qs, false, u"size=300;width=40;label=Группа;column=1;visible=1"_qs},
        {u"w40 c+ v-"_qs, false, u"width=40;column=1;visible=0"_qs},
        {u"money"_qs, false, QString()},  // a single word is the type
        {u"money c+"_qs, false, u"m=oney;column=1"_qs},
        {u";, l='a b',L=x/ a=c"_qs, false, u"label=a b;align=c"_qs},
        {u"l=a L=b"_qs, true, u"label=b"_qs},
        {u"x= j=\"\" q=\"a\" d=est k=calculated t=FmtName"_qs, false,
         u"x=;j=;q=a;drawmode=est;kind=calculated;gettext=FmtName"_qs},
        {u"calc=\"A*B\" calc_params=\"A;B\" lookupkeyfields=ID"_qs, false,
         u"calc=A*B;calc_params=A;B;lookupkeyfields=ID"_qs},
        {u"s+ f1 r-x e"_qs, false, u"sorted=1;filtered=1;required=-x;expected=1"_qs},
        {u"@a.b c+"_qs, false, u"column=1"_qs},
    };
    for (const Case& c : cases) {
        IPtr<IDump> params;
        EXPECT_EQ(ParseAttrParams(c.text, c.laterWins, params), !c.expected.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(DumpText(params.get()), c.expected) << c.text.toStdString();
    }
}

TEST(FieldAnnotations, ParseAttrParamsErrorsNameTheItem)
{
    const std::pair<QString, QString> cases[] = {
        {u"@string l=\"Группа w40"_qs, u"Незакрытая кавычка в аннотации: l=\"Группа w40"_qs},
        {u"=5"_qs, u"Неверный ключ в аннотации: =5"_qs},
        {u"\"x\"=1"_qs, u"Неверный ключ в аннотации: \"x\"=1"_qs},
        {u"w40 +"_qs, u"Неверный ключ в аннотации: +"_qs},
        {u"@a @c"_qs, u"Неверный ключ в аннотации: @c"_qs},
    };
    for (const auto& [text, message] : cases) {
        IPtr<IDump> params;
        EXPECT_EQ(messageOf([&] { ParseAttrParams(text, false, params); }), message) << text.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing and field construction on an in-memory data set

TEST_F(AnnotationTest, ParseRemovesAnnotationsAndPseudoFields)
{
    TMemTable table;
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(&table);
    EXPECT_EQ(dsPr->Parse(u"select g.NAME [@string l=Товар w40 c+ v+] from GOODS g"_qs, true),
              u"select\r  g.NAME\rfrom GOODS g"_qs);
    EXPECT_EQ(dsPr->Parse(u"select g.ID [@integer],\r .TOTAL [@float k=calculated],\r CALC.SUM2 [@float],\r"
                          " g.PRICE\rfrom GOODS g where g.ID > 0"_qs,
                          true),
              u"select\r  g.ID,\r  g.PRICE\rfrom GOODS g where g.ID > 0"_qs);
    ASSERT_EQ(dsPr->get_FieldCount(), 4);
    IPtr<IXItem> sum2 = dsPr->GetFieldItem(2);
    EXPECT_EQ(VarToStr(sum2->get_Attr(u"source"_qs)), u".SUM2"_qs);
    EXPECT_EQ(VarToStr(sum2->get_Attr(u"kind"_qs)), u"calculated"_qs);
    EXPECT_EQ(VarToStr(sum2->get_Attr(u"tablealias"_qs)), QString());
    IPtr<IXItem> price = dsPr->GetFieldItem(3);  // described by its result name in the catalogue
    EXPECT_EQ(VarToStr(price->get_Attr(u"attrname"_qs)), u"PRICE"_qs);
    EXPECT_EQ(VarToStr(price->get_Attr(u"label"_qs)), u"Цена"_qs);
    // Without a SELECT keyword the new list alone.
    EXPECT_EQ(dsPr->Parse(u"g.NAME [@string], .X [@integer]"_qs, true), u"  g.NAME"_qs);
    // Not strict: a field without description keeps its annotation's keys, unknown ones included.
    dsPr->Parse(u"select g.NAME [money c+] from GOODS g"_qs, false);
    IPtr<IXItem> name = dsPr->GetFieldItem(0);
    EXPECT_EQ(VarToStr(name->get_Attr(u"m"_qs)), u"oney"_qs);
    EXPECT_EQ(VarToStr(name->get_Attr(u"column"_qs)), u"1"_qs);
}

namespace {
class TraceSink : public Implements<TInterfacedObject, IfxSysMonitor> {
public:
    QStringList Lines;
    void TraceStart(const QString& category, const QString& operation, const QString& text, const QString&,
                    int& traceID) override
    {
        Lines << category + u'/' + operation + u'/' + text;
        traceID = 7;
    }
    void TraceNext(int traceID, const QString&, const QString& text) override
    {
        Lines << QString::number(traceID) + u'/' + text;
    }
};
}  // namespace

TEST_F(AnnotationTest, ParsingIsTraced)
{
    IPtr<TraceSink> sink(new TraceSink);
    TfxSysMonitor::RegIntf(sink.get());
    TMemTable table;
    GetDSPrIntf(&table)->Parse(u"select g.NAME [@string], .X [@integer] from GOODS g"_qs, true);
    TfxSysMonitor::RegIntf(nullptr);
    EXPECT_EQ(sink->Lines, (QStringList{u"sql/parse/select g.NAME [@string], .X [@integer] from GOODS g"_qs,
                                        u"7/fieldcount: 2"_qs}));
}

struct FieldCase {
    const char* entry;  // select-list entry with its annotation
    const char* name;
    TFieldType type;
    TFieldKind kind;
    int size;
    const char* label;
    int width;
    bool visible;
    int tag;
    TAlignment align;
    int drawMode;
};

TEST_F(AnnotationTest, AnnotationsBecomeFieldProperties)
{
    const FieldCase cases[] = {
        {"g.NAME [@string l=Товар w40 c+ v+]", "NAME", ftString, fkData, 100, "Товар", 40, true, 1, taLeftJustify, 0},
        {"g.NAME [@string z=300 w=40 l=\"Группа\" c+ v+]", "NAME", ftString, fkData, 300, "Группа", 40, true, 1,
         taLeftJustify, 0},
        {"g.QTY [@integer c- v-]", "QTY", ftInteger, fkData, 0, "QTY", 10, false, 0, taRightJustify, 0},
        {"g.SUMMA [money]", "SUMMA", ftCurrency, fkData, 0, "Сумма", 12, true, 0, taRightJustify, 0},
        {"g.SUMMA [@money a=c v-]", "SUMMA", ftCurrency, fkData, 0, "Сумма", 12, false, 0, taCenter, 0},
        {".TOTAL [@float k=calculated v+]", "TOTAL", ftFloat, fkCalculated, 0, "TOTAL", 10, true, 0, taRightJustify,
         0},
        {".TOTAL [@float]", "TOTAL", ftFloat, fkCalculated, 0, "TOTAL", 10, false, 0, taRightJustify, 0},
        {"g.ID [@integer]", "ID", ftInteger, fkData, 0, "ID", 10, false, 1, taRightJustify, 0},
        {"g.ID [@integer v+ c-]", "ID", ftInteger, fkData, 0, "ID", 10, true, 0, taRightJustify, 0},
        {"g.FLAG [@chk]", "FLAG", ftBoolean, fkData, 0, "FLAG", 5, true, 0, taCenter, 1},
        {"g.NOTE [@string d=est y=Memo s+ f+ r+ e+ al w25]", "NOTE", ftMemo, fkData, 100, "NOTE", 25, false,
         2 | 4 | 32 | 16, taLeftJustify, 2},
        {"g.NAME as TITLE [@string d=xx]", "TITLE", ftString, fkData, 100, "TITLE", 60, false, 0, taLeftJustify, -1},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.entry);
        TMemTable table;
        ConstructFields(&table, u"select "_qs + QString::fromUtf8(c.entry) + u" from GOODS g"_qs, {});
        ASSERT_EQ(table.FieldCount(), 1);
        TField* f = table.Fields()[0];
        EXPECT_EQ(f->FieldName, QString::fromUtf8(c.name));
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->FieldKind, c.kind);
        EXPECT_EQ(f->Size(), c.size);
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(f->DisplayWidth(), c.width);
        EXPECT_EQ(f->Visible, c.visible);
        EXPECT_EQ(f->Tag, c.tag);
        EXPECT_EQ(f->Alignment, c.align);
        TfxFieldExtraProps* props = nullptr;
        EXPECT_EQ(GetExtraProps(f, props) ? props->DrawMode : 0, c.drawMode);
    }
}

TEST_F(AnnotationTest, ExtraPropsLookupsAndOrigin)
{
    TMemTable table;
    ConstructFields(&table,
                    u"select g.PRICE_I [@float calc=\"PRICE*QUANT\" calc_params=\"PRICE;QUANT\"],\r"
                    " g.UNIT_ID [@integer keyfields=UNIT_ID lookupkeyfields=ID lookupresultfield=NAME k=lookup]\r"
                    "from GOODS g"_qs,
                    {});
    ASSERT_EQ(table.FieldCount(), 2);
    TField* price = table.Fields()[0];
    EXPECT_EQ(price->Origin, u"g.PRICE_I"_qs);
    TfxFieldExtraProps* props = nullptr;
    ASSERT_TRUE(GetExtraProps(price, props));
    EXPECT_EQ(props->CalcExpr, u"PRICE*QUANT"_qs);
    EXPECT_EQ(props->CalcParams, (QStringList{u"PRICE"_qs, u"QUANT"_qs}));
    TField* unit = table.Fields()[1];
    EXPECT_EQ(unit->FieldKind, fkLookup);
    EXPECT_EQ(unit->KeyFields, u"UNIT_ID"_qs);
    EXPECT_EQ(unit->LookupKeyFields, u"ID"_qs);
    EXPECT_EQ(unit->LookupResultField, u"NAME"_qs);
}

TEST_F(AnnotationTest, ErrorsNameTheFieldAndLeaveNothingBuilt)
{
    const std::pair<const char*, QString> cases[] = {
        {"g.X [y=Integer]", u"Неизвестный атрибут поля \"g.X [@X]\""_qs},
        {"g.NAME [money c+]", u"Неизвестный атрибут поля \"g.NAME [@NAME]\""_qs},
        {"(g.A + 1) [w=4]", u"Неизвестный атрибут поля \"(g.A + 1) [@]\""_qs},
        {"g.A [@notype]", u"Construct field: g.A\r\rНе указан тип поля \"g.A\""_qs},
        {"g.A [@integer y=Foo]", u"Construct field: g.A\r\rНеизвестный тип поля \"Foo\" для \"g.A\""_qs},
        {"g.A [@integer k=weird]", u"Construct field: g.A\r\rНеизвестный вид поля \"weird\" для \"g.A\""_qs},
        {"g.A [@integer w=abc]", u"Construct field: g.A\r\rНеверное значение в аннотации: width=abc"_qs},
        {"g.A [@integer z=1e]", u"Construct field: g.A\r\rНеверное значение в аннотации: size=1e"_qs},
        {"g.A [@integer t=NoSuchHandler]",
         u"Construct field: g.A\r\rНеизвестный обработчик вывода текста \"NoSuchHandler\" для поля \"g.A\""_qs},
        {"g.A [@string l=\"Группа]", u"g.A\rНезакрытая кавычка в аннотации: l=\"Группа],"_qs},
        {"g.A [@string \"w\"=4]", u"g.A\rНеверный ключ в аннотации: \"w\"=4"_qs},
    };
    for (const auto& [entry, message] : cases) {
        SCOPED_TRACE(entry);
        TfxClientDataSet table;
        // A good field before and after the bad one: none of them is built.
        QStringList sql = {u"select g.NAME [@string],"_qs, u"  "_qs + QString::fromUtf8(entry) + u","_qs,
                           u"  g.ID [@integer]"_qs, u"from GOODS g"_qs};
        const QStringList original = sql;
        EXPECT_EQ(messageOf([&] { ConstructFields(&table, &sql, {}); }), message);
        EXPECT_EQ(table.FieldCount(), 0);
        EXPECT_EQ(sql, original);
        EXPECT_EQ(table.XTag_GetData()->get_Count(), 0);  // no model kept for SQL that was not taken
    }
}

TEST_F(AnnotationTest, GetTextHandlersFoundByName)
{
    TextHandlers handlers;
    TMemTable table;
    ConstructFields(&table, u"select g.NAME [@string t=fmtname] from GOODS g"_qs, {&handlers});
    ASSERT_EQ(table.FieldCount(), 1);
    table.Open();
    table.AppendRecord({Variant(u"ab"_qs)});
    EXPECT_EQ(table.Fields()[0]->DisplayText(), u"<ab>"_qs);
    EXPECT_EQ(table.Fields()[0]->Text(), u"<ab]"_qs);
    table.Close();

    // Registered holders serve every data set; a destroyed holder leaves the list.
    {
        TextHandlers registered;
        RegisterEvents(&registered);
        RegisterEvents(&registered);
        TMemTable other;
        ConstructFields(&other, u"select g.NAME [@string t=FmtName] from GOODS g"_qs, {});
        ASSERT_EQ(other.FieldCount(), 1);
        EXPECT_TRUE(bool(other.Fields()[0]->OnGetText));
    }
    TMemTable third;
    EXPECT_EQ(messageOf([&] { ConstructFields(&third, u"select g.NAME [@string t=FmtName] from GOODS g"_qs, {}); }),
              u"Construct field: g.NAME\r\rНеизвестный обработчик вывода текста \"FmtName\" для поля \"g.NAME\""_qs);
}

TEST_F(AnnotationTest, ComponentDataSetOnAForm)
{
    TextHandlers form;
    auto* table = new ComponentTable;
    SetOwner(table, &form);  // the form frees it
    table->SQL = {u"select g.NAME [@string t=FmtName v+]"_qs, u"from GOODS g"_qs};
    table->DatabaseName = u"FORMDB"_qs;
    ConstructFields(table);
    EXPECT_EQ(table->SQL, (QStringList{u"select"_qs, u"  g.NAME"_qs, u"from GOODS g"_qs}));
    ASSERT_EQ(table->FieldCount(), 1);
    table->Open();
    table->AppendRecord({Variant(u"x"_qs)});
    EXPECT_EQ(table->Fields()[0]->DisplayText(), u"<x>"_qs);  // the handler of the form that owns the data set
    EXPECT_EQ(GetDSPrIntf(table)->get_DatabaseName(), u"FORMDB"_qs);
}

TEST_F(AnnotationTest, ExistingFieldsAreLeftAlone)
{
    TMemTable table;
    table.FieldDefs().Add(u"NAME"_qs, ftString, 10);
    table.Open();
    QStringList sql = {u"select g.NAME [@string l=X v+] from GOODS g"_qs};
    ConstructFields(&table, &sql, {});
    EXPECT_EQ(sql, QStringList{u"select g.NAME [@string l=X v+] from GOODS g"_qs});
    EXPECT_EQ(table.Fields()[0]->DisplayLabel(), u"NAME"_qs);
}

TEST_F(AnnotationTest, LookupStatementsOfJoinedTables)
{
    TMemTable table;
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(&table);
    dsPr->Parse(u"select g.NAME [@string], g.UNIT_ID [@integer], u.NAME as UNIT_NAME [@string],\r"
                " s.QTY [@float], .X [@integer]\r"
                "from GOODS g\r"
                "left join UNITS u on (u.ID = g.UNIT_ID)\r"
                "left join GET_STOCK(g.UNIT_ID, 1) s on s.GOODS_ID=g.ID"_qs,
                true);
    ASSERT_EQ(dsPr->get_TableCount(), 3);
    IPtr<IXItem> sql;
    EXPECT_FALSE(dsPr->GetTableItem(0)->FindItem(u"lookup.sql"_qs, sql));
    ASSERT_TRUE(dsPr->GetTableItem(1)->FindItem(u"lookup.sql"_qs, sql));
    EXPECT_EQ(VarToStr(sql->get_Value()), u"SELECT\ru.NAME as UNIT_NAME\rFROM\rUNITS u\rWHERE\ru.ID = :UNIT_ID"_qs);
    // The procedure's arguments become parameters when the condition does not name the field.
    ASSERT_TRUE(dsPr->GetTableItem(2)->FindItem(u"lookup.sql"_qs, sql));
    EXPECT_EQ(VarToStr(sql->get_Value()),
              u"SELECT\rs.QTY as QTY\rFROM\rGET_STOCK(:UNIT_ID, 1) s\rWHERE\rs.GOODS_ID=g.ID"_qs);

    EXPECT_EQ(messageOf([&] {
                  dsPr->Parse(u"select x.NAME [@string] from GOODS g left join UNITS u on u.ID = g.UNIT_ID"_qs,
                              true);
              }),
              u"Unknown table alias: x.NAME"_qs);
}

TEST_F(AnnotationTest, ColumnsOfTheRelationalDescription)
{
    // GOODS as the relational description knows it: NAME, ID and UNIT, a link to UNITS through UNIT_ID.
    RDBLib_Reset();
    struct ResetRDBLib {
        ~ResetRDBLib() { RDBLib_Reset(); }  // before the catalogue is given back
    } reset;
    TestXLibScope lib(u"<rdb><object name=\"GOODS\"><table>GOODS</table><attributes>"
                      "<attribute name=\"NAME\"><type>String</type><size>80</size><label>Наименование</label>"
                      "<visible>1</visible></attribute>"
                      "<attribute name=\"ID\"><type>Integer</type><column>1</column></attribute>"
                      "<attribute name=\"UNIT\"><type>String</type><size>20</size><visible>1</visible>"
                      "<link to=\"UNITS\" key=\"UNIT_ID\"/></attribute>"
                      "</attributes></object>"
                      "<object name=\"UNITS\"><table>UNITS</table><attributes><attribute name=\"ID\"/>"
                      "<attribute name=\"NAME\"/></attributes></object></rdb>"_qs,
                      u"goods.rdb.xml"_qs);

    TMemTable table;
    ConstructFields(&table,
                    u"select g.ID as GOODS_ID [@integer], g.NAME, g.NAME as TITLE [@string l=Название],\r"
                    " g.NAME as SHORT [@integer], g.UNIT_ID [@integer], g.UNIT, .COPY [GOODS.NAME], GOODS.NAME as FULL\r"
                    "from GOODS g, UNITS u"_qs,
                    {});
    ASSERT_EQ(table.FieldCount(), 8);
    EXPECT_EQ(table.FieldByName(u"FULL"_qs)->DisplayLabel(), u"Наименование"_qs);
    TField* id = table.FieldByName(u"GOODS_ID"_qs);  // an id under another name is no column
    EXPECT_EQ(id->Tag & 1, 0);
    TField* name = table.FieldByName(u"NAME"_qs);
    EXPECT_EQ(name->DataType(), ftString);
    EXPECT_EQ(name->Size(), 80);
    EXPECT_EQ(name->DisplayLabel(), u"Наименование"_qs);
    EXPECT_TRUE(name->Visible);
    // A type of the same data type is merged over the column, but the column keeps its size.
    TField* title = table.FieldByName(u"TITLE"_qs);
    EXPECT_EQ(title->Size(), 80);
    EXPECT_EQ(title->DisplayLabel(), u"Название"_qs);
    // Another data type is not merged: the column's stays.
    EXPECT_EQ(table.FieldByName(u"SHORT"_qs)->DataType(), ftString);
    TField* unit = table.FieldByName(u"UNIT"_qs);
    EXPECT_EQ(unit->FieldKind, fkLookup);
    EXPECT_EQ(unit->KeyFields, u"UNIT_ID"_qs);
    EXPECT_EQ(unit->LookupKeyFields, u"id"_qs);
    EXPECT_EQ(unit->LookupResultField, u"name"_qs);
    // Without a data module on the connection the lookup has no data set.
    EXPECT_EQ(unit->LookupDataSet, nullptr);
    TField* copy = table.FieldByName(u"COPY"_qs);
    EXPECT_EQ(copy->FieldKind, fkCalculated);
    EXPECT_EQ(copy->DisplayLabel(), u"Наименование"_qs);
}

TEST_F(AnnotationTest, DatabaseNameAndModelSharing)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(&query);
    EXPECT_EQ(messageOf([&] { dsPr->get_DB(); }), u"IfxDSPr.DB: Database name if not defined"_qs);
    query.SetDatabaseName(u"SOMEDB"_qs);
    EXPECT_EQ(dsPr->get_DatabaseName(), u"SOMEDB"_qs);
    dsPr->set_DatabaseName(u"OTHER"_qs);
    dsPr->Parse(u"select g.NAME [@string] from GOODS g"_qs, true);
    TMemTable table;
    IPtr<IfxDSPr> shared = dsPr->CreateForDataSet(&table);
    EXPECT_EQ(shared->get_DataSet(), &table);
    EXPECT_EQ(shared->get_DatabaseName(), u"OTHER"_qs);
    EXPECT_EQ(shared->get_SQLPrData().get(), dsPr->get_SQLPrData().get());
    // The model went into the query's attached item, where a new request finds it.
    EXPECT_EQ(GetDSPrIntf(&query)->get_FieldCount(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// A client query on an embedded database

namespace {

// The hook as the package's initialisation left it (other tests may replace it while they run).
const TDataSetProc installedCreateFieldsHook = DataSet_CreateFieldsProc;

SharedTestDatabase sharedDB(QStringLiteral("ANNTEST"), QStringLiteral("annotations.fdb"), [](IDataBase* db) {
    db->ExecSQL(u"create table AN_GOODS (ID integer not null primary key, NAME varchar(60), "
                "PRICE numeric(15,2), ACTIVE smallint)"_qs,
                nullptr);
    db->ExecSQL(u"insert into AN_GOODS values (1, 'Молоко', 50.5, 1)"_qs, nullptr);
    db->ExecSQL(u"insert into AN_GOODS values (2, 'Хлеб', 30, 0)"_qs, nullptr);
});
const QString& DBName = sharedDB.Name();

IPtr<IDataBase> TestDB() { return sharedDB.Get(); }

}  // namespace

TEST_F(AnnotationTest, ClientQueryBuiltFromAnnotatedSelect)
{
    TestDB();
    HookGuard<TDataSetProc> createFields(DataSet_CreateFieldsProc, installedCreateFieldsHook);
    TfxClientQuery query;
    query.SetDatabaseName(DBName);
    query.SetSQLText(u"select g.ID [@integer],\n"
                     "  g.NAME [@string z=60 l=\"Товар\" w=30 c+ v+],\n"
                     "  g.PRICE [money],\n"
                     "  .TOTAL [@float k=calculated l=Итого v+]\n"
                     "from AN_GOODS g\n"
                     "order by g.ID"_qs);
    query.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(u"TOTAL"_qs)->SetAsFloat(ds->FieldByName(u"PRICE"_qs)->AsFloat() * 2);
    };
    ConstructFields(&query);
    EXPECT_EQ(query.SQLText(), u"select\n  g.ID,\n  g.NAME,\n  g.PRICE\nfrom AN_GOODS g\norder by g.ID"_qs);
    ASSERT_EQ(query.FieldCount(), 4);
    query.Open();
    TField* name = query.FieldByName(u"NAME"_qs);
    EXPECT_EQ(name->DisplayLabel(), u"Товар"_qs);
    EXPECT_EQ(name->DisplayWidth(), 30);
    EXPECT_EQ(name->Tag, 1);
    EXPECT_FALSE(query.FieldByName(u"ID"_qs)->Visible);
    EXPECT_EQ(name->AsString(), u"Молоко"_qs);
    EXPECT_EQ(query.FieldByName(u"PRICE"_qs)->DisplayLabel(), u"Сумма"_qs);
    EXPECT_DOUBLE_EQ(query.FieldByName(u"TOTAL"_qs)->AsFloat(), 101.0);
    query.Next();
    EXPECT_EQ(name->AsString(), u"Хлеб"_qs);
    EXPECT_DOUBLE_EQ(query.FieldByName(u"TOTAL"_qs)->AsFloat(), 60.0);
    query.Close();

    // Without its fields the query opens with default ones; the create-fields hook applies the kept model to them.
    Data_ClearFields(&query);
    query.Open();
    ASSERT_EQ(query.FieldCount(), 4);
    EXPECT_EQ(query.FieldByName(u"NAME"_qs)->DisplayLabel(), u"Товар"_qs);
    EXPECT_EQ(query.FieldByName(u"TOTAL"_qs)->FieldKind, fkCalculated);
    EXPECT_DOUBLE_EQ(query.FieldByName(u"TOTAL"_qs)->AsFloat(), 101.0);
}

TEST_F(AnnotationTest, OpenQueryWithoutModelIsParsedOnRequest)
{
    TestDB();
    TfxClientQuery query;
    query.SetDatabaseName(DBName);
    query.SetSQLText(u"select g.ID, g.NAME as TITLE from AN_GOODS g"_qs);
    IPtr<IfxDSPr> closed = GetDSPrIntf(&query);
    EXPECT_EQ(closed->get_FieldCount(), 0);
    query.Open();
    IPtr<IfxDSPr> open = GetDSPrIntf(&query);
    ASSERT_EQ(open->get_FieldCount(), 2);
    EXPECT_EQ(VarToStr(open->GetFieldItem(1)->get_Attr(u"name"_qs)), u"TITLE"_qs);
    EXPECT_EQ(open->get_DB()->get_Name(), DBName);
}

TEST(FieldAnnotations, CreateFieldsHookIsInstalled)
{
    EXPECT_TRUE(bool(installedCreateFieldsHook));
}

#include "FieldAnnotationsTest.moc"
