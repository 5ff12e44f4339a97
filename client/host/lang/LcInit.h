#pragma once
// The interface-language library: translations come from compiled gettext catalogues (.mo) in
// <locale folder>/<code>/LC_MESSAGES/<domain>.mo, looked up by the normalised text (NormalizeText).
#include "LcLib.h"
#include "client_host_global.h"

#include <QHash>
#include <QMutex>

// One compiled catalogue, read whole; a damaged file raises and nothing is kept.
class CLIENT_HOST_EXPORT TMoCatalog {
public:
    void Load(const QString& fileName);
    bool Find(const QString& key, QString& value) const;
    int Count() const { return int(entries_.size()); }

private:
    QHash<QString, QString> entries_;
};

class CLIENT_HOST_EXPORT TfxLcLib : public Implements<TInterfacedObject, IfxLcLib> {
public:
    TfxLcLib();
    void SetLanguage(const QString& code) override;
    void GetLanguages(const QString& domain, QString& list) override;
    void TranslateW(const QString& text, const QString& domain, QString& result) override;
    void TranslateA(const QByteArray& text, const QString& domain, QString& result) override;
    void TranslateComponent(QObject* component, const QString& domain) override;

    // 1 when the code was already the current one, else 0.
    int SetLanguageEx(const QString& code);
    QString Language() const;

    // The folder of the catalogues: "locale" beside the program unless set.
    static QString LocaleDir();
    static void SetLocaleDir(const QString& dir);

private:
    const TMoCatalog* catalog(const QString& domain);
    mutable QMutex lock_;
    QString code_;
    QHash<QString, TMoCatalog> catalogs_;  // by domain, for the current language
};

// Installs (removes) the language library as the framework's translator.
CLIENT_HOST_EXPORT void LcInit_Startup();
CLIENT_HOST_EXPORT void LcInit_Shutdown();
