#pragma once
#include <QtCore/qglobal.h>

#define PKG_SCRIPTING_EXPORT Q_DECL_EXPORT
