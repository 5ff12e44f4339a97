#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_CORE_LIBRARY)
#define PKG_CORE_EXPORT Q_DECL_EXPORT
#else
#define PKG_CORE_EXPORT Q_DECL_IMPORT
#endif

// A loaded module (a dlopen handle).
using HMODULE = void*;
