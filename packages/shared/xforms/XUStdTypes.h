#pragma once
// The handlers of the standard widget types: layout grids, plain controls, edits, date periods, buttons, check
// boxes, data grids, actions, main and popup menus, data queries and existing queries. They are registered with the
// type registry when the package loads.
#include "XULayout.h"

class TMenuItem;

class PKG_XFORMS_EXPORT TComponentXUType : public Implements<TInterfacedObject, IXUType> {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TControlXUType : public TComponentXUType {
public:
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TLayoutXUType : public TControlXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TEditXUType : public Implements<TControlXUType, IXUData> {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
    void GetData(QObject* instance, TXUWidget* widget, IDump* values) override;
    void SetData(QObject* instance, TXUWidget* widget, IDump* values) override;
};

class PKG_XFORMS_EXPORT TDatePeriodXUType : public Implements<TControlXUType, IXUData> {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void GetData(QObject* instance, TXUWidget* widget, IDump* values) override;
    void SetData(QObject* instance, TXUWidget* widget, IDump* values) override;
};

class PKG_XFORMS_EXPORT TButtonXUType : public TControlXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TCheckBoxXUType : public Implements<TControlXUType, IXUData> {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void GetData(QObject* instance, TXUWidget* widget, IDump* values) override;
    void SetData(QObject* instance, TXUWidget* widget, IDump* values) override;
};

class PKG_XFORMS_EXPORT TGridXUType : public Implements<TControlXUType, IXUData> {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
    void GetData(QObject* instance, TXUWidget* widget, IDump* values) override;
    void SetData(QObject* instance, TXUWidget* widget, IDump* values) override;
};

class PKG_XFORMS_EXPORT TActionXUType : public TComponentXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TMenuXUType : public TComponentXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
    static void NewMenu(TXULayout* layout, TMenuItem* parent, IXItem* item);
    static TMenuItem* NewItem(TXULayout* layout, TMenuItem* parent, IXItem* item);
};

class PKG_XFORMS_EXPORT TDataSourceXUType : public TComponentXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

class PKG_XFORMS_EXPORT TQueryXUType : public TComponentXUType {
public:
    QObject* CreateInstance(TXULayout* layout, IXItem* typeInfo, IXItem* typeData) override;
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                      IXItem* typeData) override;
};

// Registers the twelve standard types (done once when the package loads; later calls do nothing).
PKG_XFORMS_EXPORT void XU_RegisterStdTypes();
