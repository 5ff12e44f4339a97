#pragma once
// Property utilities: published properties set by name, enumerations by the ending of their value names, event
// handlers bound by method name, and components read from form-resource text.
#include "FormResource.h"
#include "pkg_core_global.h"

#include <QIODevice>

PKG_CORE_EXPORT bool SetOrdPropEx(QObject* obj, const QString& propName, int value, bool must);
PKG_CORE_EXPORT TPropInfo Prop_FindInfo(QObject* obj, const QString& name);
PKG_CORE_EXPORT QObject* Prop_GetObjInst(QObject* obj, const QString& propName, const QString& className);
PKG_CORE_EXPORT void Prop_SetText(QObject* obj, const QString& propName, const QString& text);
PKG_CORE_EXPORT bool Prop_GetEnumByEnds(const TPropInfo& info, const QString& ending, QString& name);
PKG_CORE_EXPORT bool Prop_SetEnumByEnds(QObject* obj, const TPropInfo& info, const QString& ending);
PKG_CORE_EXPORT bool Prop_SetEnumByEnds(QObject* obj, const QString& propName, const QString& ending);
PKG_CORE_EXPORT bool TrySetEventProp(QObject* obj, QObject* target, const QString& eventName,
                                     const QString& methodName);
PKG_CORE_EXPORT void ReadCompInst(QObject* root, QObject* component, const QString& text);
PKG_CORE_EXPORT void ReadCompInst(QObject* root, QObject* component, QIODevice* stream);
PKG_CORE_EXPORT void ReadCompsFromStream(QObject* root, QIODevice* stream);
PKG_CORE_EXPORT void ReadCompsFromText(QObject* root, const QString& text);
PKG_CORE_EXPORT void ReadCompsFromFile(QObject* root, const QString& fileName);
