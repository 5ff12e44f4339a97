// The print dialog offscreen: tabs by the output filter, OK with and without printers, the written "rpt.*"
// entries, the layout kept between runs, key references, and the export file prompt.
#include "AppServ.h"
#include "ModalAnswer.h"
#include "RptPrintDlg.h"
#include "RptTestCommon.h"
#include "SysClasses.h"
#include "TestUtil.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class RptPrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRptFolder();
        dir = testRptDir();
        writeTemplate(dir + QStringLiteral("/inv.fr3"), QStringLiteral("Счет"), QStringLiteral("INV_12"));
        writeTemplate(dir + QStringLiteral("/DA$INV_12;Анализ.mds"), QStringLiteral("x"), QStringLiteral("x"));
        printers = {QStringLiteral("Office"), QStringLiteral("Kitchen")};
        FRptPrinterNamesProc = [this] { return printers; };
        FRptDefaultPrinterProc = [] { return QStringLiteral("Kitchen,winspool,Ne01:"); };
        IPtr<IRegistry> reg = GetRegistryIntf(HKEY_CURRENT_USER);
        reg->DeleteKey(TfmRptPrintDlg::LayoutKey());
        params = GetDumpIntf();
    }
    void TearDown() override
    {
        FRptPrinterNamesProc = savedPrinters;
        FRptDefaultPrinterProc = savedDefault;
        FRptSaveFileProc = savedSave;
        ReleaseRptCatalogues();
    }
    QString dir;
    QStringList printers;
    IPtr<IDump> params;
    TRptPrinterNamesProc savedPrinters = FRptPrinterNamesProc;
    TRptDefaultPrinterProc savedDefault = FRptDefaultPrinterProc;
    TRptSaveFileProc savedSave = FRptSaveFileProc;
};

TEST_F(RptPrintDialog, KeyReferencesAreReplacedAndPrintChoicesWritten)
{
    params->set_ByName(QStringLiteral("rpt.key"), QStringLiteral("INV_+%NUM"));
    params->set_ByName(QStringLiteral("NUM"), 12);
    TfmRptPrintDlg dlg;
    dlg.Init(params.get());
    dlg.show();
    EXPECT_EQ(dlg.frRptList->Key(), QStringLiteral("INV_12"));
    ASSERT_EQ(dlg.frRptList->trvData->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.pgcOutput->currentIndex(), rotPreview);
    EXPECT_FALSE(dlg.pgcOutput->isTabVisible(rotDataAnalysis));
    EXPECT_EQ(dlg.frPrint->cmbPrinter->currentText(), QStringLiteral("Kitchen"));
    shot(&dlg, QStringLiteral("rpt_print_dialog_preview"));

    QTest::mouseClick(dlg.pgcOutput->tabBar(), Qt::LeftButton, {}, dlg.pgcOutput->tabBar()->tabRect(rotPrint).center());
    ASSERT_EQ(dlg.pgcOutput->currentIndex(), rotPrint);
    EXPECT_FALSE(dlg.frPrint->chkCollate->isEnabled());
    QTest::keyClicks(dlg.frPrint->edtCopies, QStringLiteral("3"));  // "13"
    EXPECT_TRUE(dlg.frPrint->chkCollate->isEnabled());
    shot(&dlg, QStringLiteral("rpt_print_dialog_print"));
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_EQ(dlg.ModalResult(), int(mrOk));
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.output")).ToInt(), 1);
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.filename"))), dir + QStringLiteral("/inv.fr3"));
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.print_printername"))), QStringLiteral("Kitchen"));
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.print_copies")).ToInt(), 13);
    EXPECT_TRUE(params->get_ByName(QStringLiteral("rpt.print_collate")).ToBool());
    EXPECT_EQ(params->IndexOf(QStringLiteral("rpt.change_file_name")), -1);
    // The export settings are written whatever the tab.
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.export_format")).ToInt(), 1);

    // A reference to a missing parameter raises.
    IPtr<IDump> bad = GetDumpIntf();
    bad->set_ByName(QStringLiteral("rpt.key"), QStringLiteral("INV_%NOPE"));
    TfmRptPrintDlg other;
    EXPECT_NE(messageOf([&] { other.Init(bad.get()); }), QStringLiteral("<no exception>"));
    IPtr<IDump> empty = GetDumpIntf();
    EXPECT_EQ(messageOf([&] { other.Init(empty.get()); }),
              QStringLiteral("Код отчета неопределен. Невозможно загрузить бланки отчета."));
}

TEST_F(RptPrintDialog, PrintOnlyWithoutPrintersKeepsOkDisabled)
{
    printers.clear();
    params->set_ByName(QStringLiteral("rpt.key"), QStringLiteral("INV_12"));
    params->set_ByName(QStringLiteral("rpt.output_filter"), 2);
    params->set_ByName(QStringLiteral("rpt.print_copies"), QStringLiteral("x"));
    TfmRptPrintDlg dlg;
    dlg.Init(params.get());
    dlg.show();
    EXPECT_FALSE(dlg.pgcOutput->isTabVisible(rotPreview));
    EXPECT_FALSE(dlg.pgcOutput->isTabVisible(rotExport));
    EXPECT_EQ(dlg.pgcOutput->currentIndex(), rotPrint);
    EXPECT_EQ(dlg.frPrint->cmbPrinter->currentText(), QStringLiteral("<не установлен>"));
    EXPECT_FALSE(dlg.btnOk->isEnabled());
    shot(&dlg, QStringLiteral("rpt_print_dialog_no_printer"));
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(params->IndexOf(QStringLiteral("rpt.output")), -1);
    // Copies that are no number count as one.
    dlg.frPrint->edtCopies->setText(QStringLiteral("много"));
    EXPECT_EQ(dlg.frPrint->Copies(), 1);
}

TEST_F(RptPrintDialog, ExportToOdsAndTheLayoutIsKept)
{
    params->set_ByName(QStringLiteral("rpt.key"), QStringLiteral("INV_12"));
    params->set_ByName(QStringLiteral("rpt.export_filename"), QStringLiteral("/tmp/out/report.xls"));
    {
        TfmRptPrintDlg dlg;
        dlg.Init(params.get());
        dlg.show();
        dlg.pgcOutput->setCurrentIndex(rotExport);
        dlg.frExport->cmbFormat->setCurrentIndex(3);
        QTest::mouseClick(dlg.frExport->chkRunApp, Qt::LeftButton);
        shot(&dlg, QStringLiteral("rpt_print_dialog_export"));
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.output")).ToInt(), 3);
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.export_format")).ToInt(), 4);
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.export_format_ext"))), QStringLiteral(".ods"));
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.export_format_name"))), QStringLiteral("Документ Open Office (ODS)"));
    EXPECT_TRUE(params->get_ByName(QStringLiteral("rpt.change_file_name")).ToBool());
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.ds_name"))), QStringLiteral("DHEAD"));
    EXPECT_FALSE(params->get_ByName(QStringLiteral("rpt.export_run_app")).ToBool());
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.export_filename"))), QStringLiteral("/tmp/out/report.ods"));

    // The next run opens on the export tab with the same format and check boxes.
    TfmRptPrintDlg again;
    again.Init(params.get());
    EXPECT_EQ(again.pgcOutput->currentIndex(), rotExport);
    EXPECT_EQ(again.frExport->cmbFormat->currentIndex(), 3);
    EXPECT_FALSE(again.frExport->chkRunApp->isChecked());

    // The export prompt proposes the new name with the format's extension.
    QString proposed, filter, defExt;
    FRptSaveFileProc = [&](const QString& f, const QString& fl, const QString& e) {
        proposed = f;
        filter = fl;
        defExt = e;
        return QStringLiteral("/tmp/chosen.ods");
    };
    params->set_ByName(QStringLiteral("rpt.new_file_name"), QStringLiteral("12_01.02.2026"));
    ASSERT_TRUE(PromptForExpotFile(params.get()));
    EXPECT_EQ(proposed, QStringLiteral("12_01.02.2026.ods"));
    EXPECT_EQ(filter, QStringLiteral("Документ Open Office (ODS)|*.ods"));
    EXPECT_EQ(defExt, QStringLiteral("ods"));
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.export_filename"))), QStringLiteral("/tmp/chosen.ods"));
    params->set_ByName(QStringLiteral("rpt.change_file_name"), false);
    FRptSaveFileProc = [&](const QString& f, const QString&, const QString&) {
        proposed = f;
        return QString();
    };
    EXPECT_FALSE(PromptForExpotFile(params.get()));
    EXPECT_EQ(proposed, QStringLiteral("inv.ods"));
}

TEST_F(RptPrintDialog, DataAnalysisTabWritesOnlyItsTemplate)
{
    params->set_ByName(QStringLiteral("rpt.key"), QStringLiteral("INV_12"));
    params->set_ByName(QStringLiteral("rpt.data_analysis"), true);
    params->set_ByName(QStringLiteral("blanks_disable"), 1);
    TfmRptPrintDlg dlg;
    dlg.Init(params.get());
    dlg.show();
    EXPECT_FALSE(dlg.frRptList->actBlanks->isEnabled());
    ASSERT_TRUE(dlg.pgcOutput->isTabVisible(rotDataAnalysis));
    QTest::mouseClick(dlg.pgcOutput->tabBar(), Qt::LeftButton, {},
                      dlg.pgcOutput->tabBar()->tabRect(rotDataAnalysis).center());
    EXPECT_TRUE(dlg.frMdsList->isVisible());
    EXPECT_FALSE(dlg.frRptList->isVisible());
    shot(&dlg, QStringLiteral("rpt_print_dialog_analysis"));
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_EQ(VarToStr(params->get_ByName(QStringLiteral("rpt.data_analysis_filename"))),
              dir + QStringLiteral("/DA$INV_12;Анализ.mds"));
    EXPECT_EQ(params->IndexOf(QStringLiteral("rpt.output")), -1);
}

TEST_F(RptPrintDialog, CheckRptPrintFileShowsTheDialogOnlyWhenNeeded)
{
    params->set_ByName(QStringLiteral("rpt.filename"), dir + QStringLiteral("/inv.fr3"));
    EXPECT_TRUE(CheckRptPrintFile(params.get()));
    EXPECT_EQ(params->IndexOf(QStringLiteral("rpt.output")), -1);

    Dump_Define(params.get(), QStringLiteral("def$show_print_dlg"));
    answerNext([](QWidget* w) { QTest::mouseClick(qobject_cast<TfmRptPrintDlg*>(w)->btnCancel, Qt::LeftButton); });
    EXPECT_FALSE(CheckRptPrintFile(params.get()));
    answerNext([](QWidget* w) {
        QTest::mouseClick(qobject_cast<TfmRptPrintDlg*>(w)->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(CheckRptPrintFile(params.get()));
    EXPECT_EQ(params->get_ByName(QStringLiteral("rpt.output")).ToInt(), 2);
}

}  // namespace
