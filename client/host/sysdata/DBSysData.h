#pragma once
// The database's own description (SYS$DATABASE, SYS$INFO) behind IDBSysData, the user password keys of SYS$USERS
// and the password rules, the refusal of the database's access system (EDBAccessError), server users through the
// server's security service, and a small record store over a field list (TVarDataIntf).
#include "DB.h"
#include "DBIntf.h"
#include "DateTime.h"
#include "client_host_global.h"

#include <QDateTime>
#include <functional>
#include <memory>

// Refusal of the database's access system: "Система защиты данных: нет доступа.\r\r" and the reason, with
// "\r\rОбратитесь к администратору." when the user should ask the administrator.
class CLIENT_HOST_EXPORT EDBAccessError : public EDatabaseError {
public:
    explicit EDBAccessError(const QString& reason, bool contactAdmin = false);
    ~EDBAccessError() override;
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

// "Нарушена контрольная сумма.": the reason given for a damaged database tag.
CLIENT_HOST_EXPORT extern const QString SDamagedTag;

// System data of one database. Versions are major << 16 | minor.
struct CLIENT_HOST_EXPORT IDBSysData : IUnknown {
    FX_INTERFACE(IUnknown, "{6642338F-6A44-476E-B3F0-DF8AC7573A7E}")
    // Reads SYS$INFO again, creating its row when missing.
    virtual void Refresh() = 0;
    // True when this object created the SYS$INFO row.
    virtual bool get_Created() = 0;
    virtual IPtr<IDataBase> get_DataBase() = 0;
    // The creation stamp (date and time packed as in DOS file times); made and stored on first need.
    virtual quint32 GetStamp() = 0;
    virtual quint32 GetVersion() = 0;
    virtual Variant GetDTBackup() = 0;  // Null: never
    virtual Variant GetDTDefrag() = 0;
    virtual TDateTime GetDTSysNews() = 0;  // 0 when never
    virtual quint32 GetUDFVersion() = 0;
    virtual void SetDTBackup(const Variant& value) = 0;
    virtual void SetDTDefrag(const Variant& value) = 0;
    virtual void SetDTSysNews(TDateTime value) = 0;
    // The tag's 28 bits; a wrong check nibble raises EDBAccessError(SDamagedTag).
    virtual quint32 GetTag() = 0;
    virtual void SetTag(quint32 tag) = 0;
    virtual qint32 GetPlace() = 0;
    virtual void SetPlace(qint32 place) = 0;
};

// A new system data object for the database (never shared between callers).
CLIENT_HOST_EXPORT IPtr<IDBSysData> GetDBSysDataIntf(IDataBase* db);

// The clock of the system data services (stamps, the daily news fetch, timer windows); tests replace it.
using TSysDataNowProc = std::function<QDateTime()>;
CLIENT_HOST_EXPORT QDateTime SysDataNow();
// An empty procedure restores the system clock.
CLIENT_HOST_EXPORT void SetSysDataNowProc(TSysDataNowProc proc);

// The packed stamp of a date and time: low 16 bits seconds / 2, minutes * 32, hours * 2048; high 16 bits day,
// month * 32, (year mod 10) * 512.
CLIENT_HOST_EXPORT quint32 PackStamp(const QDateTime& dt);
// VERSION of SYS$DATABASE as major << 16 | minor (from 500 on major * 1000 + minor, below major * 100 + minor).
CLIENT_HOST_EXPORT quint32 DecodeDBVersion(int version);

// ---------------------------------------------------------------------------------------------------------------
// Password keys. Only the first eight characters of a password count; an empty or blank password stands for eight
// blanks.

CLIENT_HOST_EXPORT void PasswordToKeys(const QString& password, qint32& key1, qint32& key2);
CLIENT_HOST_EXPORT QString KeysToPassword(qint32 key1, qint32 key2);
CLIENT_HOST_EXPORT bool CheckPassword(const QString& password, qint32 key1, qint32 key2);
CLIENT_HOST_EXPORT bool IsBlankPassword(qint32 key1, qint32 key2);
CLIENT_HOST_EXPORT qint32 PasswordKey3(const QString& password, quint32 tag);
CLIENT_HOST_EXPORT bool CheckKey3(const QString& password, qint32 key3, quint32 tag);
// Writes the keys, PWD$DATE (the server's date) and PWD$MUST_CHANGE of the user's SYS$USERS row (none: nothing
// happens); for the administrator also the tag's password flag. One transaction unless the caller has one open.
CLIENT_HOST_EXPORT void SetUserPassword(IDataBase* db, const QString& userName, const QString& password,
                                        bool mustChange, IDBSysData* sysData = nullptr);
// More than seven characters, only letters (Latin, Russian), digits and the signs !@#$%&*+{}[]_-, and at least one
// of each kind.
CLIENT_HOST_EXPORT bool CheckPasswordRules(const QString& password);
// The message of the password dialog when the rules fail.
CLIENT_HOST_EXPORT extern const QString SPasswordRules;

// ---------------------------------------------------------------------------------------------------------------
// Server users, through the security service of the server that holds the database.

class TSecurityService_p;
class CLIENT_HOST_EXPORT TSecurityService {
public:
    explicit TSecurityService(QString serverName);
    ~TSecurityService();
    TSecurityService(const TSecurityService&) = delete;
    TSecurityService& operator=(const TSecurityService&) = delete;

    const QString& ServerName() const { return serverName_; }
    bool Active() const;
    void Attach(const QString& userName, const QString& password);
    void Detach();
    // action: 1 add (group 0), 0 modify (group 0), 2 delete.
    void EditUser(int action, const QString& userName, const QString& password);

private:
    void waitUntilDone();

    QString serverName_;
    std::unique_ptr<TSecurityService_p> d_;
};

// The server named by the database's HOST parameter (else the host part of its connection string; none for a
// local database).
CLIENT_HOST_EXPORT QString DatabaseServerName(IDataBase* db);
// True with an active service; false for a database opened in process (no server, no server users); a refused
// login raises "Ваши имя и пароль не опознаны сервером базы данных.".
CLIENT_HOST_EXPORT bool ServerLogin(IDataBase* db, const QString& userName, const QString& password,
                                    std::unique_ptr<TSecurityService>& service);
CLIENT_HOST_EXPORT void ServerLogout(std::unique_ptr<TSecurityService>& service);
// False for an inactive service or a refused change (traced, never raised).
CLIENT_HOST_EXPORT bool EditServerUser(TSecurityService* service, int action, const QString& userName,
                                       const QString& password);

// ---------------------------------------------------------------------------------------------------------------
// Rows of values over a ';'-separated field list.

struct CLIENT_HOST_EXPORT IVarData : IUnknown {
    FX_INTERFACE(IUnknown, "{E9D4B65E-3C92-41FE-A0DE-9CE34ED2C8A8}")
    virtual int get_Count() = 0;
    virtual int get_Index() = 0;
    // Makes the row current and returns it.
    virtual Variant GoTo(int index) = 0;
    // One field's value, or an array for several ';'-separated names, of the current row.
    virtual Variant GetValues(const QString& names) = 0;
    virtual void SetValues(const QString& names, const Variant& values) = 0;
    virtual void Append() = 0;
    virtual void Clear() = 0;
};

CLIENT_HOST_EXPORT IPtr<IVarData> GetVarDataIntf(const QString& fields);
