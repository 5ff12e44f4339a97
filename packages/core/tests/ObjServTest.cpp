#include "Exceptions.h"
#include "MsgConst.h"
#include "ObjClassesCore.h"
#include "ObjServ.h"

#include <gtest/gtest.h>

TEST(NoteList, ReadsNotesFromText)
{
    TNoteList notes;
    TStringList lines(QStringList{u"x"_qs, u"#A"_qs, u"1"_qs, u"2"_qs, u"#B"_qs});
    notes.Assign(lines);
    ASSERT_EQ(notes.GetNoteCount(), 2);
    EXPECT_EQ(notes.GetNote(0)->ToStringList(), QStringList({u"1"_qs, u"2"_qs}));
    EXPECT_EQ(notes.GetNote(1)->Count(), 0);
    EXPECT_EQ(notes.Count(), 4);
    EXPECT_EQ(notes.Get(3), u"#B"_qs);
    EXPECT_EQ(notes.GetTextStr(), u"#A\r\n1\r\n2\r\n#B\r\n"_qs);
    EXPECT_THROW(notes.Get(4), EListError);
}

TEST(NoteList, DuplicateNamesAndLookups)
{
    TNoteList notes;
    notes.Add(u"#A"_qs);
    notes.Add(u"first"_qs);
    notes.Add(u"#A"_qs);
    EXPECT_EQ(notes.GetNoteCount(), 2);
    EXPECT_EQ(notes.NoteByName(u"a"_qs)->ToStringList(), QStringList({u"first"_qs}));
    TNote* created = notes.NoteByName(u"Новая"_qs);
    EXPECT_EQ(notes.GetNoteCount(), 3);
    delete created;  // a destroyed note leaves its list
    EXPECT_EQ(notes.GetNoteCount(), 2);
    notes.RenameNote(u"A"_qs, u"C"_qs);
    TStrings* found = nullptr;
    EXPECT_TRUE(notes.FindNoteByName(u"c"_qs, found));
    notes.SetNote(0, nullptr);
    EXPECT_EQ(found->Count(), 0);
    notes.DeleteNote(u"c"_qs);
    EXPECT_EQ(notes.GetNoteCount(), 1);
}

TEST(NoteList, LineEditsAreNotSupported)
{
    TNoteList notes;
    notes.SetTextStr(u"#A\r\n1"_qs);
    try {
        notes.Insert(0, u"x"_qs);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TNoteList: операция не поддерживается"_qs);
    }
    EXPECT_THROW(notes.Delete(0), Exception);
    EXPECT_EQ(notes.Count(), 2);
}

namespace {
struct Base : TObject {};
struct Derived : Base {};
struct Other : TObject {};
}  // namespace

TEST(ClassHandlers, FirstRegisteredFittingClassWins)
{
    TfxObjClassHandlersLib lib;
    QString called;
    lib.RegisterHandlerProc<Base>(u"print"_qs, [&](TObject*, void*) { called = u"base"_qs; });
    lib.RegisterHandlerProc<Derived>(u"PRINT"_qs, [&](TObject*, void*) { called = u"derived"_qs; });
    Derived d;
    EXPECT_TRUE(lib.ExecHandlerProc(u"Print"_qs, &d, nullptr));
    EXPECT_EQ(called, u"base"_qs);
    Other o;
    EXPECT_FALSE(lib.ExistsHandlerProc(u"print"_qs, &o));
    EXPECT_FALSE(lib.ExistsHandlerProc(u"none"_qs, &d));

    TfxObjClassHandlerProcList* list = nullptr;
    ASSERT_TRUE(lib.FindProcList(u"print"_qs, list));
    EXPECT_TRUE(list->RegisterProc(TObjClass::Of<Base>(), [&](TObject*, void*) { called = u"replaced"_qs; }));
    EXPECT_EQ(list->Count(), 2);
    lib.ExecHandlerProc(u"print"_qs, &d, nullptr);
    EXPECT_EQ(called, u"replaced"_qs);
}

TEST(MsgConst, Texts)
{
    EXPECT_EQ(_SErrSelQuantGtAccQnt(), u"Выбранное кол-во (%g) превышает доступное кол-во (%g)"_qs);
    EXPECT_EQ(_SErrHistorySetActived(), u"Элемента нет в истории"_qs);
}
