#include "DeploySettings.h"

namespace {
TDeploySettings& current()
{
    static TDeploySettings settings;
    return settings;
}
}  // namespace

const TDeploySettings& DeploySettings()
{
    return current();
}

void SetDeploySettings(const TDeploySettings& settings)
{
    current() = settings;
}
