#pragma once
// Typed input panels: a tree of row and column blocks whose leaves are input controls of registered types; a panel
// exchanges the values of its controls with a bag or a settings store.
#include "AppIntf.h"
#include "XIntf.h"
#include "pkg_xforms_global.h"

#include <QObject>

class QWidget;
class TfxLayoutPanel;
struct IXControl;

struct IXForm : IUnknown {
    FX_INTERFACE(IUnknown, "{6EB6BF2F-3E8D-41CD-8528-7F8828BB057B}")
    virtual QObject* GetOwner() = 0;
    virtual void AddControl(TfxLayoutPanel* panel, const QString& typeName, IPtr<IXControl>& control, IXItem* item) = 0;
    virtual void LoadLayout(TfxLayoutPanel* panel, IXItem* item) = 0;
    virtual int GetCharWidth() = 0;
    virtual int GetCharHeight() = 0;
    virtual void GetValues(IDump* values) = 0;
    virtual void SetValues(IDump* values) = 0;
    virtual void LoadValues(IPersistStg* store) = 0;
    virtual void SaveValues(IPersistStg* store) = 0;
};

// The wrapper of one input control, supplied by the unit that registers its type.
struct IXControl : IUnknown {
    FX_INTERFACE(IUnknown, "{CF43F3B0-9333-43FB-A923-BC819327CC8D}")
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name) = 0;
    virtual Variant GetValue() = 0;
    virtual void SetValue(const Variant& value) = 0;
    virtual void SetChoices(const Variant& choices) = 0;
    virtual QWidget* GetControl() = 0;
    virtual void LoadValue(IPersistStg* store) = 0;
    virtual void SaveValue(IPersistStg* store) = 0;
};

using TXControlProc = void (*)(const QString& typeName, IXForm* form, IXItem* item, IPtr<IXControl>& control);

// A second registration of a name is never found.
PKG_XFORMS_EXPORT void RegisterXType(const QString& typeName, TXControlProc proc);
PKG_XFORMS_EXPORT bool IsXTypeRegistered(const QString& typeName);
// A panel of controls on owner with panel as its root; with an item, its "layout" child is loaded into the panel.
PKG_XFORMS_EXPORT void GetXFormIntf(QObject* owner, TfxLayoutPanel* panel, IXItem* item, IPtr<IXForm>& form);
