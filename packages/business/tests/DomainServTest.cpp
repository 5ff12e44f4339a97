// Shared domain services: bank texts and their use by documents, CRM contact colours, the user's person, system
// messages, the goods pager and selection, and the object kinds of codes.
#include "BCServ.h"
#include "BankIntf.h"
#include "BankServ.h"
#include "CrmServ.h"
#include "DataObjs.h"
#include "GdsActions.h"
#include "GoodsTestUtil.h"
#include "MessagesServ.h"
#include "PersonsServ.h"
#include "SysEnv.h"
#include "ViewIntf.h"

using namespace goodstest;

namespace {

struct BankCase {
    const char* name;
    const char* city;
    const char* code;
    const char* text;
};

class BankTextCases : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankTextCases, JoinsTheGivenParts)
{
    const BankCase& c = GetParam();
    const QString name = QString::fromUtf8(c.name), city = QString::fromUtf8(c.city), code = QString::fromUtf8(c.code);
    EXPECT_EQ(Bank_InfoStr(name, city, code), QString::fromUtf8(c.text));
    EXPECT_EQ(Bank_InfoStr_N(name, city, code), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Banks, BankTextCases,
                         ::testing::Values(BankCase{"Сбербанк", "Москва", "044525225",
                                                    "Сбербанк г.Москва код/БИК 044525225"},
                                           BankCase{"Сбербанк", "", "", "Сбербанк"},
                                           BankCase{"", "Тула", "", "г.Тула"},
                                           BankCase{"Банк", "", "0001", "Банк код/БИК 0001"},
                                           BankCase{"", "", "", ""}));

class TTestBank : public Implements<TInterfacedObject, IBank> {
public:
    QString Name, Code;
    IPtr<IDump> Address;
    void Open(int) override {}
    void New() override {}
    QString get_Name() override { return Name; }
    QString get_Code() override { return Code; }
    bool GetAddressData(IPtr<IDump>& data) override
    {
        data = Address;
        return bool(Address);
    }
};

class TTestBankAccount : public Implements<TInterfacedObject, IBankAccount> {
public:
    QString Number, Corr, Add;
    IPtr<IBank> Bank;
    QString get_Number() override { return Number; }
    QString get_CorrAccount() override { return Corr; }
    QString get_AddInfo() override { return Add; }
    bool GetBank(IPtr<IBank>& bank) override
    {
        bank = Bank;
        return bool(Bank);
    }
};

TEST(DomainBanks, BankAndAccountObjectsDescribeThemselves)
{
    auto* bankImpl = new TTestBank;
    IPtr<IBank> bank(bankImpl);
    bankImpl->Name = u"Альфа"_qs;
    bankImpl->Code = u"044525593"_qs;
    EXPECT_EQ(Bank_InfoStr(bank.get()), u"Альфа код/БИК 044525593"_qs);  // no address data
    bankImpl->Address = GetDumpIntf();
    bankImpl->Address->set_ByName(u"Street"_qs, Variant(u"Тверская"_qs));
    EXPECT_EQ(Bank_InfoStr_N(bank.get()), u"Альфа код/БИК 044525593"_qs);  // no city in it
    bankImpl->Address->set_ByName(u"City"_qs, Variant(u"Москва"_qs));
    EXPECT_EQ(Bank_InfoStr(bank.get()), u"Альфа г.Москва код/БИК 044525593"_qs);

    auto* accountImpl = new TTestBankAccount;
    IPtr<IBankAccount> account(accountImpl);
    accountImpl->Number = u"40702810"_qs;
    EXPECT_EQ(BankAccount_InfoStr(account.get()), u"р/с 40702810"_qs);
    accountImpl->Bank = bank;
    accountImpl->Corr = u"30101810"_qs;
    accountImpl->Add = u"доп. офис"_qs;
    EXPECT_EQ(BankAccount_InfoStr(account.get()), u"р/с 40702810 Альфа г.Москва код/БИК 044525593 к/с 30101810 доп. офис"_qs);
    accountImpl->Number.clear();
    accountImpl->Bank = nullptr;
    EXPECT_EQ(BankAccount_InfoStr(account.get()), u"к/с 30101810 доп. офис"_qs);
}

class DomainServ : public GoodsTest {
protected:
    std::unique_ptr<TfxClientQuery> Row(const QString& selectList)
    {
        return std::unique_ptr<TfxClientQuery>(
            fxCreateClientQuery(nullptr, db_.get(), u"select "_qs + selectList + u" from RDB$DATABASE"_qs, {}, true));
    }
};

TEST_F(DomainServ, BankDetailsOfARecord)
{
    auto full = Row(u"cast('4070' as varchar(20)) as PC, cast('Альфа' as varchar(20)) as BANK,"
                    " cast('Тула' as varchar(20)) as CITY, cast('0445' as varchar(20)) as BIK,"
                    " cast('3010' as varchar(20)) as KC, cast('офис 2' as varchar(20)) as BANKADD"_qs);
    EXPECT_EQ(BankInfoToStr(full.get()), u"р/с 4070 Альфа г.Тула код/БИК 0445 к/с 3010 офис 2"_qs);
    auto part = Row(u"cast('' as varchar(20)) as PC, cast('Альфа' as varchar(20)) as BANK"_qs);
    EXPECT_EQ(BankInfoToStr(part.get()), u"Альфа"_qs);
}

TEST_F(DomainServ, BankDetailsAreUsedByDocumentsInEveryRole)
{
    RunSQL(db_.get(), u"insert into BANKINFO (ID, NAME) values (1, 'Б')"_qs);
    RunSQL(db_.get(), u"insert into BANKINFO (ID, NAME) values (2, 'А')"_qs);
    RunSQL(db_.get(), u"insert into BANKINFO (ID, NAME) values (3, 'В')"_qs);
    EXPECT_FALSE(BankInfo_Used(db_.get(), 10, 1));
    RunSQL(db_.get(), u"insert into DOCS (ID, SELF_ID, SELFBANK_ID, FACE_ID, FACEBANK_ID, FRCV_ID, FRCVBANK_ID)"
                      " values (1, 10, 1, 20, 2, 30, 3)"_qs);
    EXPECT_TRUE(BankInfo_Used(db_.get(), 10, 1));
    EXPECT_TRUE(BankInfo_Used(db_.get(), 20, 2));
    EXPECT_TRUE(BankInfo_Used(db_.get(), 30, 3));
    EXPECT_FALSE(BankInfo_Used(db_.get(), 10, 2));  // another role's details
    EXPECT_FALSE(BankInfo_Used(db_.get(), 20, 1));

    EXPECT_EQ(Face_DefBank_ID(db_.get(), 10), 0);
    RunSQL(db_.get(), u"insert into FACESBANKINFOATTACH (FACE_ID, BI_ID) values (10, 1)"_qs);
    RunSQL(db_.get(), u"insert into FACESBANKINFOATTACH (FACE_ID, BI_ID) values (10, 3)"_qs);
    EXPECT_EQ(Face_DefBank_ID(db_.get(), 10), 1);
    RunSQL(db_.get(), u"insert into FACESBANKINFOATTACH (FACE_ID, BI_ID) values (10, 2)"_qs);
    EXPECT_EQ(Face_DefBank_ID(db_.get(), 10), 2);  // first by name
}

TEST_F(DomainServ, ContactColoursFollowActivityPlanAndStart)
{
    auto colour = [&](const char* selectList) { return GetApptColor(Row(QString::fromUtf8(selectList)).get()); };
    EXPECT_EQ(colour("0 as ACTIVED, 1 as PLANNED, current_timestamp + 1 as DT_BEGIN"), clBtnFace);
    EXPECT_EQ(colour("1 as ACTIVED, 0 as PLANNED, current_timestamp + 1 as DT_BEGIN"), clWindowText);
    EXPECT_EQ(colour("1 as ACTIVED"), clWindowText);  // no plan column
    EXPECT_EQ(colour("1 as ACTIVED, 1 as PLANNED, current_timestamp + 1 as DT_BEGIN"), TColor(0x008000));
    EXPECT_EQ(colour("1 as PLANNED, current_timestamp - 1 as DT_BEGIN"), TColor(0x0000FF));
    EXPECT_EQ(Crm_Contact_State_Str(0), u"не требует рассмотрения"_qs);
    EXPECT_EQ(Crm_Contact_State_Str(3), u"выполнен полностью"_qs);
    EXPECT_EQ(Crm_Contact_State_Str(4), QString());
    EXPECT_EQ(Crm_Contact_State_Str(-1), QString());
}

class UserScope {
public:
    explicit UserScope(const QString& user) : saved_(GetEnv(u"APP$UID"_qs)) { SetEnv(u"APP$UID"_qs, user); }
    ~UserScope() { SetEnv(u"APP$UID"_qs, saved_); }

private:
    QString saved_;
};

TEST_F(DomainServ, ThePersonOfTheSessionUser)
{
    RunSQL(db_.get(), u"delete from SYS$USERS where NAME starting with 'GDS_'"_qs);
    RunSQL(db_.get(), u"insert into SYS$USERS (NAME, PERSON_ID) values ('GDS_CLERK', 42)"_qs);
    RunSQL(db_.get(), u"insert into SYS$USERS (NAME) values ('GDS_NOBODY')"_qs);
    int person = 7;
    {
        UserScope user(u"gds_clerk"_qs);
        EXPECT_TRUE(TfxPersonPr::GetUserPerson_ID(db_.get(), person));
        EXPECT_EQ(person, 42);
    }
    {
        UserScope user(u"gds_nobody"_qs);
        EXPECT_FALSE(TfxPersonPr::GetUserPerson_ID(db_.get(), person));
        EXPECT_EQ(person, 0);
    }
    {
        UserScope user(QString());
        person = 5;
        EXPECT_TRUE(TfxPersonPr::GetUserPerson_ID(db_.get(), person));
        EXPECT_EQ(person, 5);
        person = 0;
        EXPECT_FALSE(TfxPersonPr::GetUserPerson_ID(db_.get(), person));
    }
}

class DomainMessages : public DomainServ {
protected:
    // A setup of the entity (the document or project kind) with a template, delivery flags and recipients.
    IPtr<IfxEntityObject> Setup(const QString& entity, std::initializer_list<int> persons)
    {
        IPtr<IfxEntityObject> setup;
        ws_->New(entity, setup);
        setup->set_FieldValue(u"TEMPLATE_ID"_qs, Variant(3));
        setup->set_FieldValue(u"DLV_FLAGS"_qs, Variant(6));
        IPtr<IfxEntityItems> recipients = setup->GetObjItems(u"recipients"_qs, true);
        for (int person : persons) {
            IPtr<IfxEntityObject> recipient;
            recipients->Add(recipient);
            recipient->set_FieldValue(u"PERSON_ID"_qs, Variant(person));
        }
        setup->Save();
        return setup;
    }
    QString Messages()
    {
        QStringList rows;
        std::unique_ptr<TfxClientQuery> q(fxCreateClientQuery(
            nullptr, db_.get(),
            u"select m.TEMPLATE_ID || '|' || m.OBJ_CODE || '|' || m.OBJ_ID || '|' || m.FLAGS || '|' ||"
            " coalesce((select list(PERSON_ID, ',') from (select r.PERSON_ID from MESSAGES$RECIPIENTS r"
            " where r.MESSAGE_ID = m.ID order by r.PERSON_ID)), '') as ROW_TEXT from MESSAGES m order by m.ID"_qs,
            {}, true));
        for (q->First(); !q->Eof(); q->Next())
            rows << q->FieldByName(u"ROW_TEXT"_qs)->AsString();
        return rows.join(u';');
    }
};

TEST_F(DomainMessages, AMessageTakesTheSetupsTemplateFlagsAndRecipients)
{
    IPtr<IfxEntityObject> docSetup = Setup(u"TEST_DOCMSGSETUP"_qs, {11, 12});
    ASSERT_TRUE(docSetup.query<IfxDocMessageSetup>());
    TfxMessagesServ::AddMessage(db_.get(), u"DOC"_qs, 100, docSetup.get(), nullptr);
    EXPECT_EQ(Messages(), u"3|DOC|100|6|11,12"_qs);

    IPtr<IfxEntityObject> projectSetup = Setup(u"TEST_PRJMSGSETTING"_qs, {13});
    ASSERT_TRUE(projectSetup.query<IfxProjectMessageSetting>());
    IPtr<IfxIDList> persons = GetIDListIntf();
    persons->Add(21);
    persons->Add(22);
    TfxMessagesServ::AddMessage(db_.get(), u"PRJ"_qs, 200, projectSetup.get(), persons.get());
    EXPECT_EQ(Messages(), u"3|DOC|100|6|11,12;3|PRJ|200|6|21,22"_qs);
}

TEST_F(DomainMessages, WithoutASetupNothingIsMade)
{
    TfxMessagesServ::AddMessage(db_.get(), u"DOC"_qs, 100, nullptr, nullptr);
    IPtr<IDump> notASetup = GetDumpIntf();
    TfxMessagesServ::AddMessage(db_.get(), u"DOC"_qs, 100, notASetup.get(), nullptr);
    IPtr<IfxEntityObject> recipientOnly;
    ws_->New(u"TEST_MSGSETUP_RCPT"_qs, recipientOnly);  // an entity object of another kind
    TfxMessagesServ::AddMessage(db_.get(), u"DOC"_qs, 100, recipientOnly.get(), nullptr);
    EXPECT_EQ(Messages(), QString());
}

TEST_F(DomainMessages, SendAllSendsTheDueActiveMessagesAndStopsAtAnError)
{
    for (const char* sql : {
             "insert into MESSAGES (ID, ACTIVED, PROCESS_TIME) values (1, 1, null)",
             "insert into MESSAGES (ID, ACTIVED, PROCESS_TIME) values (2, 1, current_timestamp - 1)",
             "insert into MESSAGES (ID, ACTIVED, PROCESS_TIME) values (3, 1, current_timestamp + 1)",
             "insert into MESSAGES (ID, ACTIVED, PROCESS_TIME) values (4, 0, null)",
             "insert into MESSAGES (ID, ACTIVED, PROCESS_TIME) values (5, 1, null)"})
        RunSQL(db_.get(), QString::fromUtf8(sql));
    FailingMessage() = 2;
    EXPECT_THROW(TfxMessagesServ::SendAll(db_.get()), Exception);
    EXPECT_EQ(SentMessages(), std::vector<int>({1}));
    FailingMessage() = 0;
    EXPECT_TRUE(TfxMessagesServ::SendAll(db_.get()));
    EXPECT_EQ(SentMessages(), std::vector<int>({1, 2, 5}));
    EXPECT_EQ(Scalar(u"select list(ID, ',') from (select ID from MESSAGES where ACTIVED = 1 order by ID)"_qs), u"3"_qs);
}

TEST_F(DomainServ, ObjectKindsOfCodesComeFromTheCatalogue)
{
    EXPECT_EQ(BCObjTypes::Count(), 1);
    EXPECT_EQ(BCObjTypes::GetName(1), u"Товар"_qs);
    IPtr<IDump> rec;
    BCObjTypes::GetRec(0, rec);
    EXPECT_EQ(VarToStr(rec->get_ByName(u"id"_qs)), u"1"_qs);
    EXPECT_EQ(VarToStr(rec->get_ByName(u"caption"_qs)), u"Товар"_qs);
    EXPECT_TRUE(VarToStr(rec->get_ByName(u"scan.sql"_qs)).startsWith(u"select c.OBJ_ID as GOOD_ID"_qs));
    EXPECT_EQ(BCObjTypes::Data()->get_Name(), u"data"_qs);
    EXPECT_THROW(BCObjTypes::GetName(99), Exception);
}

// ---- the goods pager and selection

IPtr<IXItem> shownPager;
IPtr<IDump> shownParams;

void PagerStandIn(QWidget*, IXItem* item, IDump* params, IPtr<IfxViewPager>& pager)
{
    shownPager = item;
    shownParams = params;
    pager = nullptr;
}

TEST_F(DomainServ, TheGoodsPagerGetsTheItemAndItsHost)
{
    HookGuard<TGetViewPagerIntfProc> hook(FGetViewPagerIntf, &PagerStandIn);
    IPtr<IDump> host = GetDumpIntf();
    Good_ShowInfo(db_.get(), 17, host.get());
    ASSERT_TRUE(shownPager);
    EXPECT_EQ(VarToStr(shownPager->get_Attr(u"id"_qs)), u"{198EE41C-7A4E-46E9-A110-3BA7B59EB23B}"_qs);
    EXPECT_EQ(shownParams->get_ByName(u"id"_qs).ToInt(), 17);
    EXPECT_EQ(shownParams->get_ByName(u"db"_qs).ToIntf<IDataBase>().get(), db_.get());
    EXPECT_EQ(shownParams->get_ByName(u"host"_qs).ToInterface().get(), IPtr<IUnknown>(host).get());
    Good_ShowQntInfo(db_.get(), 18, nullptr);
    EXPECT_EQ(shownParams->get_ByName(u"id"_qs).ToInt(), 18);
    EXPECT_LT(shownParams->IndexOf(u"host"_qs), 0);
    shownPager = nullptr;
    shownParams = nullptr;
}

bool selectAnswer = true;
bool selectSawNoMulti = false;

bool GoodSelectStandIn(IUnknown*, IfxDataParams* params)
{
    selectSawNoMulti = params->IfDef(u"def$nomultiselect"_qs);
    if (!selectAnswer)
        return false;
    params->set_ByName(u"ID"_qs, Variant(params->get_ByName(u"ID"_qs).ToInt() + 1));
    IPtr<IfxIDList> ids = GetIDListIntf();
    ids->Add(7);
    ids->Add(8);
    params->set_ByName(u"IDS"_qs, Variant(IPtr<IUnknown>(ids)));
    return true;
}

TEST_F(DomainServ, GoodsSelectionRunsTheDataObjectsSelectAction)
{
    TestAppDataScope appData{
        {.actions = u"<actions><action code=\"GOOD.SELECT\"><exec type=\"default\"/></action></actions>"_qs}};
    RegisterDataHandlerProc(u"GOOD.SELECT"_qs, &GoodSelectStandIn);
    int id = 4;
    selectAnswer = true;
    EXPECT_TRUE(Good_Select(db_.get(), id));
    EXPECT_EQ(id, 5);
    EXPECT_TRUE(selectSawNoMulti);
    IPtr<IfxIDList> ids;
    EXPECT_TRUE(Good_Select(db_.get(), id, ids));
    EXPECT_FALSE(selectSawNoMulti);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->GetAsString(u','), u"7,8"_qs);
    selectAnswer = false;
    EXPECT_FALSE(Good_Select(db_.get(), id));
    EXPECT_EQ(id, 5);  // unchanged on cancel
    EXPECT_FALSE(Good_Select(db_.get(), id, ids));
    EXPECT_FALSE(ids);
}

}  // namespace
