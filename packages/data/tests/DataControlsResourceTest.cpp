// The data-aware controls keep their settings in form resources: every stored property that was changed is written,
// and the text read into a new form writes back the same text.
#include "DBListCombo.h"
#include "FormResource.h"
#include "fxDBGrid.h"

#include <gtest/gtest.h>

namespace {
// (Active is left alone: it opens the list on its database.)
// A different value for the kinds this check changes; false for the others (references, events, colours).
bool otherValue(const TPropInfo& info, const QVariant& v, QVariant& out)
{
    switch (info.Kind) {
    case TPropKind::Boolean: out = !v.toBool(); return true;
    case TPropKind::Integer: out = v.toInt() + 3; return true;
    case TPropKind::String: out = v.toString() + QStringLiteral("x"); return true;
    case TPropKind::StringList: out = QStringList{"b", "a"}; return true;
    case TPropKind::Set: out = MakeSetVariant(info.Type, SetBitsOf(v) ^ 1u); return true;
    default: return false;
    }
}
}  // namespace

TEST(DataControlResources, ChangedPropertiesAreWrittenAndReadBack)
{
    for (const char* cls : {"TDBGrid", "TfxDBGrid", "TDBListCombo"}) {
        SCOPED_TRACE(cls);
        ASSERT_NE(FindClass(cls), nullptr);
        TForm source;
        source.setObjectName("Form1");
        QObject* c = CreateComponent(cls, &source);
        SetComponentName(c, "C1");
        QStringList changed;
        for (const TPropInfo& info : GetPropList(c)) {
            if (!info.Writable || !info.Stored || info.Name == "Visible" || info.Name == "Align" || info.Name == "Active")
                continue;
            QVariant other;
            if (!otherValue(info, GetPropValue(c, info), other))
                continue;
            SetPropValue(c, info, other);
            changed << info.Name;
        }
        const QString text = WriteComponentRes(&source);
        for (const QString& name : {QStringLiteral("DataBaseName"), QStringLiteral("EditFields"),
                                    QStringLiteral("Options")})
            if (changed.contains(name)) {
                EXPECT_TRUE(text.contains(name + " = ")) << name.toStdString() << "\n" << text.toStdString();
            }
        TForm copy;
        ReadComponentRes(&copy, text);
        EXPECT_EQ(WriteComponentRes(&copy), text);
    }
}

TEST(DataControlResources, OwnColumnsAndTheFooterAreKept)
{
    TForm source;
    source.setObjectName("Form1");
    auto* grid = new TfxDBGrid(&source);
    SetComponentName(grid, "Grid");
    grid->Columns()->SetState(csCustomized);
    TColumn* c = grid->Columns()->Add();
    c->SetFieldName("NAME");
    c->SetWidth(120);
    c->Title()->SetCaption("Наименование");
    c->SetPickList({"а", "б"});
    grid->Footer()->SetVisible(true);
    grid->Footer()->SetRowCount(2);
    const QString text = WriteComponentRes(&source);
    TForm copy;
    ReadComponentRes(&copy, text);
    auto* read = copy.findChild<TfxDBGrid*>("Grid");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Columns()->State(), csCustomized);
    ASSERT_EQ(read->Columns()->Count(), 1);
    EXPECT_EQ(read->Columns()->Items(0)->Title()->Caption(), "Наименование");
    EXPECT_EQ(read->Columns()->Items(0)->Width(), 120);
    EXPECT_EQ(read->Columns()->Items(0)->PickList(), (QStringList{"а", "б"}));
    EXPECT_TRUE(read->Footer()->Visible());
    EXPECT_EQ(read->Footer()->RowCount(), 2);
    EXPECT_EQ(WriteComponentRes(&copy), text);
}
