/*
 * Drives the save and load of the tax-situation list file. It asks for the file through
 * TEscolhaArquivo and stops on an empty answer; otherwise TFatSitTributariaHandle does the work
 * and a closing message is shown. Saving reads the table through a query of its own. Loading
 * borrows the screen's set: it switches the set to every row and then puts back the one-row
 * statement.
 */
#include "fatsittributariafacade.h"

#include "escolhaarquivo.h"
#include "fatsittributariadao.h"
#include "fatsittributariahandle.h"
#include "kxdataset.h"
#include "kxmessagesink.h"

#include <memory>

// The file name both dialogs offer.
const char* const TFatSitTributariaFacade::NomeArquivo = "FatSitTribut.fst";

void TFatSitTributariaFacade::SalvarArquivo()
{
    const QString arquivo = TEscolhaArquivo::Salvar(QString(), QString::fromLatin1(NomeArquivo));
    if (arquivo.isEmpty())
        return;
    // The unique_ptr frees the query even if opening or saving throws, in which case no message is
    // shown.
    std::unique_ptr<TKxDataSet> todos(TKxDataSet::CreateQuery(TFatSitTributariaDAO::GetSelectTodos()));
    todos->Open();
    TFatSitTributariaHandle::SalvaArquivo(todos.get(), arquivo);
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista situações tributárias foi salvo corretamente!"));
}

void TFatSitTributariaFacade::CarregarArquivo(TKxDataSet* dataSet)
{
    const QString arquivo = TEscolhaArquivo::Abrir(QStringLiteral("Abrir Arquivo de Lista de Situações Tributárias"),
                                                   QString::fromLatin1(NomeArquivo));
    if (arquivo.isEmpty())
        return;
    // This lambda closes the set and puts back the one-row statement. It runs on both the failure
    // path and the success path.
    auto restaura = [dataSet] {
        dataSet->Close();
        dataSet->SetCommandText(TFatSitTributariaDAO::GetSelectPorChave());
    };
    try {
        dataSet->Close();
        dataSet->SetCommandText(TFatSitTributariaDAO::GetSelectTodos());
        // The target must be open on the whole table so the handle can insert the file's rows into
        // it.
        dataSet->Open();
        TFatSitTributariaHandle::CarregaArquivo(dataSet, arquivo);
    } catch (...) {
        // The screen opens its records through this set: it must not stay on
        // the whole table after a failed load.
        restaura();
        throw;
    }
    restaura();
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista de situações tributárias foi carregado corretamente!"));
}
