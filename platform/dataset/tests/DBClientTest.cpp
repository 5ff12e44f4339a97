#include "DBClient.h"

#include <gtest/gtest.h>

namespace {

// A provider over rows kept in memory: it records what the client data set asks of it, and refuses a write when
// told to, like a database refusing a constraint.
struct TableProvider : TDataProvider {
    struct Cursor : TRowCursor {
        TableProvider* owner;
        size_t next = 0;
        explicit Cursor(TableProvider* o) : owner(o) {}
        void GetFieldDefs(TFieldDefs& defs) override
        {
            defs.Add("ID", ftInteger, 0, true);
            defs.Add("NAME", ftString, 30);
            defs.Add("QTY", ftFloat);
        }
        bool Fetch(std::vector<Variant>& row) override
        {
            if (next >= owner->rows.size())
                return false;
            row = owner->rows[next++];
            ++owner->fetched;
            return true;
        }
    };

    std::vector<std::vector<Variant>> rows;
    int fetched = 0;
    QString lastCommand;
    std::vector<QString> applied;  // "I 4 name", "M 1 NAME old->new", "D 2"
    std::vector<QString> pending;
    QString failOn;  // a change whose text starts with it is refused
    bool committed = false, rolledBack = false;

    std::unique_ptr<TRowCursor> Open(const QString& commandText, const TParams& params) override
    {
        lastCommand = commandText + " " + params.ParamValues("DOC").ToString();
        return std::make_unique<Cursor>(this);
    }
    void BeginApply() override { pending.clear(); }
    void ApplyRecord(TUpdateKind kind, TClientDataSet& delta) override
    {
        QString text;
        TField* id = delta.FieldByName("ID");
        if (kind == ukInsert) {
            text = QStringLiteral("I %1 %2").arg(id->NewValue().ToInt()).arg(delta.FieldByName("NAME")->AsString());
        } else if (kind == ukDelete) {
            text = QStringLiteral("D %1").arg(id->OldValue().ToInt());
        } else {
            text = QStringLiteral("M %1").arg(id->OldValue().ToInt());
            for (TField* f : delta.Fields())
                if (!f->NewValue().IsEmpty())
                    text += QStringLiteral(" %1 %2->%3")
                                .arg(f->FieldName, VarToStr(f->OldValue()), VarToStr(f->NewValue()));
        }
        if (!failOn.isEmpty() && text.startsWith(failOn))
            throw EDatabaseError("violation of FOREIGN KEY constraint");
        pending.push_back(text);
    }
    void EndApply(bool commit) override
    {
        if (commit) {
            applied.insert(applied.end(), pending.begin(), pending.end());
            committed = true;
        } else {
            rolledBack = true;
        }
        pending.clear();
    }
};

class Client : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = std::make_shared<TableProvider>();
        for (int i = 1; i <= 10; ++i)
            provider->rows.push_back({i, QStringLiteral("Строка %1").arg(i), i * 1.5});
        cds.setObjectName("Lines");
        cds.Provider = provider;
        cds.CommandText = "select * from LINES where DOC_ID = :DOC";
        cds.Params().CreateParam(ftInteger, "DOC", ptInput).SetValue(42);
    }
    std::shared_ptr<TableProvider> provider;
    TClientDataSet cds;
};

TEST_F(Client, FetchesInPacketsAsTheCursorMoves)
{
    cds.PacketRecords = 3;
    int complete = 0;
    cds.OnFetchComplete = [&](TDataSet*) { ++complete; };
    cds.Open();
    EXPECT_EQ(provider->lastCommand, "select * from LINES where DOC_ID = :DOC 42");
    EXPECT_EQ(provider->fetched, 3);
    EXPECT_EQ(cds.RecordCount(), 3);
    cds.MoveBy(3);
    EXPECT_EQ(provider->fetched, 6);
    EXPECT_EQ(cds.FieldByName("ID")->AsInteger(), 4);
    cds.Last();
    EXPECT_EQ(provider->fetched, 10);
    EXPECT_TRUE(cds.IsFetchComplete());
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(cds.ChangeCount(), 0) << "fetched rows are not changes";
    EXPECT_EQ(cds.FieldByName("ID")->Required, true);
}

TEST_F(Client, WithoutFetchOnDemandOnlyExplicitPackets)
{
    cds.PacketRecords = 4;
    cds.FetchOnDemand = false;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 0);
    EXPECT_EQ(cds.GetNextPacket(), 4);
    cds.Last();
    EXPECT_EQ(cds.RecordCount(), 4);
    cds.FetchAll();
    EXPECT_EQ(cds.RecordCount(), 10);
}

TEST_F(Client, LocateAndIndexSeeRowsNotYetFetched)
{
    cds.PacketRecords = 2;
    cds.Open();
    EXPECT_TRUE(cds.Locate("NAME", "Строка 9"));
    EXPECT_EQ(cds.FieldByName("ID")->AsInteger(), 9);
    cds.Close();
    cds.Open();
    cds.SetIndexFieldNames("QTY:D");
    EXPECT_EQ(cds.FieldByName("ID")->AsInteger(), 1) << "the current row stays current";
    cds.First();
    EXPECT_EQ(cds.FieldByName("ID")->AsInteger(), 10);
}

TEST_F(Client, OpenWithoutProviderOrDefinitionsFails)
{
    TClientDataSet bare;
    EXPECT_THROW(bare.Open(), EDatabaseError);
    EXPECT_FALSE(bare.Active());
}

TEST_F(Client, DeltaListsChangesInOrderWithOldAndNewValues)
{
    cds.Open();
    cds.Locate("ID", 2);
    cds.Edit();
    cds.FieldByName("QTY")->SetValue(100);
    cds.Post();
    cds.Edit();
    cds.FieldByName("QTY")->SetValue(200);  // a second edit of the same row: still one change
    cds.Post();
    cds.AppendRecord({11, "Новая", 1});
    cds.Locate("ID", 5);
    cds.Delete();
    cds.AppendRecord({12, "Передумали"});
    cds.Delete();  // inserted and deleted: nothing to send

    auto delta = cds.Delta();
    std::vector<std::pair<TUpdateStatus, int>> rows;
    for (delta->First(); !delta->Eof(); delta->Next())
        rows.emplace_back(delta->UpdateStatus(), delta->FieldByName("ID")->AsInteger());
    EXPECT_EQ(rows, (std::vector<std::pair<TUpdateStatus, int>>{
                        {usUnmodified, 2}, {usModified, 2}, {usInserted, 11}, {usDeleted, 5}}));
    delta->SetRecNo(2);
    EXPECT_EQ(delta->FieldByName("QTY")->OldValue().ToDouble(), 3.0);
    EXPECT_EQ(delta->FieldByName("QTY")->NewValue().ToDouble(), 200.0);
    EXPECT_TRUE(delta->FieldByName("NAME")->NewValue().IsEmpty()) << "unchanged fields are Unassigned";
}

TEST_F(Client, ApplyUpdatesSendsEachChangeAndMergesThem)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("NAME")->SetValue("Первая");
    cds.Post();
    cds.AppendRecord({11, "Новая"});
    cds.Locate("ID", 3);
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(provider->applied,
              (std::vector<QString>{"M 1 NAME Строка 1->Первая", "I 11 Новая", "D 3"}));
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.RecordCount(), 10);
    EXPECT_EQ(cds.ApplyUpdates(0), 0) << "nothing left to send";
    EXPECT_EQ(provider->applied.size(), 3u);
}

TEST_F(Client, FailedApplyRollsBackAndKeepsEveryChange)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("NAME")->SetValue("Первая");
    cds.Post();
    cds.Locate("ID", 3);
    cds.Delete();
    provider->failOn = "D 3";
    try {
        cds.ApplyUpdates(0);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Lines: violation of FOREIGN KEY constraint");
    }
    EXPECT_TRUE(provider->rolledBack);
    EXPECT_TRUE(provider->applied.empty());
    EXPECT_EQ(cds.ChangeCount(), 2);
    cds.First();
    EXPECT_EQ(cds.FieldByName("NAME")->AsString(), "Первая");
    EXPECT_EQ(cds.UpdateStatus(), usModified);
}

TEST_F(Client, ReconcileDecidesPerRecord)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("NAME")->SetValue("Первая");
    cds.Post();
    cds.Locate("ID", 3);
    cds.Delete();
    cds.Locate("ID", 4);
    cds.Delete();
    provider->failOn = "D";
    std::vector<TUpdateKind> kinds;
    cds.OnReconcileError = [&](TClientDataSet*, Exception& e, TUpdateKind kind, TReconcileAction& action) {
        kinds.push_back(kind);
        action = kinds.size() == 1 ? raCancel : raSkip;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(kinds, (std::vector<TUpdateKind>{ukDelete, ukDelete}));
    EXPECT_EQ(provider->applied, std::vector<QString>{"M 1 NAME Строка 1->Первая"});
    EXPECT_EQ(cds.ChangeCount(), 1) << "the skipped delete waits for the next apply";
    EXPECT_TRUE(cds.Locate("ID", 3)) << "the cancelled delete is undone";
    EXPECT_FALSE(cds.Locate("ID", 4));
}

TEST_F(Client, BeforeUpdateRecordCanApplyInsteadOfTheProvider)
{
    cds.Open();
    cds.AppendRecord({20, "Сам"});
    int handled = 0;
    cds.BeforeUpdateRecord = [&](TClientDataSet*, TClientDataSet& delta, TUpdateKind kind, bool& applied) {
        EXPECT_EQ(kind, ukInsert);
        EXPECT_EQ(delta.FieldByName("ID")->AsInteger(), 20);
        ++handled;
        applied = true;
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(provider->applied.empty());
    EXPECT_EQ(cds.ChangeCount(), 0);
}

TEST_F(Client, RefreshReadsTheRowsAgainButNotOverPendingChanges)
{
    cds.Open();
    cds.SetRecNo(4);
    provider->rows[3][1] = "Изменена в базе";
    provider->rows.pop_back();
    cds.Refresh();
    EXPECT_EQ(cds.RecordCount(), 9);
    EXPECT_EQ(cds.RecNo(), 4);
    EXPECT_EQ(cds.FieldByName("NAME")->AsString(), "Изменена в базе");
    cds.Edit();
    cds.FieldByName("QTY")->SetValue(1);
    cds.Post();
    EXPECT_THROW(cds.Refresh(), EDatabaseError);
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(cds.FieldByName("QTY")->AsFloat(), 1);
}

TEST_F(Client, ReconcileCanCorrectTheValuesAndRetry)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("QTY")->SetValue(-5);
    cds.Post();
    provider->failOn = "M 1 QTY 1,5->-5";  // the database refuses a negative quantity
    int attempts = 0;
    cds.OnReconcileError = [&](TClientDataSet*, Exception&, TUpdateKind, TReconcileAction& action) {
        action = raCorrect;
    };
    cds.BeforeUpdateRecord = [&](TClientDataSet*, TClientDataSet& delta, TUpdateKind, bool&) {
        if (++attempts == 2) {  // the retry after the refusal carries corrected values
            delta.Edit();
            delta.FieldByName("NAME")->SetValue("Исправлено");
            delta.FieldByName("QTY")->SetValue(0);
            delta.Post();
        }
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(provider->applied, std::vector<QString>{"M 1 NAME Строка 1->Исправлено QTY 1,5->0"});
    EXPECT_EQ(cds.ChangeCount(), 0);
}

}  // namespace

// The delta carries every kind of stored value across unchanged: nulls, empty and long texts, memos, dates, money.
TEST(ClientDelta, CopiesEveryColumnKindAsStored)
{
    TClientDataSet cds;
    cds.FieldDefs().Add("ID", ftInteger);
    cds.FieldDefs().Add("SMALL", ftSmallint);
    cds.FieldDefs().Add("BIG", ftLargeint);
    cds.FieldDefs().Add("FLAG", ftBoolean);
    cds.FieldDefs().Add("DAY", ftDate);
    cds.FieldDefs().Add("AT", ftDateTime);
    cds.FieldDefs().Add("SUM", ftCurrency);
    cds.FieldDefs().Add("NAME", ftString, 100000);
    cds.FieldDefs().Add("NOTE", ftMemo);
    cds.CreateDataSet();
    const QString longText(70000, QChar(u'ж'));
    const std::vector<std::vector<Variant>> rows = {
        {1, 7, 5000000000LL, true, TDateTime(45000.0), TDateTime(45000.75), Currency::FromScaled(123456),
         QStringLiteral("Склад"), QStringLiteral("примечание")},
        {2, Null, Null, Null, Null, Null, Null, QString(), Null},
        {3, -1, -1LL, false, TDateTime(1.0), TDateTime(0.5), Currency::FromScaled(-1), longText, longText},
    };
    for (const auto& r : rows)
        cds.AppendRecord(r);
    cds.MergeChangeLog();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        cds.Edit();
        cds.FieldByName("SMALL")->SetValue(cds.FieldByName("ID")->AsInteger() == 2 ? Variant(9) : Variant(Null));
        cds.Post();
    }

    auto delta = cds.Delta();
    ASSERT_EQ(delta->RecordCount(), 6);
    for (size_t i = 0; i < rows.size(); ++i) {
        delta->SetRecNo(int(i) * 2 + 2);
        ASSERT_EQ(delta->UpdateStatus(), usModified);
        for (int c = 0; c < delta->Fields().Count(); ++c) {
            TField* f = delta->Fields()[c];
            const Variant old = f->OldValue();
            SCOPED_TRACE(f->FieldName.toStdString() + " of row " + std::to_string(i + 1));
            EXPECT_EQ(old.IsNull(), rows[i][size_t(c)].IsNull());
            if (f->FieldName == "SMALL") {
                EXPECT_EQ(VarToStr(f->NewValue()), i == 1 ? "9" : "");
                EXPECT_FALSE(f->NewValue().IsEmpty());
                continue;
            }
            if (!old.IsNull()) {
                const QString got = VarToStr(old), want = VarToStr(rows[i][size_t(c)]);
                EXPECT_TRUE(got == want) << got.left(40).toStdString() << " (" << got.size() << " chars), expected "
                                         << want.left(40).toStdString() << " (" << want.size() << " chars)";
            }
            EXPECT_TRUE(f->NewValue().IsEmpty()) << "unchanged";
            EXPECT_EQ(VarToStr(f->Value()), VarToStr(old));
        }
    }
}
