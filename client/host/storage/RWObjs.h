#pragma once
// The registry of component state handlers: a read and a write procedure per class, found for a component by its
// class or its nearest registered ancestor. With the inherit flag a class's handlers run after those of its
// registered ancestor chain, so a derived class adds its own state behind the ancestor's.
#include "AppIntf.h"
#include "client_host_global.h"

#include <vector>

class CLIENT_HOST_EXPORT TRWObjs {
public:
    struct TRec {
        const QMetaObject* Class;
        TReadObjProc ReadProc;
        TWriteObjProc WriteProc;
        bool Inherit;
        int Link;  // the record of the registered ancestor nearest the root, or -1
    };

    void Register(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc, bool inherit);
    // False when no handler is registered for the component's class. A null reader asks the handlers to reset.
    bool Read(QObject* component, TReader* reader) const;
    // False when none is registered or a handler refused.
    bool Write(QObject* component, TWriter* writer) const;
    const TRec* Find(const QMetaObject* cls) const;

private:
    bool runRead(int index, QObject* component, TReader* reader) const;
    bool runWrite(int index, QObject* component, TWriter* writer) const;
    int findIndex(const QMetaObject* cls) const;
    std::vector<TRec> recs_;
};

// The process's registry, created on first use.
CLIENT_HOST_EXPORT TRWObjs& RWObjs();

// Fills the registration hook and registers the handlers of the controls and client queries.
CLIENT_HOST_EXPORT void RWObjs_Startup();
CLIENT_HOST_EXPORT void RWObjs_Shutdown();
