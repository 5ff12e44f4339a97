#include "SysServ.h"

#include "Interfaces.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

void DIE(const QString& msg)
{
    throw Exception(msg);
}

void DIE(const QString& fmt, FormatArgs args)
{
    throw Exception(Format(fmt, args));
}

void BUG(const QString& msg)
{
    throw Exception(msg.isEmpty() ? SBugSentence : msg + QStringLiteral("\r\r") + SBugSentence);
}

void BUG(const QString& fmt, FormatArgs args)
{
    BUG(Format(fmt, args));
}

namespace {
void defaultMessageBox(const QString& caption, const QString& text)
{
    const bool hasScreen = qobject_cast<QApplication*>(QCoreApplication::instance())
                           && QGuiApplication::platformName() != QLatin1String("offscreen")
                           && QGuiApplication::platformName() != QLatin1String("minimal");
    if (hasScreen) {
        QMessageBox box(QMessageBox::NoIcon, caption, QString(text).replace(u'\r', u'\n'), QMessageBox::Ok);
        box.exec();
    } else {
        fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
}

QString programFileName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}
}  // namespace

TMessageBoxProc FMessageBoxProc = defaultMessageBox;

void ShowSystemMessageBox(const QString& caption, const QString& text)
{
    if (FMessageBoxProc)
        FMessageBoxProc(caption, text);
}

void Alert(const QString& msg)
{
    ShowSystemMessageBox(programFileName(), msg);
}

void Alert(const QString& fmt, FormatArgs args)
{
    Alert(Format(fmt, args));
}

void RTTI_PropReadErr(TObject* obj, const QString& propName)
{
    DIE(QStringLiteral("RTTI: свойство \"%1\" не поддерживается на чтение для класса \"%2\"")
            .arg(propName, obj ? obj->ClassName() : QString()));
}

void RTTI_PropWriteErr(TObject* obj, const QString& propName)
{
    DIE(QStringLiteral("RTTI: свойство \"%1\" не поддерживается на запись для класса \"%2\"")
            .arg(propName, obj ? obj->ClassName() : QString()));
}

void RTTI_MethodErr(TObject* obj, const QString& methodName)
{
    DIE(QStringLiteral("RTTI: метод \"%1\" не поддерживается для класса \"%2\"")
            .arg(methodName, obj ? obj->ClassName() : QString()));
}

QString SysErrorMessageFmt(int errorCode, FormatArgs args)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorCode));
    // The system's texts may carry %1-style placeholders.
    int k = 1;
    for (const FormatArg& arg : args) {
        const QString value = arg.kind() == FormatArg::Kind::String ? arg.stringValue() : Format(QStringLiteral("%s"), {arg});
        text.replace(QStringLiteral("%%1").arg(k++), value);
    }
    text.truncate(256);
    while (!text.isEmpty() && (text.back().unicode() <= 32 || text.back() == u'.'))
        text.chop(1);
    return text;
}

void CheckOSError(bool ok)
{
    if (ok)
        return;
    const int code = errno;
    throw EOSError(code, QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SysErrorMessageFmt(code, {})));
}

QString ModuleFileNameOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    QString name = QString::fromLocal8Bit(info.dli_fname);
    const QString canonical = QFileInfo(name).canonicalFilePath();
    return canonical.isEmpty() ? name : canonical;
}

namespace {
QString mainProgramPath()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).canonicalFilePath();
}

void guardBox(const QString& text)
{
    ShowSystemMessageBox(QCoreApplication::applicationName(), text);
}
}  // namespace

void DENY_MODULE_UNIT(const void* instance, const QString& unitName)
{
    const QString module = ModuleFileNameOf(instance);
    if (module == mainProgramPath())
        return;
    guardBox(QStringLiteral("Unit \"%1\" linked in module \"%2\"").arg(unitName, module));
}

void DENY_EXE_UNIT(const void* instance, const QString& unitName)
{
    const QString module = ModuleFileNameOf(instance);
    if (module == mainProgramPath())
        guardBox(QStringLiteral("Unit \"%1\" linked in exe").arg(unitName));
    const QString coreFile = QFileInfo(ModuleFileNameOf(reinterpret_cast<const void*>(&DENY_EXE_UNIT))).fileName();
    const QString moduleFile = QFileInfo(module).fileName();
    if (moduleFile.compare(coreFile, Qt::CaseInsensitive) != 0)
        guardBox(QStringLiteral("Unit \"%1\" linked in module \"%2\"").arg(unitName, moduleFile));
}

QString SafeExecErrorText(int shellResult)
{
    switch (shellResult) {
    case 0: return QStringLiteral("Для запуска приложения недостаточно памяти.");
    case 2: case 3: return QStringLiteral("Не удалось открыть экспортированный файл.");
    case 5: return QStringLiteral("Отказ доступа к файлу.");
    case 8: return QStringLiteral("Недостаточно памяти для завершения операции.");
    case 11: return QStringLiteral("Ошибка выполнения *.EXE файла.");
    case 26: return QStringLiteral("Ошибка совместного доступа.");
    case 27: return QStringLiteral("Ошибка в имени ассоциированного файла.");
    case 28: case 29: case 30: return QStringLiteral("Ошибка динамическго обмена данными.");
    case 31:
        return QStringLiteral("Нет приложения ассоциированного с данным расширением.\n\rДля открытия файла необходимо "
                              "установить соответствующее приложение.");
    case 32: return QStringLiteral("DLL библиотека не найдена.");
    default: return QString();
    }
}

namespace {
// The desktop's way of opening, reduced to the shell-call result codes the callers test: above 32 is success.
int shellOpen(const QString& target)
{
    const QUrl url(target);
    if (url.isValid() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file"))
        return QDesktopServices::openUrl(url) ? 42 : 31;
    const QString path = url.scheme() == QLatin1String("file") ? url.toLocalFile() : target;
    const QFileInfo info(path);
    if (!info.exists())
        return info.dir().exists() ? 2 : 3;
    if (!info.isReadable())
        return 5;
    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(10000) || query.exitCode() != 0
        || query.readAllStandardOutput().trimmed().isEmpty())
        return 31;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {info.absoluteFilePath()}) ? 42 : 31;
}
}  // namespace

void SafeExec(const QString& fileName)
{
    const int result = shellOpen(fileName);
    if (result > 32)
        return;
    const QString text = SafeExecErrorText(result);
    if (!text.isEmpty())
        throw Exception(text);
}

void RunCmdWithLogon(const QString& userName, const QString& password, const QString& commandLine)
{
    // su asks for the password on a terminal, so it gets one of its own; the password never reaches an argument list.
    int master = -1;
    const QByteArray user = userName.toLocal8Bit();
    const QByteArray command = commandLine.toLocal8Bit();
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        CheckOSError(false);
    if (pid == 0) {
        setenv("LC_ALL", "C", 1);
        execlp("su", "su", "--login", user.constData(), "--command", command.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    QByteArray output;
    bool passwordSent = false;
    char buf[512];
    for (;;) {
        pollfd pfd{master, POLLIN, 0};
        const int ready = poll(&pfd, 1, passwordSent ? -1 : 30000);
        if (ready <= 0 && !passwordSent) {
            // su did not ask: it runs as the user already (the caller is root) or is stuck; go on waiting for the end.
            passwordSent = true;
            continue;
        }
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        output.append(buf, n);
        if (!passwordSent && output.contains("assword")) {
            const QByteArray line = password.toLocal8Bit() + '\n';
            if (write(master, line.constData(), size_t(line.size())) < 0)
                break;
            passwordSent = true;
            output.clear();
        }
        if (output.size() > 4096)
            output = output.right(1024);
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw EOSError(ENOENT, SysErrorMessageFmt(ENOENT, {}));
    if (output.contains("Authentication failure") || output.contains("does not exist"))
        throw EOSError(EACCES, QStringLiteral("Не удалось запустить программу от имени пользователя \"%1\": %2")
                                   .arg(userName, QString::fromLocal8Bit(output.trimmed())));
}

TProcessMessagesProc FApplicationProcessMessagesProc = nullptr;

void ApplicationProcessMessages()
{
    if (FApplicationProcessMessagesProc)
        FApplicationProcessMessagesProc();
}

void SaveFormatSettings(TFormatSettingsRec& settings)
{
    settings.DecimalSeparator = FormatSettings.DecimalSeparator;
}

void RestoreFormatSettings(const TFormatSettingsRec& settings)
{
    FormatSettings.DecimalSeparator = settings.DecimalSeparator;
}
