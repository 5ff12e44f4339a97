#include "RptPrintDlg.h"

#include "AppServ.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysEnv.h"
#include "SysServ.h"
#include "SysStr.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QStringList systemPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString systemDefaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

QString defaultSaveFile(const QString& fileName, const QString& filter, const QString& defExt)
{
    const QStringList parts = filter.split(u'|');
    const QString qtFilter = parts.size() == 2 ? parts.at(0) + QStringLiteral(" (") + parts.at(1) + u')' : filter;
    QFileDialog dlg(QApplication::activeWindow(), QString(), QFileInfo(fileName).absolutePath(), qtFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defExt);
    dlg.selectFile(fileName);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

const char* const kFormats[] = {"Документ Excel (XLS)", "Документ Word (RTF)", "Документ Adobe (PDF)",
                                "Документ Open Office (ODS)"};

bool dumpBool(IDump* params, const QString& name)
{
    Variant v;
    if (!Dump_GetValue(params, name, v) || v.IsEmptyOrNull())
        return false;
    try {
        return v.ToBool();
    } catch (const Exception&) {
        const QString s = VarToStr(v).trimmed().toLower();
        return s == QStringLiteral("true") || s == QStringLiteral("yes");
    }
}

}  // namespace

TRptPrinterNamesProc FRptPrinterNamesProc = systemPrinters;
TRptDefaultPrinterProc FRptDefaultPrinterProc = systemDefaultPrinter;
TRptSaveFileProc FRptSaveFileProc = defaultSaveFile;

bool LoadPrinterNames(QStringList& names)
{
    names.append(FRptPrinterNamesProc());
    return !names.isEmpty();
}

QString GetDefaultPrinterName()
{
    return FRptDefaultPrinterProc().section(u',', 0, 0);
}

QString RptFormatExt(const QString& caption)
{
    const int open = int(caption.indexOf(u'('));
    const int close = int(caption.indexOf(u')', open + 1));
    if (open < 0 || close < 0)
        BUG(QStringLiteral("Export format without an extension: %1").arg(caption));
    return u'.' + caption.mid(open + 1, close - open - 1).toLower();
}

// ---- TfrPrintSetup

TfrPrintSetup::TfrPrintSetup(QObject* AOwner) : TFrame(AOwner)
{
    setObjectName(QStringLiteral("frPrintSetup"));
    lblCaption = new QLabel(QStringLiteral("&Настройка печати"), this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    auto* lblPrinter = new QLabel(QStringLiteral("На &принтер"), this);
    lblPrinter->setBuddy(cmbPrinter);
    edtCopies = new QLineEdit(QStringLiteral("1"), this);
    edtCopies->setObjectName(QStringLiteral("edtCopies"));
    auto* lblCopies = new QLabel(QStringLiteral("Число &копий"), this);
    lblCopies->setBuddy(edtCopies);
    auto* btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    auto* btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::DownArrow);
    connect(btnUp, &QToolButton::clicked, this, [this] { edtCopies->setText(QString::number(Copies() + 1)); });
    connect(btnDown, &QToolButton::clicked, this, [this] { edtCopies->setText(QString::number(std::max(1, Copies() - 1))); });
    chkCollate = new QCheckBox(QStringLiteral("&Разобрать по копиям"), this);
    chkCollate->setChecked(true);
    chkShowDialog = new QCheckBox(QStringLiteral("Детальная настройка печати"), this);
    imgCollate = new QLabel(this);
    imgCollate->setFixedHeight(40);
    connect(edtCopies, &QLineEdit::textChanged, this, [this] { updateCollate(); });
    connect(chkCollate, &QCheckBox::clicked, this, [this] { updateCollate(); });
    connect(chkShowDialog, &QCheckBox::clicked, this, [this] { updateCollate(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblCaption, 0, 0, 1, 4);
    grid->addWidget(icon, 1, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblPrinter, 1, 1);
    grid->addWidget(cmbPrinter, 1, 2, 1, 3);
    grid->addWidget(lblCopies, 2, 1);
    auto* copies = new QHBoxLayout;
    copies->addWidget(edtCopies);
    copies->addWidget(btnUp);
    copies->addWidget(btnDown);
    copies->addStretch();
    grid->addLayout(copies, 2, 2);
    grid->addWidget(chkCollate, 3, 2);
    grid->addWidget(imgCollate, 3, 3, Qt::AlignBottom);
    grid->addWidget(chkShowDialog, 4, 2);
    grid->setColumnStretch(2, 1);
}

void TfrPrintSetup::Init()
{
    cmbPrinter->clear();
    QStringList names;
    hasPrinter_ = LoadPrinterNames(names);
    if (hasPrinter_) {
        cmbPrinter->addItems(names);
        cmbPrinter->setCurrentIndex(int(names.indexOf(GetDefaultPrinterName())));
    } else
        cmbPrinter->addItem(QStringLiteral("<не установлен>"));
    if (cmbPrinter->currentIndex() < 0)
        cmbPrinter->setCurrentIndex(0);
    updateCollate();
}

QString TfrPrintSetup::PrinterName() const
{
    return hasPrinter_ ? cmbPrinter->currentText() : QString();
}

int TfrPrintSetup::Copies() const
{
    bool ok = false;
    const int n = edtCopies->text().trimmed().toInt(&ok);
    return ok && n >= 1 ? n : 1;
}

void TfrPrintSetup::updateCollate()
{
    chkCollate->setEnabled(Copies() > 1);
    const QStyle::StandardPixmap picture = chkCollate->isChecked() ? QStyle::SP_FileDialogListView
                                                                    : QStyle::SP_FileDialogDetailedView;
    imgCollate->setPixmap(QApplication::style()->standardIcon(picture).pixmap(40, 40));
}

void TfrPrintSetup::Post(IDump* params)
{
    params->set_ByName(QStringLiteral("rpt.print_printername"), PrinterName());
    params->set_ByName(QStringLiteral("rpt.print_copies"), Copies());
    params->set_ByName(QStringLiteral("rpt.print_collate"), Collate());
    params->set_ByName(QStringLiteral("rpt.print_show_dialog"), ShowDialog());
}

void TfrPrintSetup::LoadLayout(IRegistry* reg)
{
    chkShowDialog->setChecked(reg->ReadInteger(QStringLiteral("print.showdialog"), chkShowDialog->isChecked() ? 1 : 0) > 0);
}

void TfrPrintSetup::SaveLayout(IRegistry* reg)
{
    reg->WriteInteger(QStringLiteral("print.showdialog"), chkShowDialog->isChecked() ? 1 : 0);
}

// ---- TfrExportSetup

TfrExportSetup::TfrExportSetup(QObject* AOwner) : TFrame(AOwner)
{
    setObjectName(QStringLiteral("frExportSetup"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
    cmbFormat = new QComboBox(this);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    for (const char* f : kFormats)
        cmbFormat->addItem(QString::fromUtf8(f));
    cmbFormat->setCurrentIndex(0);
    auto* lblFormat = new QLabel(QStringLiteral("&Формат"), this);
    lblFormat->setBuddy(cmbFormat);
    chkRunApp = new QCheckBox(QStringLiteral("Открыть после экспорта"), this);
    chkRunApp->setChecked(true);
    chkShowDialog = new QCheckBox(QStringLiteral("Детальная настройка экспорта"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblFormat, 0, 1);
    grid->addWidget(cmbFormat, 0, 2);
    grid->addWidget(chkRunApp, 1, 2);
    grid->addWidget(chkShowDialog, 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

QString TfrExportSetup::FormatExt() const
{
    return RptFormatExt(cmbFormat->currentText());
}

void TfrExportSetup::Post(IDump* params)
{
    params->set_ByName(QStringLiteral("rpt.export_format"), FormatID());
    params->set_ByName(QStringLiteral("rpt.export_run_app"), chkRunApp->isChecked());
    params->set_ByName(QStringLiteral("rpt.export_format_name"), cmbFormat->currentText());
    params->set_ByName(QStringLiteral("rpt.export_format_ext"), FormatExt());
    params->set_ByName(QStringLiteral("rpt.export_show_dialog"), chkShowDialog->isChecked());
    QString fileName;
    if (Dump_GetValue(params, QStringLiteral("rpt.export_filename"), fileName)) {
        const QFileInfo fi(fileName);
        const QString base = fi.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - fi.suffix().size() - 1);
        params->set_ByName(QStringLiteral("rpt.export_filename"), base + FormatExt());
    }
}

void TfrExportSetup::LoadLayout(IRegistry* reg)
{
    try {
        const int index = reg->ReadInteger(QStringLiteral("export.format"), 0);
        if (index >= 0 && index < cmbFormat->count())
            cmbFormat->setCurrentIndex(index);
    } catch (const Exception&) {
    }
    chkRunApp->setChecked(reg->ReadInteger(QStringLiteral("export.runapp"), chkRunApp->isChecked() ? 1 : 0) > 0);
    chkShowDialog->setChecked(reg->ReadInteger(QStringLiteral("export.showdialog"), chkShowDialog->isChecked() ? 1 : 0) > 0);
}

void TfrExportSetup::SaveLayout(IRegistry* reg)
{
    reg->WriteInteger(QStringLiteral("export.format"), cmbFormat->currentIndex());
    reg->WriteInteger(QStringLiteral("export.runapp"), chkRunApp->isChecked() ? 1 : 0);
    reg->WriteInteger(QStringLiteral("export.showdialog"), chkShowDialog->isChecked() ? 1 : 0);
}

// ---- TfmRptPrintDlg

TfmRptPrintDlg::TfmRptPrintDlg(QObject* AOwner) : TForm(AOwner)
{
    setObjectName(QStringLiteral("fmRptPrintDlg"));
    SetCaption(QStringLiteral("Печать"));
    frRptList = new TfrRptList(this);
    frMdsList = new TfrMdsList(this);
    frMdsList->setVisible(false);
    pgcOutput = new QTabWidget(this);
    pgcOutput->setObjectName(QStringLiteral("pgcOutput"));
    tsPreview = new QWidget;
    auto* preview = new QHBoxLayout(tsPreview);
    auto* previewPicture = new QLabel;
    previewPicture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(48, 48));
    preview->addWidget(previewPicture);
    preview->addWidget(new QLabel(QStringLiteral("Просмотр отчета на экране")), 1);
    tsPrint = new QWidget;
    frPrint = new TfrPrintSetup(tsPrint);
    (new QVBoxLayout(tsPrint))->addWidget(frPrint);
    tsExport = new QWidget;
    frExport = new TfrExportSetup(tsExport);
    (new QVBoxLayout(tsExport))->addWidget(frExport);
    tsDataAnalysis = new QWidget;
    auto* analysis = new QHBoxLayout(tsDataAnalysis);
    auto* analysisPicture = new QLabel;
    analysisPicture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    analysis->addWidget(analysisPicture);
    analysis->addWidget(new QLabel(QStringLiteral("Анализ данных по шаблону")), 1);
    pgcOutput->addTab(tsPreview, QStringLiteral("Просмотр"));
    pgcOutput->addTab(tsPrint, QStringLiteral("Печать"));
    pgcOutput->addTab(tsExport, QStringLiteral("Экспорт"));
    pgcOutput->addTab(tsDataAnalysis, QStringLiteral("Анализ данных"));
    connect(pgcOutput, &QTabWidget::currentChanged, this, [this] {
        if (initialised_)
            tabChanged();
    });

    btnOk = new TButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancel = new TButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Отмена"));
    connect(btnOk, &QPushButton::clicked, this, [this] { CloseWith(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CloseWith(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frRptList, 1);
    box->addWidget(frMdsList, 1);
    box->addWidget(pgcOutput);
    box->addLayout(buttons);
    resize(480, 520);
}

QString TfmRptPrintDlg::LayoutKey()
{
    return TfxAppInfoPr::GetRegistryPath() + QStringLiteral("\\PrintDlg");
}

void TfmRptPrintDlg::Init(IDump* params)
{
    params_ = IPtr<IDump>(params);
    QString key = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.key"), QString()));
    const QString fileName = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.filename"), QString()));
    if (!key.isEmpty()) {
        key = ReplaceParams(key, params, u'%', true).remove(u'+');
        frRptList->InitByKey(key);
    } else if (!fileName.isEmpty())
        frRptList->InitByFileName(fileName);
    else
        DIE(QStringLiteral("Код отчета неопределен. Невозможно загрузить бланки отчета."));

    frRptList->actDesign->OnExecute = [this](QObject*) { Design(); };
    connect(frRptList->trvData, &QTreeWidget::itemDoubleClicked, this, [this] {
        CloseWith(mrOk);
    });
    frRptList->OnListUpdate = [this] { UpdateOk(); };
    frMdsList->OnListUpdate = [this] { UpdateOk(); };
    connect(frRptList->trvData, &QTreeWidget::currentItemChanged, this, [this] { UpdateOk(); });
    connect(frMdsList->trvData, &QTreeWidget::currentItemChanged, this, [this] { UpdateOk(); });

    frPrint->Init();
    frExport->Init();
    frPrint->lblCaption->setVisible(false);

    int filter = 7;
    Variant v;
    if (Dump_GetValue(params, QStringLiteral("rpt.output_filter"), v) && !v.IsEmptyOrNull()) {
        try {
            filter = v.ToInt();
        } catch (const Exception&) {
            filter = 7;
        }
    }
    if ((filter & 7) == 0)
        filter = 7;
    pgcOutput->setTabVisible(rotPreview, filter & 1);
    pgcOutput->setTabVisible(rotPrint, filter & 2);
    pgcOutput->setTabVisible(rotExport, filter & 4);
    const bool analysis = dumpBool(params, QStringLiteral("rpt.data_analysis")) && (!key.isEmpty() || !fileName.isEmpty());
    pgcOutput->setTabVisible(rotDataAnalysis, analysis);
    if (analysis)
        frMdsList->InitByKey(QStringLiteral("DA$") + (key.isEmpty() ? fileName : key));

    for (int i = 0; i < pgcOutput->count(); ++i)
        if (pgcOutput->isTabVisible(i)) {
            pgcOutput->setCurrentIndex(i);
            break;
        }
    loadLayout();
    initialised_ = true;
    try {
        tabChanged();
    } catch (const Exception&) {
        pgcOutput->setCurrentIndex(rotPreview);
        tabChanged();
    }
    if (Dump_IfDef(params, QStringLiteral("blanks_disable")))
        frRptList->actBlanks->setEnabled(false);
    UpdateOk();
    if (pgcOutput->currentIndex() == rotDataAnalysis)
        frMdsList->trvData->setFocus();
    else
        frRptList->trvData->setFocus();
}

void TfmRptPrintDlg::tabChanged()
{
    const bool analysis = pgcOutput->currentIndex() == rotDataAnalysis;
    frMdsList->setVisible(analysis);
    frRptList->setVisible(!analysis);
    UpdateOk();
}

bool TfmRptPrintDlg::OkEnabled() const
{
    switch (pgcOutput->currentIndex()) {
    case rotDataAnalysis: return !frMdsList->IsEmpty();
    case rotPrint: return !frRptList->IsEmpty() && frPrint->HasPrinter();
    default: return !frRptList->IsEmpty();
    }
}

void TfmRptPrintDlg::UpdateOk()
{
    btnOk->setEnabled(OkEnabled());
}

void TfmRptPrintDlg::Design()
{
    design_ = true;
    CloseWith(mrOk);
}

void TfmRptPrintDlg::loadLayout()
{
    try {
        IPtr<IRegistry> reg = GetRegistryIntf(HKEY_CURRENT_USER);
        if (!reg->OpenKey(LayoutKey(), false))
            return;
        const int tab = reg->ReadInteger(QStringLiteral("output"), 0);
        if (tab >= 0 && tab < pgcOutput->count() && pgcOutput->isTabVisible(tab))
            pgcOutput->setCurrentIndex(tab);
        frPrint->LoadLayout(reg.get());
        frExport->LoadLayout(reg.get());
    } catch (const Exception&) {
        // A damaged settings file leaves the defaults.
    }
}

void TfmRptPrintDlg::saveLayout()
{
    try {
        IPtr<IRegistry> reg = GetRegistryIntf(HKEY_CURRENT_USER);
        if (!reg->OpenKey(LayoutKey(), true))
            return;
        reg->WriteInteger(QStringLiteral("output"), pgcOutput->currentIndex());
        frPrint->SaveLayout(reg.get());
        frExport->SaveLayout(reg.get());
    } catch (const Exception&) {
    }
}

void TfmRptPrintDlg::post()
{
    IDump* params = params_.get();
    if (pgcOutput->currentIndex() == rotDataAnalysis) {
        TfxRptFileInfo info;
        frMdsList->GetFocusedRpt(true, info);
        params->set_ByName(QStringLiteral("rpt.data_analysis_filename"), info.FileName);
        return;
    }
    TfxRptFileInfo info;
    frRptList->GetFocusedRpt(true, info);
    int output = 2;
    if (design_)
        output = 9;
    else if (pgcOutput->currentIndex() == rotPrint)
        output = 1;
    else if (pgcOutput->currentIndex() == rotExport)
        output = 3;
    params->set_ByName(QStringLiteral("rpt.output"), output);
    params->set_ByName(QStringLiteral("rpt.filename"), info.FileName);
    if (output == 3) {
        params->set_ByName(QStringLiteral("rpt.change_file_name"), true);
        params->set_ByName(QStringLiteral("rpt.ds_name"), QStringLiteral("DHEAD"));
    }
    frPrint->Post(params);
    frExport->Post(params);
}

void TfmRptPrintDlg::CloseWith(int result)
{
    if (result == mrOk && !design_ && !OkEnabled())
        return;
    try {
        frRptList->Post();
        frMdsList->Post();
        if (result == mrOk)
            post();
    } catch (const EAbort&) {
        design_ = false;
        return;
    } catch (const Exception& e) {
        design_ = false;
        ErrDlg(e.Message());
        return;
    }
    saveLayout();
    closing_ = true;
    SetModalResult(result);
    if (!Modal())
        close();
}

void TfmRptPrintDlg::done(int result)
{
    // Closed by the window or the Escape key: the lists and the layout are kept as on Cancel.
    if (!closing_) {
        closing_ = true;
        try {
            frRptList->Post();
            frMdsList->Post();
        } catch (const Exception&) {
        }
        saveLayout();
    }
    TForm::done(result);
}

bool ShowRptPrintDlg(IDump* params)
{
    TfmRptPrintDlg dlg(QApplication::activeWindow());
    dlg.Init(params);
    return dlg.ShowModal() == mrOk;
}

bool ShowRptPrintDlg(const QString& key, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    params->set_ByName(QStringLiteral("rpt.key"), key);
    return ShowRptPrintDlg(params.get());
}

bool CheckRptPrintFile(IDump* params)
{
    const QString fileName = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.filename"), QString()));
    if (fileName.isEmpty() || Dump_IfDef(params, QStringLiteral("def$show_print_dlg")))
        return ShowRptPrintDlg(params);
    return true;
}

bool PromptForExpotFile(IDump* params)
{
    const QString ext = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.export_format_ext"), QString()));
    QString proposed;
    if (dumpBool(params, QStringLiteral("rpt.change_file_name")))
        proposed = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.new_file_name"), QString())) + ext;
    else
        proposed = QFileInfo(VarToStr(Dump_DefValue(params, QStringLiteral("rpt.filename"), QString()))).completeBaseName() + ext;
    const QString filter = VarToStr(Dump_DefValue(params, QStringLiteral("rpt.export_format_name"), QString()))
                           + QStringLiteral("|*") + ext;
    const QString chosen = FRptSaveFileProc(proposed, filter, ext.mid(1));
    if (chosen.isEmpty())
        return false;
    params->set_ByName(QStringLiteral("rpt.export_filename"), chosen);
    return true;
}
