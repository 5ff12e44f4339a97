#pragma once
// The text forms of typed values in the XML catalogues: dates "yyyy-mm-dd" (with "T" and the time when there is
// one), numbers with "." as decimal separator, Booleans "true"/"false".
#include "Exceptions.h"
#include "Variant.h"
#include "pkg_core_global.h"

PKG_CORE_EXPORT QString DT2XML(TDateTime value);
PKG_CORE_EXPORT TDateTime XML2DT(const Variant& value);
PKG_CORE_EXPORT QString FLOAT2XML(double value);
PKG_CORE_EXPORT double XML2FLOAT(const Variant& value);
PKG_CORE_EXPORT QString BOOL2XML(bool value);
PKG_CORE_EXPORT bool XML2BOOL(const Variant& value);
PKG_CORE_EXPORT QString Var2XML(const Variant& value, bool encodeLineBreaks);
PKG_CORE_EXPORT Variant XMLCast(const Variant& value, TVarType varType);
