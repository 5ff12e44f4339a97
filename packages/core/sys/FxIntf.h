#pragma once
// The progress-indicator factory that the status-window unit installs.
#include "SysIntf.h"

using TGetStatusIntfProc = void (*)(const QString& caption, const QString& animation, bool canCancel,
                                    IPtr<IStatus>& status);
PKG_CORE_EXPORT extern TGetStatusIntfProc FGetStatusIntf;

// Raises "IStatus: not implemented" until the factory is installed.
PKG_CORE_EXPORT void GetStatusIntf(const QString& caption, const QString& animation, bool canCancel,
                                   IPtr<IStatus>& status);
PKG_CORE_EXPORT void GetStatusIntf(const QString& caption, const QString& animation, IPtr<IStatus>& status);

// The settings storage by the names that forms use; GetPersistObjs and PutPersistObjs are those of AppIntf.
#include "AppIntf.h"
PKG_CORE_EXPORT bool GetPersistIntf(int version, const QString& path, IPtr<IPersistStg>& stg);
PKG_CORE_EXPORT bool GetPersistIntf(int version, const QString& path, const QString& subName, IPtr<IPersistStg>& stg);
