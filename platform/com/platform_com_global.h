#pragma once
#include <QtCore/qglobal.h>

#define COM_EXPORT Q_DECL_EXPORT
