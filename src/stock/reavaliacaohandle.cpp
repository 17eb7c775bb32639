/*
 * Carries out stock revaluations: for each line of a stored document it posts an exit of the
 * origin product and an entry of the converted quantity of the destination product, updating the
 * average cost after each, then marks the document processed. QuantidadeDestino holds the
 * conversion shared by Calcula and Processar; UnidadeEstoque supplies each movement's unit and
 * SqlPesquisa the search screen's query. Processar needs a document not yet processed and does its
 * writes inside one transaction committed at the end.
 */
#include "reavaliacaohandle.h"

#include "estoque.h"
#include "movestoquedao.h"
#include "reavaliacaoestq.h"
#include "reavaliacaoestqitem.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>

// Returns an empty string when the product does not exist, otherwise its stock unit trimmed.
QString TReavaliacaoHandle::UnidadeEstoque(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
}

// The LEFT JOIN keeps revaluations whose cooperator is missing, with a null NOME.
QString TReavaliacaoHandle::SqlPesquisa()
{
    return QStringLiteral("SELECT R.PK_REAVALIACAO AS \"ID\", R.DATAPROC AS \"Data Processamento\", "
                          "R.DATAGERACAO AS \"Data Geração\", C.NOME FROM REAVALIACAOESTQ R "
                          "LEFT JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = R.FK_COOPERADOR");
}

// Type 0 multiplies; any other value divides, to 6 decimal places. Example: 10 with factor 4 gives
// 40 for type 0 and 2.5 for type 1.
TKxDecimal TReavaliacaoHandle::QuantidadeDestino(const TKxDecimal& quantidade, const TKxDecimal& fator,
                                                 int tipoFator)
{
    if (tipoFator == 0)
        return quantidade * fator;
    return quantidade.Dividido(fator, 6);
}

// Returns false before touching calculo for a non-positive factor or quantity, and false when the
// converted quantity comes out zero, e.g. 0.000001 divided by 4 at 6 places. A zero custoCalculado
// spreads the origin value over the destination quantity: cost 3, quantity 10, factor 4, type 0
// gives 40 units at 30/40 = 0.75, total 30.00000.
bool TReavaliacaoHandle::Calcula(const TKxDecimal& custoOrigem, const TKxDecimal& quantidade,
                                 const TKxDecimal& fator, int tipoFator, const TKxDecimal& custoCalculado,
                                 TCalculo& calculo)
{
    if (fator <= TKxDecimal() || quantidade <= TKxDecimal())
        return false;
    calculo.QuantidadeDestino = QuantidadeDestino(quantidade, fator, tipoFator);
    if (calculo.QuantidadeDestino.IsZero())
        return false;
    calculo.CustoUnitario = custoCalculado.IsZero()
        ? (custoOrigem * quantidade).Dividido(calculo.QuantidadeDestino, 5)
        : custoCalculado;
    calculo.Total = (calculo.CustoUnitario * calculo.QuantidadeDestino).Rescaled(5);
    return true;
}

void TReavaliacaoHandle::Processar(int chave, const QDate& data)
{
    if (!data.isValid())
        throw EKxError(QStringLiteral("-Informe uma data válida para o ajuste do estoque."));
    TReavaliacaoEstq documento;
    // A non-positive key is rejected without a load; a key that loads nothing is reported the same
    // way.
    if (chave <= 0 || !documento.LoadByPk(chave))
        throw EKxError(QStringLiteral("-Reavaliação %1 não localizada.").arg(chave));
    // A processed document is refused here, before any movement is written.
    if (!documento.IsFieldNull(TReavaliacaoEstq::Dataproc))
        throw EKxError(QStringLiteral("-Alteração não permitida !"));
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    // Every movement of the run is dated at midnight of the chosen day.
    const QDateTime quando(data, QTime(0, 0));
    const QString texto = QString::number(chave);
    const QString descricao = QStringLiteral("Reavaliação de estoque - No ") + texto;
    TReavaliacaoEstqItem* itens = documento.GetItens();
    TKxTransacao transacao;
    // The header is put in edit while Dataproc is still null, so TReavaliacaoEstq's before-edit
    // check lets it through; it stays in edit until Dataproc is written below.
    documento.Edit();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TKxDecimal fator = itens->GetFieldAsDecimal(TReavaliacaoEstqItem::FatorConv);
        // Lines with a zero or negative factor are skipped and get no movement.
        if (fator <= TKxDecimal())
            continue;
        const QString origem = itens->GetFieldAsString(TReavaliacaoEstqItem::Fk_prodorigem).trimmed();
        const QString destino = itens->GetFieldAsString(TReavaliacaoEstqItem::Fk_proddestino).trimmed();
        const int localOrigem = itens->GetFieldAsInteger(TReavaliacaoEstqItem::Fk_localorigem);
        const int localDestino = itens->GetFieldAsInteger(TReavaliacaoEstqItem::Fk_localdestino);
        TKxDecimal quantidade = itens->GetFieldAsDecimal(TReavaliacaoEstqItem::QtdeProcessada);
        // The available balance of the origin at its place on the date must cover the quantity, or
        // the run stops.
        if (quantidade > TEstoque::SaldoDisponivel(origem, localOrigem, data))
            throw EKxError(QStringLiteral("-") + origem + QStringLiteral(" - Sem saldo disponível para processamento."));
        const TKxDecimal saldo = TEstoque::SaldoProduto(origem, localOrigem, data);
        // When a product is revalued into itself the whole balance at the place must move; with
        // the user's consent the line's quantity is replaced by the balance and saved, otherwise
        // the run stops. Example: balance 12, line quantity 10 becomes 12.
        if (origem == destino && saldo != quantidade) {
            if (Pergunta(origem + QStringLiteral(": Reavaliação deste produto deve tratar o saldo total no Local de "
                                                 "Estoque. Deseja corrigir?"))
                != IDYES)
                throw EKxError(QStringLiteral("-") + origem
                               + QStringLiteral(" - Reavaliação deste produto deve ser igual ao saldo total no Local "
                                                "de Estoque."));
            quantidade = saldo;
            itens->Edit();
            itens->SetFieldDecimal(TReavaliacaoEstqItem::QtdeProcessada, quantidade);
            itens->Post();
        }
        // The origin's average cost is read before its exit is posted, and that cost values the
        // exit in the average-price update.
        const TKxDecimal custo = TEstoque::CustoMedio(empresa, origem, data);
        const TKxDecimal quantidadeDestino =
            QuantidadeDestino(quantidade, fator, itens->GetFieldAsInteger(TReavaliacaoEstqItem::TipoFator));
        const TKxDecimal custoDestino = itens->GetFieldAsDecimal(TReavaliacaoEstqItem::CustoUnitCalc);
        const QString nulo = QStringLiteral("NULL");
        QString sql;
        // Exit movement ('S') of the origin quantity; its returned key ties the average-price
        // update to it, so the insert must come first.
        const qint64 saida = TEstoque::InsereMovimento(localOrigem, origem, UnidadeEstoque(origem), nulo, nulo, nulo,
                                                       nulo, nulo, quando, TKxDecimal(), quantidade,
                                                       QStringLiteral("S"), TKxDecimal(), texto, descricao, nulo,
                                                       nulo, sql);
        TMovEstoqueDAO::ExecutaPrecoMedio(empresa, 0, data, 0, 0, origem, QStringLiteral("VE"), quantidade, custo,
                                          saida);
        // Entry movement ('E') valued at the line's own CustoUnitCalc rather than the origin cost,
        // followed by the matching average-price update.
        const qint64 entrada = TEstoque::InsereMovimento(
            localDestino, destino, UnidadeEstoque(destino), nulo, nulo, nulo, nulo, nulo, quando, quantidadeDestino,
            TKxDecimal(), QStringLiteral("E"), custoDestino, texto, descricao, nulo, nulo, sql);
        TMovEstoqueDAO::ExecutaPrecoMedio(empresa, 0, data, 0, 0, destino, QStringLiteral("CO"), quantidadeDestino,
                                          custoDestino, entrada);
    }
    // Writing Dataproc locks the document against later edits. Commit is reached only after every
    // line has been processed and the header posted and applied.
    documento.SetFieldAsDateTime(TReavaliacaoEstq::Dataproc, QDateTime::currentDateTime());
    documento.Post();
    documento.ApplyUpdates();
    transacao.Commit();
    Mensagem(QStringLiteral("Processamento concluído com sucesso."));
}
