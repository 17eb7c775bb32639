/*
 * Saves and loads the CFOP list file: the user picks the file, an empty choice cancels, the handle
 * does the file work, and this code opens the data and reports success.
 */
#include "naturezaoperacaofacade.h"

#include "escolhaarquivo.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "naturezaoperacaodao.h"
#include "naturezaoperacaohandle.h"

#include <memory>

const char* const TNaturezaOperacaoFacade::NomeArquivo = "NaturezaOperacao.nop";

void TNaturezaOperacaoFacade::SalvarArquivo()
{
    const QString arquivo = TEscolhaArquivo::Salvar(QString(), QString::fromLatin1(NomeArquivo));
    if (arquivo.isEmpty())
        return;
    // Saving reads the whole FATCFOP table into a query of its own, leaving the screen's data set
    // untouched.
    std::unique_ptr<TKxDataSet> todos(TKxDataSet::CreateQuery(TNaturezaOperacaoDAO::GetSelectTodos()));
    todos->Open();
    TNaturezaOperacaoHandle::SalvaArquivo(todos.get(), arquivo);
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista de CFOPs foi salvo corretamente!"));
}

void TNaturezaOperacaoFacade::CarregarArquivo(TKxDataSet* dataSet)
{
    const QString arquivo =
        TEscolhaArquivo::Abrir(QStringLiteral("Abrir Arquivo de Lista de CFOPs"), QString::fromLatin1(NomeArquivo));
    if (arquivo.isEmpty())
        return;
    // The screen's data set is switched to the all-rows select for the load and must return to the
    // by-key select afterwards, both on success and when the load throws; the error is rethrown
    // after restoring.
    auto restaura = [dataSet] {
        dataSet->Close();
        dataSet->SetCommandText(TNaturezaOperacaoDAO::GetSelectPorChave());
    };
    try {
        dataSet->Close();
        dataSet->SetCommandText(TNaturezaOperacaoDAO::GetSelectTodos());
        dataSet->Open();
        TNaturezaOperacaoHandle::CarregaArquivo(dataSet, arquivo);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista de CFOPs foi carregado corretamente!"));
}
