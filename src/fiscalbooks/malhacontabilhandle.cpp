#include "malhacontabilhandle.h"

#include "apropfinanhandle.h"
#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxwaitsink.h"

#include <QFileInfo>

namespace {

// Appends a copy of the current row of `origem` to `destino`: the columns of
// the same name, keys ("PK_...") left to the target unless `comChaves`.
void CopiaLinha(TKxClientDataSet* origem, TKxDataSet* destino, bool comChaves)
{
    destino->Append();
    for (int i = 0; i < origem->FieldCount(); ++i) {
        TKxField* campo = origem->Fields(i);
        if (!comChaves && campo->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            continue;
        if (TKxField* alvo = destino->FindField(campo->FieldName()))
            alvo->SetValue(campo->Value());
    }
}

void Descarta(TKxDataSet* dataSet)
{
    if (dataSet->State() == dsInsert || dataSet->State() == dsEdit)
        dataSet->Cancel();
    dataSet->CancelUpdates();
}

}  // namespace

QString TMalhaContabilHandle::NomeArquivo(const QString& fileName, const QString& extensao)
{
    const int barra = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const int ponto = fileName.lastIndexOf(QLatin1Char('.'));
    if (ponto > barra)
        return fileName.left(ponto) + extensao;
    return fileName + extensao;
}

void TMalhaContabilHandle::LeArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    dataSet->Close();
    TKxDataPacket::LoadFromFile(dataSet, fileName);
}

void TMalhaContabilHandle::SalvaMalha(TKxDataSet* malha, TKxDataSet* aprop, TKxDataSet* configAprop,
                                      TKxDataSet* formula, const QString& fileName)
{
    TKxWaitGuard espera(QStringLiteral("Aguarde: Salvando Arquivo em disco"), malha->RecordCount());
    TKxDataPacket::SaveToFile(malha, fileName);
    aprop->SetFiltered(false);
    configAprop->SetFiltered(false);
    formula->SetFiltered(false);
    TKxDataPacket::SaveToFile(aprop, NomeArquivo(fileName, QStringLiteral(".mc1")));
    TKxDataPacket::SaveToFile(configAprop, NomeArquivo(fileName, QStringLiteral(".mc2")));
    TKxDataPacket::SaveToFile(formula, NomeArquivo(fileName, QStringLiteral(".mc3")));
    for (int i = 0; i < malha->RecordCount(); ++i)
        KxWaitStep();
}

void TMalhaContabilHandle::CarregaMalha(TKxDataSet* malha, TKxDataSet* aprop, TKxDataSet* configAprop,
                                        TKxDataSet* formula, const QString& fileName)
{
    // Every file is read before anything is written.
    TKxClientDataSet arqFormula, arqMalha, arqAprop, arqConfig;
    LeArquivo(&arqFormula, NomeArquivo(fileName, QStringLiteral(".mc3")));
    LeArquivo(&arqMalha, fileName);
    LeArquivo(&arqAprop, NomeArquivo(fileName, QStringLiteral(".mc1")));
    LeArquivo(&arqConfig, NomeArquivo(fileName, QStringLiteral(".mc2")));

    TKxConnection* conexao = malha->Connection() ? malha->Connection() : TKxConnection::GetDefault();
    try {
        {
            TKxWaitGuard espera(QStringLiteral("Aguarde: Carregando Fórmulas"), arqFormula.RecordCount());
            // The entry lines of the file point to these keys: they are kept.
            for (arqFormula.First(); !arqFormula.Eof(); arqFormula.Next()) {
                CopiaLinha(&arqFormula, formula, true);
                formula->Post();
                KxWaitStep();
            }
        }

        TKxWaitGuard espera(QStringLiteral("Aguarde: Carregando dados do arquivo"), arqAprop.RecordCount());
        TKxField* pkMalha = arqMalha.FieldByName(QStringLiteral("PK_MALHACONTABIL"));
        TKxField* apropMalha = arqAprop.FieldByName(QStringLiteral("FK_MALHACONTABIL"));
        TKxField* pkAprop = arqAprop.FieldByName(QStringLiteral("PK_MALHAAPROP"));
        TKxField* configAprop_ = arqConfig.FieldByName(QStringLiteral("FK_MALHAAPROP"));
        for (arqMalha.First(); !arqMalha.Eof(); arqMalha.Next()) {
            CopiaLinha(&arqMalha, malha, false);
            malha->Post();
            const QVariant novaMalha = malha->FieldByName(QStringLiteral("PK_MALHACONTABIL"))->Value();
            for (arqAprop.First(); !arqAprop.Eof(); arqAprop.Next()) {
                KxWaitStep();
                if (KxIsNull(apropMalha->Value()) || apropMalha->Value().toLongLong() != pkMalha->Value().toLongLong())
                    continue;
                CopiaLinha(&arqAprop, aprop, false);
                aprop->FieldByName(QStringLiteral("FK_MALHACONTABIL"))->SetValue(novaMalha);
                aprop->Post();
                const QVariant novaAprop = aprop->FieldByName(QStringLiteral("PK_MALHAAPROP"))->Value();
                for (arqConfig.First(); !arqConfig.Eof(); arqConfig.Next()) {
                    if (KxIsNull(configAprop_->Value()) ||
                        configAprop_->Value().toLongLong() != pkAprop->Value().toLongLong())
                        continue;
                    CopiaLinha(&arqConfig, configAprop, false);
                    configAprop->FieldByName(QStringLiteral("FK_MALHAAPROP"))->SetValue(novaAprop);
                    configAprop->Post();
                }
            }
        }
        if (!malha->IsEmpty()) {
            malha->Last();
            malha->Edit();
            malha->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("MalhaContabil"));
            malha->FieldByName(QStringLiteral("ATIVA"))->SetValue(QStringLiteral("1"));
            malha->Post();
        }

        // All or nothing: formulas, meshes, rows and lines in one transaction,
        // and the formulas' generator moved past the keys the file brought.
        TKxTransacao transacao(conexao);
        formula->ApplyChanges();
        TApropFinanHandle::AjustaGerador(conexao, QStringLiteral("FINMALHAFORMULAVALOR"),
                                         QStringLiteral("PK_MALHAFORMULAVALOR"));
        malha->ApplyChanges();
        aprop->ApplyChanges();
        configAprop->ApplyChanges();
        transacao.Commit();
    } catch (...) {
        Descarta(configAprop);
        Descarta(aprop);
        Descarta(malha);
        Descarta(formula);
        throw;
    }
}
