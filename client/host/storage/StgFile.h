#pragma once
// The per-user settings file: a compound file with one storage per user and, inside it, one storage per form or frame
// name. During a run everything goes to a copy held in memory; a name's storage is read from the file when it is first
// opened, and the storages opened in the run are written back once, when the settings file object ends.
#include "AppIntf.h"
#include "StgIntf.h"
#include "client_host_global.h"

#include <map>

class CLIENT_HOST_EXPORT TStgFile {
public:
    explicit TStgFile(const QString& fileName);
    ~TStgFile();  // saves when a storage was opened
    TStgFile(const TStgFile&) = delete;
    TStgFile& operator=(const TStgFile&) = delete;

    const QString& FileName() const { return fileName_; }
    bool Damaged() const { return damaged_; }
    void Open(int kind, const QString& name, IPtr<IPersistStg>& stg);
    void Save();

private:
    bool openForRead(IPtr<IOleStorage>& file);
    void loadFromFile(const QString& name, IOleStorage* target);

    QString fileName_;
    IPtr<IOleStorage> memory_;
    bool exclusive_ = false;
    bool damaged_ = false;
};

struct TCaseLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

class CLIENT_HOST_EXPORT TStgIntf : public Implements<TInterfacedObject, IPersistStg> {
public:
    TStgIntf(int kind, IOleStorage* storage);
    ~TStgIntf() override;

    void OpenStg(const QString& name, IPtr<IPersistStg>& stg) override;
    bool ReadValue(const QString& name, Variant& value) override;
    bool ReadOleValue(const QString& name, OleVariant& value) override;
    bool WriteValue(const QString& name, const Variant& value) override;
    bool LoadComponent(QObject* component, const QString& name) override;
    bool SaveComponent(QObject* component, const QString& name) override;
    void LoadObject(TObject* obj) override;
    void SaveObject(TObject* obj) override;

private:
    void loadParams();
    void loadObjs();
    void saveParams();
    void saveObjs();
    QByteArray readStream(const QString& name);
    void writeStream(const QString& name, const QByteArray& bytes);
    void persistObject(TObject* obj, bool save);

    int kind_;
    IPtr<IOleStorage> storage_;
    std::map<QString, Variant, TCaseLess> params_;
    std::map<QString, QByteArray, TCaseLess> objs_;
    bool paramsModified_ = false;
    bool objsModified_ = false;
};

// Where the settings file is: the environment's dsk_file, else dskfile, else <dsk_dir or the per-user application
// data folder>/<program key>.dsk.
CLIENT_HOST_EXPORT QString StgFileName();

// Fills the settings storage hook; shutdown writes the file and ends the settings file object.
CLIENT_HOST_EXPORT void StgFile_Startup();
CLIENT_HOST_EXPORT void StgFile_Shutdown();
