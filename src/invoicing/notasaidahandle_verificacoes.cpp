// The checks an outgoing note passes before and while it is issued: the
// client's default addresses, stock, salesmen of a note that earns commission,
// a recomputation that changes the printed total, products active at their
// stock place, and the Simples Nacional ceiling.
#include "notasaidahandle.h"

#include "itemnota.h"
#include "itempedidonotalink.h"
#include "nota.h"
#include "pedidonotahandle.h"

#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "config.h"
#include "empresa.h"
#include "estoque.h"
#include "fatcfop.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "operfisica.h"
#include "operfisicaestoque.h"
#include "produto.h"
#include "reservaprodutohandle.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QDate>

namespace notasaidaverificacoes {

class TGuardaPosicao final {
public:
    explicit TGuardaPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaPosicao()
    {
        if (m_guardou) {
            try {
                m_objeto->PopBookmark();
            } catch (...) {
            }
        }
    }
    TGuardaPosicao(const TGuardaPosicao&) = delete;
    TGuardaPosicao& operator=(const TGuardaPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};

bool TemLinhas(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

bool Ligado(const QString& parametro)
{
    return GetConfigGeral()->GetValue(parametro).toString().trimmed() == QLatin1String("1");
}

// What is still reserved for the order items the current note item came from.
TKxDecimal ReservadoParaOItem(TItemNota* item)
{
    TKxDecimal reservado;
    TItemPedidoNotaLink* links = item->GetItemPedidoNotaLink();
    if (!TemLinhas(links))
        return reservado;
    TGuardaPosicao guarda(links);
    for (links->First(); !links->Eof(); links->Next()) {
        const qint64 itemPedido = links->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
        if (itemPedido > 0)
            reservado += TReservaProdutoHandle::SaldoReservaItemPedido(itemPedido);
    }
    return reservado;
}

} // namespace notasaidaverificacoes

TNotaSaidaHandle::THooks TNotaSaidaHandle::Hooks;

void TNotaSaidaHandle::ValidaEnderecosCliente(TNota* nota)
{
    const int cliente = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    for (;;) {
        TCliForGeneric* clifor = nota->GetCliFor();
        if (clifor)
            clifor->LoadByPk(cliente);
        const QString problema = VerificaCadastroCliente(nota);
        if (problema.trimmed().isEmpty())
            return;
        const QString chave = QString::number(cliente);
        if (Pergunta(problema + chave + QStringLiteral("\r\n") + QStringLiteral("Deseja alterar agora ?")) != IDYES
            || !Hooks.AlteraCadastroCliente)
            throw EKxError(problema + chave);
        Hooks.AlteraCadastroCliente(nota, cliente);
    }
}

QString TNotaSaidaHandle::VerificaCadastroCliente(TNota* nota)
{
    TCliForGeneric* clifor = nota->GetCliFor();
    if (!clifor || clifor->IsEmpty())
        return {};
    return VerificaEnderecoDefault(clifor->GetEnderecos());
}

QString TNotaSaidaHandle::VerificaEnderecoDefault(TCliForEndereco* enderecos)
{
    using namespace notasaidaverificacoes;
    if (!TemLinhas(enderecos))
        return QStringLiteral("Não existe endereço default definido para o cliente ");
    TGuardaPosicao guarda(enderecos);
    int defaults = 0;
    for (const int tipo : {int(TCliForEndereco::Entrega), int(TCliForEndereco::Comercial),
                           int(TCliForEndereco::Cobranca), int(TCliForEndereco::Faturamento)}) {
        int doTipo = 0;
        for (enderecos->First(); !enderecos->Eof(); enderecos->Next())
            if (enderecos->GetFieldAsBoolean(tipo) && enderecos->GetFieldAsBoolean(TCliForEndereco::EndDefault))
                ++doTipo;
        if (doTipo > 1)
            return QStringLiteral("Existe mais de um endereço default definido para o cliente ");
        defaults += doTipo;
    }
    if (defaults == 0)
        return QStringLiteral("Não existe endereço default definido para o cliente ");
    return {};
}

void TNotaSaidaHandle::VerificaSaldoEstoque(TNota* nota)
{
    using namespace notasaidaverificacoes;
    TItemNota* itens = nota->GetItems();
    if (!TemLinhas(itens))
        return;
    const bool porLocalOrigem = Ligado(QStringLiteral("UTILIZALOCALORIGDESTESTQ"));
    const QDate hoje = QDate::currentDate();
    QString faltas;
    {
        TGuardaPosicao guarda(itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TProduto* produto = itens->GetProduto();
            if (!produto || produto->IsEmpty())
                continue;
            if (produto->GetFieldAsString(TProduto::produtoservico).trimmed() != QLatin1String("P")
                || produto->GetFieldAsBoolean(TProduto::quantidadeNegat))
                continue;
            const int localOrigem = itens->GetFieldAsInteger(TItemNota::Fk_LocalEstqOrig);
            TOperFisica* operacao = itens->GetOperFisica();
            TOperFisicaEstoque* locais =
                operacao && !operacao->IsEmpty() ? operacao->GetOperFisicaEstoque() : nullptr;
            if (!TemLinhas(locais) && localOrigem <= 0)
                continue;
            const QString chave = itens->GetFieldAsString(TItemPedidoNota::fk_produto);
            TKxDecimal disponivel =
                porLocalOrigem && localOrigem > 0
                    ? TEstoque::SaldoDisponivel(chave, localOrigem, hoje)
                    : TEstoque::SaldoDisponivelOperacao(chave, itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica),
                                                        hoje, itens->GetUnidadeFisica());
            // What the order behind the item reserved belongs to this very sale.
            disponivel += ReservadoParaOItem(itens);
            if (itens->GetFieldAsDecimal(TItemPedidoNota::quantidade) > disponivel)
                faltas += chave.trimmed() + QStringLiteral(" - ")
                          + produto->GetFieldAsString(TProduto::descricaoRed).trimmed() + QStringLiteral("\n\r");
        }
    }
    if (!faltas.isEmpty())
        throw EKxError(QStringLiteral("-Atenção um ou mais itens não tem saldo suficiente em Estoque: \n\r") + faltas);
}

bool TNotaSaidaHandle::AlertaComissao(TNota* nota, bool comissaoPorNota)
{
    if (!GetConfigGeral()->IsSet(QStringLiteral("AlertaComissaoPedidoVenda")))
        return false;
    return !PossuiVendedores(nota->PKValue().toInt(), comissaoPorNota) && PossuiCfopComissao(nota);
}

bool TNotaSaidaHandle::PossuiVendedores(int pkNota, bool comissaoPorNota)
{
    const QString sql =
        comissaoPorNota
            ? QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = :NOTA")
            : QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTAVENDEDOR V "
                             "JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = V.FK_ITEMPEDIDONOTA "
                             "WHERE I.FK_PEDIDONOTA = :NOTA");
    return TSqlComando{sql, {{QStringLiteral("NOTA"), pkNota}}}.PrimeiroValor().toLongLong() > 0;
}

bool TNotaSaidaHandle::PossuiCfopComissao(TNota* nota)
{
    using namespace notasaidaverificacoes;
    TItemNota* itens = nota->GetItems();
    if (!TemLinhas(itens))
        return false;
    TGuardaPosicao guarda(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TFatCfop* cfop = itens->GetCfop();
        if (cfop && !cfop->IsEmpty() && cfop->GetFieldAsBoolean(TFatCfop::calcComissao))
            return true;
    }
    return false;
}

void TNotaSaidaHandle::RecalculaNotaGravaLog(TNota* nota)
{
    if (!notasaidaverificacoes::Ligado(QStringLiteral("RecalculaNotaGravaLog")))
        return;
    const TKxDecimal anterior = nota->GetFieldAsDecimal(TPedidoNota::totalGeral);
    TPedidoNotaHandle::RegravaItens(nota);
    nota->CalculaTotais();
    if (nota->IsEditing())
        nota->Post();
    nota->ApplyUpdates(0);
    TPedidoNotaHandle::GravaLogDivergencia(nota, anterior);
    if (RoundDecimals(anterior, 2) != RoundDecimals(nota->GetFieldAsDecimal(TPedidoNota::totalGeral), 2))
        Mensagem(QStringLiteral("Atenção houve diferença de valores na nota impressa."), 0);
}

void TNotaSaidaHandle::ValidaProdutosLocalEstoque(TNota* nota)
{
    TPedidoNotaHandle::ValidaProdutosAtivosLocal(nota);
}

void TNotaSaidaHandle::VerificaTetoSimples(TItemPedidoNota* item)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || empresa->IsEmpty() || !empresa->GetFieldAsBoolean(TEmpresa::optanteSimples))
        return;
    TFormulaFiscal* formula = item->GetFormulaFiscal();
    if (!formula || formula->IsEmpty())
        return;
    const QDate hoje = QDate::currentDate();
    // Notes issued or billed this year, at their financial total.
    const QVariant faturado =
        TSqlComando{QStringLiteral("SELECT CAST(COALESCE(SUM(PN.TOTALGERALFINANCEIRO), 0) AS VARCHAR(40)) "
                                   "FROM PEDIDONOTA PN "
                                   "JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                   "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                   "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS IN (2, 3) "
                                   "AND N.DATAEMISSAO BETWEEN :INICIO AND :FIM"),
                    {{QStringLiteral("EMPRESA"), empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)},
                     {QStringLiteral("INICIO"), QDate(hoje.year(), 1, 1)},
                     {QStringLiteral("FIM"), QDate(hoje.year(), 12, 31)}}}
            .PrimeiroValor();
    TKxDecimal total;
    TKxDecimal::TryParse(faturado.toString(), &total);
    if (total <= empresa->GetFieldAsDecimal(TEmpresa::TetoSimples)) {
        item->SetFieldAsString(TItemPedidoNota::Fk_CSOSN, formula->GetFieldAsString(TFormulaFiscal::Fk_CSOSN));
        return;
    }
    KxShowMessage(QStringLiteral("Teto do Simples atingido, a Nota Fiscal agora utilizara as CST de ICMS."));
}
