#include "HtmlHelp.h"

#include "AppIntf.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

TOpenUrlProc FOpenHelpUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };

namespace {

bool isHelpFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString rememberedFolder(const QString& key)
{
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_LOCAL_MACHINE, reg);
    try {
        if (!reg->OpenKey(SHelpRegKey, false))
            return {};
        return reg->ReadString(key, QString());
    } catch (const std::exception&) {
        return {};  // an unreadable key is passed over
    }
}

void rememberFolder(const QString& key, const QString& folder)
{
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_LOCAL_MACHINE, reg);
    try {
        if (reg->OpenKey(SHelpRegKey, true))
            reg->WriteString(key, folder);
    } catch (const std::exception&) {
        // a key that cannot be written is not remembered
    }
}

}  // namespace

bool THelpIntf::LocateHelp(const QString& name, QString& folder, QWidget* parent)
{
    folder.clear();
    QString help = name.trimmed();
    if (help.isEmpty())
        help = SDefaultHelpName;
    const QFileInfo given(help);
    if (given.isAbsolute() && isHelpFolder(help)) {
        folder = given.absoluteFilePath();
        return true;
    }
    const QString key = given.fileName().toLower();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(key);
    if (isHelpFolder(beside)) {
        folder = beside;
        return true;
    }
    const QString stored = rememberedFolder(key);
    if (isHelpFolder(stored)) {
        folder = stored;
        return true;
    }
    QFileDialog dlg(parent, QCoreApplication::translate("help", "Укажите путь к файлу справки"));
    dlg.setObjectName(QStringLiteral("dlgHelpFolder"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.selectFile(key);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString chosen = dlg.selectedFiles().first();
    if (!isHelpFolder(chosen))
        return false;
    folder = QFileInfo(chosen).absoluteFilePath();
    rememberFolder(key, folder);
    return true;
}

QString THelpIntf::StartPage(const QString& folder)
{
    return QUrl::fromLocalFile(QDir(folder).filePath(SHelpStartPage)).toString();
}

bool THelpIntf::ShowHelpFile(const QString& name, QWidget* parent)
{
    QString folder;
    if (!LocateHelp(name, folder, parent))
        return false;
    if (FOpenHelpUrl)
        FOpenHelpUrl(StartPage(folder));
    return true;
}
