/*
 * Appends items from a spreadsheet to a purchase order that is being inserted. Executa first
 * checks that the order is in insert mode and has an operation and a supplier. It then loads the
 * complement for that operation once and reads the supplier's person kind and state. For each row
 * from 2, it looks up the product named in column 1. FormulaDoProduto tries the product's fiscal
 * automation for that state and operation; when that gives no operation, the stored complement
 * supplies the fiscal fields instead. Unknown codes are reported and skipped, and each item is
 * posted on its own.
 */
#include "importaritempedcomprahandle.h"

#include "pedidoentradahandle.h"

#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "formulafiscal.h"
#include "itempedido.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "leitorplanilha.h"
#include "pedidoentrada.h"
#include "pedidonotacomplemento.h"
#include "produto.h"

TImportarItemPedCompraHandle::TImportarItemPedCompraHandle(const QString& arquivo, TPedidoEntrada* pedido)
    : m_arquivo(arquivo)
    , m_pedido(pedido)
{
}

TImportarItemPedCompraHandle::~TImportarItemPedCompraHandle() = default;

void TImportarItemPedCompraHandle::CarregaComplemento(int operacao)
{
    // The ORDER BY makes the active complement with the lowest key win when several share the
    // operation; column 0 is that key.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT p.pk_pedidonotacomplemento FROM pedidonotacomplemento p "
                       "WHERE p.ativo = 1 AND p.fk_opernotafinalidade = :OPERACAO ORDER BY p.pk_pedidonotacomplemento"),
        {{QStringLiteral("OPERACAO"), operacao}});
    m_complemento = std::make_unique<TPedidoNotaComplemento>();
    // Any previous complement is replaced. With no matching row, key -1 gives an empty complement
    // rather than a null pointer, so Executa can read its fields without a check.
    m_complemento->LoadByPk(linhas.isEmpty() ? QVariant(-1) : QVariant(kxsql::Key(linhas[0][0])));
}

std::unique_ptr<TFormulaFiscal> TImportarItemPedCompraHandle::FormulaDoProduto(int operacao, const QString& uf,
                                                                              const QString& produto,
                                                                              const QString& tipoPessoa,
                                                                              int& operacaoAutomacao)
{
    // Several adjustment rows can match the product, state and operation; the lowest key wins.
    // Because the filter uses ad.fk_opernota = :OPERACAO, the operation returned equals the one
    // passed in.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT ad.fk_opernota, ad.fk_macropj, ad.fk_macropf FROM FatAutomacaoMacro a "
                       "INNER JOIN FatAutomacaoMacroAdj ad ON (ad.fk_automacaomacro = a.pk_automacaomacro) "
                       "INNER JOIN FatProduto p ON (p.fk_automacaomacro = a.pk_automacaomacro) "
                       "WHERE p.pk_produto = :PRODUTO AND ad.fk_uf = :UF AND ad.fk_opernota = :OPERACAO "
                       "ORDER BY ad.pk_automacaomacroadj"),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("UF"), uf}, {QStringLiteral("OPERACAO"), operacao}});
    auto formula = std::make_unique<TFormulaFiscal>();
    // No automation row: 0 tells the caller to fall back to the complement. The formula is still
    // returned, loaded empty with key -1, so the caller always gets an object.
    if (linhas.isEmpty()) {
        operacaoAutomacao = 0;
        formula->LoadByPk(-1);
        return formula;
    }
    operacaoAutomacao = int(kxsql::Key(linhas[0][0]));
    // Column 1 holds the company macro and column 2 the individual one. Any person kind other than
    // "J", including an empty one, takes the individual macro. For example, " J " trims to "J" and
    // picks fk_macropj.
    const QString macro = kxsql::Text(tipoPessoa.trimmed() == QLatin1String("J") ? linhas[0][1] : linhas[0][2]).trimmed();
    // A blank macro also gives an empty formula. Since operacaoAutomacao is already set, the
    // caller still takes the automation branch and copies empty formula fields.
    formula->LoadByPk(macro.isEmpty() ? QVariant(-1) : QVariant(macro));
    return formula;
}

void TImportarItemPedCompraHandle::Executa()
{
    // Items are only appended while the order is in insert mode; a browsed or edited order is
    // refused before the file is touched.
    if (!m_pedido || !m_pedido->Active() || m_pedido->GetInternalDataSet()->State() != dsInsert)
        throw EKxError(QStringLiteral("Nota não está em MODO INCLUSAO"));
    const int operacao = m_pedido->GetFieldAsInteger(TPedidoNota::fk_operNota);
    // Both the operation and the supplier must be positive, because the complement and automation
    // lookups depend on them.
    if (operacao <= 0 || m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor) <= 0)
        throw EKxError(QStringLiteral("Operação da Nota não definida"));

    const TLeitorPlanilha planilha(m_arquivo);
    // Loaded once per run, so every row that falls back uses the same complement.
    CarregaComplemento(operacao);

    TCliForGeneric* fornecedor = m_pedido->GetCliFor();
    const QString tipoPessoa =
        fornecedor && !fornecedor->IsEmpty() ? fornecedor->GetFieldAsString(TCliForGeneric::tipoPessoa).trimmed() : QString();
    TCliForEndereco* enderecos = fornecedor ? fornecedor->GetEnderecos() : nullptr;
    // The state is taken from whichever address row is current, and is empty when there is no
    // active, non-empty address set.
    const QString uf = enderecos && enderecos->Active() && !enderecos->IsEmpty()
                           ? enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed()
                           : QString();
    const bool pessoaJuridica = tipoPessoa == QLatin1String("J");

    TItemPedido* itens = m_pedido->GetItems();
    // One product object is reused for all rows, reloaded by LoadByPk for each code.
    TProduto produto;
    // Row 1 is skipped as a header; rows run up to QuantidadeLinhas inclusive.
    for (int linha = 2; linha <= planilha.QuantidadeLinhas(); ++linha) {
        const QString codigo = planilha.Texto(linha, 1);
        // Empty codes, failed loads and empty results are reported with their row number and
        // skipped before any item is appended.
        if (codigo.isEmpty() || !produto.LoadByPk(codigo) || produto.IsEmpty()) {
            Mensagem(QStringLiteral("Item: [") + codigo + QStringLiteral("] não localizado. Linha: ") +
                     QString::number(linha));
            continue;
        }
        // Read before the item is appended: a cell that is not a number
        // leaves no half item behind.
        const TKxDecimal quantidade = planilha.Numero(linha, 2);
        const TKxDecimal unitario = planilha.Numero(linha, 3);
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto.GetFieldAsString(TProduto::pk_produto));
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, produto.GetFieldAsString(TProduto::descricaoRed));
        int operacaoAutomacao = 0;
        std::unique_ptr<TFormulaFiscal> formula =
            FormulaDoProduto(operacao, uf, codigo, tipoPessoa, operacaoAutomacao);
        if (operacaoAutomacao > 0) {
            itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operacaoAutomacao);
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, formula->GetFieldAsString(TFormulaFiscal::pk_macro));
            itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica,
                                    formula->GetFieldAsString(TFormulaFiscal::fk_operFisica));
            itens->SetFieldAsString(TItemPedidoNota::fk_clasFiscal, produto.GetFieldAsString(TProduto::fk_clasfiscal));
        } else {
            // Fallback path: the complement supplies operation, macro, physical operation and
            // fiscal class. On the automation path, the fiscal class comes from the product
            // instead.
            TPedidoNotaComplemento* complemento = m_complemento.get();
            itens->SetFieldAsString(TItemPedidoNota::fk_operNota,
                                    complemento->GetFieldAsString(TPedidoNotaComplemento::fk_operNotaFinalidade));
            itens->SetFieldAsString(TItemPedidoNota::fk_macro,
                                    complemento->GetFieldAsString(pessoaJuridica ? TPedidoNotaComplemento::fk_macro
                                                                                 : TPedidoNotaComplemento::fk_macroPesFisica));
            itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica,
                                    complemento->GetFieldAsString(TPedidoNotaComplemento::fk_operFisica));
            itens->SetFieldAsString(TItemPedidoNota::fk_clasFiscal,
                                    complemento->GetFieldAsString(TPedidoNotaComplemento::fk_clasfiscal));
        }
        itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, unitario);
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        // The delivery schedule is built from the item's current fields, so it must run after
        // quantity and price are set and before Post.
        TPedidoEntradaHandle::GeraProgramacaoEntrega(*itens);
        itens->Post();
    }
    // Sent even when every row was skipped.
    Mensagem(QStringLiteral("Processo concluido, verifique os dados importados."));
}
