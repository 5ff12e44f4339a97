#pragma once
// The single-byte code pages of the suite's files and old formats: Windows-1251 (the ANSI text of files, resources,
// property sets and XML documents) and 866 (the OEM text of DBF tables and console output). Both tables are part of
// the program, so conversions never depend on the text codecs installed with the libraries. Every byte has a
// character (byte 0x98 of 1251, which the code page leaves unassigned, stands for U+0098), so decoding and encoding
// again gives the same bytes.
#include "platform_rtl_global.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

class RTL_EXPORT TCodePage {
public:
    // upper: the characters of bytes 128..255; bytes 0..127 are ASCII.
    explicit TCodePage(const char16_t (&upper)[128]);

    QChar ToChar(uint8_t code) const { return QChar(toUnicode_[code]); }
    // The byte of a character; -1 when the code page has none for it.
    int ToCode(QChar ch) const;
    QString Decode(const char* bytes, qsizetype size) const;
    QString Decode(const QByteArray& bytes) const { return Decode(bytes.constData(), bytes.size()); }
    // One byte per character; a character the code page lacks becomes `missing`.
    void AppendEncoded(QByteArray& out, QStringView text, char missing = '?') const;
    QByteArray Encode(QStringView text, char missing = '?') const;

private:
    char16_t toUnicode_[256];
    // The upper half sorted by character, for the way back.
    char16_t sortedChars_[128];
    uint8_t sortedCodes_[128];
};

RTL_EXPORT const TCodePage& CodePage1251();
RTL_EXPORT const TCodePage& CodePage866();
