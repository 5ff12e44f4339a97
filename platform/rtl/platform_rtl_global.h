#pragma once
#include <QtCore/qglobal.h>

#define RTL_EXPORT Q_DECL_EXPORT
