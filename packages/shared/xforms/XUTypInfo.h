#pragma once
// The widget type registry: one handler object per type name, made on first request, and the two XML libraries
// that describe the types ("*.xu.types.xml": attributes and elements a type accepts, its base type) and their
// default values ("*.xu.styles.xml").
#include "XIntf.h"
#include "pkg_xforms_global.h"

#include <QObject>
#include <QStringList>

#include <vector>

class TXULayout;
class TXUWidget;

// A widget type handler: creates the component a described item stands for and applies the description to it.
struct IXUType : IUnknown {
    FX_INTERFACE(IUnknown, "{6F18F1ED-A79A-42AA-816D-159659517BAD}")
    // The new component, owned by the layout's owner; nullptr when the type creates none.
    virtual QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) = 0;
    virtual void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                              IXItem* typeData) = 0;
};

// Value access of the handlers whose components carry values.
struct IXUData : IUnknown {
    FX_INTERFACE(IUnknown, "{161DE76F-36EC-43E7-9635-56074966C9D2}")
    virtual void GetData(QObject* instance, TXUWidget* widget, IDump* values) = 0;
    virtual void SetData(QObject* instance, TXUWidget* widget, IDump* values) = 0;
};

using TXUTypeProc = void (*)(const QString& name, IPtr<IXUType>& handler);

class PKG_XFORMS_EXPORT TXUTypeLib {
public:
    TXUTypeLib();
    ~TXUTypeLib();
    TXUTypeLib(const TXUTypeLib&) = delete;
    TXUTypeLib& operator=(const TXUTypeLib&) = delete;

    // A name registered twice keeps its first registration.
    void RegisterType(const QString& name, TXUTypeProc proc);
    bool IsRegistered(const QString& name) const;
    // The handler of the name, made by its procedure on the first request and kept.
    void GetType(const QString& name, IPtr<IXUType>& handler);
    // A new item holding the type's declaration merged with those of its bases; its id is the name asked for.
    IPtr<IXItem> GetTypeInfo(const QString& name);
    IPtr<IXLib> get_TypesLib();
    IPtr<IXLib> get_StylesLib();
    // Releases every handler and registration; the libraries are opened again on next use.
    void Clear();
    // Forgets the libraries only (they are read again on next use), keeping the registrations.
    void ResetLibs();

private:
    struct Entry {
        QString name;
        TXUTypeProc proc;
        IPtr<IXUType> handler;
    };
    std::vector<Entry> entries_;
    IPtr<IXLib> types_, styles_;
};

PKG_XFORMS_EXPORT TXUTypeLib* XUTypeLib();

// The element of the library whose tag is tagName and whose attribute id equals id; false when none.
PKG_XFORMS_EXPORT bool XU_FindLibItem(IXLib* lib, const QString& tagName, const QString& id, IPtr<IXItem>& item);
