#include "FieldExtraProps.h"

#include <gtest/gtest.h>

TEST(FieldExtraProps, CreatedOnceOwnedAndFreedByTheField)
{
    auto* field = new TStringField(20);
    TfxFieldExtraProps* props = nullptr;
    EXPECT_FALSE(GetExtraProps(field, props));
    EXPECT_EQ(props, nullptr);
    EXPECT_FALSE(GetExtraProps(nullptr, props));

    TfxFieldExtraProps* created = get_ExtraProps(field);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Owner(), field);
    EXPECT_EQ(get_ExtraProps(field), created);
    EXPECT_TRUE(GetExtraProps(field, props));
    EXPECT_EQ(props, created);

    std::weak_ptr<void> alive = field->ExtraProps;
    delete field;
    EXPECT_TRUE(alive.expired());
}

TEST(FieldExtraProps, DrawModeAndCalcParams)
{
    const std::pair<QString, int> modes[] = {
        {QString(), 0}, {u"CHK"_qs, 1}, {u"chk"_qs, 1}, {u"Est"_qs, 2}, {u"X"_qs, -1}, {u" CHK"_qs, -1}};
    for (const auto& [text, mode] : modes)
        EXPECT_EQ(TfxFieldExtraProps::DrawModeOf(text), mode) << text.toStdString();

    TStringField field;
    TfxFieldExtraProps* props = get_ExtraProps(&field);
    EXPECT_EQ(props->DrawMode, 0);
    EXPECT_EQ(props->get_CalcParamsCount(), 0);
    props->SetCalcParams(u"QUANT;PRICE"_qs);
    EXPECT_EQ(props->get_CalcParamsCount(), 2);
    EXPECT_EQ(props->get_CalcParam(0), u"QUANT"_qs);
    EXPECT_EQ(props->get_CalcParam(1), u"PRICE"_qs);
    EXPECT_EQ(props->get_CalcParam(2), QString());
    EXPECT_EQ(props->get_CalcParam(-1), QString());
    props->SetCalcParams(QString());
    EXPECT_EQ(props->get_CalcParamsCount(), 0);
}
