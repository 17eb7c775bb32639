#include "xmllayoutprinterhandle.h"

#include "datasetgroup.h"
#include "datasetgrouploader.h"
#include "kxexception.h"
#include "layoutdatamerge.h"
#include "mergedlayout.h"
#include "mergedlayoutprinter.h"
#include "xmllayout.h"
#include "xmllayoutmanager.h"

void TXMLLayoutPrinterHandle::Imprime(const QString& layout, const QVariantList& params, const TLayoutDataSetHook& onDataSet,
                                      const TLayoutPrinterSettings& printerSettings, bool toFile)
{
    // Declared in the order they are made, so that they go in the reverse one
    // whatever stops the print: printer, merged layout, merge (with its
    // loader), group, layout.
    TXMLLayout xmlLayout;
    if (layout.isEmpty() || !TXMLLayoutManager::LoadLayout(layout, &xmlLayout))
        throw EKxError(QStringLiteral("-O layout de impressão %1 não foi encontrado.").arg(layout));
    TDataSetGroup group;
    TDataSetGroupManager::LoadGroup(xmlLayout.DataSetGroup, &group);
    const std::shared_ptr<TDataSetGroupLoader> loader = TDataSetGroupLoader::Create(&group);
    loader->SetParamValues(params);
    loader->Open();
    TLayoutDataMerge merge(&xmlLayout, loader);
    merge.OnDataSet = onDataSet;
    const std::unique_ptr<TMergedLayout> merged = merge.Execute();
    merged->PrinterName = printerSettings.PrinterName;
    merged->PrinterKind = printerSettings.PrinterKind;
    merged->PrinterIndex = printerSettings.PrinterIndex;
    merged->ToFile = toFile;
    const std::unique_ptr<TMergedLayoutPrinter> printer =
        TMergedLayoutPrinter::CreatePrinter(QStringLiteral("MATRICIAL"), merged.get());
    printer->Print();
}
