/*
 * Builds an incoming import note in the caller's m_nota from a spreadsheet. Importa loads the
 * default note complement and reads every item row through LePlanilha into TLinhaItem values.
 * MontaNota then appends the header, the items and each item's tax row, and writes the note's
 * customs and Siscomex totals. The row number is passed by reference through both steps, so a
 * failure message names the sheet row being read or built, or 0 while the header or totals are
 * set. On any failure the note is loaded empty again.
 */
#include "importarnotaexcelhandle.h"

#include "businessguards.h"
#include "itemnotaentrada.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "leitorplanilha.h"
#include "notaentrada.h"
#include "pedidonotacomplemento.h"
#include "pedidonotaimposto.h"

#include <QDateTime>
#include <QHash>

namespace importarnotaexcel {

// Column numbers of the sheet's letters.
constexpr int A = 1, B = 2, D = 4, E = 5, G = 7, I = 9, J = 10, K = 11, L = 12, N = 14, P = 16, Q = 17, R = 18,
              S = 19, T = 20, U = 21, V = 22, W = 23, X = 24, Y = 25, Z = 26, AA = 27, AD = 30, AE = 31, AF = 32,
              AH = 34, AI = 35, AK = 37;

QString Letra(int coluna)
{
    QString letra;
    // Base-26 letters with no zero digit. 27 gives "AA" (27 → 'A', then 1 → 'A'), and 26 gives
    // "Z".
    for (int c = coluna; c > 0; c = (c - 1) / 26)
        letra.prepend(QChar(QLatin1Char(char('A' + (c - 1) % 26))));
    return letra;
}

// A refusal naming the column; the row goes after it in the message.
[[noreturn]] void Recusa(int coluna, const QString& motivo)
{
    // These messages carry no leading '-', so Motivo leaves them whole.
    throw EKxError(QStringLiteral("Coluna %1: %2").arg(Letra(coluna), motivo));
}

TKxDecimal Numero(const TLeitorPlanilha& planilha, int linha, int coluna)
{
    try {
        // Only an EKxError from the reader becomes a column refusal. Other exceptions pass through
        // unchanged.
        return planilha.Numero(linha, coluna);
    } catch (const EKxError&) {
        // The cell's own text is quoted so the user sees what was typed.
        Recusa(coluna, QStringLiteral("\"%1\" não é um número.").arg(planilha.Texto(linha, coluna)));
    }
}

// The reason of a failure without the refusal mark: it follows the message's own text.
QString Motivo(const QString& texto)
{
    // Strips one leading '-' only: "-Erro" gives "Erro", and "Erro" stays as it is.
    return texto.startsWith(QLatin1Char('-')) ? texto.mid(1) : texto;
}

} // namespace importarnotaexcel

namespace ine = importarnotaexcel;

const QString TImportarNotaExcelHandle::MsgErro = QStringLiteral("Ocorre um erro na importação.: ");
const QString TImportarNotaExcelHandle::MsgConcluido = QStringLiteral("Processo concluido, verifique os dados importados.");

TImportarNotaExcelHandle::TImportarNotaExcelHandle() = default;
TImportarNotaExcelHandle::~TImportarNotaExcelHandle() = default;

void TImportarNotaExcelHandle::CarregaComplemento()
{
    TKxWaitGuard espera(QStringLiteral("Preparando para importar..."));
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 P.PK_PEDIDONOTACOMPLEMENTO FROM PEDIDONOTACOMPLEMENTO P "
                                     "WHERE P.ATIVO = 1 AND P.PADRAO = '1' ORDER BY P.PK_PEDIDONOTACOMPLEMENTO"));
    m_complemento = std::make_unique<TPedidoNotaComplemento>();
    // Without a default complement, key -1 loads an empty set, and MontaNota then copies no
    // complement field.
    m_complemento->LoadByPk(linhas.isEmpty() ? QVariant(-1) : QVariant(kxsql::Key(linhas[0][0])));
}

qint64 TImportarNotaExcelHandle::Fornecedor(const QString& nome)
{
    // An empty name would be part of every name: it finds nobody.
    if (nome.trimmed().isEmpty())
        return 0;
    // Matches any name that contains the given text. Several matches resolve to the lowest key,
    // and none to 0.
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 C.PK_CLIFOR FROM ALLCLIFOR C "
                                     "WHERE C.NOME LIKE '%' || :NOME || '%' ORDER BY C.PK_CLIFOR"),
                      {{QStringLiteral("NOME"), nome}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

QVector<TImportarNotaExcelHandle::TLinhaItem> TImportarNotaExcelHandle::LePlanilha(const TLeitorPlanilha& planilha,
                                                                                    QDate& emissao,
                                                                                    QString& fornecedor, int& linha)
{
    using namespace ine;
    // Set before the date is read, so a bad date names row 2.
    linha = 2;
    try {
        // The emission date comes from B2 and the supplier name from Z2.
        emissao = planilha.Data(2, B);
    } catch (const EKxError&) {
        Recusa(B, QStringLiteral("\"%1\" não é uma data de emissão.").arg(planilha.Texto(2, B)));
    }
    fornecedor = planilha.Texto(2, Z);
    QVector<TLinhaItem> itens;
    QHash<QString, bool> produtos;
    // Row 1 is never read as an item. After the loop, linha is one past the last row, and
    // MontaNota resets it.
    for (linha = 2; linha <= planilha.QuantidadeLinhas(); ++linha) {
        // A blank column A makes the row be skipped, anywhere in the sheet.
        if (planilha.Texto(linha, A).isEmpty())
            continue;
        TLinhaItem item;
        item.Linha = linha;
        item.Produto = planilha.Texto(linha, D);
        if (item.Produto.isEmpty())
            Recusa(D, QStringLiteral("o produto não foi informado."));
        // Each product code is queried once, and later rows with the same code read the cached
        // answer.
        auto cadastrado = produtos.constFind(item.Produto);
        if (cadastrado == produtos.constEnd())
            cadastrado = produtos.insert(
                item.Produto, !kxsql::Select(GetDefaultConnection(),
                                             QStringLiteral("SELECT 1 FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                             {{QStringLiteral("P"), item.Produto}})
                                   .isEmpty());
        if (!cadastrado.value())
            Recusa(D, QStringLiteral("o produto \"%1\" não está cadastrado.").arg(item.Produto));
        item.Descricao = planilha.Texto(linha, E);
        // The quantity is rounded before the check, so a value that rounds to zero is refused.
        item.Quantidade = RoundQuantity(Numero(planilha, linha, G));
        if (!(item.Quantidade > TKxDecimal()))
            Recusa(G, QStringLiteral("a quantidade deve ser maior que zero."));
        item.Frete = Numero(planilha, linha, I);
        item.Seguro = Numero(planilha, linha, J);
        item.Aduaneiro = Numero(planilha, linha, K);
        item.ValorII = Numero(planilha, linha, L);
        item.Outras = Numero(planilha, linha, N);
        item.AliqIPI = Numero(planilha, linha, P);
        item.ValorIPI = Numero(planilha, linha, Q);
        item.AliqICMS = Numero(planilha, linha, R);
        item.ValorICMS = Numero(planilha, linha, S);
        item.AliqPIS = Numero(planilha, linha, T);
        item.ValorPIS = Numero(planilha, linha, U);
        item.AliqCOFINS = Numero(planilha, linha, V);
        item.ValorCOFINS = Numero(planilha, linha, W);
        item.BasePISCOFINS = Numero(planilha, linha, X);
        item.Siscomex = Numero(planilha, linha, Y);
        item.BaseICMS = Numero(planilha, linha, AA);
        item.NumeroDI = planilha.Texto(linha, AD);
        // A D.I. number longer than 15 characters is refused, not cut.
        if (item.NumeroDI.size() > 15)
            Recusa(AD, QStringLiteral("o número da D.I. \"%1\" passa de 15 caracteres.").arg(item.NumeroDI));
        item.PesoBruto = Numero(planilha, linha, AE);
        item.PesoLiquido = Numero(planilha, linha, AF);
        item.DespAduaneira = Numero(planilha, linha, AH);
        item.Marinha = Numero(planilha, linha, AI);
        item.BaseIPI = Numero(planilha, linha, AK);
        itens << item;
    }
    return itens;
}

void TImportarNotaExcelHandle::MontaNota(const QVector<TLinhaItem>& linhas, const QDate& emissao,
                                         const QString& fornecedor, int& linha)
{
    TPedidoNotaComplemento& complemento = *m_complemento;
    const bool temComplemento = complemento.Active() && !complemento.IsEmpty();
    const auto texto = [&](int coluna) {
        return temComplemento ? complemento.GetFieldAsString(coluna).trimmed() : QString();
    };
    TNotaEntrada& nota = *m_nota;
    // Set to 0 while the header is set, so a failure there reports row 0.
    linha = 0;
    nota.LoadByPk(-1);
    nota.Append();
    {
        // This guard covers only the header block. The items get their own guard below.
        TBusinessSemValidacao semValidacao(&nota);
        nota.SetFieldAsBoolean(TNotaEntrada::ImportXml, true);
        if (emissao.isValid())
            nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(emissao, QTime()));
        nota.SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime::currentDateTime());
        // A supplier name with no match puts key 0 on the note.
        nota.SetFieldAsInteger(TPedidoNota::fk_clifor, Fornecedor(fornecedor));
        nota.SetFieldAsBoolean(TNotaEntrada::emissaoPropria, true);
        // Complement fields are copied only when they are not blank, so blank ones leave the
        // note's own values.
        if (!texto(TPedidoNotaComplemento::fk_serieNota).isEmpty())
            nota.SetFieldAsString(TNota::fk_serieNota, texto(TPedidoNotaComplemento::fk_serieNota));
        if (!texto(TPedidoNotaComplemento::fk_operNotaFinalidade).isEmpty())
            nota.SetFieldAsString(TPedidoNota::fk_operNota, texto(TPedidoNotaComplemento::fk_operNotaFinalidade));
        if (!texto(TPedidoNotaComplemento::fk_condPagto).isEmpty())
            nota.SetFieldAsString(TPedidoNota::fk_condPagto, texto(TPedidoNotaComplemento::fk_condPagto));
    }
    KxWaitHide();
    // The wait bar advances one step per item row.
    KxWaitShow(QStringLiteral("Importando Itens..."), int(linhas.size()));
    TItemNotaEntrada* itens = nota.GetItems();
    itens->CalculoOnLine = false;
    TBusinessSemValidacao semValidacaoItens(itens);
    TKxDecimal siscomex;
    TKxDecimal despAduaneira;
    for (const TLinhaItem& l : linhas) {
        linha = l.Linha;
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, l.Produto);
        // An empty description keeps the product's own.
        if (!l.Descricao.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::descricaoRed, l.Descricao);
        const auto deComplemento = [&](int item, int coluna) {
            if (!texto(coluna).isEmpty())
                itens->SetFieldAsString(item, texto(coluna));
        };
        deComplemento(TItemPedidoNota::fk_operNota, TPedidoNotaComplemento::fk_operNotaFinalidade);
        deComplemento(TItemPedidoNota::fk_macro, TPedidoNotaComplemento::fk_macro);
        deComplemento(TItemPedidoNota::Fk_OperFisica, TPedidoNotaComplemento::fk_operFisica);
        deComplemento(TItemPedidoNota::fk_clasFiscal, TPedidoNotaComplemento::fk_clasfiscal);
        // The unit value is the customs value divided by the quantity, for example 1000 over 4
        // gives 250.
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, l.Aduaneiro.Dividido(l.Quantidade, 10));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, l.Quantidade);
        itens->SetFieldDecimal(TItemPedidoNota::VlrFrete, RoundValue(l.Frete));
        itens->SetFieldDecimal(TItemPedidoNota::VlrSeguro, RoundValue(l.Seguro));
        // Customs expenses go into other expenses here, and again into the II base below.
        itens->SetFieldDecimal(TItemPedidoNota::VlrOutrasDesp, RoundValue(l.Outras + l.DespAduaneira));
        itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, RoundQuantity(l.PesoBruto));
        itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal, RoundQuantity(l.PesoLiquido));
        itens->SetFieldDecimal(TItemPedidoNota::aliqIPI, l.AliqIPI);
        itens->SetFieldDecimal(TItemPedidoNota::aliqICMS, l.AliqICMS);
        itens->SetFieldDecimal(TItemPedidoNota::aliqPIS, l.AliqPIS);
        itens->SetFieldDecimal(TItemPedidoNota::aliqCOFINS, l.AliqCOFINS);
        itens->SetFieldDecimal(TItemNotaEntrada::VlrAdicionalMarinha, RoundValue(l.Marinha));
        itens->SetFieldAsString(TItemNotaEntrada::NUMDI, l.NumeroDI);
        itens->SetFieldDecimal(TItemPedidoNota::TxSiscomex, RoundValue(l.Siscomex));
        // The tax key is read before Post, and after Post the tax row is found by that key.
        const qint64 chaveImposto = itens->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto);
        itens->Post();
        TPedidoNotaImposto* imposto = itens->GetImposto();
        // An item whose tax row cannot be found stops the whole import.
        if (!imposto || !imposto->Active() || !imposto->LocatePK(chaveImposto))
            throw EKxError(QStringLiteral("-Os impostos do item não foram criados."));
        imposto->Edit();
        imposto->SetFieldDecimal(TPedidoNotaImposto::BaseII, RoundValue(l.Aduaneiro + l.DespAduaneira));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrII, RoundValue(l.ValorII));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, RoundValue(l.ValorIPI));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, RoundValue(l.ValorICMS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrPIS, RoundValue(l.ValorPIS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrCOFINS, RoundValue(l.ValorCOFINS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::basePIS, RoundValue(l.BasePISCOFINS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseCOFINS, RoundValue(l.BasePISCOFINS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, RoundValue(l.BaseICMS));
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseIPI, RoundValue(l.BaseIPI));
        imposto->Post();
        // Siscomex is summed over all items, each rounded first.
        siscomex += RoundValue(l.Siscomex);
        // When the loop ends, despAduaneira holds the last row's value.
        despAduaneira = l.DespAduaneira;
        KxWaitStep();
    }
    // Reset so that a failure while writing the totals reports row 0.
    linha = 0;
    TBusinessSemValidacao semValidacao(&nota);
    if (!nota.IsEditing())
        nota.Edit();
    // DESPADU is written only when there were rows. TXSISCOMEX is always written.
    if (!linhas.isEmpty())
        nota.FieldByName(QStringLiteral("DESPADU"))->SetAsBCD(RoundValue(despAduaneira));
    nota.FieldByName(QStringLiteral("TXSISCOMEX"))->SetAsBCD(siscomex);
}

void TImportarNotaExcelHandle::Importa()
{
    // A handle with no target note is refused before the sheet is touched.
    if (!m_nota)
        throw EKxError(QStringLiteral("-Nenhuma nota para receber a importação."));
    CarregaComplemento();
    int linha = 0;
    KxWaitShow(QStringLiteral("Montando Nota Fiscal..."));
    try {
        // Rows keep their numbers: the messages name the sheet's own rows.
        const TLeitorPlanilha planilha(m_arquivo, true);
        QDate emissao;
        QString fornecedor;
        // The whole sheet is read before the note is touched, so a bad cell stops the import
        // before any note is built.
        const QVector<TLinhaItem> itens = LePlanilha(planilha, emissao, fornecedor, linha);
        MontaNota(itens, emissao, fornecedor, linha);
    } catch (const std::exception& erro) {
        KxWaitHide();
        // Nothing half built is left for the user to save.
        try {
            // An error from this reset is swallowed so the original failure still reaches the
            // user.
            m_nota->LoadByPk(-1);
        } catch (...) {
        }
        // An abort is rethrown after the reset, without a message.
        if (dynamic_cast<const EKxAbort*>(&erro))
            throw;
        const auto* kx = dynamic_cast<const EKxError*>(&erro);
        // Exceptions that are not EKxError use what(), decoded as UTF-8.
        const QString motivo = kx ? kx->Message() : QString::fromUtf8(erro.what());
        // The user gets the reason and the row, and the method returns normally just as on
        // success.
        Mensagem(MsgErro + ine::Motivo(motivo) + QStringLiteral("\r\nVerifique linha: ") + QString::number(linha));
        return;
    }
    KxWaitHide();
    Mensagem(MsgConcluido);
}
