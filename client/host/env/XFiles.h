#pragma once
// Files found by mask over the system data: the archive sysdata.cab beside the program, the mask's own folder, the
// run's folder of files written by profiles ("fix"), the archive's folder and the program folder, a later source
// overriding an earlier one by file name. Archive members are extracted into the run's folder "sysdata" once per run.
// TXLib loads the files of its masks as XML documents and searches and indexes them by path pattern.
#include "XIntf.h"
#include "client_host_global.h"

#include <QStringList>

// The folder the file sets treat as the program's (with a trailing delimiter): the running program's, or the one
// set here (an empty text sets it back).
CLIENT_HOST_EXPORT QString XFiles_ProgramDir();
CLIENT_HOST_EXPORT void XFiles_SetProgramDir(const QString& folder);
// The run's folders under the temporary folder of the run: extracted archive members, files written by profiles.
CLIENT_HOST_EXPORT QString XFiles_ExtractDir();
CLIENT_HOST_EXPORT QString XFiles_FixDir();

class CLIENT_HOST_EXPORT TXFiles : public Implements<TInterfacedObject, IXFiles> {
public:
    explicit TXFiles(const QString& mask);
    int get_Count() override { return int(files_.size()); }
    QString get_Files(int index) override;

private:
    struct Entry {
        QString name;  // file name without folder, for the precedence
        QString path;  // the archive member's name until it is extracted, then a full path
        bool member;
    };
    void merge(const QString& folder, const QString& namePart, bool recursive);
    void extractMembers(const QString& cabFile);
    std::vector<Entry> files_;
};

class CLIENT_HOST_EXPORT TXLib : public Implements<TInterfacedObject, IXLib> {
public:
    explicit TXLib(const QString& mask);
    ~TXLib() override;

    int get_Count() override;
    IPtr<IXItem> get_Items(int index) override;
    QString get_Names(int index) override;
    QString get_FileNames(int index) override;
    void LoadMask(const QString& mask) override;
    bool FindDoc(const QString& name, IPtr<IXItem>& root) override;
    int IndexOfPrefix(const QString& prefix) override;
    bool SelectByMask(const QString& mask, const QString& pattern, IPtr<IXItemList>& list) override;
    bool Select(const QString& pattern, IPtr<IXItemList>& list) override;
    bool SelectIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override;
    bool GetIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index) override;

private:
    IPtr<IXItemList> docs_;
    QStringList masks_;
    QHash<QString, IPtr<IXItemIndex>> indexes_;  // by case-folded "pattern:key"
};

// The encoding named by an XML file's declaration when it is UTF-8 (or the file starts with its byte-order mark),
// else "Windows-1251".
CLIENT_HOST_EXPORT QString XFileEncoding(const QString& fileName);

// The hooks: a new library (file set) for the mask on every call.
CLIENT_HOST_EXPORT void GetXLibIntfProc(const QString& mask, IPtr<IXLib>& lib);
CLIENT_HOST_EXPORT bool GetXFilesIntfProc(const QString& mask, IPtr<IXFiles>& files);
