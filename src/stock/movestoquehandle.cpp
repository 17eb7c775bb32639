/*
 * Builds stock-movement rows from the place lines of a physical operation and posts the average
 * cost of movement rows. Lines are taken in key order: an "N" kind adds one row for the product,
 * and a "C" kind explodes the product's tree one level and adds one row per component. Tree
 * explosion reads components recursively through ArvoreProduto and tracks the products being
 * expanded to stop cycles. Cost posting gathers every movement row with its kind and signed
 * quantity and hands them together to the DAO's batch posting.
 */
#include "movestoquehandle.h"

#include "estoque.h"
#include "movestoque.h"
#include "movestoquedao.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "operfisica.h"
#include "operfisicaestoque.h"
#include "kxsql.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Component quantities keep six decimals, the scale of the block's quantity parameters.
constexpr int EscalaQuantidade = 6;

TKxDecimal DecimalDe(TKxField* field)
{
    // A null field reads as a default-constructed TKxDecimal.
    return field->IsNull() ? TKxDecimal() : field->AsBCD();
}

// Visits a product at a depth; true when it was expanded into components.
// caminho holds the products being expanded above this one.
bool Visita(const QString& produto, int nivel, int niveis, const TKxDecimal& quantidade, TArvoreProduto& lista,
            QStringList& caminho)
{
    // niveis 0 never stops on depth; with niveis 1 the direct components arrive at level 2 and
    // return false here, so they are listed as they are.
    if (niveis > 0 && nivel > niveis)
        return false;
    // A tree that holds its own product would be expanded for ever.
    if (caminho.contains(produto.trimmed(), Qt::CaseInsensitive))
        throw EKxError(QStringLiteral("-A árvore do produto ") + caminho.first()
                       + QStringLiteral(" contém o próprio produto ") + produto.trimmed() + QLatin1Char('.'));
    std::unique_ptr<TKxDataSet> arvore = TMovEstoqueDAO::ArvoreProduto(produto);
    // A product with no tree is a leaf for the caller.
    if (arvore->IsEmpty())
        return false;
    // Read whole before going down: the visits below open trees of their own.
    struct TFilho {
        QString Produto;
        TKxDecimal Quantidade;
        QString Unidade;
        QString UnidadeFilho;
    };
    QVector<TFilho> filhos;
    for (arvore->First(); !arvore->Eof(); arvore->Next()) {
        // Each component's quantity is its tree quantity times the quantity asked for: 2.5 per
        // unit for 3 units gives 7.500000.
        filhos.append({arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString(),
                       (DecimalDe(arvore->FieldByName(QStringLiteral("QUANTIDADE"))) * quantidade)
                           .Rescaled(EscalaQuantidade),
                       arvore->FieldByName(QStringLiteral("FK_UNIDADEESTOQUE"))->AsString(),
                       arvore->FieldByName(QStringLiteral("FK_UNIDADEESTOQUEFILHO"))->AsString()});
    }
    // Closing the query here means each level frees its own before the next one opens.
    arvore.reset();
    // Pushed only after reading and popped after the children, so the path holds just the
    // ancestors: the same component under two siblings is allowed, and the check above ignores
    // case and surrounding spaces.
    caminho.append(produto.trimmed());
    for (const TFilho& filho : filhos) {
        // A child that is not expanded, whether by depth or for lack of a tree, becomes a leaf
        // carrying the parent's stock unit and its own.
        if (!Visita(filho.Produto, nivel + 1, niveis, filho.Quantidade, lista, caminho))
            lista.append({filho.Produto, filho.Quantidade, filho.Unidade, filho.UnidadeFilho, TKxDecimal()});
    }
    caminho.removeLast();
    return true;
}

} // namespace

std::unique_ptr<TMovEstoque> TMovEstoqueHandle::GeraMovimentos(TOperFisica* operacao, const QString& produto,
                                                               const QString& unidade, const QDateTime& data,
                                                               const TKxDecimal& quantidade,
                                                               const TKxDecimal& valorUnitario,
                                                               const QString& documento, const QString& descricao,
                                                               bool estorno, const QString& filtroLancamento)
{
    // Opened empty here, so the overload below only appends.
    auto movimentos = std::make_unique<TMovEstoque>();
    movimentos->LoadNew();
    GeraMovimentos(movimentos.get(), operacao, produto, unidade, data, quantidade, valorUnitario, documento,
                   descricao, estorno, filtroLancamento);
    return movimentos;
}

void TMovEstoqueHandle::GeraMovimentos(TMovEstoque* movimentos, TOperFisica* operacao, const QString& produto,
                                       const QString& unidade, const QDateTime& data, const TKxDecimal& quantidade,
                                       const TKxDecimal& valorUnitario, const QString& documento,
                                       const QString& descricao, bool estorno, const QString& filtroLancamento)
{
    TOperFisicaEstoque* linhas = operacao->GetOperFisicaEstoque();
    // An operation without place lines adds no row.
    if (!linhas->Active() || linhas->IsEmpty())
        return;

    const QString filtro = filtroLancamento.trimmed();
    linhas->PushBookmark();
    try {
        // The lines in key order, whatever order the database returned them
        // in: the cost of a transfer is posted row by row, so its result must
        // not depend on that. Lines not yet saved come last, as read.
        QVector<QPair<qint64, int>> ordem;
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const qint64 chave = linhas->GetFieldAsLargeInt(TOperFisicaEstoque::pk_operFisicaAdj);
            // Unsaved lines (key 0 or less) sort after every saved one; the read position is kept
            // to find the line again and to keep ties in read order. Example: keys 7, 0, 3 read in
            // that order give the visit order 3, 7, then the unsaved line.
            ordem.append({chave > 0 ? chave : std::numeric_limits<qint64>::max(), int(ordem.size())});
        }
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [chave, posicao] : ordem) {
            Q_UNUSED(chave);
            // Each line is reached again by counting Next from the first row up to its read
            // position.
            linhas->First();
            for (int i = 0; i < posicao; ++i)
                linhas->Next();
            const QString tipoLancamento = linhas->GetFieldAsString(TOperFisicaEstoque::tipoLancamento).trimmed();
            // An empty filter keeps every line; otherwise the trimmed kind must equal it exactly.
            if (!filtro.isEmpty() && tipoLancamento != filtro)
                continue;
            const QString tipoBaixa = linhas->GetFieldAsString(TOperFisicaEstoque::tipoBaixa).trimmed();
            // Any kind other than "N" or "C" adds no row.
            if (tipoBaixa == QLatin1String("N")) {
                AdicionaMovimento(movimentos, linhas, produto, unidade, data, quantidade, valorUnitario,
                                  documento, descricao, estorno);
            } else if (tipoBaixa == QLatin1String("C")) {
                TArvoreProduto componentes;
                // Each "C" line explodes the product one level for the whole quantity and posts
                // every component at that line's place.
                ExplodeArvoreProduto(produto, 1, quantidade, componentes);
                AdicionaMovimentosComponentes(movimentos, linhas, componentes, data, documento, descricao,
                                              estorno);
            }
        }
    } catch (...) {
        // The caller's row on the lines is restored before the error goes on.
        linhas->PopBookmark();
        throw;
    }
    linhas->PopBookmark();
}

void TMovEstoqueHandle::AdicionaMovimento(TMovEstoque* movimentos, TOperFisicaEstoque* linha,
                                          const QString& produto, const QString& unidade, const QDateTime& data,
                                          const TKxDecimal& quantidade, const TKxDecimal& valorUnitario,
                                          const QString& documento, const QString& descricao, bool estorno)
{
    const QString tipoLancamento = linha->GetFieldAsString(TOperFisicaEstoque::tipoLancamento).trimmed();
    // The direction is the line's kind flipped by a reversal: an "S" line under estorno gives
    // false != true, which enters.
    const bool entra = (tipoLancamento == QLatin1String("E")) != estorno;
    movimentos->Append();
    movimentos->SetFieldAsInteger(TMovEstoque::fk_localEstoque,
                                  linha->GetFieldAsInteger(TOperFisicaEstoque::fk_localEstoque));
    movimentos->SetFieldAsString(TMovEstoque::fk_produto, produto);
    movimentos->SetFieldAsString(TMovEstoque::fk_unidadeFisica, unidade);
    movimentos->SetFieldAsDateTime(TMovEstoque::data, data);
    // Only one quantity column is filled; the other gets a default decimal.
    movimentos->SetFieldDecimal(TMovEstoque::quantEntrada, entra ? quantidade : TKxDecimal());
    movimentos->SetFieldDecimal(TMovEstoque::quantSaida, entra ? TKxDecimal() : quantidade);
    movimentos->SetFieldAsString(TMovEstoque::tipoLancamento, tipoLancamento);
    movimentos->SetFieldDecimal(TMovEstoque::vlrUnitProduto, valorUnitario.Rescaled(4));
    movimentos->SetFieldAsString(TMovEstoque::documento, documento);
    movimentos->SetFieldAsString(TMovEstoque::descricao, descricao);
    // The row is posted into the set only; writing it to the database is the owner's apply.
    movimentos->Post();
}

void TMovEstoqueHandle::AdicionaMovimentosComponentes(TMovEstoque* movimentos, TOperFisicaEstoque* linha,
                                                      const TArvoreProduto& componentes, const QDateTime& data,
                                                      const QString& documento, const QString& descricao,
                                                      bool estorno)
{
    // Components carry no value of their own, so each row gets a default unit value.
    for (const TArvoreProdutoNo& componente : componentes)
        AdicionaMovimento(movimentos, linha, componente.Produto, componente.UnidadeComponente, data,
                          componente.Quantidade, TKxDecimal(), documento, descricao, estorno);
}

void TMovEstoqueHandle::ExplodeArvoreProduto(const QString& produto, int niveis, const TKxDecimal& quantidade,
                                             TArvoreProduto& lista)
{
    // The list is emptied first, so a product with no tree leaves it empty and repeated calls do
    // not accumulate.
    lista.clear();
    QStringList caminho;
    Visita(produto, 1, niveis, quantidade, lista, caminho);
}

TKxDecimal TMovEstoqueHandle::QuantidadeProduzivel(const TArvoreProduto& componentes, int local)
{
    // The free balance is read at the connection's current date.
    const QDate hoje = GetDefaultConnection()->DATE();
    bool algum = false;
    TKxDecimal menor;
    for (const TArvoreProdutoNo& componente : componentes) {
        if (componente.Quantidade.IsZero())
            continue;
        // Example: a component needing 2 with 10 free gives 5, one needing 0.5 with 1 free gives
        // 2; the smallest ratio, 2, is the result.
        const TKxDecimal razao = TEstoque::SaldoDisponivel(componente.Produto, local, hoje) / componente.Quantidade;
        if (!algum || razao < menor)
            menor = razao;
        algum = true;
    }
    // With no component counted, the default decimal comes back.
    return menor;
}

void TMovEstoqueHandle::GravaPrecoMedio(TMovEstoque* movimentos, qint64 empresa, qint64 clifor, qint64 documento,
                                        qint64 segundaChave, const QString& tipo)
{
    if (!movimentos->Active() || movimentos->IsEmpty())
        return;
    const QString tipoPassado = tipo.trimmed();
    // Gathered first and posted together, in the rows' order: each posting
    // is valued after the ones before it, as if sent one by one.
    QVector<TMovEstoqueDAO::TLinhaPrecoMedio> linhas;
    linhas.reserve(movimentos->RecordCount());
    movimentos->PushBookmark();
    try {
        for (movimentos->First(); !movimentos->Eof(); movimentos->Next()) {
            const TKxDecimal entrada = movimentos->GetFieldAsDecimal(TMovEstoque::quantEntrada);
            // A row counts as entering when its entry quantity is not zero; otherwise its exit
            // quantity is used.
            const bool entra = !entrada.IsZero();
            TKxDecimal quantidade = entra ? entrada : movimentos->GetFieldAsDecimal(TMovEstoque::quantSaida);
            QString tipoLinha = tipoPassado;
            // Example: under "VE" a row entering 5 posts as "CO" with 5, and a row leaving 5 stays
            // "VE" with 5.
            if (tipoPassado == QLatin1String("VE") && entra)
                tipoLinha = QStringLiteral("CO");
            else if (tipoPassado == QLatin1String("CO") && !entra)
                tipoLinha = QStringLiteral("VE");
            // Kinds other than a cost entry leave at the average; entering
            // under one of them is taking back at the average. A freight
            // value ("CT") only adds to the value and keeps its quantity.
            if (entra && tipoLinha != QLatin1String("CO") && tipoLinha != QLatin1String("CT"))
                quantidade = -quantidade;
            // The stored day as it stands: going through a local QDateTime
            // asks the system for the time zone on every row.
            linhas.append({movimentos->FieldOf(TMovEstoque::data)->AsTimeStamp().Date(),
                           movimentos->GetFieldAsString(TMovEstoque::fk_produto), tipoLinha, quantidade,
                           movimentos->GetFieldAsDecimal(TMovEstoque::vlrUnitProduto),
                           movimentos->GetFieldAsLargeInt(TMovEstoque::pk_movEstoque)});
        }
    } catch (...) {
        movimentos->PopBookmark();
        throw;
    }
    movimentos->PopBookmark();
    // Posted after the bookmark is restored, so a failed posting leaves the set's cursor where the
    // caller had it.
    TMovEstoqueDAO::ExecutaPrecoMedio(empresa, clifor, documento, segundaChave, linhas);
}
