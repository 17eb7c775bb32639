/*
 * Exports the whole ICMS class list to a file the user picks, and loads such a file into the
 * register screen's three data sets. SalvarArquivo reads every row of the three tables through its
 * own queries and hands them to TClasseICMSHandle. CarregarArquivo repoints the screen's sets at
 * no-row statements for the load, then puts back the one-class statements on both success and
 * failure.
 */
#include "classeicmsfacade.h"

#include "classeicmsdao.h"
#include "classeicmshandle.h"
#include "escolhaarquivo.h"
#include "kxdataset.h"
#include "kxmessagesink.h"

#include <memory>

// The default name both file dialogs offer.
const char* const TClasseICMSFacade::NomeArquivo = "ClassificICMS.icm";

void TClasseICMSFacade::SalvarArquivo()
{
    const QString arquivo = TEscolhaArquivo::Salvar(QString(), QString::fromLatin1(NomeArquivo));
    // An empty name ends the save with nothing written and no message.
    if (arquivo.isEmpty())
        return;
    std::unique_ptr<TKxDataSet> classes(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectTodasClasses()));
    std::unique_ptr<TKxDataSet> aliquotas(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectTodasAliquotas()));
    std::unique_ptr<TKxDataSet> excecoes(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectTodasOrigDest()));
    classes->Open();
    aliquotas->Open();
    excecoes->Open();
    TClasseICMSHandle::SalvaArquivo(classes.get(), aliquotas.get(), excecoes.get(), arquivo);
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista de Classificação de ICMS foi salvo corretamente!"));
}

void TClasseICMSFacade::CarregarArquivo(TKxDataSet* classes, TKxDataSet* aliquotas, TKxDataSet* excecoes)
{
    const QString arquivo = TEscolhaArquivo::Abrir(QStringLiteral("Abrir Arquivo de Lista de Classificação de ICMS"),
                                                   QString::fromLatin1(NomeArquivo));
    if (arquivo.isEmpty())
        return;
    // Closes the sets in the reverse of their opening order and restores their one-class
    // statements. The sets are left closed, not reopened.
    auto restaura = [=] {
        excecoes->Close();
        aliquotas->Close();
        classes->Close();
        classes->SetCommandText(TClasseICMSDAO::GetSelectClasse());
        aliquotas->SetCommandText(TClasseICMSDAO::GetSelectAliquotas());
        excecoes->SetCommandText(TClasseICMSDAO::GetSelectOrigDest());
    };
    try {
        // Each set is closed before its command text changes.
        excecoes->Close();
        aliquotas->Close();
        classes->Close();
        classes->SetCommandText(TClasseICMSDAO::GetSelectClasseVazia());
        aliquotas->SetCommandText(TClasseICMSDAO::GetSelectAliquotaVazia());
        excecoes->SetCommandText(TClasseICMSDAO::GetSelectOrigDestVazia());
        classes->Open();
        aliquotas->Open();
        excecoes->Open();
        // The handle fills the opened empty sets from the file.
        TClasseICMSHandle::CarregaArquivo(classes, aliquotas, excecoes, arquivo);
    } catch (...) {
        restaura();
        // The error goes on to the caller only after the sets are restored.
        throw;
    }
    // After a successful load the sets are closed on the one-class statements. Whoever shows them
    // must reopen them.
    restaura();
    KxShowMessage(QStringLiteral("O Arquivo ") + arquivo +
                  QStringLiteral(" com a lista de Classificação de ICMS foi carregado corretamente!"));
}
