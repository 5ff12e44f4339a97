#include "CodePages.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

// The built-in tables against the text codecs of the libraries, byte by byte, and the way back for every byte.
struct CodePageCase {
    const char* name;
    const TCodePage& (*page)();
    const char* codec;
};

class CodePageCases : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageCases, AgreeWithTheLibraryCodecAndRoundTrip)
{
    const TCodePage& page = GetParam().page();
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QStringDecoder decoder(GetParam().codec);
    ASSERT_TRUE(decoder.isValid()) << GetParam().codec;
    const QString expected = decoder.decode(all);
    ASSERT_EQ(expected.size(), 256);
    const QString decoded = page.Decode(all);
    for (int i = 0; i < 256; ++i) {
        // Bytes below 128 are ASCII whatever a library's table does with control characters; 0x98 of 1251 is
        // unassigned.
        if (i >= 128 && expected[i] != QChar(0xFFFD))
            EXPECT_EQ(decoded[i], expected[i]) << GetParam().name << " byte " << i;
        EXPECT_EQ(decoded[i], i < 128 ? QChar(i) : decoded[i]);
        EXPECT_EQ(page.ToCode(decoded[i]), i) << GetParam().name << " byte " << i;
    }
    EXPECT_EQ(page.Encode(decoded), all);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageCases,
                         ::testing::Values(CodePageCase{"1251", &CodePage1251, "windows-1251"},
                                           CodePageCase{"866", &CodePage866, "IBM866"}),
    CaseNames(&CodePageCase::name));

TEST(CodePages, CharactersOutsideThePage)
{
    EXPECT_EQ(CodePage1251().ToCode(QChar(0x4E2D)), -1);
    EXPECT_EQ(CodePage1251().Encode(u"Цена: 5 € 中"), QByteArray("\xD6\xE5\xED\xE0: 5 \x88 ?"));
    EXPECT_EQ(CodePage866().Encode(u"Ёж €", '_'), QByteArray("\xF0\xA6 _"));
    EXPECT_EQ(CodePage1251().Decode(QByteArray("\xB9\x00\xB8", 3)), u"№"_qs + QChar(0) + u"ё"_qs);
}
