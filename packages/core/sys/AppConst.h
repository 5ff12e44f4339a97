#pragma once
// Shared message texts of questions and status lines. They pass through the interface-language translator when
// read, so they are functions rather than constants.
#include "pkg_core_global.h"

#include <QString>

// A resource string is a function returning its text through the translator.
#define FX_DECLARE_RESSTRING(Name) PKG_CORE_EXPORT QString Name();
#define FX_DEFINE_RESSTRING(Name, Text)                                                                                 \
    QString Name()                                                                                                      \
    {                                                                                                                   \
        static const QString text = QStringLiteral(Text);                                                               \
        return LoadResString(text);                                                                                     \
    }

#define FX_APPCONST(Name) FX_DECLARE_RESSTRING(Name)
FX_APPCONST(SAnyItem)
FX_APPCONST(SRecCount)
FX_APPCONST(STotQuant)
FX_APPCONST(STotSum)
FX_APPCONST(STotal)
FX_APPCONST(SSelectedItems)
FX_APPCONST(SReqDelete)
FX_APPCONST(SReqDeleteFmt)
FX_APPCONST(SReqDeleteSelected)
FX_APPCONST(SReqDeact)
FX_APPCONST(SReqDeactFmt)
FX_APPCONST(SReqMoveFmt)
FX_APPCONST(SReqNewValue)
FX_APPCONST(SReqDataAbort)
FX_APPCONST(SUseCtrlNoAsk)
FX_APPCONST(SInvalidOperation)
FX_APPCONST(SErrInvalidValue)
FX_APPCONST(SErrInvalidQuant)
FX_APPCONST(SErrObjNotFoundByIDFmt)
FX_APPCONST(SErrSystemElement)
FX_APPCONST(SMsgDataSuccess)
FX_APPCONST(STxtCommit)
FX_APPCONST(STxtDataLoading)
FX_APPCONST(STxtDataPrepare)
FX_APPCONST(STxtDataProcess)
FX_APPCONST(STxtDataRequest)
FX_APPCONST(STxtDataSaving)
#undef FX_APPCONST

// A resource string: the translator's text when one is registered, the built-in text otherwise.
using TResStringProc = QString (*)(const QString& text);
PKG_CORE_EXPORT extern TResStringProc FLoadResStringProc;
PKG_CORE_EXPORT QString LoadResString(const QString& text);
