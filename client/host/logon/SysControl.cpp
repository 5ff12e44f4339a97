#include "SysControl.h"

#include "Exceptions.h"
#include "Format.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs a system tool with its arguments and waits for it; the tool's message on failure.
bool runTool(const QString& program, const QStringList& args, QString& error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        error = p.errorString();
        return false;
    }
    p.waitForFinished(30000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (error.isEmpty())
            error = p.errorString();
        return false;
    }
    return true;
}

class TLoginManager : public ISysControl {
public:
    bool PowerOff(bool force) override { return power(QStringLiteral("poweroff"), force); }
    bool Reboot(bool force) override { return power(QStringLiteral("reboot"), force); }
    QDateTime LocalNow() override { return QDateTime::currentDateTime(); }
    void SetLocalClock(const QDateTime& localTime) override
    {
        QString error;
        if (!runTool(QStringLiteral("timedatectl"),
                     {QStringLiteral("set-time"), localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}, error))
            throw EOSError(1, error);
    }

private:
    static bool power(const QString& verb, bool force)
    {
        QStringList args{verb};
        if (force)
            args << QStringLiteral("--ignore-inhibitors");
        QString error;
        return runTool(QStringLiteral("systemctl"), args, error);
    }
};

ISysControl*& current()
{
    static TLoginManager loginManager;
    static ISysControl* control = &loginManager;
    return control;
}

}  // namespace

ISysControl* SysControl()
{
    return current();
}

void SetSysControl(ISysControl* control)
{
    static ISysControl* const original = current();
    current() = control ? control : original;
}

void RunProgram(const QString& commandLine, int showMode, IDump* environment)
{
    Q_UNUSED(showMode);  // windows are shown as their programs decide
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        throw EOSError(2, QStringLiteral("No such file or directory"));
    QProcess process;
    process.setProgram(args.takeFirst());
    process.setArguments(args);
    if (environment) {
        QProcessEnvironment env;
        for (int i = 0; i < environment->get_Count(); ++i)
            env.insert(environment->get_Name(i), VarToStr(environment->get_Value(i)));
        process.setProcessEnvironment(env);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw EOSError(int(process.error()) + 1, process.errorString());
}

bool SetLocalClock(const QDateTime& localTime, bool raiseErrors)
{
    try {
        SysControl()->SetLocalClock(localTime);
        return true;
    } catch (const Exception&) {
        if (raiseErrors)
            throw;
        return false;
    }
}

bool PowerOff(bool force)
{
    return SysControl()->PowerOff(force);
}

bool Reboot(bool force)
{
    return SysControl()->Reboot(force);
}
