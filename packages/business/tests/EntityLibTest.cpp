// The entity library: descriptions by name, inheritance, the base select, broken descriptions, and the work sets kept
// per connection.
#include "EntTestUtil.h"

namespace {

using EntityLibTest = EntTest;

TEST_F(EntityLibTest, DescriptionsAreCachedWithoutRegardToCase)
{
    IPtr<IfxEntityInfo> a, b;
    EntityLib()->GetInfo(QStringLiteral("face"), a);
    EntityLib()->GetInfo(QStringLiteral("FACE"), b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->get_Caption(), u"Контрагент");
    EXPECT_EQ(a->get_TableName(), u"ENT_FACES");
    EXPECT_EQ(a->get_KeyFields(), u"id");
    IPtr<IfxEntityInfo> ext;
    EntityLib()->GetInfo(QStringLiteral("doc_ext"), ext);
    EXPECT_EQ(ext->get_KeyFields(), u"DOC_ID");
}

TEST_F(EntityLibTest, AnInheritedAttributeReplacesTheBaseOneInItsPlace)
{
    IPtr<IfxEntityInfo> info;
    EntityLib()->GetInfo(QStringLiteral("face_ro"), info);
    IPtr<IXItemList> attrs = info->get_Attrs();
    ASSERT_EQ(attrs->get_Count(), 3);
    QStringList names;
    for (int i = 0; i < attrs->get_Count(); ++i)
        names << VarToStr(attrs->get_Items(i)->get_Attr(QStringLiteral("name")));
    EXPECT_EQ(names.join(u';'), u"ID;NAME;CODE");
    auto* impl = static_cast<TfxEntityInfo*>(info.get());
    EXPECT_TRUE(impl->AttrReadOnly(QStringLiteral("NAME")));
    EXPECT_EQ(impl->UpdateFieldNames(), u"ID;CODE");
    EXPECT_EQ(info->get_Caption(), u"Контрагент (чтение)");
    // the relation library's description lies under the attribute's own settings
    IPtr<IXItem> name;
    ASSERT_TRUE(info->GetAttrInfo(QStringLiteral("name"), name, true));
    EXPECT_EQ(VarToStr(XValue(name.get(), QStringLiteral("label"), Variant())), u"Наименование");
}

TEST_F(EntityLibTest, AnAttributeThatKeysAnItemGetsItsLookup)
{
    IPtr<IfxEntityInfo> info;
    EntityLib()->GetInfo(QStringLiteral("doc"), info);
    IPtr<IXItem> attr, lookup;
    info->GetAttrInfo(QStringLiteral("FACE_ID"), attr, true);
    ASSERT_TRUE(attr->FindItem(QStringLiteral("lookup"), lookup));
    EXPECT_EQ(VarToStr(lookup->get_Attr(QStringLiteral("type"))), u"rel");
    EXPECT_EQ(VarToStr(lookup->get_Attr(QStringLiteral("entity"))), u"face");
    IPtr<IXItem> item;
    EXPECT_TRUE(info->GetItemInfo(QStringLiteral("lines"), item, true));
    EXPECT_TRUE(info->GetItemInfo(QStringLiteral("ext"), item, true));
}

TEST_F(EntityLibTest, BaseSelectText)
{
    IPtr<IfxEntityInfo> plain, none;
    EntityLib()->GetInfo(QStringLiteral("faces_plain"), plain);
    EXPECT_EQ(plain->GenBaseSQL(), u"select\rtbl.ID,\rtbl.NAME\rfrom\rFACES tbl");
    EntityLib()->GetInfo(QStringLiteral("no_attrs"), none);
    EXPECT_EQ(none->GenBaseSQL(), u"");
}

TEST_F(EntityLibTest, BrokenDescriptionsRaiseAndCacheNothing)
{
    struct Case {
        const char* what;
        std::function<void()> run;
        QString message;
    };
    IPtr<IfxEntityInfo> info;
    IPtr<IXItem> item;
    IPtr<IfxEntityObject> obj;
    const Case cases[] = {
        {"empty name", [&] { EntityLib()->GetInfo(QString(), info); }, u"EntityLib.GetInfo: EntityName is empty"_qs},
        {"not registered", [&] { EntityLib()->GetInfo(QStringLiteral("nobody"), info); },
         u"Entity \"nobody\" is not registered"_qs},
        {"unknown table", [&] { EntityLib()->GetInfo(QStringLiteral("bad_table"), info); },
         u"RDB: object \"NO_SUCH_TABLE\" not found"_qs},
        {"unknown attribute",
         [&] {
             EntityLib()->GetInfo(QStringLiteral("face"), info);
             info->GetAttrInfo(QStringLiteral("NOPE"), item, true);
         },
         u"Object \"Контрагент\": unknown attribute \"NOPE\""_qs},
        {"unknown item",
         [&] {
             EntityLib()->GetInfo(QStringLiteral("face"), info);
             info->GetItemInfo(QStringLiteral("NOPE"), item, true);
         },
         u"Object \"Контрагент\": unknown item(s) \"NOPE\""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf(c.run), c.message);
        EXPECT_EQ(messageOf(c.run), c.message);  // again: nothing half-made was kept
    }
    // no implementation: the XML routines' errors when an object is made
    EXPECT_EQ(messageOf([&] { ws_->New(QStringLiteral("no_intf"), obj); }), u"Tag <intf> not found");
    EXPECT_EQ(messageOf([&] { ws_->New(QStringLiteral("no_guid"), obj); }), u"Tag <intf>: аttribute \"guid\" not found");
    IPtr<IfxEntityInfo> face;
    EntityLib()->GetInfo(QStringLiteral("face"), face);
    EXPECT_FALSE(face->GetAttrInfo(QStringLiteral("NOPE"), item, false));
}

TEST(EntityLibLoad, AnUnknownBaseFailsTheLibrary)
{
    EntLibScope scope(QStringLiteral(
        "<entities><entity name=\"x\"><inherit>missing</inherit></entity></entities>"));
    EXPECT_EQ(messageOf([] { EntityLib(); }), u"Unknown standart attribute \"missing\"");
}

TEST(EntityLibLoad, WithoutTheHookTheLibraryIsRefused)
{
    EntityLib_Reset();
    HookGuard<TGetEntityLibIntfProc> hook(FGetEntityLibIntf, nullptr);
    EXPECT_EQ(messageOf([] { EntityLib(); }), u"EntityLib: GetEntityLibIntf not assigned");
}

TEST_F(EntityLibTest, OneGlobalWorkSetPerConnection)
{
    IPtr<IfxEntityWorkSet> a = GetDBGlobalWorkSet(db_.get());
    IPtr<IfxEntityWorkSet> b = GetDBGlobalWorkSet(db_.get());
    EXPECT_EQ(a.get(), b.get());
    IPtr<IDataBase> other = ConnectTestDatabase(QStringLiteral("EntDB2"), TestDatabasePath());
    EXPECT_NE(GetDBGlobalWorkSet(other.get()).get(), a.get());
}

TEST_F(EntityLibTest, LibraryObjectsLiveInWorkSetsOfTheirOwn)
{
    IPtr<IfxEntityObject> a, b;
    EntityLib()->New(db_.get(), QStringLiteral("face"), a);
    EntityLib()->New(db_.get(), QStringLiteral("face"), b);
    EXPECT_NE(a->get_WS().get(), b->get_WS().get());
    b->set_FieldValue(QStringLiteral("ID"), a->get_KeyValue());  // no duplicate: another work set
    EXPECT_EQ(b->get_KeyValue().ToInt(), a->get_KeyValue().ToInt());
}

}  // namespace
