// A data set written only against the record-buffer protocol (as a file table or a driver cursor would be), to check
// that navigation, filtering, editing, Locate, Lookup and row reading work for any descendant.
#include "DB.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class VectorDataSet : public TDataSet {
public:
    std::vector<std::vector<Variant>> rows;
    ~VectorDataSet() override { Close(); }

protected:
    struct Buf : TRecBuf {
        int index = -1;
        std::vector<Variant> values;
    };
    TRecordBuffer AllocRecordBuffer() override { return new Buf; }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override
    {
        const int n = int(rows.size());
        switch (mode) {
        case gmNext:
            if (cursor_ >= n - 1) {
                cursor_ = n;
                return grEOF;
            }
            ++cursor_;
            break;
        case gmPrior:
            if (cursor_ > n)
                cursor_ = n;
            if (cursor_ <= 0) {
                cursor_ = -1;
                return grBOF;
            }
            --cursor_;
            break;
        case gmCurrent:
            if (cursor_ < 0 || cursor_ >= n)
                return grError;
            break;
        }
        auto* b = static_cast<Buf*>(buffer);
        b->index = cursor_;
        b->values = rows[size_t(cursor_)];
        return grOK;
    }
    void InternalOpen() override { open_ = true; }
    void InternalClose() override { open_ = false; }
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override {}
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = int(rows.size()); }
    void InternalInitRecord(TRecordBuffer buffer) override
    {
        auto* b = static_cast<Buf*>(buffer);
        b->values.assign(size_t(FieldDefs().Count()), Variant(Null));
    }
    void InternalPost() override
    {
        auto* b = static_cast<Buf*>(CurrentBuffer());
        if (State() == dsInsert) {
            const int at = b->Flag == bfEOF ? int(rows.size()) : std::max(cursor_, 0);
            rows.insert(rows.begin() + at, b->values);
            cursor_ = at;
        } else {
            rows[size_t(b->index)] = b->values;
        }
    }
    void InternalDelete() override { rows.erase(rows.begin() + cursor_); }
    void InternalSetToRecord(TRecordBuffer buffer) override { cursor_ = static_cast<Buf*>(buffer)->index; }
    void InternalGotoBookmark(const TBookmark& bm) override
    {
        int index;
        std::memcpy(&index, bm.constData(), sizeof index);
        if (index < 0 || index >= int(rows.size()))
            DatabaseError("Bookmark not found", this);
        cursor_ = index;
    }
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override
    {
        const int index = static_cast<const Buf*>(buffer)->index;
        data = QByteArray(reinterpret_cast<const char*>(&index), sizeof index);
    }
    bool GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const override
    {
        const auto* b = static_cast<const Buf*>(buffer);
        const size_t i = size_t(field->FieldNo() - 1);
        if (i >= b->values.size())
            return false;
        value = b->values[i];
        return !value.IsEmptyOrNull();
    }
    void SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value) override
    {
        static_cast<Buf*>(buffer)->values[size_t(field->FieldNo() - 1)] = value;
    }
    int GetRecordCount() const override { return int(rows.size()); }
    int GetRecNo() const override { return cursor_ + 1; }

private:
    int cursor_ = -1;
    bool open_ = false;
};

class Protocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add("ID", ftInteger);
        ds.FieldDefs().Add("NAME", ftString, 20);
        for (int i = 1; i <= 6; ++i)
            ds.rows.push_back({i, QStringLiteral("n%1").arg(i)});
        ds.Open();
    }
    VectorDataSet ds;
};

TEST_F(Protocol, NavigatesAndFiltersThroughTheHandler)
{
    ds.SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 0; });
    ds.SetFiltered(true);
    std::vector<int> seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen.push_back(ds.FieldByName("ID")->AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));
    ds.Last();
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
}

TEST_F(Protocol, LocateLookupAndReadRowWalkTheRows)
{
    ds.Next();
    EXPECT_TRUE(ds.Locate("NAME", "N5", loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
    EXPECT_FALSE(ds.Locate("ID", 9));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(ds.Lookup("ID", 3, "NAME").ToString(), "n3");
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
    QString name;
    EXPECT_TRUE(ds.ReadRow(1, [&] { name = ds.FieldByName("NAME")->AsString(); }));
    EXPECT_EQ(name, "n2");
    EXPECT_EQ(ds.RecNo(), 5);
}

TEST_F(Protocol, EditCancelPostAndDelete)
{
    ds.Edit();
    ds.FieldByName("NAME")->SetValue("x");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "n1");
    ds.Edit();
    ds.FieldByName("NAME")->SetValue("y");
    ds.Post();
    EXPECT_EQ(ds.rows[0][1].ToString(), "y");
    ds.AppendRecord({7, "n7"});
    EXPECT_EQ(ds.RecNo(), 7);
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 6);
}

}  // namespace
