#include "LcLib.h"

#include "CodePages.h"

#include <QMutex>

namespace {
// Report threads format captions too, so the slot is read and replaced under a lock.
QMutex slotLock;
IPtr<IfxLcLib> slot;
}  // namespace

void TfxLcStub::SetLanguage(const QString&) {}

void TfxLcStub::GetLanguages(const QString&, QString& list)
{
    list.clear();
}

void TfxLcStub::TranslateW(const QString& text, const QString&, QString& result)
{
    result = text;
}

void TfxLcStub::TranslateA(const QByteArray& text, const QString&, QString& result)
{
    result = CodePage1251().Decode(text);
}

void TfxLcStub::TranslateComponent(QObject*, const QString&) {}

IPtr<IfxLcLib> LcLib()
{
    QMutexLocker locker(&slotLock);
    if (!slot)
        slot = make_intf<TfxLcStub, IfxLcLib>();
    return slot;
}

void RegisterLcLib(IfxLcLib* lib)
{
    IPtr<IfxLcLib> old;
    QMutexLocker locker(&slotLock);
    old = std::exchange(slot, IPtr<IfxLcLib>(lib));
}

QString _(const QString& text, const QString& domain)
{
    QString result;
    LcLib()->TranslateW(text, domain, result);
    return result;
}

QString _(const QByteArray& text, const QString& domain)
{
    QString result;
    LcLib()->TranslateA(text, domain, result);
    return result;
}

QString _(const char* text, const QString& domain)
{
    return _(QString::fromUtf8(text), domain);
}
