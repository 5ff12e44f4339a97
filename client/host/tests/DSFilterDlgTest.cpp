// The data filter dialog as the filter action opens it: rows of the filterable fields, conditions typed with keys.
#include "DBFilter.h"
#include "DSFilterDlg.h"
#include "Grids.h"
#include "MemData.h"
#include "ModalAnswer.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void whenShown(std::function<void(TfmDSFilterDlg*)> answer)
{
    answerNext([answer](QWidget* modal) {
        QTimer::singleShot(20, modal, [answer, modal] {
            QApplication::processEvents();
            answer(qobject_cast<TfmDSFilterDlg*>(modal));
        });
    });
}

void screenshot(QWidget* w, const QString& name)
{
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A table with `filterable` fields marked for the filter, and one more that is not.
class FilterDialog : public ::testing::Test {
protected:
    void make(int filterable)
    {
        for (int i = 1; i <= filterable; ++i)
            t.FieldDefs().Add(QStringLiteral("F%1").arg(i), ftString, 20);
        t.FieldDefs().Add("HIDDEN", ftString, 20);
        t.CreateDataSet();
        for (int i = 1; i <= filterable; ++i) {
            t.FieldByName(QStringLiteral("F%1").arg(i))->Tag = 4 | 1;
            t.FieldByName(QStringLiteral("F%1").arg(i))->SetDisplayLabel(QStringLiteral("Поле %1").arg(i));
        }
        t.FieldByName("HIDDEN")->Tag = 1 | 2;
    }
    TMemTable t;
};

TEST_F(FilterDialog, TwelveFieldsShowElevenRowsAndEnterKeepsTheTypedConditions)
{
    make(12);
    ASSERT_TRUE(bool(DSFilterExecProc));  // the host installed its dialog
    QStringList lines{"f3=>5", "HIDDEN=x", "F12=А*"};
    bool active = false;
    QStringList first, labels;
    int shownRows = 0, rowCount = 0;
    bool activeChecked = false;
    whenShown([&](TfmDSFilterDlg* dlg) {
        TStringGrid* grid = dlg->grdData;
        rowCount = grid->RowCount();
        labels << grid->Cells(0, 0) << grid->Cells(1, 0) << grid->Cells(0, 1) << grid->Cells(0, 12);
        first << grid->Cells(1, 3) << grid->Cells(1, 12);
        shownRows = (dlg->ClientHeight() - dlg->panButtons->height() - 8 -
                     (grid->height() - grid->viewport()->height())) / (grid->DefaultRowHeight() + 1);
        activeChecked = dlg->chkActive->Checked();
        screenshot(dlg, "dsfilter_twelve");
        QTest::keyClicks(QApplication::focusWidget(), "1..10");  // the first row
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(DSFilterExecProc(&t, lines, active));
    EXPECT_EQ(rowCount, 13);
    EXPECT_EQ(labels, (QStringList{"Колонка", "Условия", "Поле 1", "Поле 12"}));
    EXPECT_EQ(first, (QStringList{">5", "А*"}));
    EXPECT_EQ(shownRows, 11);
    EXPECT_TRUE(activeChecked);
    EXPECT_TRUE(active);
    // The condition of the field no longer offered went, and so did the one erased in the third row.
    EXPECT_EQ(lines, (QStringList{"F1=1..10", "F12=А*"}));
}

TEST_F(FilterDialog, NoFilterableFieldGivesAGreyGridAndOkEmptiesTheList)
{
    make(0);
    QStringList lines{"HIDDEN=x"};
    bool active = true, enabled = true;
    TColor color = clWindow;
    whenShown([&](TfmDSFilterDlg* dlg) {
        enabled = dlg->grdData->isEnabled();
        color = dlg->grdData->Color();
        screenshot(dlg, "dsfilter_none");
        QTest::keyClick(dlg->chkActive, Qt::Key_Space);  // off
        QTest::keyClick(dlg->chkActive, Qt::Key_Return);
    });
    ASSERT_TRUE(ExecDSFilterDlg(&t, lines, active));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(color, clBtnFace);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(active);
}

TEST_F(FilterDialog, EscapeTouchesNothingAndClearEmptiesEveryCondition)
{
    make(3);
    QStringList lines{"F1=1", "F2=2"};
    bool active = false;
    whenShown([&](TfmDSFilterDlg* dlg) {
        QTest::keyClicks(QApplication::focusWidget(), "9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecDSFilterDlg(&t, lines, active));
    EXPECT_EQ(lines, (QStringList{"F1=1", "F2=2"}));
    EXPECT_FALSE(active);

    QString header;
    whenShown([&](TfmDSFilterDlg* dlg) {
        QTest::mouseClick(dlg->btnClearAll, Qt::LeftButton);
        header = dlg->grdData->Cells(1, 0);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(ExecDSFilterDlg(&t, lines, active));
    EXPECT_EQ(header, "Условия");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(active);
}

}  // namespace
