#include "AppIntf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppIntf, RegistryReadsGiveTheDefaultInsteadOfFailing)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString key = u"\\Software\\Torvane Soft\\APPDATA"_qs;

    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    EXPECT_EQ(reg->ReadInteger(u"App.Scaling"_qs, 100), 100);  // no key open
    EXPECT_FALSE(reg->OpenKey(key, false));

    ASSERT_TRUE(reg->OpenKey(key, true));
    reg->WriteString(u"App.FontName"_qs, u"Tahoma"_qs);
    reg->WriteInteger(u"App.Style"_qs, 3);
    reg->WriteBool(u"App.MainMenuShortCuts"_qs, false);
    reg->WriteString(u"App.Scaling"_qs, u"крупно"_qs);  // a setting of the wrong type

    IPtr<IRegistry> other;
    GetRegIntf(HKEY_CURRENT_USER, other);
    ASSERT_TRUE(other->OpenKey(key, false));
    EXPECT_EQ(other->ReadString(u"App.FontName"_qs, QString()), u"Tahoma"_qs);
    EXPECT_EQ(other->ReadInteger(u"App.Style"_qs, -1), 3);
    EXPECT_FALSE(other->ReadBool(u"App.MainMenuShortCuts"_qs, true));
    EXPECT_EQ(other->ReadInteger(u"App.Scaling"_qs, 100), 100);
    EXPECT_TRUE(other->ReadBool(u"Missing"_qs, true));
    QStringList names;
    other->GetValueNames(names);
    EXPECT_EQ(names.size(), 4);
    EXPECT_THROW(other->WriteInteger(u"App.Style"_qs, 1), ERegistryException);  // opened for reading
    EXPECT_FALSE(other->DeleteValue(u"App.Style"_qs));

    EXPECT_TRUE(reg->DeleteValue(u"App.Style"_qs));
    EXPECT_EQ(other->ReadInteger(u"App.Style"_qs, -1), -1);

    // A file damaged behind the program's back: reads fall back to their defaults, opening reports it.
    QFile file(TRegistry::FileName(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a registry");
    file.close();
    EXPECT_EQ(other->ReadString(u"App.FontName"_qs, u"def"_qs), u"def"_qs);
    EXPECT_THROW(other->OpenKey(key, false), ERegistryException);

    other->CloseKey();
    reg->CloseKey();
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
