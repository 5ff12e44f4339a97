#pragma once
#include <QtCore/qglobal.h>

#define OS_EXPORT Q_DECL_EXPORT
