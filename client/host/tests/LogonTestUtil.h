#pragma once
// Test doubles and helpers of the logon and language tests: an environment, a database configuration, a private
// settings folder, a script that answers the modal windows as they come up, and screenshots.
#include "AppIntf.h"
#include "DBIntf.h"
#include "Forms.h"
#include "SysClasses.h"
#include "SysDump.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

class TLogonTestEnv : public Implements<TInterfacedObject, IfxEnv> {
public:
    QMap<QString, QString> Values;
    void LoadIni(const QString&, const QString&) override {}
    void LoadXML() override {}
    IPtr<IDump> GetVars() override { return GetDumpIntf(); }
    QString GetStr(const QString& name, const QString& def) override { return Values.value(name.toLower(), def); }
    bool GetBool(const QString& name, bool def) override
    {
        if (!Values.contains(name.toLower()))
            return def;
        const QString v = Values.value(name.toLower());
        return v == "true" || v == "yes" || v.toInt() > 0;
    }
    int GetInt(const QString& name, int def) override
    {
        bool ok = false;
        const int v = Values.value(name.toLower()).toInt(&ok);
        return ok ? v : def;
    }
    QString GetStrDef(const QString& name, const QString& def) override
    {
        const QString v = Values.value(name.toLower()).trimmed();
        return v.isEmpty() ? def : v;
    }
};

// The environment hook filled with a double for the life of the object.
struct ScopedTestEnv {
    IPtr<TLogonTestEnv> env = IPtr<TLogonTestEnv>(new TLogonTestEnv);
    TGetEnvIntfProc saved = FGetEnvIntf;
    static IPtr<TLogonTestEnv>& current()
    {
        static IPtr<TLogonTestEnv> e;
        return e;
    }
    ScopedTestEnv()
    {
        current() = env;
        FGetEnvIntf = [](IPtr<IfxEnv>& out) { out = current().get(); };
    }
    ~ScopedTestEnv()
    {
        FGetEnvIntf = saved;
        current().reset();
    }
    void set(const QString& name, const QString& value) { env->Values[name.toLower()] = value; }
};

// Aliases of a database configuration: name -> database path.
class TTestDBConfig : public Implements<TInterfacedObject, IDBConfig> {
public:
    QList<QPair<QString, QString>> Aliases;
    QString get_FileName() override { return {}; }
    QString get_Name() override { return QStringLiteral("test"); }
    QString GetAliases() override
    {
        QStringList names;
        for (const auto& a : Aliases)
            names << a.first;
        return names.join(u'\n');
    }
    bool GetAlias(const QString& name, IPtr<IDump>& params) override
    {
        for (const auto& a : Aliases)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
                params = GetDumpIntf();
                params->set_ByName("NAME", Variant(a.first));
                params->set_ByName("HOST", Variant(QString()));
                params->set_ByName("DATABASE", Variant(a.second));
                params->set_ByName("PROTOCOL", Variant(QString()));
                return true;
            }
        return false;
    }
    void SetAlias(const QString&, IDump*) override {}
    void DeleteAlias(const QString&) override {}
    QStringList GetBackupFolders() override { return {}; }
    void SetBackupFolders(const QStringList&) override {}
};

// The settings folder (registry, key files) in a temporary folder for the life of the object.
struct ScopedConfigHome {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    ScopedConfigHome() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); }
    ~ScopedConfigHome()
    {
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }
};

inline void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Answers modal windows as they come up: message boxes are recorded and answered (Enter unless another key is
// queued); any other modal window gets the next step, once per appearance (again after a message box over it).
class ModalScript {
public:
    QList<std::function<void(QWidget*)>> Steps;
    QList<Qt::Key> BoxKeys;
    QStringList Boxes;

    ModalScript()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    // The same window gets the next step again (after an error shown without a message box).
    void Rearm() { handled_ = nullptr; }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box == lastBox_)
                return;
            lastBox_ = box;
            Boxes << box->text();
            handled_ = nullptr;
            const Qt::Key key = BoxKeys.isEmpty() ? Qt::Key_Return : BoxKeys.takeFirst();
            QPointer<QMessageBox> target = box;
            later([target, key] {
                if (target)
                    QTest::keyClick(target, key);
            });
            return;
        }
        if (modal == handled_ || Steps.isEmpty())
            return;
        if (!modal->isActiveWindow()) {
            modal->activateWindow();
            return;
        }
        handled_ = modal;
        auto step = Steps.takeFirst();
        QPointer<QWidget> target = modal;
        later([step, target] {
            if (target)
                step(target);
        });
    }
    // Runs outside the timer's own handler: a step that opens a nested loop must not hold the timer up.
    static void later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }
    QTimer timer_;
    QPointer<QWidget> handled_;
    QPointer<QMessageBox> lastBox_;
};

// Real key presses for every character, Cyrillic ones included (QTest's own typing takes Latin-1 only).
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

// The named child control.
template <class T>
T* child(QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}
