#include "AppConst.h"
#include "LcLib.h"

#include <gtest/gtest.h>

namespace {
// A translator that knows one text per domain and records what it was asked.
class Dictionary : public Implements<TInterfacedObject, IfxLcLib> {
public:
    QString language;
    QString lastDomain;
    void SetLanguage(const QString& code) override { language = code; }
    void GetLanguages(const QString& domain, QString& list) override { list = domain.isEmpty() ? "ru;en" : "ru"; }
    void TranslateW(const QString& text, const QString& domain, QString& result) override
    {
        lastDomain = domain;
        result = text == u"Удалить?"_qs ? u"Delete?"_qs : text;
    }
    void TranslateA(const QByteArray& text, const QString& domain, QString& result) override
    {
        lastDomain = domain;
        result = u"A:"_qs + QString::fromLatin1(text.toHex());
    }
    void TranslateComponent(QObject*, const QString&) override {}
};

struct SlotRestorer {
    ~SlotRestorer() { RegisterLcLib(nullptr); }
};
}  // namespace

TEST(LcLib, PassThroughWhileNothingIsRegistered)
{
    SlotRestorer restore;
    RegisterLcLib(nullptr);
    const IPtr<IfxLcLib> first = LcLib();
    EXPECT_EQ(first, LcLib());  // the same stub until something is registered

    // An ANSI text comes back as the same characters in a wide string.
    EXPECT_EQ(_(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, ok")), u"Привет, ok"_qs);
    EXPECT_EQ(_(u"Итого"_qs), u"Итого"_qs);
    EXPECT_EQ(_("Сумма"), u"Сумма"_qs);
    QString list = u"x"_qs;
    first->GetLanguages(QString(), list);
    EXPECT_TRUE(list.isEmpty());

    // Emptying the slot makes the next call create a fresh stub.
    RegisterLcLib(nullptr);
    const IPtr<IfxLcLib> second = LcLib();
    EXPECT_FALSE(second == first);
    EXPECT_EQ(second, LcLib());
}

TEST(LcLib, RegisteredTranslatorServesUnderscoreAndResourceTexts)
{
    SlotRestorer restore;
    auto* dictionary = new Dictionary;
    const IPtr<IfxLcLib> lib(dictionary);
    RegisterLcLib(lib.get());
    EXPECT_EQ(LcLib(), lib);

    EXPECT_EQ(_(u"Удалить?"_qs), u"Delete?"_qs);
    EXPECT_EQ(_(u"Удалить?"_qs, u"forms"_qs), u"Delete?"_qs);
    EXPECT_EQ(dictionary->lastDomain, u"forms"_qs);
    EXPECT_EQ(_(QByteArray("\x01\xFF")), u"A:01ff"_qs);
    EXPECT_EQ(SReqDelete(), u"Delete?"_qs);  // the shared message texts go through the same slot

    RegisterLcLib(nullptr);
    EXPECT_EQ(SReqDelete(), u"Удалить?"_qs);
}
