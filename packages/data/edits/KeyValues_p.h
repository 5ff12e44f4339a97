#pragma once
// Comparing key and group values of the input controls.
#include "Exceptions.h"
#include "Variant.h"

// Arrays match element by element; Empty equals only Empty and Null only Null; values that cannot be compared count as
// different.
inline bool SameKeyValue(const Variant& a, const Variant& b)
{
    if (a.IsArray() || b.IsArray()) {
        if (a.IsArray() != b.IsArray() || a.ArrayHighBound() != b.ArrayHighBound())
            return false;
        for (int i = 0; i <= a.ArrayHighBound(); ++i)
            if (!SameKeyValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return a.VarType() == b.VarType();
    try {
        return VarSameValue(a, b);
    } catch (const Exception&) {
        return false;
    }
}
