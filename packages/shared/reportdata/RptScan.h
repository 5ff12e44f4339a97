#pragma once
// The catalogues of templates: descriptions cached by file age in "rpt.infos.xml", the user's lists by key in
// "rpt.list.xml" and the scan of the report folder for the templates of a key.
#include "RptIntf.h"

#include <QHash>

class PKG_REPORTDATA_EXPORT TfxRptFilesBase : public Implements<TInterfacedObject, IfxRptFiles> {
public:
    // The report folder; the description cache file and the file of lists (empty: not kept).
    TfxRptFilesBase(const QString& rptDir, const QString& cacheFile, const QString& listFile);
    ~TfxRptFilesBase() override;

    QString get_FileName(int index) override { return list_->get_FileName(index); }
    int get_Count() override { return list_->get_Count(); }
    QString get_RptDir() override { return list_->get_RptDir(); }
    int IndexOf(const QString& fileName) override { return list_->IndexOf(fileName); }
    int Add(const QString& fileName) override { return list_->Add(fileName); }
    bool Remove(const QString& fileName) override;
    void LoadFromXML(IXItem* element) override { list_->LoadFromXML(element); }
    void SaveToXML(IXItem* element) override { list_->SaveToXML(element); }
    void Clear() override;

    bool GetFileInfo(const QString& fileName, TfxRptFileInfo& info) override;
    bool ScanByKey(const QString& key, IPtr<IfxRptList>& list) override;
    bool LoadByKey(const QString& key, IPtr<IfxRptList>& list) override;
    void SaveByKey(const QString& key, IfxRptList* list) override;

    // How many descriptions were read from the templates themselves (cache misses).
    int DescribeCount() const { return describeCount_; }
    void SaveCache();

protected:
    // Describes a file that is not cached or changed; false when it is no usable template.
    virtual bool Describe(const QString& fileName, TfxRptFileInfo& info) = 0;

private:
    void LoadCache();

    IPtr<IfxRptList> list_;
    QHash<QString, TfxRptFileInfo> infos_;
    QString cacheFile_;
    QString listFile_;
    int describeCount_ = 0;
};

// Report templates, described by their engines.
class PKG_REPORTDATA_EXPORT TfxRptFiles final : public TfxRptFilesBase {
public:
    using TfxRptFilesBase::TfxRptFilesBase;

protected:
    bool Describe(const QString& fileName, TfxRptFileInfo& info) override;
};

// Data-analysis templates "<keys>;<title>.mds", described by their names.
class PKG_REPORTDATA_EXPORT TfxMdsFiles final : public TfxRptFilesBase {
public:
    using TfxRptFilesBase::TfxRptFilesBase;

protected:
    bool Describe(const QString& fileName, TfxRptFileInfo& info) override;
};

// The per-user files of the catalogues.
PKG_REPORTDATA_EXPORT QString RptInfosFileName();
PKG_REPORTDATA_EXPORT QString RptListFileName();
