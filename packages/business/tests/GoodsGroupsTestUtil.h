#pragma once
// The goods tests' world with the catalogue of groups, lists and counterparties, seeded groups, goods and faces.
#include "FacesIntf.h"
#include "GoodsTestUtil.h"

namespace goodstest {

class GoodsGroupsTest : public GoodsTest {
protected:
    void SetUp() override
    {
        MaskXLib::Docs[u"*.ent.xml"_qs].push_back(ParseTestDoc(CatalogText(u"goodsgroups.ent.xml"_qs)));
        MaskXLib::Docs[u"*.rdb.xml"_qs].push_back(ParseTestDoc(CatalogText(u"goodsgroups.rdb.xml"_qs)));
        EntityLib_Reset();
        RDBLib_Reset();
        static const bool registered = [] {
            RegisterEntityClass<IfxGdGroup>();
            RegisterEntityClass<IfxGdProp>();
            RegisterEntityClass<IfxGdPropValue>();
            RegisterEntityClass<IfxGDList>();
            RegisterEntityClass<IfxFace>();
            RegisterEntityClass<IfxGdPropAttach>();
            RegisterEntityClass<IfxGdFacesAttach>();
            RegisterEntityClass<IfxGDListItem>();
            RegisterEntityClass<IfxGDCertificate>();
            RegisterEntityClass<IfxGdCertificateItem>();
            return true;
        }();
        (void)registered;
        GoodsTest::SetUp();
        for (const char* sql : {"delete from GOOD$LISTITEMS", "delete from GOOD$LISTS", "delete from GOODSFACESATTACH",
                                "delete from GOOD$CERTIFICATES", "delete from PROP$OBJS", "delete from FACESGROUPSATTACH", "delete from FACES", "delete from QUANTS",
                                "delete from EXTQUANTS", "delete from STOCKS", "delete from GOOD$KITITEMS",
                                "delete from GOODSPROPSATTACH", "delete from GOODSGROUPSPROPSATTACH",
                                "delete from PROP$ATTACH", "delete from GOODSGROUPS where ID not in (1, 71)"})
            RunSQL(db_.get(), QString::fromLatin1(sql));
    }
    int NewGroup(int parent, const QString& name, int type = 0, const QString& caption = QString())
    {
        const int id = int(db_->GenID(u"GOODSGROUPS"_qs, 1));
        RunSQL(db_.get(), u"insert into GOODSGROUPS (ID, PARENT_ID, TYPE_ID, NAME, CAPTION) values (:ID, :P, :T, :N, :C)"_qs,
               PutParam(u"ID"_qs, id, PutParam(u"P"_qs, parent, PutParam(u"T"_qs, type, PutParam(u"N"_qs, name,
               PutParam(u"C"_qs, caption.isEmpty() ? Variant(Null) : Variant(caption)))))));
        return id;
    }
    int NewGoodIn(int group, const QString& code, const QString& name)
    {
        const int id = NewGood(code, name);
        RunSQL(db_.get(), u"update GOODS set GROUP_ID = :G where ID = :ID"_qs,
               PutParam(u"G"_qs, group, PutParam(u"ID"_qs, id)));
        return id;
    }
    int NewFace(const QString& name)
    {
        const int id = int(db_->GenID(u"FACES"_qs, 1));
        RunSQL(db_.get(), u"insert into FACES (ID, NAME) values (:ID, :N)"_qs,
               PutParam(u"ID"_qs, id, PutParam(u"N"_qs, name)));
        return id;
    }
};

}  // namespace goodstest
