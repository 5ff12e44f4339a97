#pragma once
#include <QtCore/qglobal.h>

#define SCRIPT_EXPORT Q_DECL_EXPORT
