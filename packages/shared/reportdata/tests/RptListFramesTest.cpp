// The template list frames and the set-up dialog, offscreen with real clicks.
#include "ModalAnswer.h"
#include "RptListf.h"
#include "RptTestCommon.h"
#include "SysFiles.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RptFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRptFolder();
        dir = testRptDir();
        writeTemplate(dir + QStringLiteral("/inv.fr3"), QStringLiteral("Счет-фактура"), QStringLiteral("INV"));
        writeTemplate(dir + QStringLiteral("/sub/inv2.doc"), QStringLiteral("Акт"), QStringLiteral("INV;ACT"));
        writeTemplate(dir + QStringLiteral("/ord.rpt"), QStringLiteral("Заказ"), QStringLiteral("ORD"));
    }
    void TearDown() override
    {
        FRptOpenFileProc = saved;
        ReleaseRptCatalogues();
    }
    QString dir;
    TRptOpenFileProc saved = FRptOpenFileProc;
};

TEST_F(RptFrames, KeyWithoutSavedListShowsTheScanAndSavesIt)
{
    TfrRptList frame;
    frame.resize(400, 300);
    frame.InitByKey(QStringLiteral("INV"));
    frame.show();
    ASSERT_EQ(frame.trvData->topLevelItemCount(), 2);
    EXPECT_EQ(frame.trvData->topLevelItem(0)->text(0), QStringLiteral("Счет-фактура"));
    EXPECT_EQ(frame.trvData->topLevelItem(0)->toolTip(0), dir + QStringLiteral("/inv.fr3\nkey: INV"));
    EXPECT_TRUE(frame.NeedPost());
    EXPECT_FALSE(frame.panMsg->isVisible());
    EXPECT_TRUE(frame.actUnattach->isVisible());
    shot(&frame, QStringLiteral("rpt_list_frame"));
    frame.Post();
    EXPECT_FALSE(frame.NeedPost());

    IPtr<IfxRptList> saved;
    ASSERT_TRUE(RptFiles()->LoadByKey(QStringLiteral("INV"), saved));
    EXPECT_EQ(saved->get_Count(), 2);

    // Detach the focused template: the list needs saving and the detach stays enabled only with a focused node.
    frame.trvData->setCurrentItem(frame.trvData->topLevelItem(1));
    frame.actUnattach->trigger();
    EXPECT_EQ(frame.trvData->topLevelItemCount(), 1);
    EXPECT_TRUE(frame.NeedPost());
    frame.trvData->setCurrentItem(nullptr);
    EXPECT_FALSE(frame.actUnattach->isEnabled());
    EXPECT_FALSE(frame.actProperties->isEnabled());
    TfxRptFileInfo info;
    EXPECT_FALSE(frame.GetFocusedRpt(false, info));
    EXPECT_EQ(messageOf([&] { frame.GetFocusedRpt(true, info); }), QStringLiteral("Укажите бланк отчета в списке"));
}

TEST_F(RptFrames, AttachChecksDuplicatesFormatAndKey)
{
    TfrRptList frame;
    frame.InitByKey(QStringLiteral("INV"));
    QString chosen;
    QString startDir;
    FRptOpenFileProc = [&](QWidget*, const QString&, const QString& d, const QString&) {
        startDir = d;
        return chosen;
    };
    chosen = dir + QStringLiteral("/inv.fr3");
    EXPECT_EQ(messageOf([&] { frame.actAttach->OnExecute(nullptr); }),
              QStringLiteral("Бланк отчета \"%1\" уже есть в списке.").arg(chosen));
    EXPECT_EQ(startDir, dir);

    const QString other = QDir::tempPath() + QStringLiteral("/rptdata_outside_%1.txt").arg(QCoreApplication::applicationPid());
    writeTemplate(other, QStringLiteral("x"), QStringLiteral("INV"));
    chosen = other;
    EXPECT_EQ(messageOf([&] { frame.actAttach->OnExecute(nullptr); }),
              QStringLiteral("Неподдерживаемый формат бланка отчета \"%1\".").arg(other));
    QFile::remove(other);

    // A template of another key: declining the question attaches nothing.
    chosen = dir + QStringLiteral("/ord.rpt");
    QString question;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, &question);
    frame.actAttach->OnExecute(nullptr);
    EXPECT_EQ(question, QStringLiteral("Бланк отчета \"%1\" не сертифицирован для работы под кодом \"INV\".\r\rПодключить бланк \"Заказ\"?")
                            .arg(chosen));
    EXPECT_EQ(frame.trvData->topLevelItemCount(), 2);
    answerNext([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        box->button(QMessageBox::Yes)->click();
    });
    frame.actAttach->OnExecute(nullptr);
    ASSERT_EQ(frame.trvData->topLevelItemCount(), 3);
    EXPECT_EQ(RptNodeInfo(frame.trvData->currentItem()).FileName, chosen);
    frame.Post();
    IPtr<IfxRptList> saved;
    ASSERT_TRUE(RptFiles()->LoadByKey(QStringLiteral("INV"), saved));
    EXPECT_EQ(saved->get_Count(), 3);
}

TEST_F(RptFrames, InitByFileNameShowsOneFileWithoutSetUp)
{
    TfrRptList frame;
    frame.InitByFileName(dir + QStringLiteral("/ord.rpt"));
    EXPECT_EQ(frame.trvData->topLevelItemCount(), 1);
    EXPECT_FALSE(frame.actBlanks->isVisible());
    EXPECT_FALSE(frame.actAttach->isVisible());
    TfxRptFileInfo info;
    ASSERT_TRUE(frame.GetFocusedRpt(true, info));
    EXPECT_EQ(info.Title, QStringLiteral("Заказ"));
    const QString missing = dir + QStringLiteral("/none.fr3");
    EXPECT_EQ(messageOf([&] { frame.InitByFileName(missing); }),
              QStringLiteral("Бланк отчета \"%1\" не найден.").arg(missing));
}

TEST_F(RptFrames, SetUpDialogChecksTheListAndRaisesForAnUnknownKey)
{
    IPtr<IfxRptList> list = make_intf<TfxRptList, IfxRptList>(dir);
    list->Add(dir + QStringLiteral("/sub/inv2.doc"));
    TfmRptBlanks dlg;
    dlg.Init(QStringLiteral("inv"), list.get(), RptFiles().get());
    dlg.show();
    EXPECT_EQ(dlg.lblInfo->text(), QStringLiteral("код: INV"));
    // Two folders (the report folder and its sub-folder), both expanded; files before folders inside each.
    ASSERT_EQ(dlg.trvData->topLevelItemCount(), 2);
    QTreeWidgetItem* root = dlg.trvData->topLevelItem(0);
    QTreeWidgetItem* sub = dlg.trvData->topLevelItem(1);
    EXPECT_EQ(root->text(0), dir);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(sub->isExpanded());
    EXPECT_EQ(root->child(0)->text(1), QStringLiteral("inv.fr3"));
    EXPECT_EQ(root->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(sub->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(sub->checkState(0), Qt::Checked);
    shot(&dlg, QStringLiteral("rpt_blanks_dialog"));

    // Clicking the header twice reverses the order of the folders.
    QTest::qWaitForWindowExposed(&dlg);
    const int x = dlg.trvData->header()->sectionViewportPosition(0) + 5;
    const int y = dlg.trvData->header()->height() / 2;
    QTest::mouseClick(dlg.trvData->header()->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(dlg.trvData->topLevelItem(0)->text(0), dir + QStringLiteral("/sub"));
    QTest::mouseClick(dlg.trvData->header()->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(dlg.trvData->topLevelItem(0)->text(0), dir);

    // Check the one, uncheck the other: the list follows.
    root->child(0)->setCheckState(0, Qt::Checked);
    sub->child(0)->setCheckState(0, Qt::Unchecked);
    dlg.Apply(list.get());
    ASSERT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->get_FileName(0), dir + QStringLiteral("/inv.fr3"));

    TfmRptBlanks none;
    IPtr<IfxRptList> empty = make_intf<TfxRptList, IfxRptList>(dir);
    EXPECT_EQ(messageOf([&] { none.Init(QStringLiteral("NOKEY"), empty.get(), RptFiles().get()); }),
              QStringLiteral("Бланки отчетов с кодом NOKEY не подключены или не найдены"));
}

TEST_F(RptFrames, UncheckingEverythingLeavesAnEmptyListAndTheHint)
{
    TfrRptList frame;
    frame.resize(400, 300);
    frame.InitByKey(QStringLiteral("INV"));
    frame.show();
    answerNext([](QWidget* w) {
        auto* dlg = qobject_cast<TfmRptBlanks*>(w);
        for (int i = 0; i < dlg->trvData->topLevelItemCount(); ++i)
            dlg->trvData->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(frame.btnBlanks, Qt::LeftButton);
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_TRUE(frame.panMsg->isVisible());
    EXPECT_EQ(frame.panMsg->Caption(), QStringLiteral("Нажмите кнопку <Бланки отчетов...> для выбора бланков"));
    shot(&frame, QStringLiteral("rpt_list_frame_empty"));
    frame.Post();
    IPtr<IfxRptList> saved;
    ASSERT_TRUE(RptFiles()->LoadByKey(QStringLiteral("INV"), saved));
    EXPECT_EQ(saved->get_Count(), 0);
}

TEST_F(RptFrames, DataAnalysisFrameWorksOnTheMdsCatalogue)
{
    QFile(dir + QStringLiteral("/DA$INV;Анализ продаж.mds")).open(QIODevice::WriteOnly);
    TfrMdsList frame;
    frame.InitByKey(QStringLiteral("DA$INV"));
    ASSERT_EQ(frame.trvData->topLevelItemCount(), 1);
    EXPECT_EQ(frame.trvData->topLevelItem(0)->text(0), QStringLiteral("Анализ продаж"));
    EXPECT_EQ(frame.actBlanks->text(), QStringLiteral("Шаблоны анализа данных..."));
    EXPECT_FALSE(frame.actDesign->isVisible());
    frame.trvData->setCurrentItem(nullptr);
    TfxRptFileInfo info;
    EXPECT_EQ(messageOf([&] { frame.GetFocusedRpt(true, info); }), QStringLiteral("Укажите файл шаблона в списке"));
}

}  // namespace
