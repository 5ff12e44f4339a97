#include "ClassRegistry.h"
#include "TestDriverIntf.h"

#include <gtest/gtest.h>

namespace {

struct ICounter : IUnknown {
    FX_INTERFACE(IUnknown, "{6B0E1D2C-3F4A-4B5C-9D8E-7F6A5B4C3D2E}")
    virtual int Next() = 0;
};

class TCounter : public Implements<TInterfacedObject, ICounter> {
public:
    int Next() override { return ++n_; }

private:
    int n_ = 0;
};

constexpr GUID CLSID_Counter = GUID::fromLiteral("{0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A}");
const QString kDriverFile = QStringLiteral(FX_TEST_FIXTURES_DIR "/com_test_driver.so");

}  // namespace

TEST(ClassRegistry, CreatesInProcessClassesByProgIDAndCLSID)
{
    RegisterClassFactory(u"Fx.Counter"_qs, CLSID_Counter, [] { return IPtr<IUnknown>(make_intf<TCounter, ICounter>()); });
    IPtr<ICounter> a, b;
    EXPECT_EQ(CreateObjectByProgID(u"fx.COUNTER"_qs, a), S_OK);
    EXPECT_EQ(CreateObjectByProgID(u"Fx.Counter"_qs, b), S_OK);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());  // a new object for every request
    EXPECT_EQ(a->Next(), 1);
    EXPECT_EQ(CLSIDFromProgID(u"Fx.Counter"_qs), CLSID_Counter);

    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, ITestDriver::IID, &obj), E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    IPtr<ICounter> none;
    EXPECT_EQ(CreateObjectByProgID(u"Fx.Nothing"_qs, none), CO_E_CLASSSTRING);
    UnregisterClass(CLSID_Counter);
    EXPECT_EQ(CreateObjectByProgID(u"Fx.Counter"_qs, none), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, ICounter::IID, &obj), REGDB_E_CLASSNOTREG);
}

TEST(ClassRegistry, LoadsADriversSharedObjectOnDemand)
{
    RegisterClassLibrary(u"Test.RegisteredDriver"_qs, CLSID_RegisteredDriver, kDriverFile);
    RegisterClassLibrary(u"Test.ExportedDriver"_qs, CLSID_ExportedDriver, kDriverFile);
    IPtr<ITestDriver> registered, exported;
    ASSERT_EQ(CreateObjectByProgID(u"Test.RegisteredDriver"_qs, registered), S_OK);
    EXPECT_EQ(registered->Name(), u"registered"_qs);
    ASSERT_EQ(CreateObjectByProgID(u"Test.ExportedDriver"_qs, exported), S_OK);
    EXPECT_EQ(exported->Name(), u"exported"_qs);

    RegisterClassLibrary(u"Test.Missing"_qs, GUID::fromLiteral("{99999999-2222-4B5C-8D7E-9F0A1B2C3D4E}"),
                         u"no_such_driver.so"_qs);
    IPtr<ITestDriver> missing;
    EXPECT_EQ(CreateObjectByProgID(u"Test.Missing"_qs, missing), CO_E_DLLNOTFOUND);
    RegisterClassLibrary(u"Test.WrongClass"_qs, GUID::fromLiteral("{99999999-3333-4B5C-8D7E-9F0A1B2C3D4E}"), kDriverFile);
    EXPECT_EQ(CreateObjectByProgID(u"Test.WrongClass"_qs, missing), REGDB_E_CLASSNOTREG);
}
