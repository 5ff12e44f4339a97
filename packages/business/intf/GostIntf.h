#pragma once
// The second database "GOST" that holds the state classifiers.
#include "pkg_business_global.h"

#include <array>

class QString;
template <class T>
class IPtr;
struct IDataBase;

inline constexpr std::array<int, 5> OBJS_LENGTH = {2, 3, 3, 3, 4};

// The database open under the name "GOST" : the connection of the system definition
// "GOST.CONNECT", else the file "GOST.fdb" beside db's database file, with db's user name and password.
PKG_BUSINESS_EXPORT IPtr<IDataBase> Get_Gost_DB(IDataBase* db);
