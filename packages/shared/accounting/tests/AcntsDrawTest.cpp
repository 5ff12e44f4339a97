// Accounts grid drawing: the tree icon follows the row's kind and the expanded flag, check marks follow their
// fields, other columns are left to the grid.
#include "AcntsDraw.h"
#include "MemData.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class AcntsDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("TYPE_ID", ftInteger);
        t.FieldDefs().Add("CHILDCOUNT", ftInteger);
        t.FieldDefs().Add("OFFBALANCED", ftInteger);
        t.FieldDefs().Add("TRANSMODE", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("TRANS", ftInteger);
        t.FieldDefs().Add("HALF", ftInteger);
        t.CreateDataSet();
        grid.Columns()->SetState(csCustomized);
    }
    // The cell as drawn for the column's field, and whether the grid's own drawing was skipped.
    QImage draw(const char* field, bool expanded, bool& defaultDraw)
    {
        TColumn* column = grid.Columns()->Add();
        column->SetFieldName(QString::fromLatin1(field));
        QImage image(24, 20, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        {
            TCanvas canvas(&image);
            defaultDraw = true;
            Acnts_DrawDataCell_Icon(nullptr, &canvas, TRect(0, 0, 24, 20), &t, 0, column, {}, defaultDraw, expanded);
        }
        return image;
    }
    TMemTable t;
    TDBGrid grid;
};

TEST_F(AcntsDraw, TreeIconsAndCheckMarks)
{
    bool drawn = true;
    t.AppendRecord({0, 2, 0, 0, QStringLiteral("План"), 0, 0});
    const QImage plan = draw("childcount", false, drawn);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(draw("CHILDCOUNT", true, drawn), plan);  // a plan whatever its children

    t.AppendRecord({1, 2, 1, -1, QStringLiteral("Счет"), 0, 0});
    const QImage collapsed = draw("CHILDCOUNT", false, drawn);
    const QImage opened = draw("CHILDCOUNT", true, drawn);
    EXPECT_NE(collapsed, opened);
    EXPECT_NE(collapsed, plan);

    const QImage offOn = draw("OFFBALANCED", false, drawn);
    EXPECT_FALSE(drawn);
    const QImage transOff = draw("TRANS", false, drawn);  // TRANSMODE -1: unchecked
    const QImage halfOn = draw("HALF", false, drawn);     // TRANSMODE -1 < 1: checked
    EXPECT_NE(offOn, transOff);
    EXPECT_NE(halfOn, transOff);
    t.Edit();
    t.FieldByName("TRANSMODE")->SetAsInteger(0);
    t.FieldByName("OFFBALANCED")->SetAsInteger(0);
    t.Post();
    EXPECT_EQ(draw("TRANS", false, drawn), draw("HALF", false, drawn));        // both checked at 0
    EXPECT_EQ(draw("OFFBALANCED", false, drawn), transOff);                    // unchecked

    const QImage untouched = draw("NAME", false, drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(untouched.pixel(10, 10), QColor(Qt::gray).rgb());

    QImage title(24, 20, QImage::Format_ARGB32);
    title.fill(Qt::gray);
    TColumn* column = grid.Columns()->Add();
    column->SetFieldName(QStringLiteral("CHILDCOUNT"));
    {
        TCanvas canvas(&title);
        drawn = true;
        Acnts_DrawTitleCell(nullptr, &canvas, TRect(0, 0, 24, 20), 0, column, drawn, 5, 5);
        EXPECT_TRUE(drawn);
        Acnts_DrawTitleCell(nullptr, &canvas, TRect(0, 0, 24, 20), 0, column, drawn, 5, 4);
        EXPECT_FALSE(drawn);
    }
    EXPECT_EQ(BxImageList()->Count(), 10);
}

}  // namespace
