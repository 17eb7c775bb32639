#include "titulosreceitadespesafixa.h"

#include "fincampos.h"
#include "findatamodule.h"
#include "titulo.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"

bool TTitulosReceitaDespesaFixa::ParValido(const QString& tabela, const QString& campoChave)
{
    const QString t = tabela.trimmed().toUpper();
    const QString k = campoChave.trimmed().toUpper();
    return (t == QLatin1String("FINCREC") && k == QLatin1String("PK_CREC")) ||
           (t == QLatin1String("FINCPAG") && k == QLatin1String("PK_CPAG"));
}

std::unique_ptr<TKxDataSet> TTitulosReceitaDespesaFixa::Lista(const QString& tabela, const QString& campoChave,
                                                             qint64 chaveOrigem)
{
    if (!ParValido(tabela, campoChave))
        throw EKxError(fincampos::U("-Tabela de títulos não permitida: ") + tabela);
    // Only the two pairs above reach the statement's text.
    const QString t = tabela.trimmed().toUpper();
    const QString k = campoChave.trimmed().toUpper();
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT tit.") + k +
        fincampos::U(", tit.NUMDOCTO, tit.FK_CLIFOR, CLI.NOME, tit.FK_SITUACAO, "
                     "SIT.DESCRICAO AS \"SITUAÇÃO\", tit.VALORPARCELA, "
                     "tit.DTEMISSAO AS \"DATA EMISSÃO\", tit.DTVENCIMENTO AS \"DATA VENCIMENTO\", "
                     "tit.DTLIQUIDACAO AS \"DATA LIQUIDAÇÃO\", tit.FK_ORIGEMDOC, tit.FK_ORIGEMDOCID FROM ") +
        t +
        QStringLiteral(" tit, FINSITUACAO SIT, ALLCLIFOR CLI "
                       "WHERE (tit.FK_SITUACAO = SIT.PK_SITUACAO AND CLI.PK_CLIFOR = tit.FK_CLIFOR) "
                       "AND tit.FK_EMPRESAS = :EMPRESA AND tit.FK_ORIGEMDOC = 40 AND tit.FK_ORIGEMDOCID = :ORIGEM "
                       "AND tit.FK_SITUACAO <> 3 ORDER BY tit.DTEMISSAO DESC, tit.DTVENCIMENTO ASC, tit.") +
        k));
    lista->SetParamByName(QStringLiteral("EMPRESA"), findatamodule::EmpresaSessao());
    lista->SetParamByName(QStringLiteral("ORIGEM"), chaveOrigem);
    lista->Open();
    return lista;
}

bool TTitulosReceitaDespesaFixa::SituacaoExcluivel(int situacao)
{
    return situacao == CodigoSituacao(TSituacaoTitulo::Aberto) ||
           situacao == CodigoSituacao(TSituacaoTitulo::AprovacaoAlcada);
}

void TTitulosReceitaDespesaFixa::Exclui(const QVector<TMarcado>& marcados, const std::function<void(qint64)>& exclui)
{
    TKxTransacao transacao(GetDefaultConnection());
    for (const TMarcado& titulo : marcados) {
        if (!SituacaoExcluivel(titulo.situacao))
            throw EKxError(fincampos::U("-Título \"") + titulo.numDocto +
                           fincampos::U("\" em situação não autorizada para ser excluído !"));
        exclui(titulo.chave);
    }
    transacao.Commit();
}
