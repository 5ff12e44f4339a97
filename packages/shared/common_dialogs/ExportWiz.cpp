#include "ExportWiz.h"

#include "AppIntf.h"
#include "CommonDlgs_p.h"
#include "DataExport.h"
#include "Exceptions.h"
#include "LcLib.h"
#include "PageControl.h"
#include "fxComCtrls.h"
#include "RegistryRoot.h"
#include "SysFiles.h"
#include "SysServ.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// This module is unloaded after every call, while the registry keeps the names it was given: a literal's text lies in
// the module's own constant data, so every text handed over is a copy of its own.
QString own(const char* text)
{
    return QString::fromUtf8(text);
}

QString settingsKey()
{
    return SRegistryRoot + own("\\ExportWizard");
}
}  // namespace

QString FontToText(const QFont& font)
{
    auto bit = [](bool b) { return b ? u'1' : u'0'; };
    return QStringLiteral("%1,%2,").arg(font.family()).arg(font.pointSize()) + bit(font.bold()) + bit(font.italic()) +
           bit(font.underline()) + bit(font.strikeOut());
}

void FontFromText(QFont& font, const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(u',');
    font.setFamily(parts.value(0));
    if (parts.size() < 2)
        return;
    // A size that is no number keeps the one the font has: a damaged setting must not bar the export for good.
    bool ok = false;
    const int size = parts[1].trimmed().toInt(&ok);
    if (ok && size > 0)
        font.setPointSize(size);
    if (parts.size() < 3)
        return;
    const QString style = parts[2];
    auto on = [&](int i) { return i < style.size() && style[i] == u'1'; };
    font.setBold(on(0));
    font.setItalic(on(1));
    font.setUnderline(on(2));
    font.setStrikeOut(on(3));
}

QString CreateExportFile(const QString& dir, const QString& ext)
{
    const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
    for (uint counter = 1;; ++counter) {
        const QString name = base + QStringLiteral("fe%1.%2").arg(
                                        QString::number(counter, 16).toUpper().rightJustified(6, u'0'), ext);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        CheckOSError(fd >= 0);
        // A file another program holds (its lock) is not taken; the next number is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            if (code == EWOULDBLOCK)
                continue;
            errno = code;
            CheckOSError(false);
        }
        const int truncated = ::ftruncate(fd, 0);
        const int code = errno;
        ::close(fd);
        errno = code;
        CheckOSError(truncated == 0);
        return name;
    }
}

void OpenExportFile(const QString& fileName)
{
    // The desktop's opener; the file name is one argument, never a command line.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {fileName})) {
        errno = ENOENT;
        CheckOSError(false);
    }
}

TfmExportWizard::TfmExportWizard(QObject* AOwner) : TfmWizard(AOwner)
{
    SetComponentName(this, QStringLiteral("fmExportWizard"));
    SetCaption(QApplication::applicationDisplayName());
    tabMain = new TTabSheet(this);
    SetComponentName(tabMain, QStringLiteral("tabMain"));
    tabMain->SetCaption(_("Экспорт данных"));
    tabMain->SetPageControl(PageControl);
    auto* labFormat = NewCtrl<TLabel>(this, QStringLiteral("labExportTo"), QRect(16, 18, 120, 20), tabMain);
    labFormat->setText(_("Формат"));
    cmbExportTo = NewCtrl<QComboBox>(this, QStringLiteral("cmbExportTo"), QRect(140, 14, 220, 24), tabMain);
    cmbExportTo->addItems({QStringLiteral("Excel (*.xls)"), QStringLiteral("Word (*.doc)"), QStringLiteral("HTML (*.htm)")});
    labFormat->setBuddy(cmbExportTo);
    auto check = [this](const char* name, const QString& text, int y) {
        auto* c = NewCtrl<TCheckBox>(this, QString::fromLatin1(name), QRect(16, y, 420, 22), tabMain);
        c->setText(text);
        c->setChecked(true);
        return c;
    };
    chkColTitles = check("chkColTitles", _("&Передавать названия колонок"), 52);
    chkFmtNumbers = check("chkFmtNumbers", _("&Форматировать числовые значения"), 80);
    chkFmtTextAsNum = check("chkFmtTextAsNum", _("&Преобразовывать текст в число"), 108);
    chkSelection = check("chkSelection", _("&Только отмеченные записи"), 136);
    btnFont = NewButton(this, QStringLiteral("btnFont"), _("&Шрифт..."), QRect(16, 172, 100, 25), mrNone, tabMain);
    labFontInfo = NewCtrl<TLabel>(this, QStringLiteral("labFontInfo"), QRect(126, 172, 440, 25), tabMain);
    labFontInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    btnFont->OnClick = [this](QObject*) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, Font, this);
        if (ok) {
            Font = chosen;
            ShowFont();
        }
    };
    Font = QFont(QStringLiteral("Arial"));
    Font.setPixelSize(13);
    Font.setPointSize(10);
    SetClientWidth(625);
    SetClientHeight(447);
    InitPages();
}

void TfmExportWizard::Setup(TCustomDBGrid* grid, const QString& title)
{
    grid_ = grid;
    title_ = title;
    TDataSource* source = grid ? grid->DataSource() : nullptr;
    dataSet_ = source ? source->DataSet() : nullptr;
    if (!dataSet_ || !dataSet_->Active())
        throw Exception(_("Источник данных неактивен"));
    const bool selected = grid->SelectedRows()->Count() > 0;
    chkSelection->setVisible(selected);
    chkSelection->setChecked(selected);
    ReadSettings();
    ShowFont();
}

void TfmExportWizard::ReadSettings()
{
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    if (!reg->OpenKey(settingsKey(), false))
        return;
    const int index = reg->ReadInteger(own("ExportTo"), 0);
    cmbExportTo->setCurrentIndex(index >= 0 && index < cmbExportTo->count() ? index : 0);
    chkColTitles->setChecked(reg->ReadInteger(own("ColTitles"), 1) > 0);
    chkFmtNumbers->setChecked(reg->ReadInteger(own("FmtNumbers"), 1) > 0);
    chkFmtTextAsNum->setChecked(reg->ReadInteger(own("FmtTextAsNum"), 1) > 0);
    FontFromText(Font, reg->ReadString(own("Font"), QString()));
    reg->CloseKey();
}

void TfmExportWizard::WriteSettings()
{
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    if (!reg->OpenKey(settingsKey(), true))
        return;
    reg->WriteInteger(own("ExportTo"), cmbExportTo->currentIndex());
    reg->WriteInteger(own("ColTitles"), chkColTitles->isChecked() ? 1 : 0);
    reg->WriteInteger(own("FmtNumbers"), chkFmtNumbers->isChecked() ? 1 : 0);
    reg->WriteInteger(own("FmtTextAsNum"), chkFmtTextAsNum->isChecked() ? 1 : 0);
    reg->WriteString(own("Font"), FontToText(Font));
    reg->CloseKey();
}

void TfmExportWizard::ShowFont()
{
    labFontInfo->setText(QStringLiteral("%1, %2").arg(Font.family()).arg(Font.pointSize()));
    labFontInfo->setFont(Font);
    QPalette pal = labFontInfo->palette();
    const QColor form = palette().color(QPalette::Window);
    const QColor text = pal.color(QPalette::WindowText);
    if (text.rgb() == form.rgb())
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    labFontInfo->setPalette(pal);
}

void TfmExportWizard::DoClose(TCloseAction& action)
{
    if (ModalResult() == mrOk)
        WriteSettings();
    TfmWizard::DoClose(action);
}

QString TfmExportWizard::Export(const TOnGenerateHtmlEvent& onGenerateHtml)
{
    TExportParams options;
    options.WriteTitles = chkColTitles->isChecked();
    options.FormatNumbers = chkFmtNumbers->isChecked();
    options.TextToNumbers = chkFmtTextAsNum->isChecked();
    options.Font = Font;
    QString ext;
    switch (cmbExportTo->currentIndex()) {
    case 0: ext = QStringLiteral("xls"); break;
    case 1: ext = QStringLiteral("doc"); break;
    case 2: ext = QStringLiteral("htm"); break;
    default: BUG(own("TfmExportWizard.Export"));
    }
    const QString fileName = CreateExportFile(GetTempDir(), ext);
    TBookmarkList* selected = grid_->SelectedRows();
    const bool onlySelected = selected->Count() > 0 && chkSelection->isChecked();
    if (onGenerateHtml) {
        QString text;
        onGenerateHtml(options, text);
        const QByteArray bytes =
            DataExport::EncodePage(DataExport::HtmlHead(_("Экпорт данных")) + text + DataExport::HtmlEnd());
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            errno = file.error() == QFileDevice::OpenError ? EACCES : EIO;
            CheckOSError(false);
        }
    } else {
        QStringList names;
        TDBGridColumns* cols = grid_->Columns();
        for (int i = 0; i < cols->Count(); ++i)
            if (cols->Items(i)->Visible() && !cols->Items(i)->FieldName().isEmpty())
                names << cols->Items(i)->FieldName();
        THTMLExportParams params;
        params.ColTitles = options.WriteTitles;
        params.FmtNumbers = options.FormatNumbers;
        params.FmtTextAsNum = options.TextToNumbers;
        params.FontName = Font.family();
        params.FontSize = Font.pointSize();
        params.FontColor = labFontInfo->palette().color(QPalette::WindowText);
        params.Bold = Font.bold();
        params.Italic = Font.italic();
        std::vector<TBookmark> marks;
        if (onlySelected)
            for (int i = 0; i < selected->Count(); ++i)
                marks.push_back(selected->Items(i));
        DataExport::ExportToHTML(dataSet_, fileName, params, onlySelected ? &marks : nullptr, title_, QString(),
                                 names.join(u';'));
    }
    OpenExportFile(fileName);
    return fileName;
}

bool ExecExportWizard(TCustomDBGrid* grid, const QString& title, const TOnGenerateHtmlEvent& onGenerateHtml)
{
    std::unique_ptr<TfmExportWizard> dlg(new TfmExportWizard(qApp));
    dlg->Setup(grid, title);
    if (dlg->ShowModal() != mrOk)
        return false;
    dlg->Export(onGenerateHtml);
    return true;
}
