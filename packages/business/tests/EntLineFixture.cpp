#include "EntLineFixture.h"

#include "DBClasses.h"

namespace {
const bool registered = [] {
    DBSession()->RegisterIntf(
        ITestLine::IID,
        [](IDataBase* db) -> IPtr<IUnknown> { return IPtr<IUnknown>((new TestLine(db))->AsUnknown()); }, 0, 3);
    return true;
}();
}  // namespace
