#pragma once
// The database configuration of the product settings file (aliases and backup folders) and the system definitions
// of a database (SYS$DEFINES) as the data-access layer asks for them.
#include "DBIntf.h"
#include "SysClasses.h"
#include "client_host_global.h"

#include <vector>

// The settings file as an ordered list of sections of key=value lines, read whole and written whole (UTF-8).
struct TIniSection {
    QString Name;
    QStringList Lines;  // "key=value" (or any text) in file order
};

class CLIENT_HOST_EXPORT TDBConfig : public Implements<TInterfacedObject, IDBConfig> {
public:
    // readFileName: the file read while fileName does not exist yet (the one beside the program).
    explicit TDBConfig(const QString& fileName, const QString& readFileName = QString());

    QString get_FileName() override { return fileName_; }
    QString get_Name() override;
    QString GetAliases() override;
    bool GetAlias(const QString& name, IPtr<IDump>& params) override;
    void SetAlias(const QString& name, IDump* params) override;
    void DeleteAlias(const QString& name) override;
    QStringList GetBackupFolders() override;
    void SetBackupFolders(const QStringList& folders) override;

private:
    void load();
    void save();
    TIniSection* find(const QString& name);
    TIniSection& ensure(const QString& name);
    void erase(const QString& name);
    static QString readKey(const TIniSection& section, const QString& key);
    static void writeKey(TIniSection& section, const QString& key, const QString& value);

    QString fileName_;
    QString readFileName_;
    std::vector<TIniSection> sections_;
};

// The product settings file: beside the program when its folder may be written, else in the user's configuration
// folder.
CLIENT_HOST_EXPORT QString DBConfigFileName(const QString& programFile, bool programDirWritable,
                                            const QString& configDir);

class CLIENT_HOST_EXPORT TDBDefs : public Implements<TfxInterfacedObject, IDBDefs> {
public:
    explicit TDBDefs(IDataBase* db) : db_(db) {}

    IPtr<IDump> get_Values() override;
    bool GetValue(const QString& key, Variant& value) override;
    // The value is converted to the letter's type first; one that does not convert is refused before the database.
    void SetValue(const QString& key, const QString& typeLetter, const Variant& value) override;
    void Reset() override { values_ = nullptr; }

private:
    IDataBase* db_;  // the controller
    IPtr<IDump> values_;
};

// Registers the configuration provider and the definitions with the session.
CLIENT_HOST_EXPORT void DBConfig_Startup();
