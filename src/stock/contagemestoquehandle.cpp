/*
 * Carries out the processes of a multi-round stock count: validating a round against the current
 * stock balance, closing the count with stock adjustments, cancelling it and importing counted
 * quantities from a spreadsheet. Each process loads the count by key through Carrega and edits its
 * header and its item child. It then posts both and applies them inside a TKxTransacao that is
 * committed at the end. FiltraItens narrows the item set to the products still in doubt for the
 * next round, and the validation and closing loops walk only that filtered set. Balances come from
 * TEstoque::SaldoProduto, for the place that LocalDaOperacao finds for the count's operation.
 */
#include "contagemestoquehandle.h"

#include "contagemestoque.h"
#include "contagemestoqueitem.h"
#include "estoque.h"
#include "movestoque.h"
#include "movestoquehandle.h"

#include "empresa.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "leitorplanilha.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QVector>

namespace contagemestoque {

// Status values this file writes by name; the round statuses 2 to 4 are written as literals in
// ValidarContagem.
constexpr int StatusFechada = 5;
constexpr int StatusCancelada = 6;

// Reads a column of any business object as a TKxDecimal, so the comparisons below use decimal
// equality.
TKxDecimal Valor(TBusiness* objeto, int coluna)
{
    return objeto->GetFieldAsDecimal(coluna);
}

// Key of the session's company, used for the average-cost lookups and the cost posting.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Stock unit of a product, trimmed; it is empty when the product is not found, and the empty text
// then goes into the movement's unit field as it is.
QString UnidadeEstoque(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
}

// True when the product key exists in FATPRODUTO.
bool ProdutoCadastrado(const QString& produto)
{
    return !kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT 1 FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                          {{QStringLiteral("P"), produto}})
                .isEmpty();
}

// A key of zero or below throws without attempting a load, and so does a key that loads nothing.
void Carrega(TContagemEstoque& contagem, int chave)
{
    if (chave <= 0 || !contagem.LoadByPk(chave))
        throw EKxError(QStringLiteral("-Contagem %1 não localizada.").arg(chave));
}

// Formats through double for the text of messages only; no comparison is made in this form.
QString Numero(const TKxDecimal& valor)
{
    return KxFloatToStr(valor.ToDouble());
}

}  // namespace contagemestoque

// Shared wait text, also used by the simple-inventory processing.
QString TContagemEstoqueHandle::TextoEspera()
{
    return QStringLiteral("Esse processo pode demorar alguns instantes, aguarde por favor...");
}

QString TContagemEstoqueHandle::SqlPesquisa()
{
    return QStringLiteral("SELECT PK_CONTAGEMESTOQUE AS \"ID\", DESCRICAO, DATAGERACAO AS \"Data Geração\", "
                          "DATAFECHAMENTO AS \"Data Fechamento\" FROM CONTAGEMESTOQUE");
}

// Takes the place of the operation's lowest-keyed adjacent line (FIRST 1 with ORDER BY key). A
// text that is not an integer also yields 0 through toInt.
int TContagemEstoqueHandle::LocalDaOperacao(int operacao)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 FK_LOCALESTOQUE FROM FATOPERFISICAADJ WHERE FK_OPERFISICA = :O "
                                     "ORDER BY PK_OPERFISICAADJ"),
                      {{QStringLiteral("O"), operacao}});
    return linhas.isEmpty() ? 0 : kxsql::Text(linhas.first()[0]).toInt();
}

// Clears the previous filter before setting a new one, so filters never stack. Status 2 keeps the
// items whose first count failed, and status 3 those that failed both the first and the second.
// Any other status, 1 included, sets an empty filter, and every item shows.
void TContagemEstoqueHandle::FiltraItens(TContagemEstoqueItem* itens, int status)
{
    TKxDataSet* dados = itens->GetInternalDataSet();
    dados->SetFiltered(false);
    dados->SetFilter(QString());
    if (status == 2)
        dados->SetFilter(QStringLiteral("INVALIDO1='1' "));
    else if (status == 3)
        dados->SetFilter(QStringLiteral("INVALIDO2='1' and INVALIDO1='1' "));
    dados->SetFiltered(true);
}

// Passes when the third count equals the first count, the second count or the balance. Example: c1
// = 10, c2 = 12, c3 = 12 and balance 8 passes through c2. With c3 = 11 instead, the message shows
// and the answer is false, and FinalizarContagem then skips that item.
bool TContagemEstoqueHandle::ContagemConfere(TContagemEstoqueItem* item, const TKxDecimal& saldo)
{
    using namespace contagemestoque;
    const TKxDecimal c1 = Valor(item, TContagemEstoqueItem::Contagem1);
    const TKxDecimal c2 = Valor(item, TContagemEstoqueItem::Contagem2);
    const TKxDecimal c3 = Valor(item, TContagemEstoqueItem::Contagem3);
    if (c3 == c1 || c3 == c2 || c3 == saldo)
        return true;
    KxShowMessage(QStringLiteral("Produto ") + item->GetFieldAsString(TContagemEstoqueItem::Fk_Produto)
                  + QStringLiteral(", não bate nada com nada") + QStringLiteral("\r\nContagem 1: ") + Numero(c1)
                  + QStringLiteral("\r\nContagem 2: ") + Numero(c2) + QStringLiteral("\r\nContagem 3: ") + Numero(c3)
                  + QStringLiteral("\r\nSaldo: ") + Numero(saldo));
    return false;
}

// Counts the items carrying the current item's product, compared after trimming, over the whole
// set. The filter is lifted for the scan and restored afterwards, and the bookmark returns the
// cursor to the item being checked. The current item counts itself, so one occurrence passes and
// two or more fail.
bool TContagemEstoqueHandle::ProdutoUnico(TContagemEstoqueItem* itens)
{
    const QString produto = itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto).trimmed();
    int vezes = 0;
    itens->PushBookmark();
    TKxDataSet* dados = itens->GetInternalDataSet();
    const bool filtrado = dados->Filtered();
    dados->SetFiltered(false);
    for (itens->First(); !itens->Eof(); itens->Next())
        if (itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto).trimmed() == produto)
            ++vezes;
    dados->SetFiltered(filtrado);
    itens->PopBookmark();
    if (vezes < 2)
        return true;
    KxShowMessage(QStringLiteral("ATENÇÃO, Produto já informado, Verifique."));
    return false;
}

void TContagemEstoqueHandle::ValidarContagem(int chave, int status)
{
    using namespace contagemestoque;
    // Statuses outside 1 to 3 report success without loading anything.
    if (status < 1 || status > 3) {
        Mensagem(QStringLiteral("Procedimento concluído com sucesso!"));
        return;
    }
    TContagemEstoque contagem;
    Carrega(contagem, chave);
    contagem.Edit();
    // The place is resolved once from the count's operation, and every balance in the loop is
    // taken at today's date.
    const int local = LocalDaOperacao(contagem.GetFieldAsInteger(TContagemEstoque::Fk_Operfisica));
    TContagemEstoqueItem* itens = contagem.GetItens();
    // Walks only the items in doubt for this round: all items for round 1, those failing round 1
    // for round 2, and those failing both for round 3.
    FiltraItens(itens, status);
    {
        TKxWaitGuard espera(TextoEspera(), itens->RecordCount());
        const QDate hoje = QDate::currentDate();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString produto = itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto);
            const TKxDecimal saldo = TEstoque::SaldoProduto(produto, local, hoje);
            itens->Edit();
            // Round 1 marks an item failed when its first count differs from the balance, and
            // moves the header to status 2. The same value is written once per item; with no items
            // the status stays unchanged.
            if (status == 1) {
                contagem.SetFieldAsInteger(TContagemEstoque::Status, 2);
                itens->SetFieldAsBoolean(TContagemEstoqueItem::Invalido1,
                                         Valor(itens, TContagemEstoqueItem::Contagem1) != saldo);
            } else if (status == 2) {
                contagem.SetFieldAsInteger(TContagemEstoque::Status, 3);
                const TKxDecimal c2 = Valor(itens, TContagemEstoqueItem::Contagem2);
                if (c2 == saldo || c2 == Valor(itens, TContagemEstoqueItem::Contagem1)) {
                    itens->SetFieldAsBoolean(TContagemEstoqueItem::Invalido3, true);
                    itens->SetFieldDecimal(TContagemEstoqueItem::Contagem3, c2);
                    itens->SetFieldAsBoolean(TContagemEstoqueItem::Invalido2, false);
                } else
                    itens->SetFieldAsBoolean(TContagemEstoqueItem::Invalido2, true);
            } else {
                // Round 3 sets Invalido3 when the third count differs from the balance; at
                // closing, only items with Invalido3 set are adjusted.
                itens->SetFieldAsBoolean(TContagemEstoqueItem::Invalido3,
                                         Valor(itens, TContagemEstoqueItem::Contagem3) != saldo);
            }
            itens->Post();
            KxWaitStep();
        }
        // Status 4 is set after the loop, so it is reached even when no item needed a third count.
        if (status == 3)
            contagem.SetFieldAsInteger(TContagemEstoque::Status, 4);
        // Leaves the item set showing every item again after the round's filter.
        FiltraItens(itens, 1);
        contagem.Post();
        // The transaction opens only after everything is posted in memory, so only ApplyUpdates
        // runs inside it.
        TKxTransacao transacao;
        contagem.ApplyUpdates();
        transacao.Commit();
    }
    Mensagem(QStringLiteral("Procedimento concluído com sucesso!"));
}

void TContagemEstoqueHandle::CancelarContagem(int chave)
{
    using namespace contagemestoque;
    TContagemEstoque contagem;
    Carrega(contagem, chave);
    contagem.Edit();
    // Sets status 6 from any current status; nothing here checks the status first.
    contagem.SetFieldAsInteger(TContagemEstoque::Status, StatusCancelada);
    contagem.Post();
    TKxTransacao transacao;
    contagem.ApplyUpdates();
    transacao.Commit();
}

void TContagemEstoqueHandle::FinalizarContagem(int chave)
{
    using namespace contagemestoque;
    TContagemEstoque contagem;
    Carrega(contagem, chave);
    contagem.Edit();
    // The question comes before the wait guard and the transaction, so no transaction is open
    // while the user answers.
    const bool ajusta = Pergunta(QStringLiteral("Deseja acertar o estoque dos itens com divergências?\r"
                                                "Atenção, esse procedimento é irreverssível!!!"))
                        == IDYES;
    {
        // Progress is sized by the item count only when adjusting; on No the wait has no steps.
        TKxWaitGuard espera(TextoEspera(), ajusta ? contagem.GetItens()->RecordCount() : 0);
        TKxTransacao transacao;
        if (ajusta) {
            TContagemEstoqueItem* itens = contagem.GetItens();
            // Status 1 lifts the round filter, so every item is visited and Invalido3 decides
            // which ones are adjusted.
            FiltraItens(itens, 1);
            const int local = LocalDaOperacao(contagem.GetFieldAsInteger(TContagemEstoque::Fk_Operfisica));
            const int empresa = EmpresaSessao();
            const QDateTime agora = QDateTime::currentDateTime();
            // The count key becomes the document of every movement and ends its description.
            const QString documento = QString::number(chave);
            const QString descricao = QStringLiteral("Inventário Contábil ") + documento;
            // Every adjustment is gathered in one movement object and applied
            // at once; the items learn their movement keys afterwards.
            TMovEstoque movimentos;
            movimentos.LoadNew();
            QVector<TKxBookmark> itensAjustados;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                KxWaitStep();
                if (!itens->GetFieldAsBoolean(TContagemEstoqueItem::Invalido3))
                    continue;
                const QString produto = itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto).trimmed();
                // The balance is taken again at closing rather than reused from validation, so
                // movements made since then are reflected in the difference.
                const TKxDecimal saldo = TEstoque::SaldoProduto(produto, local, agora.date());
                if (!ContagemConfere(itens, saldo))
                    continue;
                const TKxDecimal custo = TEstoque::CustoMedio(empresa, produto, agora.date());
                // A zero average cost skips the item after a message; the count still closes, with
                // no movement for that item.
                if (custo.IsZero()) {
                    Mensagem(QStringLiteral("Item \"") + produto
                             + QStringLiteral("\" com Custo Médio zerado no sistema.\rEsse ajuste deve ser feito "
                                              "pela tela de Implantação de saldo"));
                    continue;
                }
                // A positive difference becomes an entry and a negative one an exit of its
                // absolute value. Example: Contagem3 = 7 with balance 10 gives -3, an exit 'S' of
                // 3. Contagem3 = 12 gives an entry 'E' of 2. A zero difference makes no movement.
                const TKxDecimal diferenca = Valor(itens, TContagemEstoqueItem::Contagem3) - saldo;
                if (diferenca.IsZero())
                    continue;
                // Dates the movement at the third count's date, or at today's midnight when none
                // was recorded.
                const QDateTime dataContagem = itens->IsFieldNull(TContagemEstoqueItem::DataContagem3)
                    ? QDateTime(agora.date(), QTime(0, 0))
                    : itens->FieldOf(TContagemEstoqueItem::DataContagem3)->AsDateTime();
                const bool entra = diferenca.Sign() > 0;
                movimentos.Append();
                movimentos.SetFieldAsInteger(TMovEstoque::fk_localEstoque, local);
                movimentos.SetFieldAsString(TMovEstoque::fk_produto, produto);
                movimentos.SetFieldAsString(TMovEstoque::fk_unidadeFisica, UnidadeEstoque(produto));
                movimentos.SetFieldAsDateTime(TMovEstoque::data, dataContagem);
                movimentos.SetFieldDecimal(TMovEstoque::quantEntrada, entra ? diferenca : TKxDecimal());
                movimentos.SetFieldDecimal(TMovEstoque::quantSaida, entra ? TKxDecimal() : diferenca.Abs());
                movimentos.SetFieldAsString(TMovEstoque::tipoLancamento,
                                            entra ? QStringLiteral("E") : QStringLiteral("S"));
                // The average cost is written rescaled to four decimal places.
                movimentos.SetFieldDecimal(TMovEstoque::vlrUnitProduto, custo.Rescaled(4));
                movimentos.SetFieldAsString(TMovEstoque::documento, documento);
                movimentos.SetFieldAsString(TMovEstoque::descricao, descricao);
                movimentos.Post();
                // One bookmark per posted movement, in the same order, so each movement's key can
                // later be written back to its item.
                itensAjustados << itens->GetInternalDataSet()->GetBookmark();
            }
            // With no movement, nothing is applied or posted to the average cost, and the count is
            // only closed.
            if (!itensAjustados.isEmpty()) {
                movimentos.ApplyUpdates();
                // Entries post as a cost entry ("CO"), exits as a sale ("VE").
                TMovEstoqueHandle::GravaPrecoMedio(&movimentos, empresa, 0, 0, 0, QStringLiteral("CO"));
                int i = 0;
                // Pairs movements and items by position, which relies on the movement set being
                // walked in the order its records were appended.
                for (movimentos.First(); !movimentos.Eof(); movimentos.Next(), ++i) {
                    itens->GetInternalDataSet()->GotoBookmark(itensAjustados.at(i));
                    itens->Edit();
                    itens->SetFieldAsInteger(TContagemEstoqueItem::Fk_MovEstq,
                                             movimentos.GetFieldAsLargeInt(TMovEstoque::pk_movEstoque));
                    itens->Post();
                }
            }
        }
        // Closing happens on either answer; on No only the status and the closing date change.
        contagem.SetFieldAsInteger(TContagemEstoque::Status, StatusFechada);
        contagem.SetFieldAsDateTime(TContagemEstoque::DataFechamento, QDateTime::currentDateTime());
        contagem.Post();
        contagem.ApplyUpdates();
        transacao.Commit();
    }
    Mensagem(QStringLiteral("Procedimento concluído com sucesso!"));
}

void TContagemEstoqueHandle::ImportarContagem(int chave, const QString& arquivo)
{
    using namespace contagemestoque;
    if (arquivo.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe um arquivo."));
    // The file is opened and its rows counted before the count is loaded, so an unreadable file
    // fails before any edit.
    const TLeitorPlanilha planilha(arquivo);
    const int linhas = planilha.QuantidadeLinhas();
    TContagemEstoque contagem;
    Carrega(contagem, chave);
    contagem.Edit();
    const int status = contagem.GetFieldAsInteger(TContagemEstoque::Status);
    TContagemEstoqueItem* itens = contagem.GetItens();
    // Status 1 shows every item, so Locate below can reach any product of the count.
    FiltraItens(itens, 1);
    {
        TKxWaitGuard espera(QStringLiteral("Importando itens..."), linhas);
        // Data starts at row 1, with no header row, unlike ImportarPlanilha, which starts at row
        // 2.
        for (int i = 1; i <= linhas; ++i) {
            KxWaitStep();
            const QString codigo = planilha.Texto(i, 1);
            // Every cell is read before anything changes: a bad cell stops the
            // whole import, nothing of it saved.
            const TKxDecimal quantidade = planilha.Numero(i, 2);
            const QString responsavel = planilha.Texto(i, 3);
            const QDate data = planilha.Data(i, 4);
            if (!ProdutoCadastrado(codigo)) {
                Mensagem(QStringLiteral("Código de produto \"") + codigo
                         + QStringLiteral("\" não localizado no cadastro!"));
                continue;
            }
            // A pending count (status 1) appends a new item per row and fills round 1; no check is
            // made for a product already present, so a repeated row adds another item. Other
            // statuses fill an existing item: round 2 for status 2, and round 3 for any status
            // above 2.
            int colQtde = TContagemEstoqueItem::Contagem1;
            int colResp = TContagemEstoqueItem::Responsavel1;
            int colData = TContagemEstoqueItem::DataContagem1;
            if (status == 1) {
                itens->Append();
                itens->SetFieldAsString(TContagemEstoqueItem::Fk_Produto, codigo);
            } else {
                // The product is matched case-insensitively against the items' Fk_Produto.
                if (!itens->GetInternalDataSet()->Locate(QStringLiteral("Fk_Produto"), codigo,
                                                          loCaseInsensitive)) {
                    Mensagem(QStringLiteral("Código de produto \"") + codigo
                             + QStringLiteral("\" não participou da 1a. contagem "));
                    continue;
                }
                itens->Edit();
                const bool segunda = status == 2;
                colQtde = segunda ? TContagemEstoqueItem::Contagem2 : TContagemEstoqueItem::Contagem3;
                colResp = segunda ? TContagemEstoqueItem::Responsavel2 : TContagemEstoqueItem::Responsavel3;
                colData = segunda ? TContagemEstoqueItem::DataContagem2 : TContagemEstoqueItem::DataContagem3;
            }
            itens->SetFieldDecimal(colQtde, quantidade);
            itens->SetFieldAsString(colResp, responsavel);
            // An invalid or empty date clears the round's date, so no older value remains.
            if (data.isValid())
                itens->SetFieldAsDateTime(colData, QDateTime(data, QTime(0, 0)));
            else
                itens->SetFieldNull(colData);
            itens->Post();
        }
        // All rows are posted in memory and applied together after the loop; rows skipped with a
        // message leave no trace.
        contagem.Post();
        TKxTransacao transacao;
        contagem.ApplyUpdates();
        transacao.Commit();
    }
    Mensagem(QStringLiteral("Importação concluído com sucesso!"));
}
