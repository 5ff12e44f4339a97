#pragma once
// Reading catalogues through IXItem: slash paths with attribute conditions, children by tag and attribute, values
// and attributes with defaults, item lists and indexes, "match" conditions and "param" elements; copying, merging
// with templates and inheritance by key; libraries of documents, file sets and the transformation hook.
#include "XDoc.h"

#include <QStringList>

// ---- creating items and documents

PKG_CORE_EXPORT void GetXItemIntf(const QString& fileName, IPtr<IXItem>& item);
PKG_CORE_EXPORT void GetXItemIntf(IPtr<IXItem>& item, IXItem* source = nullptr);

// ---- paths and children

PKG_CORE_EXPORT bool FindXPath(IXItem* item, const QString& path, bool must, IPtr<IXItem>& found);
PKG_CORE_EXPORT bool FindXPatt(IXItem* item, const QString& path, bool must, IPtr<IXItem>& found);
PKG_CORE_EXPORT bool FindXItem(IXItem* item, const QString& path, IPtr<IXItem>& found);
PKG_CORE_EXPORT IPtr<IXItem> FindXItem(IXItem* item, const QString& path, bool must);
PKG_CORE_EXPORT bool FindXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
                               bool recursive, IPtr<IXItem>& found);
PKG_CORE_EXPORT bool FindXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
                               IPtr<IXItem>& found);
PKG_CORE_EXPORT IPtr<IXItem> FindXItem(IXItem* item, const QString& tagName, const QString& attrName,
                                       const Variant& attrValue, bool must);
PKG_CORE_EXPORT IPtr<IXItem> FindXRecurse(IXItem* item, const QString& tagName, const QString& attrName,
                                          const Variant& attrValue, bool must);
PKG_CORE_EXPORT IPtr<IXItem> GetXItem(IXItem* item, const QString& name);
PKG_CORE_EXPORT IPtr<IXItem> GetXItem(IXItem* item, const QString& tagName, const QString& attrName,
                                      const Variant& attrValue);

// ---- values and attributes

PKG_CORE_EXPORT bool GetXValue(IXItem* item, const QString& name, Variant& value);
PKG_CORE_EXPORT Variant XValue(IXItem* item, const QString& name, const Variant& defaultValue);
PKG_CORE_EXPORT Variant XValue(IXItem* item, const QString& name);
PKG_CORE_EXPORT Variant XValue(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
                               const Variant& defaultValue);
PKG_CORE_EXPORT Variant FindXVal(IXItem* item, const QString& name, bool must);
PKG_CORE_EXPORT bool GetXAttr(IXItem* item, const QString& name, Variant& value);
PKG_CORE_EXPORT bool GetXAttr(IXItem* item, const QString& name, TVarType varType, Variant& value);
PKG_CORE_EXPORT Variant XAttr(IXItem* item, const QString& name, const Variant& defaultValue);
PKG_CORE_EXPORT Variant XAttr(IXItem* item, const QString& name);

// ---- lists, patterns, indexes

PKG_CORE_EXPORT void GetXItemListIntf(IPtr<IXItemList>& list);
PKG_CORE_EXPORT void XMatchPatt(IXItem* item, const QString& pattern, IXItemList* list);
PKG_CORE_EXPORT IPtr<IXItemList> XMatchPatt(IXItem* item, const QString& pattern);
PKG_CORE_EXPORT void GetXItemIndexIntf(IXItemList* list, const QString& keyName, IPtr<IXItemIndex>& index);

// ---- conditions and parameters

PKG_CORE_EXPORT bool XMatchParams(IXItem* item, IDump* params, bool defaultResult, int mode);

class PKG_CORE_EXPORT XParamsPr {
public:
    static bool IsParamItem(IXItem* item, QString& name, Variant& value);
    static bool IsParamItem(IXItem* item, QString& name, QString& origin, Variant& value);
    static bool IsParamBind(IXItem* item, QString& name, QString& bind, Variant& value);
    static bool AssignParamValues(IXItem* item, IDump* params);
    static bool GetParamValues(IXItem* item, IPtr<IDump>& params);
};

// ---- copying, merging, inheritance

PKG_CORE_EXPORT IXItem* XAssign(IXItem* dest, IXItem* source);
PKG_CORE_EXPORT void XCopyItems(IXItem* dest, IXItem* source);
PKG_CORE_EXPORT void XMerge(IXItem* dest, IXItem* source, IXItem* templ);
PKG_CORE_EXPORT bool SameXItem(IXItem* item, const QString& name, const QString& keys, bool strict,
                               const Variant& values);
PKG_CORE_EXPORT bool SameXItem(IXItem* item, const QString& name, IDump* attrs, bool strict);
PKG_CORE_EXPORT bool LocateXItem(IXItem* item, const QString& name, const QString& keys, bool strict,
                                 const Variant& values, IPtr<IXItem>& found);
PKG_CORE_EXPORT bool LocateXItem(IXItem* item, const QString& name, IDump* attrs, bool strict, IPtr<IXItem>& found);
PKG_CORE_EXPORT bool XInherit(IUnknown* source, const QString& keyName, const Variant& key, IXItem* templ,
                              IPtr<IXItem>& result);
PKG_CORE_EXPORT void XInheritIndex(IXItemIndex* index, IXItem* templ);

// ---- libraries, file sets, transformation

using TGetXLibIntfProc = void (*)(const QString& mask, IPtr<IXLib>& lib);
using TGetXFilesIntfProc = bool (*)(const QString& mask, IPtr<IXFiles>& files);
using TXTransformProc = void (*)(const QString& xmlText, const QString& styleMask, QString& result);
PKG_CORE_EXPORT extern TGetXLibIntfProc FGetXLibIntf;
PKG_CORE_EXPORT extern TGetXFilesIntfProc FGetXFilesIntf;
PKG_CORE_EXPORT extern TXTransformProc FXTransformProc;
PKG_CORE_EXPORT extern IPtr<IXLib> FGlobalXLib;

PKG_CORE_EXPORT void GetXLibIntf(const QString& mask, IPtr<IXLib>& lib);
PKG_CORE_EXPORT void GetXLibIntf(const QString& mask, bool must, IPtr<IXLib>& lib);
PKG_CORE_EXPORT IPtr<IXLib> GlobalXLib();
PKG_CORE_EXPORT IPtr<IXItem> XLib_LoadXItem(const QString& address, bool must);
PKG_CORE_EXPORT IPtr<IXItem> XLib_LoadXItem(const QString& mask, const QStringList& tagNames, const QString& attrName,
                                            const Variant& attrValue, bool must);
PKG_CORE_EXPORT IPtr<IXItem> XLib_LoadXItem(const QString& mask, const QString& tagName, const QString& attrName,
                                            const Variant& attrValue, bool must);
// Adds one title per document; objects receives each document's position.
PKG_CORE_EXPORT bool XLib_LoadTitles(IXLib* lib, const QString& attrName, QStringList& strings, QList<int>& objects);

class PKG_CORE_EXPORT XFilesPr {
public:
    static bool GetIntf(const QString& mask, bool must, IPtr<IXFiles>& files);
    static bool GetIntf(const QString& mask, IPtr<IXFiles>& files);
    static QString LoadFileText(const QString& mask);
};

PKG_CORE_EXPORT QString XTransform(const QString& xmlText, const QString& styleMask);
