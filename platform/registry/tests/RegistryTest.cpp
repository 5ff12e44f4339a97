#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Every test gets a configuration folder of its own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }

    QString userFile() const { return TRegistry::FileName(HKEY_CURRENT_USER); }
    void writeFile(const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        QFile file(userFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray fileText() const
    {
        QFile file(userFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QByteArray saved;
};

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
}  // namespace

TEST_F(Registry, TypedValuesSurviveInTheFile)
{
    EXPECT_EQ(userFile(), dir.path() + u"/erp_suite/registry/HKEY_CURRENT_USER.json"_qs);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Torvane Soft\\APPDATA"_qs, true));
        reg.WriteString(u"App.FontName"_qs, u"Шрифт"_qs);
        reg.WriteExpandString(u"Path"_qs, u"%HOME%/x"_qs);
        reg.WriteInteger(u"App.Scaling"_qs, -120);
        reg.WriteBool(u"App.MainMenuShortCuts"_qs, false);
        reg.WriteBinaryData(u"Comm.DCB"_qs, QByteArray("\x00\x01\xFF", 3));
        reg.WriteFloat(u"Rate"_qs, 2.5);
        reg.WriteCurrency(u"Sum"_qs, Currency::FromScaled(123456));
        reg.WriteString(u"App.FontName"_qs, u"Arial"_qs);  // replaces, keeps one value
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\software\\TORVANE SOFT\\appdata"_qs, false));
    EXPECT_EQ(reg.CurrentPath(), u"\\Software\\Torvane Soft\\APPDATA"_qs);  // the case it was created with
    EXPECT_EQ(reg.GetValueNames(), QStringList({u"App.FontName"_qs, u"Path"_qs, u"App.Scaling"_qs,
                                                u"App.MainMenuShortCuts"_qs, u"Comm.DCB"_qs, u"Rate"_qs, u"Sum"_qs}));
    EXPECT_EQ(reg.ReadString(u"app.fontname"_qs), u"Arial"_qs);
    EXPECT_EQ(reg.ReadString(u"Path"_qs), u"%HOME%/x"_qs);
    EXPECT_EQ(reg.GetDataType(u"Path"_qs), TRegDataType::rdExpandString);
    EXPECT_EQ(reg.ReadInteger(u"App.Scaling"_qs), -120);
    EXPECT_FALSE(reg.ReadBool(u"App.MainMenuShortCuts"_qs));
    EXPECT_EQ(reg.GetDataType(u"App.MainMenuShortCuts"_qs), TRegDataType::rdBoolean);
    EXPECT_TRUE(reg.ReadBool(u"App.Scaling"_qs));  // integers read as Booleans
    EXPECT_EQ(reg.ReadBinaryData(u"Comm.DCB"_qs), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(reg.GetDataSize(u"Comm.DCB"_qs), 3);
    EXPECT_EQ(reg.ReadFloat(u"Rate"_qs), 2.5);
    EXPECT_EQ(reg.ReadCurrency(u"Sum"_qs).Scaled, 123456);
    EXPECT_EQ(reg.GetDataType(u"Rate"_qs), TRegDataType::rdBinary);
    EXPECT_EQ(reg.GetDataType(u"None"_qs), TRegDataType::rdUnknown);
    EXPECT_EQ(reg.GetDataSize(u"None"_qs), -1);

    ASSERT_TRUE(reg.DeleteValue(u"RATE"_qs));
    EXPECT_FALSE(reg.DeleteValue(u"Rate"_qs));
    EXPECT_FALSE(reg.ValueExists(u"Rate"_qs));
    // Only the file itself stays behind: the temporary file of each write was renamed over it.
    EXPECT_EQ(QDir(QFileInfo(userFile()).absolutePath()).entryList(QDir::Files),
              QStringList{u"HKEY_CURRENT_USER.json"_qs});
    EXPECT_FALSE(QFile::exists(TRegistry::FileName(HKEY_LOCAL_MACHINE)));  // each root key has its own file
}

TEST_F(Registry, KeysOpenRelativeOrFromTheRootAndDeleteWithTheirSubKeys)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(u"\\Software\\Torvane Soft"_qs, false));
    EXPECT_FALSE(QFile::exists(userFile()));  // a failed read-only open writes nothing
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Torvane Soft"_qs, true));
    ASSERT_TRUE(reg.OpenKey(u"DEVICES\\BCREADER\\Scanner 1"_qs, true));  // relative to the open key
    reg.WriteString(QString(), u"Some.ProgID"_qs);                       // the default value
    reg.WriteInteger(u"flags"_qs, 3);
    EXPECT_EQ(reg.CurrentPath(), u"\\Software\\Torvane Soft\\DEVICES\\BCREADER\\Scanner 1"_qs);
    ASSERT_TRUE(reg.CreateKey(u"\\Software\\Torvane Soft\\DEVICES\\SCALES"_qs));
    EXPECT_EQ(reg.CurrentPath(), u"\\Software\\Torvane Soft\\DEVICES\\BCREADER\\Scanner 1"_qs);  // unchanged

    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Torvane Soft\\DEVICES"_qs, false));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_EQ(reg.GetKeyNames(), QStringList({u"BCREADER"_qs, u"SCALES"_qs}));
    EXPECT_TRUE(reg.KeyExists(u"bcreader\\scanner 1"_qs));

    EXPECT_TRUE(reg.DeleteKey(u"BCREADER"_qs));
    EXPECT_FALSE(reg.DeleteKey(u"BCREADER"_qs));
    EXPECT_FALSE(reg.KeyExists(u"\\Software\\Torvane Soft\\DEVICES\\BCREADER\\Scanner 1"_qs));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{u"SCALES"_qs});

    // The deepest key that the file can hold is written and read back; a deeper one is refused before writing.
    const QString deep = QStringList(256, u"k"_qs).join(u'\\');
    ASSERT_TRUE(reg.OpenKey(u"\\"_qs + deep, true));
    reg.WriteInteger(u"depth"_qs, 256);
    EXPECT_THROW(reg.OpenKey(u"k"_qs, true), ERegistryException);
    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKeyReadOnly(u"\\"_qs + deep));
    EXPECT_EQ(fresh.ReadInteger(u"depth"_qs), 256);
    ASSERT_TRUE(reg.DeleteKey(u"\\k"_qs));

    reg.CloseKey();
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_TRUE(reg.KeyExists(u"Software"_qs));  // without an open key, paths start at the root
    EXPECT_EQ(reg.GetKeyNames(), QStringList{u"Software"_qs});
}

TEST_F(Registry, WrongReadsAndReadOnlyWritesRaise)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\X"_qs, true));
    reg.WriteString(u"Text"_qs, u"abc"_qs);
    reg.WriteBinaryData(u"Short"_qs, QByteArray(4, 'x'));
    EXPECT_EQ(reg.ReadString(u"Missing"_qs), QString());
    EXPECT_EQ(messageOf([&] { reg.ReadInteger(u"Missing"_qs); }), u"Invalid data type for 'Missing'"_qs);
    EXPECT_EQ(messageOf([&] { reg.ReadInteger(u"Text"_qs); }), u"Invalid data type for 'Text'"_qs);
    EXPECT_EQ(messageOf([&] { reg.ReadBool(u"Text"_qs); }), u"Invalid data type for 'Text'"_qs);
    EXPECT_EQ(messageOf([&] { reg.ReadFloat(u"Short"_qs); }), u"Invalid data type for 'Short'"_qs);

    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\X"_qs));
    EXPECT_EQ(messageOf([&] { reg.WriteInteger(u"N"_qs, 1); }), u"Failed to set data for 'N'"_qs);
    EXPECT_FALSE(reg.DeleteValue(u"Text"_qs));
    EXPECT_EQ(reg.ReadString(u"Text"_qs), u"abc"_qs);

    // A key deleted under an open accessor: reads find nothing, writes fail.
    TRegistry other;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\X"_qs, false));
    ASSERT_TRUE(other.DeleteKey(u"\\Software\\X"_qs));
    EXPECT_FALSE(reg.ValueExists(u"Text"_qs));
    EXPECT_EQ(messageOf([&] { reg.WriteInteger(u"N"_qs, 1); }), u"Failed to set data for 'N'"_qs);
}

TEST_F(Registry, DamagedFileGivesAClearErrorAndIsKept)
{
    const QByteArray cases[] = {
        "{\"format\": \"erp_suite registry 1\", \"keys\": [",
        "[1, 2, 3]",
        "{\"format\": \"erp_suite registry 1\", \"keys\": {}}",
        "{\"format\": \"erp_suite registry 1\", \"values\": [{\"name\": \"a\", \"type\": \"integer\", \"data\": \"7\"}]}",
        "{\"format\": \"erp_suite registry 1\", \"values\": [{\"name\": \"a\", \"type\": \"integer\", \"data\": 1e12}]}",
        "{\"format\": \"erp_suite registry 1\", \"values\": [{\"name\": \"a\", \"type\": \"binary\", \"data\": \"%%%\"}]}",
        "{\"format\": \"erp_suite registry 1\", \"keys\": [{\"values\": []}]}",
        "{\"format\": \"erp_suite registry 1\", \"values\": [{\"name\": \"a\", \"type\": \"float\", \"data\": 1}]}",
    };
    for (const QByteArray& text : cases) {
        writeFile(text);
        TRegistry reg;
        const QString opened = messageOf([&] { reg.OpenKey(u"\\Software"_qs, false); });
        EXPECT_TRUE(opened.startsWith(u"Файл реестра \""_qs + userFile() + u"\" повреждён: "_qs))
            << qPrintable(opened) << " for " << text.constData();
        EXPECT_THROW(reg.WriteString(u"a"_qs, u"b"_qs), ERegistryException);
        EXPECT_THROW(reg.OpenKey(u"\\Software"_qs, true), ERegistryException);
        EXPECT_EQ(fileText(), text);  // nothing overwritten
    }
}

TEST_F(Registry, ChangesOfAnotherProgramAreSeenAndNoneIsLost)
{
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(u"\\Software\\Shared"_qs, true));
    reader.WriteInteger(u"n"_qs, 1);
    EXPECT_EQ(reader.ReadInteger(u"n"_qs), 1);

    // Two processes write at the same time; each write re-reads the file under the lock.
    const int count = 40;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            TRegistry reg;
            reg.OpenKey(u"\\Software\\Shared"_qs, true);
            for (int i = 0; i < count; ++i)
                reg.WriteInteger(u"child%1"_qs.arg(i), i);
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Shared"_qs, false));
    for (int i = 0; i < count; ++i)
        reg.WriteInteger(u"parent%1"_qs.arg(i), i);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(reader.GetValueNames().size(), 1 + 2 * count);
    EXPECT_EQ(reader.ReadInteger(u"child39"_qs), 39);
    EXPECT_EQ(reader.ReadInteger(u"parent39"_qs), 39);
}
