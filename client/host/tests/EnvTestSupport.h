#pragma once
// A sandbox for the environment tests: a program folder and a run folder of their own, the unit's hooks filled for
// the test and emptied after it; cabinets made with the cabinet library; files written as UTF-8.
#include "FxEnv.h"
#include "SysEnv.h"
#include "TestUtil.h"
#include "XData.h"
#include "XFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#pragma push_macro("signals")
#undef signals
#include <libgcab.h>
#pragma pop_macro("signals")

using Members = std::vector<std::pair<QByteArray, QByteArray>>;

inline void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

inline QByteArray ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A cabinet of the given members (name, content), stored uncompressed or with MSZIP.
inline void MakeCab(const QString& cabPath, const Members& members,
                    bool compressed = true)
{
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(compressed ? GCAB_COMPRESSION_MSZIP : GCAB_COMPRESSION_NONE);
    for (const auto& [name, content] : members) {
        GBytes* bytes = g_bytes_new(content.constData(), size_t(content.size()));
        GCabFile* file = gcab_file_new_with_bytes(name.constData(), bytes);
        ASSERT_TRUE(gcab_folder_add_file(folder, file, FALSE, nullptr, nullptr));
        g_object_unref(file);
        g_bytes_unref(bytes);
    }
    ASSERT_TRUE(gcab_cabinet_add_folder(cab, folder, nullptr));
    GFile* out = g_file_new_for_path(QFile::encodeName(cabPath).constData());
    GError* error = nullptr;
    GFileOutputStream* stream = g_file_replace(out, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error);
    ASSERT_TRUE(stream) << (error ? error->message : "");
    const bool ok = gcab_cabinet_write_simple(cab, G_OUTPUT_STREAM(stream), nullptr, nullptr, nullptr, &error);
    EXPECT_TRUE(ok) << (error ? error->message : "");
    if (error)
        g_error_free(error);
    g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, nullptr);
    g_object_unref(stream);
    g_object_unref(out);
    g_object_unref(folder);
    g_object_unref(cab);
}

// The program folder (prog/) and the run's temporary folder (run/) inside one temporary folder. The program folder
// gets an archive of the given members unless told otherwise.
class EnvSandbox {
public:
    explicit EnvSandbox(const Members& members = {}, bool withCab = true)
        : savedTemp_(TfxAppInfoPr::FAppTempDir), savedFix_(XFixProc)
    {
        QDir().mkpath(Prog());
        QDir().mkpath(Run());
        XFiles_SetProgramDir(Prog());
        TfxAppInfoPr::FAppTempDir = Run();
        if (withCab)
            MakeCab(Prog() + QStringLiteral("sysdata.cab"), members);
        EnvUnit_Startup();
    }
    ~EnvSandbox()
    {
        EnvUnit_Shutdown();
        XFixProc = savedFix_;
        XFiles_SetProgramDir(QString());
        TfxAppInfoPr::FAppTempDir = savedTemp_;
    }
    EnvSandbox(const EnvSandbox&) = delete;
    EnvSandbox& operator=(const EnvSandbox&) = delete;

    QString Root() const { return dir_.path() + u'/'; }
    QString Prog() const { return Root() + QStringLiteral("prog/"); }
    QString Run() const { return Root() + QStringLiteral("run"); }
    QString Extracted(const QString& name) const { return XFiles_ExtractDir() + u'/' + name; }

private:
    QTemporaryDir dir_;
    QString savedTemp_;
    TXFixProc savedFix_;
};

// The files of a mask through the hook, as paths relative to the sandbox's root.
inline QStringList FilesOf(const EnvSandbox& box, const QString& mask)
{
    IPtr<IXFiles> files;
    XFilesPr::GetIntf(mask, files);
    QStringList out;
    for (int i = 0; i < files->get_Count(); ++i)
        out << QDir(box.Root()).relativeFilePath(files->get_Files(i));
    return out;
}

// Sets process environment variables for one test and restores them after.
class EnvVarsScope {
public:
    explicit EnvVarsScope(std::initializer_list<std::pair<QString, QString>> vars)
    {
        for (const auto& [name, value] : vars) {
            saved_.emplace_back(name, qgetenv(name.toLocal8Bit().constData()));
            qputenv(name.toLocal8Bit().constData(), value.toUtf8());
        }
    }
    ~EnvVarsScope()
    {
        for (const auto& [name, value] : saved_)
            if (value.isNull())
                qunsetenv(name.toLocal8Bit().constData());
            else
                qputenv(name.toLocal8Bit().constData(), value);
    }

private:
    std::vector<std::pair<QString, QByteArray>> saved_;
};
