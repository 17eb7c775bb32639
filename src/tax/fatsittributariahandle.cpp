/*
 * Moves the tax-situation table to and from a data-packet file, with a wait indicator stepped once
 * per row.
 */
#include "fatsittributariahandle.h"

#include "kxclientdataset.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxwaitsink.h"

void TFatSitTributariaHandle::AbreArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    dataSet->Close();
    TKxDataPacket::LoadFromFile(dataSet, fileName);
}

void TFatSitTributariaHandle::CarregaArquivo(TKxDataSet* target, const QString& fileName)
{
    // The file is read into a local client set, which is freed when the call returns or throws.
    TKxClientDataSet arquivo;
    AbreArquivo(&arquivo, fileName);
    TKxWaitGuard aguarde(QStringLiteral("Aguarde: Carregando dados do arquivo"), arquivo.RecordCount());
    try {
        for (arquivo.First(); !arquivo.Eof(); arquivo.Next()) {
            CopyRecordValues(&arquivo, target, true);
            KxWaitStep();
        }
        // Only a complete copy is written: a half-loaded table of fiscal codes
        // is worse than none.
        target->ApplyChanges();
    } catch (...) {
        // An insert or edit left open by the failed row is cancelled first. Then every pending row
        // is dropped, so nothing reaches the table.
        if (target->State() == dsInsert || target->State() == dsEdit)
            target->Cancel();
        target->CancelUpdates();
        throw;
    }
}

void TFatSitTributariaHandle::SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    const int linhas = dataSet->RecordCount();
    TKxWaitGuard aguarde(QStringLiteral("Aguarde: Salvando Arquivo em disco"), linhas);
    // The whole packet is written in this one call. The loop only advances the indicator to its
    // row count.
    TKxDataPacket::SaveToFile(dataSet, fileName);
    for (int i = 0; i < linhas; ++i)
        KxWaitStep();
}
