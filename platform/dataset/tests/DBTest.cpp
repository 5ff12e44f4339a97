#include "DB.h"
#include "DBClient.h"
#include "MemData.h"

#include <gtest/gtest.h>

namespace {

// A small table of document lines: the fixture most tests below start from.
class Lines : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.setObjectName("Lines");
        t.FieldDefs().Add("ID", ftInteger, 0, true);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("PRICE", ftFloat);
        t.FieldDefs().Add("D", ftDate);
        t.CreateDataSet();
        t.AppendRecord({1, "Хлеб", 25.5, EncodeDate(2026, 1, 5)});
        t.AppendRecord({2, "Молоко", 60.0, Null});
        t.AppendRecord({3, "Сыр", 480.0, EncodeDate(2026, 2, 1)});
        t.First();
    }
    TMemTable t;
};

TEST_F(Lines, NavigatesWithEofBofAndRecNo)
{
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Next();
    t.Next();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    EXPECT_FALSE(t.Eof());
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);  // stays on the last record
    t.Prior();
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.MoveBy(-5), -1);
    EXPECT_TRUE(t.Bof());
    t.Last();
    EXPECT_EQ(t.RecNo(), 3);
    t.SetRecNo(2);
    EXPECT_EQ(t.FieldByName("name")->AsString(), "Молоко");
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(Lines, BookmarksComeBackAndCompare)
{
    t.Next();
    const TBookmark b2 = t.Bookmark();
    t.Last();
    const TBookmark b3 = t.Bookmark();
    EXPECT_LT(t.CompareBookmarks(b2, b3), 0);
    t.GotoBookmark(b2);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 2);
    t.Delete();
    EXPECT_FALSE(t.BookmarkValid(b2));
    EXPECT_THROW(t.GotoBookmark(b2), EDatabaseError);
}

TEST_F(Lines, EventsFollowTheStateMachine)
{
    std::vector<std::string> seen;
    auto log = [&](const char* name) { return [&seen, name](TDataSet*) { seen.push_back(name); }; };
    t.BeforeEdit = log("BeforeEdit");
    t.AfterEdit = log("AfterEdit");
    t.BeforePost = log("BeforePost");
    t.AfterPost = log("AfterPost");
    t.BeforeInsert = log("BeforeInsert");
    t.OnNewRecord = [&](TDataSet* ds) {
        seen.push_back("OnNewRecord");
        ds->FieldByName("PRICE")->SetValue(1);
    };
    t.AfterInsert = log("AfterInsert");
    t.BeforeCancel = log("BeforeCancel");
    t.AfterCancel = log("AfterCancel");
    t.BeforeDelete = log("BeforeDelete");
    t.AfterDelete = log("AfterDelete");

    t.Edit();
    EXPECT_EQ(t.State(), dsEdit);
    t.FieldByName("PRICE")->SetValue(26);
    EXPECT_TRUE(t.Modified());
    t.Post();
    EXPECT_EQ(t.State(), dsBrowse);
    t.Insert();
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_FALSE(t.Modified());  // OnNewRecord's defaults do not count as a change
    EXPECT_EQ(t.FieldByName("PRICE")->AsFloat(), 1);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 1);  // back where the insert started
    t.Delete();
    EXPECT_EQ(seen, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeInsert",
                                              "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel",
                                              "BeforeDelete", "AfterDelete"}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 2);
}

TEST_F(Lines, ScrollEventsFireOncePerMove)
{
    int before = 0, after = 0;
    t.BeforeScroll = [&](TDataSet*) { ++before; };
    t.AfterScroll = [&](TDataSet*) { ++after; };
    t.Next();
    t.Last();
    t.Locate("ID", 1);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    t.Locate("ID", 99);
    EXPECT_EQ(after, 3);
}

TEST_F(Lines, InsertPutsTheRowBeforeTheCurrentAndAppendAtTheEnd)
{
    t.Next();
    t.InsertRecord({10, "Чай"});
    EXPECT_EQ(t.RecNo(), 2);
    t.AppendRecord({11, "Кофе"});
    EXPECT_EQ(t.RecNo(), 5);
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next())
        ids.push_back(t.FieldByName("ID")->AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 10, 2, 3, 11}));
}

TEST_F(Lines, UnknownFieldNamesTheField)
{
    try {
        t.FieldByName("GOOD_ID");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Lines: Field 'GOOD_ID' not found");
    }
    EXPECT_EQ(t.FindField("GOOD_ID"), nullptr);
    EXPECT_EQ(t.FindField("name")->FieldName, "NAME");
}

struct BadValue {
    const char* field;
    Variant value;
    const char* message;
};

class BadValues : public Lines, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValues, AreRefusedAndTheEditSurvives)
{
    const BadValue& p = GetParam();
    t.Edit();
    t.FieldByName("NAME")->SetValue("Новый");
    try {
        t.FieldByName(p.field)->SetValue(p.value);
        FAIL() << "accepted " << p.field;
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(p.message));
    }
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Новый");
    t.Post();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Новый");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadValues,
    ::testing::Values(BadValue{"ID", "abc", "Lines: 'abc' is not a valid integer value for field 'ID'"},
                      BadValue{"PRICE", "12x", "Lines: '12x' is not a valid floating point value for field 'PRICE'"},
                      BadValue{"D", "32.13.2026", "Lines: '32.13.2026' is not a valid date and time value for field 'D'"},
                      BadValue{"ID", 5000000000LL,
                               "Lines: 5000000000 is not a valid value for field 'ID'. The allowed range is "
                               "-2147483648 to 2147483647"},
                      BadValue{"ID", true, "Lines: Type mismatch for field 'ID', expecting: Integer actual: Boolean"}),
    CaseNames(&BadValue::field));

TEST_F(Lines, PostWithRequiredFieldEmptyKeepsTheInsert)
{
    t.Append();
    t.FieldByName("NAME")->SetValue("Без кода");
    try {
        t.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Lines: Field 'ID' must have a value");
    }
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Без кода");
    t.FieldByName("ID")->SetValue(4);
    t.Post();
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(Lines, FailedPostKeepsTheEditAndTheErrorHandlerCanRetry)
{
    int calls = 0;
    t.BeforePost = [&](TDataSet*) {
        if (++calls == 1)
            throw EDatabaseError("занято");
    };
    t.Edit();
    t.FieldByName("PRICE")->SetValue(1.5);
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.FieldByName("PRICE")->AsFloat(), 1.5);
    t.Post();
    EXPECT_EQ(t.FieldByName("PRICE")->AsFloat(), 1.5);

    int failures = 0;
    t.IndexDefs.Add("PK", "ID", ixPrimary);
    t.OnPostError = [&](TDataSet* ds, EDatabaseError&, TDataAction& action) {
        ++failures;
        ds->FieldByName("ID")->SetValue(7);
        action = daRetry;
    };
    t.Append();
    t.FieldByName("ID")->SetValue(2);  // a duplicate key: the handler corrects it and retries
    t.Post();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 7);
}

TEST_F(Lines, FieldsOutsideEditAndReadOnlyFieldsRefuseValues)
{
    EXPECT_THROW(t.FieldByName("NAME")->SetValue("x"), EDatabaseError);
    t.FieldByName("NAME")->ReadOnly = true;
    t.Edit();
    EXPECT_THROW(t.FieldByName("NAME")->SetValue("x"), EDatabaseError);
    t.Cancel();
    t.ReadOnly = true;
    EXPECT_THROW(t.Edit(), EDatabaseError);
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(Lines, ValidateChangeAndTextHandlers)
{
    TField* price = t.FieldByName("PRICE");
    price->OnValidate = [](TField* f) {
        if (f->AsFloat() < 0)
            throw EDatabaseError("Цена не может быть отрицательной");
    };
    int changes = 0;
    price->OnChange = [&](TField*) { ++changes; };
    price->OnGetText = [](TField* f, QString& text, bool display) {
        text = display ? QStringLiteral("%1 р.").arg(f->AsFloat()) : f->AsString();
    };
    t.Edit();
    EXPECT_THROW(price->SetValue(-1), EDatabaseError);
    EXPECT_EQ(price->AsFloat(), 25.5);
    price->SetText("30,5");
    EXPECT_EQ(price->AsFloat(), 30.5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(price->DisplayText(), "30.5 р.");
    EXPECT_EQ(price->OldValue().ToDouble(), 25.5);
    EXPECT_EQ(price->NewValue().ToDouble(), 30.5);
    t.Post();
}

TEST(Fields, DisplayTextFollowsKindAndFormat)
{
    TMemTable t;
    t.FieldDefs().Add("F", ftFloat);
    t.FieldDefs().Add("B", ftBoolean);
    t.FieldDefs().Add("D", ftDate);
    t.FieldDefs().Add("M", ftBCD);
    t.CreateDataSet();
    t.AppendRecord({1234.5, true, EncodeDate(2026, 3, 8), Currency::FromDouble(10.25)});
    t.FieldByName("F")->DisplayFormat = "#,##0.00";
    EXPECT_EQ(t.FieldByName("F")->DisplayText(), QString("1") + QChar(0xA0) + "234,50");
    EXPECT_EQ(t.FieldByName("B")->DisplayText(), "True");
    EXPECT_EQ(t.FieldByName("D")->DisplayText(), "08.03.2026");
    EXPECT_EQ(t.FieldByName("M")->Value().VarType(), varCurrency);
    EXPECT_EQ(t.FieldByName("M")->DisplayText(), "10,25");
    EXPECT_EQ(t.FieldByName("F")->Alignment, taRightJustify);
    t.Edit();
    t.FieldByName("B")->SetAsString("нет");
    t.FieldByName("F")->SetAsString("");
    EXPECT_TRUE(t.FieldByName("F")->IsNull());
    EXPECT_FALSE(t.FieldByName("B")->AsBoolean());
    t.Post();
}

// A numeric value shown through a display picture rounds its decimal ties half away from zero, as every number text
// of the system does.
TEST(Fields, DisplayPicturesRoundTiesAwayFromZero)
{
    TMemTable t;
    t.FieldDefs().Add("M", ftBCD);
    t.FieldDefs().Add("F", ftFloat);
    t.CreateDataSet();
    t.AppendRecord({Currency::FromScaled(101250), -2.5});
    t.AppendRecord({Currency::FromScaled(-1250), 0.125});
    struct Case {
        const char* picture;
        const char* m1;
        const char* f1;
        const char* m2;
        const char* f2;
    };
    const Case cases[] = {
        {"0.00", "10,13", "-2,50", "-0,13", "0,13"},
        {"0", "10", "-3", "0", "0"},
        {"#,##0.0#", "10,13", "-2,5", "-0,13", "0,13"},
        {"%.2f", "10,13", "-2,50", "-0,13", "0,13"},
    };
    for (const Case& c : cases) {
        t.FieldByName("M")->DisplayFormat = c.picture;
        t.FieldByName("F")->DisplayFormat = c.picture;
        t.First();
        EXPECT_EQ(t.FieldByName("M")->DisplayText(), c.m1) << c.picture;
        EXPECT_EQ(t.FieldByName("F")->DisplayText(), c.f1) << c.picture;
        t.Next();
        EXPECT_EQ(t.FieldByName("M")->DisplayText(), c.m2) << c.picture;
        EXPECT_EQ(t.FieldByName("F")->DisplayText(), c.f2) << c.picture;
    }
}

TEST(Fields, CalculatedAndLookupFields)
{
    TMemTable goods;
    goods.FieldDefs().Add("ID", ftInteger);
    goods.FieldDefs().Add("NAME", ftString, 40);
    goods.CreateDataSet();
    goods.AppendRecord({5, "Гвозди"});
    goods.AppendRecord({6, "Шурупы"});

    TMemTable lines;
    lines.FieldDefs().Add("GOOD_ID", ftInteger);
    lines.FieldDefs().Add("QUANT", ftFloat);
    lines.FieldDefs().Add("PRICE", ftFloat);
    for (const TFieldDef& d : lines.FieldDefs())
        d.CreateField(&lines);
    auto* sum = new TFloatField;
    sum->FieldName = "SUMMA";
    sum->FieldKind = fkCalculated;
    sum->SetDataSet(&lines);
    auto* name = new TStringField(40);
    name->FieldName = "GOOD_NAME";
    name->FieldKind = fkLookup;
    name->LookupDataSet = &goods;
    name->KeyFields = "GOOD_ID";
    name->LookupKeyFields = "ID";
    name->LookupResultField = "NAME";
    name->SetDataSet(&lines);
    lines.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("SUMMA")->SetValue(ds->FieldByName("QUANT")->AsFloat() * ds->FieldByName("PRICE")->AsFloat());
    };
    lines.CreateDataSet();
    lines.AppendRecord({6, 3, 2.5});
    EXPECT_EQ(lines.FieldByName("SUMMA")->AsFloat(), 7.5);
    EXPECT_EQ(lines.FieldByName("GOOD_NAME")->AsString(), "Шурупы");
    lines.Edit();
    lines.FieldByName("GOOD_ID")->SetValue(5);
    lines.FieldByName("QUANT")->SetValue(4);
    EXPECT_EQ(lines.FieldByName("SUMMA")->AsFloat(), 10);  // recalculated while editing
    EXPECT_EQ(lines.FieldByName("GOOD_NAME")->AsString(), "Гвозди");
    EXPECT_THROW(lines.FieldByName("SUMMA")->SetValue(1), EDatabaseError) << "calculated fields are set in OnCalcFields";
    lines.Post();
    EXPECT_EQ(lines.Locate("GOOD_NAME", "Гвозди"), true);
}

TEST(Params, ByNameTypeAndValues)
{
    TParams params;
    params.ParseSQL("select * from DOCS where ID = :ID and NAME = ':NOPE' and D::date > :From_D", true);
    ASSERT_EQ(params.Count(), 2);
    params.ParamByName("id").SetValue(5);
    EXPECT_EQ(params[0].DataType, ftInteger);
    EXPECT_TRUE(params[0].Bound);
    EXPECT_FALSE(params.ParamByName("FROM_D").Bound);
    params.SetParamValues("ID;FROM_D", VarArrayOf({7, "x"}));
    EXPECT_EQ(params.ParamValues("ID").ToInt(), 7);
    try {
        params.ParamByName("X");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Parameter 'X' not found");
    }
    TParams copy;
    copy.CreateParam(ftUnknown, "id", ptInput);
    copy.CreateParam(ftUnknown, "NEW", ptInput);
    copy.AssignValues(params);
    EXPECT_EQ(copy[0].Value().ToInt(), 7);
    EXPECT_TRUE(copy[1].IsNull());
}

// A data link that records what it is told, as a grid would see it.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> events;

protected:
    void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    void DataSetChanged() override { events.push_back("changed"); }
    void RecordChanged(TField* f) override { events.push_back(f ? "field " + f->FieldName.toStdString() : "record"); }
    void UpdateData() override { events.push_back("update"); }
};

TEST_F(Lines, DataLinksHearStateAndChangesButNotWhileControlsAreDisabled)
{
    TDataSource source(&t);
    RecordingLink link;
    link.SetDataSource(&source);
    int dataChanges = 0;
    source.OnDataChange = [&](TDataSource*, TField*) { ++dataChanges; };
    EXPECT_EQ(link.events, std::vector<std::string>{"active"});
    link.events.clear();
    t.Edit();
    t.FieldByName("NAME")->SetValue("x");
    t.Post();
    EXPECT_EQ(link.events, (std::vector<std::string>{"editing", "record", "field NAME", "update", "browsing",
                                                     "changed"}));
    link.events.clear();
    t.DisableControls();
    t.Next();
    t.Next();
    EXPECT_TRUE(link.events.empty());
    t.EnableControls();
    EXPECT_EQ(link.events, std::vector<std::string>{"changed"});
    EXPECT_GT(dataChanges, 0);
    t.Close();
    EXPECT_EQ(link.events.back(), "inactive");
}

TEST_F(Lines, AFieldLinkShowsAndWritesOneField)
{
    TDataSource source(&t);
    TFieldDataLink link;
    QString shown, typed;
    link.OnDataChange = [&] { shown = link.Field() ? link.Field()->DisplayText() : QString(); };
    link.OnUpdateData = [&] { link.Field()->SetText(typed); };
    link.SetFieldName("NAME");
    link.SetDataSource(&source);
    EXPECT_EQ(shown, "Хлеб");
    t.Next();
    EXPECT_EQ(shown, "Молоко");
    EXPECT_TRUE(link.Edit());
    typed = "Кефир";
    link.Modified();
    t.Post();  // the control's text reaches the field before the record is written
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Кефир");
    EXPECT_EQ(shown, "Кефир");
    t.Edit();
    typed = "не записано";
    t.Post();  // not modified: the control is not asked
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Кефир");
    EXPECT_THROW(link.SetFieldName("NOPE"), EDatabaseError);
    EXPECT_EQ(link.FieldName(), "NAME");
    EXPECT_EQ(link.Field(), t.FieldByName("NAME"));
}

TEST(DataSource, RefusesCircularMasterLinks)
{
    TMemTable a, b;
    TDataSource sa(&a), sb(&b);
    a.FieldDefs().Add("ID", ftInteger);
    b.FieldDefs().Add("ID", ftInteger);
    b.SetMasterSource(&sa);
    EXPECT_THROW(a.SetMasterSource(&sb), EDatabaseError);
    EXPECT_EQ(a.MasterSource(), nullptr);
}

// ---- data sets, fields and sources as components

TEST(DataSetComponents, AreMadeByNameAndTakePublishedValuesAndEventsByName)
{
    QObject owner;
    auto* cds = qobject_cast<TClientDataSet*>(CreateComponent("TClientDataSet", &owner));
    ASSERT_NE(cds, nullptr);
    SetComponentName(cds, "cdsLines");
    auto* id = qobject_cast<TIntegerField*>(CreateComponent("TIntegerField", &owner));
    auto* src = qobject_cast<TDataSource*>(CreateComponent("TDataSource", &owner));
    ASSERT_NE(id, nullptr);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(FindComponent(&owner, "CDSLINES"), cds);

    SetStrProp(id, "FieldName", "ID");
    SetEnumProp(id, "Alignment", "taCenter");
    EXPECT_EQ(id->Alignment, taCenter);
    EXPECT_EQ(GetEnumProp(id, "FieldKind"), "fkData");
    SetObjectProp(src, "DataSet", cds);
    EXPECT_EQ(src->DataSet(), cds);
    SetStrProp(cds, "IndexFieldNames", "ID");
    EXPECT_EQ(cds->IndexFieldNames(), "ID");
    EXPECT_THROW(SetStrProp(cds, "Nope", "x"), EPropertyError);

    // An event given by name calls the callable set in code, and reads back as assigned.
    int opened = 0;
    SetPropValue(cds, "AfterOpen", QVariant::fromValue(TDataSetNotifyEvent([&](TDataSet*) { ++opened; })));
    EXPECT_TRUE(MethodOf(GetPropValue(cds, "AfterOpen")).Assigned());

    // A declared field is the data set's own: no default fields come on opening.
    ASSERT_TRUE(id->SetParentComponent(cds));
    EXPECT_EQ(id->GetParentComponent(), cds);
    cds->FieldDefs().Add("ID", ftInteger);
    cds->FieldDefs().Add("NAME", ftString, 20);
    cds->CreateDataSet();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cds->FieldCount(), 1);
    cds->AppendRecord({7});
    EXPECT_EQ(id->AsInteger(), 7);
    cds->Close();
}

TEST(DataSetComponents, AFieldGoesWithWhicheverOfItsOwnerAndItsDataSetGoesFirst)
{
    // The owner first: the field leaves the data set's list.
    TMemTable table;
    {
        QObject owner;
        auto* f = qobject_cast<TField*>(CreateComponent("TStringField", &owner));
        f->FieldName = "NAME";
        f->SetDataSet(&table);
        EXPECT_EQ(table.FieldCount(), 1);
    }
    EXPECT_EQ(table.FieldCount(), 0);

    // The data set first: the owner's list forgets the field (the sanitizer sees a double free).
    QObject owner;
    auto* t = new TMemTable;
    auto* f = qobject_cast<TField*>(CreateComponent("TStringField", &owner));
    f->SetDataSet(t);
    EXPECT_EQ(ComponentCount(&owner), 1);
    delete t;
    EXPECT_EQ(ComponentCount(&owner), 0);
}

TEST(DataSetComponents, AnOpenAskedForWhileLoadingWaitsForLoaded)
{
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    SetLoading(&t, true);
    SetPropValue(&t, "Active", true);
    EXPECT_FALSE(t.Active());
    SetLoading(&t, false);
    t.Loaded();
    EXPECT_TRUE(t.Active());
}

}  // namespace
