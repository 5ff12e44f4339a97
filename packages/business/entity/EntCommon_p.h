#pragma once
// Helpers shared by the units of the entity model.
#include "SysServ.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ent_p {

// The link identity under which objects, lists and descriptions are parts of their owner: their owner never answers
// interface queries for them.
inline constexpr int PartLink = -1;

// Values equal for the entity model: Null (or Empty) only equals Null, arrays element by element, texts with case.
bool SameValue(const Variant& a, const Variant& b, bool ignoreCase = false);
// Null, or an array holding Null at any depth.
bool HasNull(const Variant& key);
// A key as text for messages: an array as its elements joined with "," in parentheses.
QString KeyText(const Variant& key);
// One value for one name, a variant array for several.
Variant ValuesOf(const QStringList& names, const std::function<Variant(const QString&)>& valueOf);

}  // namespace ent_p
