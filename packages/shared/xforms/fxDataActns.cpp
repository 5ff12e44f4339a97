#include "fxDataActns.h"

TfxDataAction::TfxDataAction(QObject* AOwner) : TAction(AOwner), xtag_(new TfxXMLData(nullptr))
{
    xtag_->setObjectName(QStringLiteral("XTag"));
    xtag_->setParent(this);
}

TfxDataAction::~TfxDataAction() = default;

IPtr<IXItem> TfxDataAction::Description()
{
    if (xtag_->XML().isEmpty())
        return {};
    return xtag_->get_Root();
}

namespace {
const bool registered = [] {
    RegisterClass<TfxDataAction>();
    return true;
}();
}  // namespace
