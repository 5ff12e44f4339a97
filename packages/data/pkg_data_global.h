#pragma once
#include <QtCore/qglobal.h>

#define PKG_DATA_EXPORT Q_DECL_EXPORT
