#include "Guid.h"

#include <QUuid>

std::optional<GUID> GUID::fromString(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    return parse(latin.constData(), int(latin.size()));
}

GUID GUID::create()
{
    const QUuid u = QUuid::createUuid();
    GUID g;
    g.d1 = u.data1;
    g.d2 = u.data2;
    g.d3 = u.data3;
    for (int i = 0; i < 8; ++i)
        g.d4[i] = u.data4[i];
    return g;
}

QString GUID::toString() const
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", d1, d2, d3, d4[0], d4[1], d4[2], d4[3],
                             d4[4], d4[5], d4[6], d4[7]);
}

size_t qHash(const GUID& g, size_t seed) noexcept
{
    return std::hash<GUID>()(g) ^ seed;
}
