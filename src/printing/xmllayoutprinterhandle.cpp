#include "xmllayoutprinterhandle.h"

#include "datasetgroup.h"
#include "datasetgrouploader.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "layoutdatamerge.h"
#include "mergedlayout.h"
#include "mergedlayoutprinter.h"
#include "xmllayout.h"
#include "xmllayoutmanager.h"
#include "kxconnection.h"
#include "kxsql.h"

#include <optional>

namespace xmllayoutprinterhandle {

// Notes of one batch print through the same layout and group: the parsed
// objects of the last print are kept and used again while the stored texts
// read for this print are the same ones. The rows are still read every time,
// so an edited layout or group is parsed anew.
struct TParsedCache {
    QString layoutKey;
    QString layoutXml;
    std::unique_ptr<TXMLLayout> layout;
    QString groupName;
    QString groupXml;
    std::unique_ptr<TDataSetGroup> group;
};

TParsedCache& Cache()
{
    static TParsedCache cache;
    return cache;
}

// The stored text alone, with the same condition as the managers' reads: a
// print reads both rows every time, so they skip the data set.
std::optional<QString> StoredXml(const QString& sql, const QString& param, const QString& value)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(GetDefaultConnection(), sql, {{param, value}});
    if (rows.isEmpty())
        return std::nullopt;
    return kxsql::Text(rows.first().value(0));
}

TXMLLayout* Layout(const QString& key)
{
    TParsedCache& cache = Cache();
    const std::optional<QString> stored =
        key.trimmed().isEmpty()
            ? std::nullopt
            : StoredXml(QStringLiteral("SELECT XML FROM LAYOUTSXML WHERE PK_LAYOUTSXML = :PK_LAYOUTSXML"),
                        QStringLiteral("PK_LAYOUTSXML"), key);
    if (!stored)
        throw EKxError(QStringLiteral("-O layout de impressão %1 não foi encontrado.").arg(key));
    const QString& xml = *stored;
    if (!cache.layout || cache.layoutKey != key || cache.layoutXml != xml) {
        cache.layout.reset();
        auto layout = std::make_unique<TXMLLayout>();
        layout->LoadFromXML(xml);
        cache.layout = std::move(layout);
        cache.layoutKey = key;
        cache.layoutXml = xml;
    }
    return cache.layout.get();
}

TDataSetGroup* Group(const QString& name)
{
    TParsedCache& cache = Cache();
    const std::optional<QString> stored =
        name.isEmpty() ? std::nullopt
                       : StoredXml(QStringLiteral("SELECT XML FROM DATALOADERS WHERE UPPER(NOME) = :NOME"),
                                   QStringLiteral("NOME"), name.toUpper());
    if (!stored)
        throw EKxError(QStringLiteral("-Grupo de dados \"%1\" não encontrado.").arg(name));
    const QString& xml = *stored;
    if (!cache.group || cache.groupName != name || cache.groupXml != xml) {
        cache.group.reset();
        auto group = std::make_unique<TDataSetGroup>();
        group->FromXML(xml);
        cache.group = std::move(group);
        cache.groupName = name;
        cache.groupXml = xml;
    }
    return cache.group.get();
}

}  // namespace xmllayoutprinterhandle

void TXMLLayoutPrinterHandle::Imprime(const QString& layout, const QVariantList& params, const TLayoutDataSetHook& onDataSet,
                                      const TLayoutPrinterSettings& printerSettings, bool toFile)
{
    // The merge leaves state on the layout (offsets, continuing bands): a
    // print that stops half way must not hand that to the next one.
    try {
        TXMLLayout* xmlLayout = xmllayoutprinterhandle::Layout(layout);
        TDataSetGroup* group = xmllayoutprinterhandle::Group(xmlLayout->DataSetGroup);
        // Declared in the order they are made, so that they go in the reverse
        // one whatever stops the print: printer, merged layout, merge (with
        // its loader).
        const std::shared_ptr<TDataSetGroupLoader> loader = TDataSetGroupLoader::Create(group);
        loader->SetParamValues(params);
        loader->Open();
        TLayoutDataMerge merge(xmlLayout, loader);
        merge.OnDataSet = onDataSet;
        const std::unique_ptr<TMergedLayout> merged = merge.Execute();
        merged->PrinterName = printerSettings.PrinterName;
        merged->PrinterKind = printerSettings.PrinterKind;
        merged->PrinterIndex = printerSettings.PrinterIndex;
        merged->ToFile = toFile;
        const std::unique_ptr<TMergedLayoutPrinter> printer =
            TMergedLayoutPrinter::CreatePrinter(QStringLiteral("MATRICIAL"), merged.get());
        printer->Print();
    } catch (...) {
        ForgetParsedLayouts();
        throw;
    }
}

void TXMLLayoutPrinterHandle::ForgetParsedLayouts()
{
    xmllayoutprinterhandle::TParsedCache& cache = xmllayoutprinterhandle::Cache();
    cache.layout.reset();
    cache.layoutKey.clear();
    cache.layoutXml.clear();
    cache.group.reset();
    cache.groupName.clear();
    cache.groupXml.clear();
}
