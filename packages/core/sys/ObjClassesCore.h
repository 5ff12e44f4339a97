#pragma once
// Per handler name, procedures registered for object classes; the first registered class that an object is an
// instance of (the class itself or a descendant) gives the procedure.
#include "Interfaces.h"
#include "pkg_core_global.h"

#include <QMap>
#include <QString>
#include <functional>
#include <typeindex>
#include <vector>

using TObjClassHandlerProc = std::function<void(TObject* obj, void* data)>;

// A class as a registration key: its identity and the test "is this object an instance of it".
struct TObjClass {
    std::type_index Type;
    bool (*IsInstance)(const TObject* obj);

    template <class T>
    static TObjClass Of()
    {
        return {typeid(T), [](const TObject* obj) { return dynamic_cast<const T*>(obj) != nullptr; }};
    }
};

class PKG_CORE_EXPORT TfxObjClassHandlerProcList {
public:
    // Replaces the procedure of the same class (not a descendant) and returns true; otherwise appends, false.
    bool RegisterProc(const TObjClass& cls, TObjClassHandlerProc proc);
    bool GetProc(const TObject* obj, TObjClassHandlerProc& proc) const;
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::pair<TObjClass, TObjClassHandlerProc>> items_;
};

class PKG_CORE_EXPORT TfxObjClassHandlersLib {
public:
    void RegisterHandlerProc(const QString& name, const TObjClass& cls, TObjClassHandlerProc proc);
    template <class T>
    void RegisterHandlerProc(const QString& name, TObjClassHandlerProc proc)
    {
        RegisterHandlerProc(name, TObjClass::Of<T>(), std::move(proc));
    }
    bool GetHandlerProc(const QString& name, const TObject* obj, TObjClassHandlerProc& proc) const;
    bool ExistsHandlerProc(const QString& name, const TObject* obj) const;
    bool ExecHandlerProc(const QString& name, TObject* obj, void* data) const;
    bool FindProcList(const QString& name, TfxObjClassHandlerProcList*& list);
    void Clear() { lists_.clear(); }

private:
    QMap<QString, TfxObjClassHandlerProcList> lists_;  // upper-case names, sorted
};

PKG_CORE_EXPORT TfxObjClassHandlersLib& ObjClassHandlersLib();
