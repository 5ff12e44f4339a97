#include "Exceptions.h"
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QStringList relative(const TStrings& list, const QString& root)
{
    QStringList out;
    for (const QString& path : list.ToStringList())
        out << QDir(root).relativeFilePath(path);
    return out;
}
}  // namespace

TEST(FileUtils, ScanDirTakesEachMasksOwnFolder)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(u"a"_qs), b = tmp.filePath(u"b"_qs);
    touch(a + u"/one.xml"_qs);
    touch(a + u"/one.txt"_qs);
    touch(b + u"/two.txt"_qs);
    touch(b + u"/sub/three.txt"_qs);
    touch(b + u"/.hidden/four.txt"_qs);
    touch(b + u"/.five.txt"_qs);
    TStringList found;
    ScanDir(b, a + u"/*.xml|*.txt"_qs, 0, false, &found);
    EXPECT_EQ(relative(found, tmp.path()), QStringList({u"a/one.xml"_qs, u"b/two.txt"_qs}));
    found.Clear();
    ScanDir(b, u"*.txt"_qs, 0, true, &found);
    EXPECT_EQ(relative(found, tmp.path()), QStringList({u"b/two.txt"_qs, u"b/sub/three.txt"_qs}));
    found.Clear();
    ScanDir(b, u"*"_qs, faDirectory | faHidden, false, &found);
    EXPECT_TRUE(found.IndexOf(b + u"/sub"_qs) >= 0);
    EXPECT_TRUE(found.IndexOf(b + u"/.five.txt"_qs) >= 0);
}

TEST(FileUtils, DeleteFilesStaysInsideItsFolder)
{
    QTemporaryDir tmp;
    touch(tmp.filePath(u"in/a.tmp"_qs));
    touch(tmp.filePath(u"in/keep.dat"_qs));
    touch(tmp.filePath(u"out/b.tmp"_qs));
    DeleteFiles(tmp.filePath(u"in"_qs), u"*.tmp|../out/*.tmp|"_qs + tmp.filePath(u"out/*.tmp"_qs));
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"in/a.tmp"_qs)));
    EXPECT_TRUE(QFile::exists(tmp.filePath(u"in/keep.dat"_qs)));
    EXPECT_TRUE(QFile::exists(tmp.filePath(u"out/b.tmp"_qs)));
}

TEST(FileUtils, CopyFileKeepsTargetsWhole)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(u"src.bin"_qs), dst = tmp.filePath(u"dst.bin"_qs);
    touch(src, QByteArray(200000, 'z'));
    touch(dst, "old");
    EXPECT_THROW(TfxFilePr::CopyFile(src, dst, false), EOSError);
    QFile check(dst);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    check.close();
    TfxFilePr::CopyFile(src, dst, true);
    EXPECT_EQ(QFileInfo(dst).size(), 200000);
    EXPECT_THROW(TfxFilePr::CopyFile(tmp.filePath(u"missing"_qs), dst, true), EOSError);
    EXPECT_THROW(TfxFilePr::CopyFile(src, tmp.filePath(u"no/such/folder/x"_qs), true), EOSError);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";
    EXPECT_TRUE(FileReady(src));
    EXPECT_EQ(CalcFileSize(QFileInfo(tmp.path())), -1);
}
