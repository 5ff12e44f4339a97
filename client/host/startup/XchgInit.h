#pragma once
// What the replication engine and modules ask of the client about replicated data: the engine's file name, the
// object kinds with their tables and minimum packet versions, the reference-book tables and the default send
// filters. The client registers TExchangeSysData for IExchangeSysData with the session (linked to the database while
// referenced).
#include "DBIntf.h"
#include "SysClasses.h"
#include "client_host_global.h"

// The replication setup that the default send filters are written into (implemented by the replication manager).
// subKey selects a sub-setting of a kind (0: the kind's own).
struct CLIENT_HOST_EXPORT IExchangeSetup : IUnknown {
    FX_INTERFACE(IUnknown, "{A7EB6845-0EE8-4F9C-9E3D-FA809F5E2A45}")
    // Puts the kind into the list of kinds to send.
    virtual void AddSendKind(int kind, int subKey) = 0;
    // The deletions setting; empty: nothing.
    virtual void SetDeletions(const QString& value, int subKey) = 0;
    // The whole selection SQL of a kind (replaces the standard one).
    virtual void SetSelectSQL(int kind, int subKey, const QString& sql) = 0;
    virtual void SetCondition(int kind, int subKey, const QString& condition) = 0;
    virtual void SetFields(int kind, int subKey, const QString& fields) = 0;
    virtual void SetTables(int kind, int subKey, const QString& tables) = 0;
    virtual void SetOrder(int kind, int subKey, const QString& order) = 0;
};

struct CLIENT_HOST_EXPORT IExchangeSysData : IUnknown {
    FX_INTERFACE(IUnknown, "{38DC5B5D-1479-443C-AE28-91E73B65C0BD}")
    virtual int GetKindCount() = 0;
    virtual int GetKind(int index) = 0;
    virtual void GetKindTable(int kind, QString& text) = 0;
    virtual void GetKindCaption(int kind, QString& text) = 0;
    virtual bool IsKindListed(int kind) = 0;
    virtual bool GetKindFlag2(int kind) = 0;
    // False when the kind is unknown.
    virtual bool GetKindVersion(int kind, int& major, int& minor) = 0;
    virtual void GetEngineFileName(QString& text) = 0;
    virtual int GetTableCount() = 0;
    virtual int GetTableKind(int index) = 0;
    virtual void GetTableCode(int index, QString& text) = 0;
    virtual void GetTableCaption(int index, QString& text) = 0;
    virtual void SetDefaultFilters(IExchangeSetup* setup) = 0;
};

class CLIENT_HOST_EXPORT TExchangeSysData : public Implements<TfxObject, IExchangeSysData> {
public:
    TExchangeSysData() : Implements(true) {}

    int GetKindCount() override;
    int GetKind(int index) override;
    void GetKindTable(int kind, QString& text) override;
    void GetKindCaption(int kind, QString& text) override;
    bool IsKindListed(int kind) override;
    bool GetKindFlag2(int kind) override;
    bool GetKindVersion(int kind, int& major, int& minor) override;
    void GetEngineFileName(QString& text) override;
    int GetTableCount() override;
    int GetTableKind(int index) override;
    void GetTableCode(int index, QString& text) override;
    void GetTableCaption(int index, QString& text) override;
    void SetDefaultFilters(IExchangeSetup* setup) override;
};

// Registers TExchangeSysData for IExchangeSysData (mode 2).
CLIENT_HOST_EXPORT void XchgInit_Startup();
