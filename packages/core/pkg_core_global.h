#pragma once
#include <QtCore/qglobal.h>

#define PKG_CORE_EXPORT Q_DECL_EXPORT

// A loaded module (a dlopen handle).
using HMODULE = void*;
