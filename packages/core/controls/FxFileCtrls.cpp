#include "FxFileCtrls.h"

#include "Classes.h"
#include "SysStr.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>

namespace {
QString standardFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QDir::homePath() : path;
}

// The class library's filter ("Text|*.txt|All|*.*") in the toolkit's form ("Text (*.txt);;All (*.*)"); a filter
// already in that form passes unchanged.
QString dialogFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        // The toolkit reads the patterns from the parentheses at the end of the caption.
        result << (parts[i].endsWith(shown) ? parts[i] : QStringLiteral("%1 %2").arg(parts[i], shown));
    }
    return result.join(QStringLiteral(";;"));
}

QString startDir(const QString& initialDir, const QString& fileName)
{
    const QString dir = fileName.isEmpty() ? QString() : QFileInfo(fileName).path();
    return (dir.isEmpty() || dir == QLatin1String(".")) ? initialDir : dir;
}

// The toolkit's own dialog (never the desktop's), modal over the active window.
struct FileDialog : QFileDialog {
    FileDialog(const QString& caption, const QString& dir, const QString& filter)
        : QFileDialog(QApplication::activeWindow(), caption, dir, filter)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
    }
};
}  // namespace

QString BrowseRootFolder(TfxBrowseForFolderRootID root)
{
    switch (root) {
    case idDesktop:
    case idDesktopDirectory:
    case idCommonDesktopDirectory: return standardFolder(QStandardPaths::DesktopLocation);
    case idPersonal: return standardFolder(QStandardPaths::DocumentsLocation);
    case idPrograms:
    case idStartMenu:
    case idCommonStartMenu:
    case idCommonPrograms: return standardFolder(QStandardPaths::ApplicationsLocation);
    case idFonts: return standardFolder(QStandardPaths::FontsLocation);
    case idAppData: return standardFolder(QStandardPaths::GenericConfigLocation);
    case idDrives: return QDir::rootPath();
    default: return QDir::homePath();
    }
}

// ---- folder browsing ------------------------------------------------------------------------------------------------
TfxBrowseForFolder::TfxBrowseForFolder(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

void TfxBrowseForFolder::SetBrowseOptions(TfxBrowseForFolderOptions value)
{
    if (value.Contains(bifBrowseIncludeURLS))
        value = value + TfxBrowseForFolderOptions{bifUseNewUI, bifBrowseIncludeFiles};
    if (value.Contains(bifShareable))
        value = value + TfxBrowseForFolderOptions{bifNewDialogStyle};
    options_ = value;
}

bool TfxBrowseForFolder::Execute()
{
    const QString root = RootDir.isEmpty() ? BrowseRootFolder(RootID) : RootDir;
    // The dialog opens in the start folder itself, so that it is the folder chosen unless the user moves on.
    FileDialog dialog(Prompt, Folder.isEmpty() ? root : Folder, QString());
    if (options_.Contains(bifBrowseIncludeFiles)) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Folder = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

// ---- edits ----------------------------------------------------------------------------------------------------------
namespace {
// The name edits store their button only when it is not the ellipsis they start with, and never their height or text.
bool namePropStored(const TfxCustomEdit* edit, const QString& name, bool inherited)
{
    if (name == QLatin1String("Button"))
        return edit->Button()->Kind() != xbkEllipsis;
    if (name == QLatin1String("Height") || name == QLatin1String("Text"))
        return false;
    return inherited;
}
}  // namespace

TfxFileEdit::TfxFileEdit(QObject* AOwner) : TfxCustomEdit(AOwner)
{
    Button()->SetKind(xbkEllipsis);
}

bool TfxFileEdit::FileExists() const
{
    const QFileInfo info(GetText());
    return !GetText().isEmpty() && info.exists() && !info.isDir();
}

QString TfxFileEdit::FilePath() const
{
    const QString name = GetText();
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : name.left(slash + 1);
}

bool TfxFileEdit::IsPropStored(const QString& name) const
{
    return namePropStored(this, name, TfxCustomEdit::IsPropStored(name));
}

void TfxFileEdit::ButtonClick()
{
    if (OnButtonClick.Assigned()) {
        TfxCustomEdit::ButtonClick();
        return;
    }
    QString name = GetText();
    if (OpenFileDlg(InitialDir, Filter, name, false)) {
        SetText(name);
        SelectAll(false);
    }
}

TfxFolderEdit::TfxFolderEdit(QObject* AOwner) : TfxCustomEdit(AOwner)
{
    Button()->SetKind(xbkEllipsis);
}

bool TfxFolderEdit::FolderExists() const
{
    return ::FolderExists(GetText());
}

bool TfxFolderEdit::IsPropStored(const QString& name) const
{
    return namePropStored(this, name, TfxCustomEdit::IsPropStored(name));
}

void TfxFolderEdit::ButtonClick()
{
    if (OnButtonClick.Assigned()) {
        TfxCustomEdit::ButtonClick();
        return;
    }
    QString folder = GetText();
    if (SelectFolder(Prompt, folder)) {
        SetText(folder);
        SelectAll(false);
    }
}

// ---- routines -------------------------------------------------------------------------------------------------------
bool FolderExists(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool SelectFolder(const QString& prompt, TfxBrowseForFolderRootID rootID, TfxBrowseForFolderOptions options,
                  QString& folder)
{
    TfxBrowseForFolder browse(qApp);
    browse.Prompt = prompt;
    browse.RootID = rootID;
    browse.SetBrowseOptions(options);
    browse.Folder = folder;
    // A folder that is gone: start at the root of its path.
    if (!folder.isEmpty() && !FolderExists(folder))
        browse.Folder = QDir::isAbsolutePath(folder) ? QDir::rootPath() : QString();
    if (!browse.Execute())
        return false;
    folder = browse.Folder;
    return true;
}

bool SelectFolder(const QString& prompt, QString& folder)
{
    return SelectFolder(prompt, idDesktop, {}, folder);
}

bool OpenFileDlg(const QString& initialDir, const QString& filter, QString& fileName, bool multiSelect)
{
    FileDialog dialog(QString(), startDir(initialDir, fileName), dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    if (!multiSelect) {
        fileName = dialog.selectedFiles().first();
        return true;
    }
    QString joined;
    for (const QString& f : dialog.selectedFiles())
        StrJoin(joined, f, QStringLiteral(";"));
    fileName = joined;
    return true;
}

bool OpenFileDlgExp(TStringList* list, bool multiSelect)
{
    FileDialog dialog(QString(), QString(), QStringLiteral("Все файлы (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.size() == 1)
        list->SetText(files.first());
    else
        for (const QString& f : files)
            list->Add(f);
    return true;
}

bool OpenFileDlgExp(QString& fileName)
{
    TStringList list;
    if (!OpenFileDlgExp(&list, false))
        return false;
    fileName = list.Text().trimmed();
    return true;
}

bool SaveFileDlg(const QString& initialDir, const QString& filter, const QString& defaultExt, QString& fileName)
{
    FileDialog dialog(QString(), startDir(initialDir, fileName), dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

bool ShowFilePropertiesDialog(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return false;
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("fmFileProperties"));
    dialog.setWindowTitle(QStringLiteral("Свойства: %1").arg(info.fileName()));
    auto* form = new QFormLayout(&dialog);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const auto stamp = [](const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); };
    const auto add = [&](const QString& label, const QString& value) {
        auto* v = new QLabel(value, &dialog);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, v);
    };
    add(QStringLiteral("Имя:"), info.fileName());
    add(QStringLiteral("Папка:"), QDir::toNativeSeparators(info.absolutePath()));
    add(QStringLiteral("Тип:"), info.isDir() ? QStringLiteral("Папка") : QStringLiteral("Файл"));
    if (!info.isDir())
        add(QStringLiteral("Размер:"), QStringLiteral("%1 байт").arg(ru.toString(info.size())));
    add(QStringLiteral("Изменён:"), stamp(info.lastModified()));
    add(QStringLiteral("Открыт:"), stamp(info.lastRead()));
    add(QStringLiteral("Доступ:"), info.isWritable() ? QStringLiteral("чтение и запись") : QStringLiteral("только чтение"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
    return true;
}
