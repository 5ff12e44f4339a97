#include "EntCommon_p.h"

#include "SysNum.h"

#include <QStringList>

namespace ent_p {

bool SameValue(const Variant& a, const Variant& b, bool ignoreCase)
{
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return a.IsEmptyOrNull() && b.IsEmptyOrNull();
    if (a.IsArray() || b.IsArray()) {
        if (!a.IsArray() || !b.IsArray() || a.ArrayHighBound() - a.ArrayLowBound() !=
                                                 b.ArrayHighBound() - b.ArrayLowBound())
            return false;
        for (int i = 0; i <= a.ArrayHighBound() - a.ArrayLowBound(); ++i)
            if (!SameValue(a.At(a.ArrayLowBound() + i), b.At(b.ArrayLowBound() + i), ignoreCase))
                return false;
        return true;
    }
    return CompareVarEx(a, b, ignoreCase) == 0;
}

bool HasNull(const Variant& key)
{
    if (key.IsArray()) {
        for (int i = key.ArrayLowBound(); i <= key.ArrayHighBound(); ++i)
            if (HasNull(key.At(i)))
                return true;
        return false;
    }
    return key.IsEmptyOrNull();
}

QString KeyText(const Variant& key)
{
    if (!key.IsArray())
        return VarToStr(key);
    QStringList parts;
    for (int i = key.ArrayLowBound(); i <= key.ArrayHighBound(); ++i)
        parts << KeyText(key.At(i));
    return u'(' + parts.join(u',') + u')';
}

Variant ValuesOf(const QStringList& names, const std::function<Variant(const QString&)>& valueOf)
{
    if (names.size() == 1)
        return valueOf(names.first());
    Variant values = Variant::Array(0, int(names.size()) - 1);
    for (int i = 0; i < names.size(); ++i)
        values[i] = valueOf(names[i]);
    return values;
}

}  // namespace ent_p
