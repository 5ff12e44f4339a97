// The dialogs of the common dialogs library, reached through the callers that load it: each driven by keys.
#include "ActionsTestDB.h"
#include "AppActns.h"
#include "CommonDlgsTestUtil.h"
#include "DSActions.h"
#include "DateTime.h"
#include "FxClientQuery.h"
#include "FxForms.h"
#include "MemData.h"
#include "SortSQL.h"
#include "TestUtil.h"
#include "fxDBGrid.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <gtest/gtest.h>

namespace {

TEST(DateDialog, ArrowKeysChooseTheDayAndOkStoresIt)
{
    TDateTime date = TDateTime::FromQDate(QDate(2026, 3, 14));
    QString caption;
    whenShown([&](QWidget* form) {
        caption = form->windowTitle();
        screenshot(form, "common_dialogs_date");
        QWidget* grid = QApplication::focusWidget();
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);  // a week later
        QTest::keyClick(grid, Qt::Key_Return);
    });
    ASSERT_TRUE(AppActns::ShowDateDlg(QString(), date));
    EXPECT_EQ(caption, "Выбор даты");
    EXPECT_EQ(date.ToQDate(), QDate(2026, 3, 22));
}

TEST(DateDialog, EscapeLeavesTheDateAndTheCaptionIsTheCallers)
{
    TDateTime date = TDateTime::FromQDate(QDate(2025, 1, 31));
    QString caption;
    whenShown([&](QWidget* form) {
        caption = form->windowTitle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(AppActns::ShowDateDlg(QStringLiteral("Дата документа"), date));
    EXPECT_EQ(caption, "Дата документа");
    EXPECT_EQ(date.ToQDate(), QDate(2025, 1, 31));
}

TEST(AboutDialog, ShowsTheProgramsTitleAndVersion)
{
    const QString name = QApplication::applicationName();
    const QString version = QApplication::applicationVersion();
    QApplication::setApplicationName("Торговля и склад");
    QApplication::setApplicationVersion("3.1.7");
    QStringList texts;
    whenShown([&](QWidget* form) {
        for (QLabel* l : form->findChildren<QLabel*>())
            texts << l->text();
        screenshot(form, "common_dialogs_about");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Escape);
    });
    EXPECT_TRUE(AppActns::ShowAboutDlg());
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(version);
    EXPECT_TRUE(texts.contains("Торговля и склад"));
    EXPECT_TRUE(texts.contains("Версия 3.1.7"));
}

// A grid over a table of five fields: the grid shows ID, NAME and QTY; PRICE (offered) and NOTE are not shown.
class ColumnsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("PRICE", ftFloat);
        t.FieldDefs().Add("QTY", ftInteger);
        t.FieldDefs().Add("NOTE", ftString, 20);
        t.CreateDataSet();
        for (const char* f : {"ID", "NAME", "PRICE", "QTY"})
            t.FieldByName(f)->Tag = 1;
        t.FieldByName("NAME")->SetDisplayLabel("Наименование");
        t.FieldByName("PRICE")->SetDisplayLabel("Цена");
        t.AppendRecord({1, QStringLiteral("Гвозди"), 2.5, 10, QString()});
        source.SetDataSet(&t);
        grid = new TDBGrid(&form);
        grid->SetDataSource(&source);
        grid->Columns()->SetState(csCustomized);
        grid->Columns()->Clear();
        for (const char* f : {"ID", "NAME", "QTY"})
            grid->Columns()->Add()->SetFieldName(f);
        grid->Columns()->Items(2)->SetWidth(90);
        grid->setGeometry(0, 0, 300, 150);
        form.resize(300, 160);
        form.show();
    }
    QStringList gridColumns() const
    {
        QStringList out;
        for (int i = 0; i < grid->Columns()->Count(); ++i) {
            TColumn* c = grid->Columns()->Items(i);
            out << c->FieldName() + (c->Visible() ? "" : "-");
        }
        return out;
    }
    static QStringList listed(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "");
        return out;
    }
    QWidget form;
    TMemTable t;
    TDataSource source;
    TDBGrid* grid;
};

TEST_F(ColumnsDialog, HidesMovesAndAddsColumnsByKeys)
{
    QStringList before, enabled;
    whenShown([&](QWidget* dlg) {
        auto* list = child<QListWidget>(dlg, "lstData");
        before = listed(list);
        list->setFocus();
        list->setCurrentRow(0);
        enabled << QString::number(child<QWidget>(dlg, "btnUp")->isEnabled())
                << QString::number(child<QWidget>(dlg, "btnApply")->isEnabled());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);  // NAME hidden
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);  // PRICE shown
        QTest::mouseClick(child<QWidget>(dlg, "btnDown"), Qt::LeftButton);  // PRICE after QTY
        enabled << QString::number(child<QWidget>(dlg, "btnDown")->isEnabled())
                << QString::number(child<QWidget>(dlg, "btnApply")->isEnabled());
        screenshot(dlg, "common_dialogs_columns");
        list->setFocus();  // the disabled Down gave the focus away
        QTest::keyClick(list, Qt::Key_Return);
    });
    ASSERT_TRUE(ShowColumnsDlg(grid));
    EXPECT_EQ(before, (QStringList{"ID+", "Наименование+", "Цена", "QTY+"}));
    EXPECT_EQ(enabled, (QStringList{"0", "0", "0", "1"}));
    // The hidden NAME had nothing of its own and goes; QTY keeps its width.
    EXPECT_EQ(gridColumns(), (QStringList{"ID", "QTY", "PRICE"}));
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), 90);
}

TEST_F(ColumnsDialog, CancelKeepsTheGridAndApplyStays)
{
    grid->Columns()->Items(1)->Title()->SetCaption("Товар");  // an assigned value keeps a hidden column
    QStringList before;
    whenShown([&](QWidget* dlg) {
        auto* list = child<QListWidget>(dlg, "lstData");
        before = listed(list);
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::mouseClick(child<QWidget>(dlg, "btnApply"), Qt::LeftButton);
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    ASSERT_TRUE(ShowColumnsDlg(grid));
    EXPECT_EQ(before, (QStringList{"ID+", "Товар+", "Цена", "QTY+"}));
    EXPECT_EQ(gridColumns(), (QStringList{"ID", "NAME-", "QTY"}));
}

TEST_F(ColumnsDialog, DefaultListsTheOfferedFieldsAfterYes)
{
    t.FieldByName("QTY")->Visible = false;
    QStringList after;
    QString question;
    whenShown([&](QWidget* dlg) {
        auto* list = child<QListWidget>(dlg, "lstData");
        answerNext([&](QWidget* box) { QTest::keyClick(box, Qt::Key_Y); }, &question);
        QTest::mouseClick(child<QWidget>(dlg, "btnDefault"), Qt::LeftButton);
        after = listed(list);
        QTest::mouseClick(child<QWidget>(dlg, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(ShowColumnsDlg(grid));
    EXPECT_TRUE(question.startsWith("Все настройки просмотра будут установлены по умолчанию.")) << question.toStdString();
    EXPECT_EQ(after, (QStringList{"ID+", "Наименование+", "Цена+", "QTY"}));
    EXPECT_EQ(gridColumns(), (QStringList{"ID", "NAME", "PRICE"}));
}

TEST_F(ColumnsDialog, OkWhileACaptionIsEditedOnlyEndsTheEdit)
{
    bool stillOpen = false;
    QString edited;
    whenShown([&](QWidget* dlg) {
        auto* list = child<QListWidget>(dlg, "lstData");
        list->setFocus();
        list->setCurrentRow(3);
        QTest::keyClick(list, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Qty, pcs");
        QTest::mouseClick(child<QWidget>(dlg, "btnOk"), Qt::LeftButton);
        QApplication::processEvents();
        stillOpen = dlg->isVisible();
        edited = list->item(3)->text();
        QTest::mouseClick(child<QWidget>(dlg, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(ShowColumnsDlg(grid));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(edited, "Qty, pcs");
    EXPECT_EQ(grid->Columns()->Items(2)->Title()->Caption(), "Qty, pcs");
}

TEST_F(ColumnsDialog, AGridWithoutDataIsRefused)
{
    TfxDBGrid bare;
    EXPECT_EQ(messageOf([&] { ShowColumnsDlg(&bare); }), "Нет данных для настройки");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The sort dialog over a real query of eight fruits: NAME, QTY and GRP are offered, ID is not.
class SortDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = SortRowsDB();
        q.reset(fxCreateClientQuery(nullptr, db.get(), "select ID, NAME, QTY, GRP from SORT_ROWS order by ID", {},
                                    false));
        q->Open();
        annotate();
        sort.SetDataSet(q.get());
        sort.UpdateSQL = true;
        sort.ReopenSQL = true;
    }
    // The fields a reopened query makes afresh get their offer marks again.
    void annotate()
    {
        for (const char* f : {"NAME", "QTY", "GRP"})
            q->FieldByName(f)->Tag = 2;
        q->FieldByName("NAME")->SetDisplayLabel("Наименование");
        q->FieldByName("QTY")->SetDisplayLabel("Количество");
    }
    IPtr<IDataBase> db;
    std::unique_ptr<TfxClientQuery> q;
    TSortSQL sort;
};

QStringList texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            out << list->item(i)->text();
    return out;
}

TEST_F(SortDialog, KeysChooseTheOrderAndOkReordersTheQuery)
{
    QStringList fields, sorted;
    whenShown([&](QWidget* dlg) {
        auto* lstFields = child<QListWidget>(dlg, "lstFields");
        auto* lstSort = child<QListWidget>(dlg, "lstSort");
        fields = texts(lstFields);
        lstFields->setFocus();
        QTest::keyClick(lstFields, Qt::Key_Down);                        // Количество
        QTest::keyClick(lstFields, Qt::Key_Right, Qt::ControlModifier);  // -> sort
        lstSort->setFocus();
        QTest::keyClick(lstSort, Qt::Key_Space);  // descending
        lstFields->setFocus();
        QTest::keyClick(lstFields, Qt::Key_Up);                          // Наименование
        QTest::keyClick(lstFields, Qt::Key_Right, Qt::ControlModifier);
        sorted = texts(lstSort);
        screenshot(dlg, "common_dialogs_sort");
        QTest::keyClick(lstSort, Qt::Key_Return);
    });
    ASSERT_TRUE(sort.Execute());
    EXPECT_EQ(fields, (QStringList{"Наименование", "Количество", "GRP"}));
    EXPECT_EQ(sorted, (QStringList{"Количество", "Наименование"}));
    EXPECT_EQ(sort.Order(), "QTY DESC, NAME");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(ColumnTexts(q.get(), "NAME").mid(0, 3), (QStringList{"Банан", "Слива", "Киви"}));
}

TEST_F(SortDialog, TheStoredOrderOpensAndUnofferedFieldsAreDropped)
{
    sort.SetOrder("GRP, ID, QTY desc");
    QStringList sorted, fields, icons;
    bool upEnabled = true;
    whenShown([&](QWidget* dlg) {
        auto* lstSort = child<QListWidget>(dlg, "lstSort");
        sorted = texts(lstSort);
        fields = texts(child<QListWidget>(dlg, "lstFields"));
        upEnabled = child<QAction>(dlg, "actUp")->isEnabled();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(sort.Execute());
    EXPECT_EQ(sorted, (QStringList{"GRP", "Количество"}));
    EXPECT_EQ(fields, (QStringList{"Наименование"}));
    EXPECT_FALSE(upEnabled);  // the first entry is focused
    EXPECT_EQ(sort.Order(), "GRP, QTY DESC");
}

// A drop as the lists receive it: the list it came from travels in the drag's data.
void dropOn(QListWidget* target, const QString& source, const QPoint& at)
{
    QMimeData data;
    data.setData("application/x-fx-sort-list", source.toUtf8());
    // The drag enters first: the application delivers a drop only to the widget a drag has entered.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &drop);
}

TEST_F(SortDialog, DropsAddPlaceAndTakeBackEntries)
{
    QStringList steps;
    whenShown([&](QWidget* dlg) {
        auto* lstFields = child<QListWidget>(dlg, "lstFields");
        auto* lstSort = child<QListWidget>(dlg, "lstSort");
        lstFields->setCurrentRow(1);  // Количество
        dropOn(lstSort, "lstFields", QPoint(10, 100));  // on no entry: at the end
        lstFields->setCurrentRow(2);  // GRP
        const QRect first = lstSort->visualItemRect(lstSort->item(0));
        dropOn(lstSort, "lstFields", first.topLeft() + QPoint(5, 1));  // the upper half: before it
        steps << texts(lstSort).join(',');
        lstSort->setCurrentRow(1);
        dropOn(lstFields, "lstFields", QPoint(5, 5));  // the field list takes only sort entries
        steps << texts(lstSort).join(',');
        dropOn(lstFields, "lstSort", QPoint(5, 5));
        steps << texts(lstSort).join(',') + "|" + texts(lstFields).join(',');
        QTest::mouseClick(child<QWidget>(dlg, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(sort.Execute());
    EXPECT_EQ(steps, (QStringList{"GRP,Количество", "GRP,Количество", "GRP|Наименование,Количество"}));
    EXPECT_EQ(sort.Order(), "GRP");
}

TEST_F(SortDialog, ClearAllThenOkSetsAnEmptyOrderAndCancelChangesNothing)
{
    sort.Sort("QTY DESC");
    annotate();
    whenShown([&](QWidget* dlg) {
        child<QAction>(dlg, "actClearAll")->trigger();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(sort.Execute());
    EXPECT_EQ(sort.Order(), "QTY DESC");
    whenShown([&](QWidget* dlg) {
        QTest::mouseClick(child<QWidget>(dlg, "btnClearAll"), Qt::LeftButton);
        EXPECT_EQ(texts(child<QListWidget>(dlg, "lstFields")).size(), 3);
        QTest::mouseClick(child<QWidget>(dlg, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(sort.Execute());
    EXPECT_EQ(sort.Order(), "");
}

}  // namespace
