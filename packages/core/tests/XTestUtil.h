#pragma once
// Small helpers of the XML tests: items from text, text of items, temporary files.
#include "XData.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

inline IPtr<IXItem> XParse(const QString& text)
{
    IPtr<IXItem> item;
    GetXItemIntf(item);
    item->set_XML(text);
    return item;
}

inline QByteArray Cp1251(const QString& text)
{
    QStringEncoder enc("windows-1251");
    return enc(text);
}

// The message of the exception that fn raises; fails the test when it raises none.
template <class Fn>
QString ErrorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

