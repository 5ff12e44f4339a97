#pragma once
// Form resource files ("<unit>.rcdata.xml"): variants of a form chosen by the load parameters, each with components
// in the textual form-resource format and a layout description; and published properties set from description items.
#include "XULayout.h"

class PKG_XFORMS_EXPORT RCDATA {
public:
    // The unit a form class is declared in: its resource file is "<unit>.rcdata.xml".
    static void RegisterUnit(const QMetaObject* formClass, const QString& unitName);
    static QString UnitName(const QMetaObject* formClass);

    static bool LoadForm(QObject* owner, const QString& fileName, const QString& formName, IDump* params, bool scale);
    static bool LoadForm(QObject* owner, IXItem* form, IDump* params, bool scale);
    static bool LoadForm(TXULayout* layout, IXItem* form, IDump* params, bool scale);
    static bool LoadInst(QObject* owner, IXItem* item, IDump* params, bool scale);
    // Sets published properties of instance from a description item; references resolve against root.
    static void InitProps(QObject* root, QObject* instance, IXItem* typeInfo, IXItem* typeData);
};
