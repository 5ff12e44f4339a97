#pragma once
// The print dialog: the templates of the report key above, the output below (preview, printer, export file or data
// analysis); it reads its inputs from the report's parameters and writes the choices back as "rpt.*" entries. The
// printer names and the export file prompt are here too.
#include "AppIntf.h"
#include "RptListf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

// The installed printers and the default one; tests replace them.
using TRptPrinterNamesProc = std::function<QStringList()>;
using TRptDefaultPrinterProc = std::function<QString()>;
PKG_REPORTDATA_EXPORT extern TRptPrinterNamesProc FRptPrinterNamesProc;
PKG_REPORTDATA_EXPORT extern TRptDefaultPrinterProc FRptDefaultPrinterProc;
// The save dialog of the export file prompt: the chosen name, empty when cancelled.
using TRptSaveFileProc = std::function<QString(const QString& fileName, const QString& filter, const QString& defExt)>;
PKG_REPORTDATA_EXPORT extern TRptSaveFileProc FRptSaveFileProc;

// True when there is at least one printer.
PKG_REPORTDATA_EXPORT bool LoadPrinterNames(QStringList& names);
PKG_REPORTDATA_EXPORT QString GetDefaultPrinterName();

class PKG_REPORTDATA_EXPORT TfrPrintSetup : public TFrame {
    Q_OBJECT
public:
    explicit TfrPrintSetup(QObject* AOwner = nullptr);
    void Init();
    void Post(IDump* params);
    void LoadLayout(IRegistry* reg);
    void SaveLayout(IRegistry* reg);
    QString PrinterName() const;
    int Copies() const;
    bool Collate() const { return chkCollate->isChecked(); }
    bool ShowDialog() const { return chkShowDialog->isChecked(); }
    bool HasPrinter() const { return hasPrinter_; }

    QLabel* lblCaption;
    QComboBox* cmbPrinter;
    QLineEdit* edtCopies;
    QCheckBox* chkCollate;
    QCheckBox* chkShowDialog;
    QLabel* imgCollate;

private:
    void updateCollate();
    bool hasPrinter_ = false;
};

class PKG_REPORTDATA_EXPORT TfrExportSetup : public TFrame {
    Q_OBJECT
public:
    explicit TfrExportSetup(QObject* AOwner = nullptr);
    void Init() {}
    void Post(IDump* params);
    void LoadLayout(IRegistry* reg);
    void SaveLayout(IRegistry* reg);
    int FormatID() const { return cmbFormat->currentIndex() + 1; }
    // "." and the lower-cased text between the parentheses of the format's caption.
    QString FormatExt() const;

    QComboBox* cmbFormat;
    QCheckBox* chkRunApp;
    QCheckBox* chkShowDialog;
};

enum TRptOutputTab { rotPreview, rotPrint, rotExport, rotDataAnalysis };

class PKG_REPORTDATA_EXPORT TfmRptPrintDlg : public TForm {
    Q_OBJECT
public:
    explicit TfmRptPrintDlg(QObject* AOwner = nullptr);
    void Init(IDump* params);
    bool OkEnabled() const;
    void UpdateOk();
    // Closes with OK in design mode.
    void Design();
    // Checks, writes the choices on OK, keeps the lists and the layout, then closes.
    void CloseWith(int result);
    // The registry key of the layout (under the current user).
    static QString LayoutKey();

    TfrRptList* frRptList;
    TfrMdsList* frMdsList;
    QTabWidget* pgcOutput;
    QWidget* tsPreview;
    QWidget* tsPrint;
    QWidget* tsExport;
    QWidget* tsDataAnalysis;
    TfrPrintSetup* frPrint;
    TfrExportSetup* frExport;
    TButton* btnOk;
    TButton* btnCancel;

protected:
    void done(int result) override;

private:
    void tabChanged();
    void loadLayout();
    void saveLayout();
    void post();
    IPtr<IDump> params_;
    bool design_ = false;
    bool initialised_ = false;
    bool closing_ = false;
};

// Shows the dialog for the parameters; true after OK, the parameters then holding the choices.
PKG_REPORTDATA_EXPORT bool ShowRptPrintDlg(IDump* params);
PKG_REPORTDATA_EXPORT bool ShowRptPrintDlg(const QString& key, IPtr<IDump>& params);
// With "rpt.filename" given and no "def$show_print_dlg" true at once; otherwise the dialog's result.
PKG_REPORTDATA_EXPORT bool CheckRptPrintFile(IDump* params);
// Asks for the export file and stores it as "rpt.export_filename"; true when a name was chosen.
PKG_REPORTDATA_EXPORT bool PromptForExpotFile(IDump* params);
// The extension of an export format caption "Name (EXT)": ".ext"; a caption without parentheses is a bug.
PKG_REPORTDATA_EXPORT QString RptFormatExt(const QString& caption);
