#pragma once
// Helpers of the client program's tests: the start-up table run once for the test process, a database configuration
// over a settings file of the test, an environment double that records what the session loads, news kept local.
#include "ClientStartup.h"
#include "DBConfig.h"
#include "DBTestUtils.h"
#include "DeploySettings.h"
#include "LogonTestUtil.h"
#include "SysServ.h"

#include <QTemporaryDir>

// The news feed of the tests: a closed port of the loopback, so that no test reaches outside.
inline QString LocalNewsURL()
{
    return QStringLiteral("http://127.0.0.1:9/sysnews.xml");
}

inline void EnsureClientStartup()
{
    static const bool done = [] {
        ClientStartup_Run(FX_HINSTANCE);
        TDeploySettings settings = DeploySettings();
        settings.NewsURL = LocalNewsURL();
        settings.NewsTimeoutMs = 2000;
        SetDeploySettings(settings);
        return true;
    }();
    (void)done;
}

// The session's configuration over a settings file in a temporary folder, for the life of the object.
struct ScopedDBConfig {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("erp_client.ini"));
    ScopedDBConfig()
    {
        const QString name = file;
        DBSession()->SetConfigProc([name]() -> IPtr<IDBConfig> { return make_intf<TDBConfig, IDBConfig>(name); });
    }
    ~ScopedDBConfig()
    {
        DBSession()->SetConfigProc([]() -> IPtr<IDBConfig> { return {}; });
    }
    void alias(const QString& name, const QString& database, const QString& host = QString())
    {
        IPtr<IDump> params = GetDumpIntf();
        params->set_ByName("HOST", Variant(host));
        params->set_ByName("DATABASE", Variant(database));
        params->set_ByName("PROTOCOL", Variant(QString()));
        DBSession()->GetConfig()->SetAlias(name, params.get());
    }
};
