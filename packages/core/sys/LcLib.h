#pragma once
// The interface-language translator: one process-wide slot that a program fills at start-up, a pass-through used while
// it is empty, and the translation function `_` that forms, dialogs and captions call before showing a text.
#include "Interfaces.h"
#include "pkg_core_global.h"

#include <QByteArray>
#include <QString>

class QObject;

struct IfxLcLib : IUnknown {
    FX_INTERFACE(IUnknown, "{5E9CA155-8EF0-4C82-B798-2BA824D3BD36}")
    virtual void SetLanguage(const QString& code) = 0;
    // The languages of a text domain joined by ";"; an empty domain is "default".
    virtual void GetLanguages(const QString& domain, QString& list) = 0;
    virtual void TranslateW(const QString& text, const QString& domain, QString& result) = 0;
    // An ANSI (Windows-1251) text; the result is always a wide string.
    virtual void TranslateA(const QByteArray& text, const QString& domain, QString& result) = 0;
    // The text properties of a component and of the components it owns.
    virtual void TranslateComponent(QObject* component, const QString& domain) = 0;
};

// Shows every text as it is written.
class PKG_CORE_EXPORT TfxLcStub : public Implements<TInterfacedObject, IfxLcLib> {
public:
    void SetLanguage(const QString& code) override;
    void GetLanguages(const QString& domain, QString& list) override;
    void TranslateW(const QString& text, const QString& domain, QString& result) override;
    void TranslateA(const QByteArray& text, const QString& domain, QString& result) override;
    void TranslateComponent(QObject* component, const QString& domain) override;
};

// The registered translator; while none is registered, one pass-through stub kept in the slot.
PKG_CORE_EXPORT IPtr<IfxLcLib> LcLib();
// Replaces the translator; an empty reference empties the slot.
PKG_CORE_EXPORT void RegisterLcLib(IfxLcLib* lib);

PKG_CORE_EXPORT QString _(const QString& text, const QString& domain = QString());
PKG_CORE_EXPORT QString _(const QByteArray& text, const QString& domain = QString());
// A literal of the sources (UTF-8) is a wide text.
PKG_CORE_EXPORT QString _(const char* text, const QString& domain = QString());
