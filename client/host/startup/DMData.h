#pragma once
// The main data module of the client program (TdmData): it holds the program's connection for the whole run. Its
// construction loads the picture library, logs on, sets the session up, restores the last currency and runs the
// database's start-up procedure and handler; its destruction stops the timers, stores the currency and lets the
// connection go. While it exists, errors that reach the window loop are shown through LogonProc.HandleAppException.
// Also the program's start-up helpers: the second-copy question and the database made on the first run.
#include "Components.h"
#include "DBIntf.h"
#include "client_host_global.h"

#include <functional>

// Hooks of the currency list and of the compiled scripts of typical operations; their packages fill them, until then
// the steps that use them do nothing. FSelectCurrencyProc makes the currency of that identity current when the
// session's currency list holds it and answers whether it did.
using TSelectCurrencyProc = std::function<bool(int currencyID)>;
CLIENT_HOST_EXPORT extern TSelectCurrencyProc FSelectCurrencyProc;
CLIENT_HOST_EXPORT extern std::function<void()> FFreeScriptCacheProc;

class CLIENT_HOST_EXPORT TdmData : public TDataModule {
    Q_OBJECT
public:
    // Raises the silent abort when the logon fails or is cancelled (the logon has already said why).
    explicit TdmData(QObject* AOwner = nullptr);
    ~TdmData() override;

    IPtr<IDataBase> DataBase() const { return db_; }
    // The picture library's name (beside the program); tests point it elsewhere.
    static QString ResLibraryName;

private:
    void restoreCurrency();
    void runAutoExec();

    IPtr<IDataBase> db_;
    bool ownsHandler_ = false;
};

// True when no other copy of the program runs, or when the user wants another one ("Внимание").
CLIENT_HOST_EXPORT bool AskRunSecondCopy(const std::function<bool()>& otherCopyRunning = {});

// Where the first run puts the user's database: <user's data folder>/Q-Line/<program key>/<program key>.fdb.
CLIENT_HOST_EXPORT QString FirstRunDatabasePath();
// The name of the database alias the first run writes.
CLIENT_HOST_EXPORT extern const QString SFirstRunAlias;
// When the product settings file names no database: checks that the file (if any) is readable as settings, copies the
// new database that comes with the program (template: "db/new.fdb" beside it unless given) into the user's data
// folder (an existing file there is kept) and writes its alias. True when it wrote the alias. A damaged settings file
// raises and nothing is written.
CLIENT_HOST_EXPORT bool PrepareFirstRun(const QString& templateFile = QString());
// Raises with the line when the settings file is not text of sections and key=value lines.
CLIENT_HOST_EXPORT void CheckSettingsFile(const QString& fileName);
