#include "pedidoentradahandle.h"

#include "cotacao.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "rmhandle.h"
#include "schandle.h"
#include "scitem.h"
#include "scitemprogentrega.h"

#include "checkautorizacao.h"
#include "cliforgeneric.h"
#include "config.h"
#include "empresa.h"
#include "fatcfop.h"
#include "finapropfinan.h"
#include "formulafiscal.h"
#include "itemcentrocusto.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itempedidoentrada.h"
#include "itempedidonotalink.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "menscfop.h"
#include "notaentrada.h"
#include "pedidoentrada.h"
#include "pedidoentradadao.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"
#include "prefcomercial.h"
#include "businessguards.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsysutils.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <map>

namespace pedidoentradahandle {

std::unique_ptr<TPedidoEntradaImpressao>& Impressao()
{
    static std::unique_ptr<TPedidoEntradaImpressao> impressao;
    return impressao;
}

void Edita(TBusiness* objeto)
{
    if (!objeto->IsEditing())
        objeto->Edit();
}

TPrefComercial* Preferencias()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

bool ConfigLigada(const QString& nome)
{
    return GetConfigGeral()->GetValue(nome).toString().trimmed() == QLatin1String("1");
}

QVector<kxsql::TRow> Linhas(const TSqlComando& comando)
{
    return kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
}

TKxDecimal Decimal(const QVariant& valor)
{
    TKxDecimal resultado;
    TKxDecimal::TryParse(kxsql::Text(valor).trimmed(), &resultado);
    return resultado;
}

TKxDecimal Aberto(TItemProgramacaoEntrega* linha)
{
    return linha->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade) -
           linha->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue);
}

bool Finalizada(TItemProgramacaoEntrega* linha)
{
    return linha->GetFieldAsString(TItemProgramacaoEntrega::finalizado).trimmed() == QLatin1String("1");
}

} // namespace pedidoentradahandle


void InstalaPedidoEntradaImpressao(std::unique_ptr<TPedidoEntradaImpressao> impressao)
{
    pedidoentradahandle::Impressao() = std::move(impressao);
}

TPedidoEntradaImpressao* PedidoEntradaImpressao()
{
    return pedidoentradahandle::Impressao().get();
}

// ---- status operations

void TPedidoEntradaHandle::GravaLog(qint64 pedido, const QString& operacao)
{
    TKxConnection* conexao = GetDefaultConnection();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, CRIACAO, OPERACAO, PK, FK_COOPERADOR, "
                               "STATUS, CAMPOSALTERADOS) VALUES (:CHAVE, 'PEDIDOENTRADA', :CRIACAO, :OPERACAO, :PK, "
                               ":USUARIO, 'L', 'FK_PEDIDOENTRADASTATUS')"),
                {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("LOGTABLE"), false)},
                 {QStringLiteral("CRIACAO"), QDateTime::currentDateTime()},
                 {QStringLiteral("OPERACAO"), operacao},
                 {QStringLiteral("PK"), QString::number(pedido)},
                 {QStringLiteral("USUARIO"), usuario > 0 ? QVariant(usuario) : QVariant()}});
}

void TPedidoEntradaHandle::Liberar(TPedidoEntrada& pedido)
{
    pedido.Liberar();
    GravaLog(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), QStringLiteral("L"));
}

void TPedidoEntradaHandle::AguardarLiberacao(TPedidoEntrada& pedido)
{
    pedido.AguardarLiberacao();
}

void TPedidoEntradaHandle::Finalizar(TPedidoEntrada& pedido)
{
    pedido.Finalizar();
}

void TPedidoEntradaHandle::EstornarLiberacao(TPedidoEntrada& pedido)
{
    TBusinessSemValidacao semValidacao(&pedido);
    if (pedido.Status() != TPedidoEntrada::stLiberado)
        throw EKxError(QStringLiteral("-Status de Pedido inválido para Estorno de Liberação !"));
    pedido.Renumerar = false;
    pedidoentradahandle::Edita(&pedido);
    pedido.SetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus, TPedidoEntrada::stAberto);
    pedido.Post();
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    TCheckAutorizacao autorizacao;
    autorizacao.ExcluiAutorizacoes(chave, TipoDocAutorizacao);
    // The release asks under its own document kind: its grant would let the
    // next release through without the limit.
    autorizacao.ExcluiAutorizacoes(chave, TipoDocLiberacao);
    GravaLog(chave, QStringLiteral("E"));
}

void TPedidoEntradaHandle::Cancelar(TPedidoEntrada& pedido)
{
    // Refused before anything is given back.
    const int status = pedido.Status();
    if (status != TPedidoEntrada::stAberto && status != TPedidoEntrada::stLiberado)
        throw EKxError(QStringLiteral("-O status do pedido não permite cancelamento!"));
    EstornaSolicitacoes(pedido);
    EstornaCotacoes(pedido);
    pedido.Cancelar();
}

void TPedidoEntradaHandle::EstornaSolicitacoes(TPedidoEntrada& pedido)
{
    const QVector<kxsql::TRow> linhas =
        pedidoentradahandle::Linhas(TPedidoEntradaDAO::SqlProgramacoesSC(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)));
    TItemPedido* itens = pedido.GetItems();
    if (!itens)
        return;
    TBusinessPosicao marcador(itens);
    for (const kxsql::TRow& linha : linhas) {
        const qint64 linhaSc = kxsql::Key(linha[0]);
        const qint64 itemSc = kxsql::Key(linha[1]);
        const qint64 itemPedido = kxsql::Key(linha[3]);
        if (!itens->LocatePK(itemPedido))
            continue;
        TScItem sc;
        if (!sc.LoadByPk(itemSc) || !sc.Entrega()->LocatePK(linhaSc))
            continue;
        TScHandle::AtualizaQuantidadeTramite(*sc.Entrega(), itens, nullptr, pedidoentradahandle::Decimal(linha[4]), true, false);
    }
}

void TPedidoEntradaHandle::EstornaCotacoes(TPedidoEntrada& pedido)
{
    const QVector<kxsql::TRow> linhas =
        pedidoentradahandle::Linhas(TPedidoEntradaDAO::SqlItensCotacao(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)));
    TItemPedido* itens = pedido.GetItems();
    if (!itens || linhas.isEmpty())
        return;
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    TBusinessPosicao marcador(itens);
    TCotacaoHandle handle;
    for (const kxsql::TRow& linha : linhas) {
        const qint64 itemCotacao = kxsql::Key(linha[0]);
        const TKxDecimal quantidade = pedidoentradahandle::Decimal(linha[2]);
        if (quantidade <= TKxDecimal() || !itens->LocatePK(kxsql::Key(linha[1])))
            continue;
        const QVariant chaveCotacao =
            TSqlComando{QStringLiteral("SELECT FK_COTACAO FROM COTACAOITEM WHERE PK_COTACAOITEM = :ITEM"),
                        {{QStringLiteral("ITEM"), itemCotacao}}}
                .PrimeiroValor();
        TCotacao cotacao;
        if (!chaveCotacao.isValid() || !cotacao.LoadByPk(chaveCotacao))
            continue;
        TCotacaoItem* item = cotacao.Itens();
        if (!item->LocatePK(itemCotacao) || !item->Tomada()->Locate({TCotacaoTomada::Vencedor}, {1}))
            continue;
        handle.AtenderTomada(*item, itens, agora, quantidade, true, false, cotacao);
    }
}

void TPedidoEntradaHandle::AtualizaStatusFaturamento(TPedidoEntrada& pedido)
{
    TBusinessSemValidacao semValidacao(&pedido);
    TItemPedido* itens = pedido.GetItems();
    const int situacao = itens ? itens->SituacaoFaturamento() : TItemPedido::sfNaoFaturado;
    const int status = situacao == TItemPedido::sfTotal     ? TPedidoEntrada::stFaturadoTotal
                       : situacao == TItemPedido::sfParcial ? TPedidoEntrada::stFaturadoParcial
                                                            : TPedidoEntrada::stLiberado;
    pedidoentradahandle::Edita(&pedido);
    pedido.SetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus, status);
    pedido.Post();
}

QString TPedidoEntradaHandle::ListaStatus()
{
    std::unique_ptr<TKxDataSet> dados = TPedidoEntradaDAO::ListaStatus();
    QStringList chaves;
    QStringList descricoes;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        chaves << dados->Fields(0)->AsString().trimmed();
        descricoes << dados->Fields(1)->AsString().trimmed();
    }
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

// ---- notes from orders

std::unique_ptr<TNotaEntrada> TPedidoEntradaHandle::GeraNotaEntrada(TPedidoEntrada& pedido, bool comItens)
{
    const int status = pedido.Status();
    if (status != TPedidoEntrada::stLiberado && status != TPedidoEntrada::stFaturadoParcial)
        throw EKxError(QStringLiteral("-Status de Pedido inválido para Faturamento!"));
    auto nota = std::make_unique<TNotaEntrada>();
    nota->LoadByPk(-1);
    nota->Append();
    nota->SetFieldAsString(TPedidoNota::numero, QStringLiteral("00000"));
    for (int coluna : {int(TPedidoNota::fk_empresa), int(TPedidoNota::fk_clifor), int(TPedidoNota::fk_operNota),
                       int(TPedidoNota::fk_condPagto), int(TPedidoNota::fk_endComercial),
                       int(TPedidoNota::DesdobramentoIPI), int(TPedidoNota::tipoFrete)})
        nota->SetFieldAsString(coluna, pedido.GetFieldAsString(coluna));
    nota->SetFieldAsString(TNota::fk_transpNota, pedido.GetFieldAsString(TPedidoNota::fk_transp));
    for (int coluna : {int(TPedidoNota::percEncargoFinan), int(TPedidoNota::percDesconto), int(TPedidoNota::vlrFrete),
                       int(TPedidoNota::vlrSeguro), int(TPedidoNota::vlrOutrasDesp)})
        nota->SetFieldDecimal(coluna, pedido.GetFieldAsDecimal(coluna));

    TPedidoNotaCondPagto* parcelas = pedido.GetCondPagtoCustom();
    if (parcelas && parcelas->Active()) {
        TBusinessPosicao marcador(parcelas);
        TPedidoNotaCondPagto* destino = nota->GetCondPagtoCustom();
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            destino->Append();
            destino->SetFieldDecimal(TPedidoNotaCondPagto::percentual,
                                     parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual));
            destino->SetFieldDecimal(TPedidoNotaCondPagto::valor,
                                     parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor));
            destino->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto,
                                        parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto));
            destino->Post();
        }
    }

    if (comItens) {
        TItemPedido* itens = pedido.GetItems();
        if (itens && itens->Active()) {
            TBusinessPosicao marcador(itens);
            for (itens->First(); !itens->Eof(); itens->Next())
                CopiaItemParaNota(*itens, *nota->GetItems(), TKxDecimal(), TKxDecimal(), TKxDecimal(), TKxDecimal());
        }
    }

    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    if (mensagens && mensagens->Active()) {
        TBusinessPosicao marcador(mensagens);
        TPedidoNotaMensagem* destino = nota->GetMensagens();
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
            if (mensagens->GetFieldAsString(TPedidoNotaMensagem::digitado).trimmed() != QLatin1String("1") ||
                mensagens->GetFieldAsString(TPedidoNotaMensagem::obs).trimmed() != QLatin1String("0"))
                continue;
            destino->Append();
            destino->SetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao,
                                       mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao));
            destino->SetFieldAsString(TPedidoNotaMensagem::mensagem,
                                      mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem));
            destino->SetFieldAsString(TPedidoNotaMensagem::obs, mensagens->GetFieldAsString(TPedidoNotaMensagem::obs));
            destino->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("1"));
            destino->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota,
                                       nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            destino->Post();
        }
    }
    return nota;
}

qint64 TPedidoEntradaHandle::CopiaItemParaNota(TItemPedido& itemPedido, TItemNota& itensNota,
                                               const TKxDecimal& quantidade, const TKxDecimal& qtdConvReal,
                                               const TKxDecimal& qtdConvCalc, const TKxDecimal& vlrUnitario)
{
    itensNota.Append();
    itensNota.SetFieldAsString(TItemPedidoNota::fk_produto, itemPedido.GetFieldAsString(TItemPedidoNota::fk_produto));
    itensNota.SetFieldAsString(TItemPedidoNota::fk_unidadeFisica,
                               itemPedido.GetFieldAsString(TItemPedidoNota::fk_unidadeFisica));
    itensNota.SetFieldAsString(TItemPedidoNota::consumo, itemPedido.GetFieldAsString(TItemPedidoNota::consumo));
    const TKxDecimal quantidadeNota =
        quantidade.IsZero() ? itemPedido.GetFieldAsDecimal(TItemPedidoNota::quantidade) : quantidade;
    itensNota.SetFieldDecimal(TItemPedidoNota::quantidade, quantidadeNota);
    itensNota.SetFieldDecimal(TItemNota::qtdconvcalc, qtdConvCalc);
    itensNota.SetFieldDecimal(TItemNota::qtdconvreal, qtdConvReal);
    // As the quantity, a price of 0 takes the order's: a note item without a
    // price is refused for most products.
    itensNota.SetFieldDecimal(TItemPedidoNota::vlrUnitario, vlrUnitario.IsZero()
                                                                ? itemPedido.GetFieldAsDecimal(TItemPedidoNota::vlrUnitario)
                                                                : vlrUnitario);
    for (int coluna : {int(TItemPedidoNota::percDesconto), int(TItemPedidoNota::aliqIR), int(TItemPedidoNota::aliqISS),
                       int(TItemPedidoNota::aliqICMS), int(TItemPedidoNota::aliqIPI), int(TItemPedidoNota::aliqINSS),
                       int(TItemPedidoNota::aliqCOFINS), int(TItemPedidoNota::aliqPIS), int(TItemPedidoNota::aliqCSLL),
                       int(TItemPedidoNota::aliqRedICMS)})
        itensNota.SetFieldDecimal(coluna, itemPedido.GetFieldAsDecimal(coluna));
    for (int coluna : {int(TItemPedidoNota::descricao), int(TItemPedidoNota::descricaoRed),
                       int(TItemPedidoNota::fk_operNota), int(TItemPedidoNota::fk_macro),
                       int(TItemPedidoNota::Fk_OperFisica), int(TItemPedidoNota::fk_cfop),
                       int(TItemPedidoNota::fk_clasFiscal), int(TItemPedidoNota::sitTributaria)})
        itensNota.SetFieldAsString(coluna, itemPedido.GetFieldAsString(coluna));

    TItemPedidoNotaLink* link = itensNota.GetItemPedidoNotaLink();
    link->Append();
    link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemNota, itensNota.PKValue().toLongLong());
    link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido,
                            itemPedido.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
    link->Post();

    TItemCentroCusto* origem = itemPedido.GetCentroCustos();
    if (origem && origem->Active() && !origem->IsEmpty()) {
        TBusinessPosicao marcador(origem);
        const TKxDecimal total = origem->GetQuantidadeTotal();
        TItemCentroCusto* destino = itensNota.GetCentroCustos();
        // Each row its share of the quantity; the last what the others leave.
        // A split without quantities is copied as it stands.
        TKxDecimal distribuido;
        origem->Last();
        const qint64 ultima = origem->PKValue().toLongLong();
        for (origem->First(); !origem->Eof(); origem->Next()) {
            const TKxDecimal linha = origem->GetFieldAsDecimal(TItemCentroCusto::quantidade);
            TKxDecimal parte;
            if (!total.IsZero() && !quantidade.IsZero())
                parte = origem->PKValue().toLongLong() == ultima ? quantidade - distribuido
                                                                 : RoundQuantity(linha * quantidade / total);
            distribuido += parte;
            if (parte.IsZero())
                parte = linha;
            destino->Append();
            destino->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                       origem->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto));
            destino->SetFieldDecimal(TItemCentroCusto::quantidade, parte);
            destino->Post();
        }
    }
    itensNota.Post();
    return itensNota.PKValue().toLongLong();
}

// ---- schedules

void TPedidoEntradaHandle::GeraProgramacaoEntrega(TItemPedido& item)
{
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty()) {
        programacao->Append();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade,
                                     item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                        QDateTime(GetDefaultConnection()->DATE(), QTime()));
        programacao->Post();
        return;
    }
    if (pedidoentradahandle::Preferencias()->GetFieldAsString(TPrefComercial::prazoEntregaItemEnt).trimmed() == QLatin1String("0"))
        AjustaProgramacaoEntrega(item);
}

void TPedidoEntradaHandle::AjustaProgramacaoEntrega(TItemPedido& item)
{
    if (item.ValidationDisabled())
        return;
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty())
        return;
    TBusinessPosicao marcador(programacao);
    TKxDecimal soma;
    for (programacao->First(); !programacao->Eof(); programacao->Next())
        soma += programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade);
    const TKxDecimal quantidade = item.GetFieldAsDecimal(TItemPedidoNota::quantidade);
    if (soma == quantidade || soma.IsZero())
        return;
    TBusinessSemValidacao semValidacao(programacao);
    programacao->Last();
    const qint64 ultima = programacao->PKValue().toLongLong();
    TKxDecimal dado;
    for (programacao->First(); !programacao->Eof(); programacao->Next()) {
        const TKxDecimal linha = programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade);
        const TKxDecimal nova = programacao->PKValue().toLongLong() == ultima
                                    ? quantidade - dado
                                    : RoundQuantity(quantidade * linha / soma);
        dado += nova;
        pedidoentradahandle::Edita(programacao);
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, RoundQuantity(nova));
        programacao->Post();
    }
}

void TPedidoEntradaHandle::DistribuiProgramacaoEntrega(TItemPedido& itemPedido, TItemNota& itemNota,
                                                       TProgExcedenteList& excedentes, const TKxDecimal& quantidade,
                                                       const QDate& data)
{
    TItemProgramacaoEntrega* programacao = itemPedido.GetProgramacaoEntrega();
    TBusinessSemValidacao semValidacao(programacao);
    const bool somenteNaData = pedidoentradahandle::Preferencias()->GetFieldAsBoolean(TPrefComercial::GeraProgExcedenteNadata);
    TItemProgEntregaNotaLink* links = itemNota.GetItemProgEntregaNotaLink();
    const qint64 chaveItemNota = itemNota.PKValue().toLongLong();
    const auto vincula = [&](qint64 linha, const TKxDecimal& parte) {
        links->Append();
        links->SetFieldAsInteger(TItemProgEntregaNotaLink::fk_itemNota, chaveItemNota);
        links->SetFieldAsInteger(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega, linha);
        links->SetFieldDecimal(TItemProgEntregaNotaLink::quantEntregue, parte);
        links->Post();
    };
    TKxDecimal distribuido;
    if (programacao->Active()) {
        // In date order, as the rows fall due.
        QList<std::pair<QDateTime, qint64>> ordem;
        for (programacao->First(); !programacao->Eof(); programacao->Next())
            ordem.append({programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega),
                          programacao->PKValue().toLongLong()});
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [previsao, chave] : ordem) {
            if (distribuido >= quantidade)
                break;
            if (somenteNaData && previsao.date() > data)
                continue;
            if (!programacao->LocatePK(chave) || pedidoentradahandle::Finalizada(programacao))
                continue;
            const TKxDecimal aberto = pedidoentradahandle::Aberto(programacao);
            if (aberto <= TKxDecimal())
                continue;
            const TKxDecimal parte = std::min(quantidade - distribuido, aberto);
            vincula(chave, parte);
            distribuido += parte;
        }
    }
    if (quantidade > distribuido && pedidoentradahandle::ConfigLigada(QStringLiteral("PermiteRecebSupProgramado"))) {
        programacao->Append();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, quantidade - distribuido);
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, QDateTime(data, QTime()));
        programacao->SetFieldAsString(TItemProgramacaoEntrega::excedente, QStringLiteral("1"));
        programacao->Post();
        const qint64 nova = programacao->PKValue().toLongLong();
        excedentes.append({itemPedido.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), nova});
        vincula(nova, quantidade - distribuido);
        // The row becomes real when the note is saved; this one goes.
        programacao->Delete();
    }
}

void TPedidoEntradaHandle::AtualizaEntregasNota(TNotaEntrada& nota, const TProgExcedenteList& excedentes)
{
    std::map<qint64, std::unique_ptr<TPedidoEntrada>> pedidos;
    const auto pedidoDe = [&](qint64 chave) -> TPedidoEntrada* {
        auto& pedido = pedidos[chave];
        if (!pedido) {
            pedido = std::make_unique<TPedidoEntrada>();
            if (!pedido->LoadByPk(chave) || pedido->IsEmpty())
                return nullptr;
        }
        return pedido.get();
    };
    // (link, real schedule row) of the excess deliveries.
    QList<std::pair<qint64, qint64>> repontados;
    TItemNota* itensNota = nota.GetItems();
    TBusinessSemValidacao semValidacaoNota(itensNota);
    TBusinessPosicao marcador(itensNota);
    const QDate entrada = nota.GetFieldAsDateTime(TNotaEntrada::DataEntrada).date();
    for (itensNota->First(); !itensNota->Eof(); itensNota->Next()) {
        TItemProgEntregaNotaLink* links = itensNota->GetItemProgEntregaNotaLink();
        if (!links->Active())
            continue;
        for (links->First(); !links->Eof(); links->Next()) {
            const qint64 linha = links->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega);
            const TKxDecimal entregue = links->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue);
            const QVector<kxsql::TRow> origem = kxsql::Select(
                GetDefaultConnection(),
                QStringLiteral("SELECT ipn.fk_pedidoNota, ipn.pk_itemPedidoNota FROM ItemProgramacaoEntrega ipe "
                               "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = ipe.fk_itemPedidoNota) "
                               "WHERE ipe.pk_itemProgramacaoEntrega = :LINHA"),
                {{QStringLiteral("LINHA"), linha}});
            qint64 chavePedido = origem.isEmpty() ? 0 : kxsql::Key(origem[0][0]);
            qint64 chaveItem = origem.isEmpty() ? 0 : kxsql::Key(origem[0][1]);
            bool excedente = false;
            if (origem.isEmpty()) {
                for (const TProgExcedente& registro : excedentes) {
                    if (registro.Programacao != linha)
                        continue;
                    chaveItem = registro.ItemPedido;
                    chavePedido = kxsql::Key(TSqlComando{QStringLiteral("SELECT fk_pedidoNota FROM ItemPedidoNota "
                                                                        "WHERE pk_itemPedidoNota = :ITEM"),
                                                         {{QStringLiteral("ITEM"), chaveItem}}}
                                                 .PrimeiroValor());
                    excedente = true;
                    break;
                }
            }
            if (chavePedido <= 0)
                continue;
            TPedidoEntrada* pedido = pedidoDe(chavePedido);
            if (!pedido)
                continue;
            TItemPedido* itens = pedido->GetItems();
            if (!itens->LocatePK(chaveItem))
                continue;
            TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
            TBusinessSemValidacao semValidacaoProgramacao(programacao);
            if (excedente) {
                programacao->Append();
                programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, QDateTime(entrada, QTime()));
                programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, entregue);
                programacao->SetFieldAsString(TItemProgramacaoEntrega::excedente, QStringLiteral("1"));
                programacao->SetFieldAsInteger(TItemProgramacaoEntrega::fk_itemPedidoNota, chaveItem);
                programacao->Post();
                repontados.append({links->PKValue().toLongLong(), programacao->PKValue().toLongLong()});
            } else if (!programacao->LocatePK(linha)) {
                continue;
            }
            programacao->AdicionaQuantEntregue(entregue);
            TBusinessSemValidacao semValidacaoItens(itens);
            pedidoentradahandle::Edita(itens);
            itens->Post();
        }
    }
    for (auto& [chave, pedido] : pedidos) {
        if (chave <= 0 || !pedido || pedido->IsEmpty())
            continue;
        TBusinessSemValidacao semValidacao(pedido.get());
        if (pedido->IsEditing())
            pedido->Post();
        pedido->ApplyUpdates(0);
    }
    // The note is saved already: its links to excess rows are pointed at
    // the rows just written.
    for (const auto& [link, linha] : repontados)
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE ItemProgEntregaNotaLink SET fk_itemProgramacaoEntrega = :LINHA "
                                   "WHERE pk_itemProgEntregaNotaLink = :LINK"),
                    {{QStringLiteral("LINHA"), linha}, {QStringLiteral("LINK"), link}});
}

// ---- messages and cost centres

void TPedidoEntradaHandle::AtualizaMensagens(TPedidoEntrada& pedido, bool remove)
{
    TBusinessSemValidacao semValidacao(&pedido);
    QVector<int> chaves;
    TItemPedido* itens = pedido.GetItems();
    if (itens && itens->Active()) {
        TBusinessPosicao marcador(itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (TFatCfop* cfop = itens->GetCfop(); cfop && !cfop->IsEmpty()) {
                TMensCfop* mensagensCfop = cfop->GetMensagens();
                if (mensagensCfop && mensagensCfop->Active() && !mensagensCfop->IsEmpty()) {
                    mensagensCfop->First();
                    if (const int chave = mensagensCfop->GetFieldAsInteger(TMensCfop::fk_mensPadrao); chave > 0)
                        chaves << chave;
                }
            }
            if (TFormulaFiscal* formula = itens->GetFormulaFiscal(); formula && !formula->IsEmpty())
                if (const int chave = formula->GetFieldAsInteger(TFormulaFiscal::fk_mensPadrao); chave > 0)
                    chaves << chave;
        }
    }
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    if (remove) {
        mensagens->First();
        while (!mensagens->Eof()) {
            if (mensagens->GetFieldAsString(TPedidoNotaMensagem::digitado).trimmed() != QLatin1String("1"))
                mensagens->Delete();
            else
                mensagens->Next();
        }
    }
    QSet<int> presentes;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        presentes.insert(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao));
    for (int chave : chaves) {
        if (presentes.contains(chave))
            continue;
        presentes.insert(chave);
        mensagens->Append();
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao, chave);
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota,
                                     pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("0"));
        // The kind is required; a standard message goes to the note as kind "0".
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
        mensagens->Post();
    }
}

void TPedidoEntradaHandle::RateioCentroCusto(int rateio, TItemCentroCusto& centros, const TKxDecimal& quantidade)
{
    for (const kxsql::TRow& linha : pedidoentradahandle::Linhas(TPedidoEntradaDAO::SqlRateioCC(rateio))) {
        centros.Append();
        centros.SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, kxsql::Key(linha[1]));
        centros.SetFieldDecimal(TItemCentroCusto::quantidade,
                                RoundQuantity(pedidoentradahandle::Decimal(linha[2]) * quantidade / TKxDecimal::FromInt(100)));
        centros.Post();
    }
}

void TPedidoEntradaHandle::CentroCustoDaFormula(TItemPedidoEntrada& item)
{
    if (!item.ExigeCentroCusto)
        return;
    TFormulaFiscal* formula = item.GetFormulaFiscal();
    if (!formula || formula->IsEmpty())
        return;
    const int centroCusto = formula->GetFieldAsInteger(TFormulaFiscal::fk_centroCusto);
    if (centroCusto <= 0 ||
        !TFinApropFinan::CentroCustoPermitido(formula->GetFieldAsInteger(TFormulaFiscal::fk_apropFinan), centroCusto))
        return;
    TItemCentroCusto* centros = item.GetCentroCustos();
    if (!centros || !centros->Active())
        return;
    if (centros->IsEmpty()) {
        centros->Append();
        centros->SetFieldDecimal(TItemCentroCusto::quantidade, item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
    } else if (centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) > 0) {
        return;
    } else {
        pedidoentradahandle::Edita(centros);
    }
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, centroCusto);
    centros->Post();
}

void TPedidoEntradaHandle::CentroCustoDoProduto(TItemPedidoEntrada& item)
{
    TItemCentroCusto* centros = item.GetCentroCustos();
    if (!centros || !centros->Active() || !centros->IsEmpty())
        return;
    TProduto* produto = item.GetProduto();
    if (!produto || produto->IsEmpty())
        return;
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    TProdutoCentroCusto* padrao = produto->GetCentroCusto(empresa);
    if (!padrao || !padrao->LocalizaPadrao(empresa, item.GetFieldAsString(TItemPedidoNota::fk_produto)))
        return;
    // The whole quantity, so that the split adds up to the item.
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                               padrao->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto));
    centros->SetFieldDecimal(TItemCentroCusto::quantidade, item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
    centros->Post();
}

// ---- printing and suggestion

TPedidoEntradaHandle::THooksImpressao TPedidoEntradaHandle::HooksImpressao;

void TPedidoEntradaHandle::Imprimir(TPedidoEntrada& pedido)
{
    TPrefComercial* preferencias = pedidoentradahandle::Preferencias();
    const QString tipo = preferencias->GetFieldAsString(TPrefComercial::TipoImpressaoPedCompra).trimmed();
    if (tipo.isEmpty()) {
        Mensagem(QStringLiteral("Tipo de Impressão do Pedido de Compra não configurado."));
        return;
    }
    if (tipo == QLatin1String("L")) {
        // A stored report runs with the order's number; a report-pack
        // template is shown with the order's key.
        const QString relatorio = preferencias->GetFieldAsString(TPrefComercial::LayoutLaseJatoPedComp).trimmed();
        const QVariant dados = TSqlComando{QStringLiteral("SELECT DATA FROM GRQUERY WHERE PK_QUERY = :CONSULTA"),
                                           {{QStringLiteral("CONSULTA"), relatorio}}}
                                   .PrimeiroValor();
        const QString texto = dados.isValid() && !dados.isNull() ? dados.toString() : QString();
        const auto indisponivel = [] {
            return EKxError(QStringLiteral("-O gerador de relatórios não está disponível nesta instalação."));
        };
        if (!texto.contains(QLatin1String("<ROOT>"))) {
            if (!HooksImpressao.ExibeModelo)
                throw indisponivel();
            HooksImpressao.ExibeModelo(texto, QString::number(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)));
            return;
        }
        if (!HooksImpressao.ExecutaConsulta)
            throw indisponivel();
        HooksImpressao.ExecutaConsulta(
            relatorio, {QStringLiteral("pedidoNota.Numero=") + pedido.GetFieldAsString(TPedidoNota::numero)});
        return;
    }
    if (tipo != QLatin1String("M"))
        throw EKxError(QStringLiteral("Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações."));
    const QVariant nome = TSqlComando{QStringLiteral("SELECT Nome FROM LAYOUTSXML WHERE pk_layoutsxml = :LAYOUT"),
                                      {{QStringLiteral("LAYOUT"),
                                        preferencias->GetFieldAsString(TPrefComercial::LayoutMatricPedComp).trimmed()}}}
                              .PrimeiroValor();
    TPedidoEntradaImpressao* impressao = PedidoEntradaImpressao();
    if (!impressao)
        throw EKxError(QStringLiteral("-A impressão de pedidos de compra não está disponível."));
    impressao->ImprimeLayout(pedido, nome.isValid() ? nome.toString().trimmed() : QString());
}

void TPedidoEntradaHandle::EnviaPorEmail(TPedidoEntrada& pedido)
{
    // Only the laser print's stored report is mailed, as the sales order's.
    TPrefComercial* preferencias = pedidoentradahandle::Preferencias();
    if (preferencias->GetFieldAsString(TPrefComercial::TipoImpressaoPedCompra).trimmed() != QLatin1String("L")) {
        KxShowMessage(QStringLiteral("Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações."));
        return;
    }
    const QString relatorio = preferencias->GetFieldAsString(TPrefComercial::LayoutLaseJatoPedComp).trimmed();
    if (relatorio.isEmpty()) {
        KxShowMessage(QStringLiteral("Relatório não definido nas Configurações."));
        return;
    }
    if (!HooksImpressao.EnviaPorEmail)
        throw EKxError(QStringLiteral("-O gerador de relatórios não está disponível nesta instalação."));
    HooksImpressao.EnviaPorEmail(relatorio, pedido.GetInternalDataSet());
}

std::unique_ptr<TKxClientDataSet> TPedidoEntradaHandle::DadosSugestaoCompra(int empresa, int localEstoque)
{
    auto dados = std::make_unique<TKxClientDataSet>();
    const auto define = [&](const QString& nome, TFieldType tipo, int tamanho, int precisao) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = tipo;
        def.Size = tamanho;
        def.Precision = precisao;
        dados->FieldDefs().append(def);
    };
    define(QStringLiteral("pk_produto"), ftString, 30, 0);
    define(QStringLiteral("descricaored"), ftString, 100, 0);
    define(QStringLiteral("QtdCompra"), ftBCD, 5, 15);
    define(QStringLiteral("Sugestao"), ftBCD, 5, 15);
    define(QStringLiteral("Saldo"), ftBCD, 5, 15);
    define(QStringLiteral("EstqMin"), ftBCD, 5, 15);
    dados->CreateDataSet();
    for (const kxsql::TRow& linha : pedidoentradahandle::Linhas(TPedidoEntradaDAO::SqlSugestaoCompra(empresa, localEstoque))) {
        const TKxDecimal minimo = pedidoentradahandle::Decimal(linha[3]);
        const TKxDecimal saldo = pedidoentradahandle::Decimal(linha[5]);
        // Open purchases are shown beside it, not taken off.
        if (minimo.IsZero() || minimo <= saldo)
            continue;
        dados->Append();
        dados->FieldByName(QStringLiteral("pk_produto"))->SetAsString(kxsql::Text(linha[0]).trimmed());
        dados->FieldByName(QStringLiteral("descricaored"))->SetAsString(kxsql::Text(linha[1]).trimmed());
        dados->FieldByName(QStringLiteral("QtdCompra"))->SetAsBCD(pedidoentradahandle::Decimal(linha[2]));
        dados->FieldByName(QStringLiteral("Sugestao"))->SetAsBCD(minimo - saldo);
        dados->FieldByName(QStringLiteral("Saldo"))->SetAsBCD(saldo);
        dados->FieldByName(QStringLiteral("EstqMin"))->SetAsBCD(minimo);
        dados->Post();
    }
    dados->First();
    return dados;
}

QString TPedidoEntradaHandle::SugestaoCompra(int empresa, int localEstoque, const QString& descricaoLocal)
{
    std::unique_ptr<TKxClientDataSet> dados = DadosSugestaoCompra(empresa, localEstoque);
    TPedidoEntradaImpressao* impressao = PedidoEntradaImpressao();
    if (!impressao)
        throw EKxError(QStringLiteral("-A impressão de pedidos de compra não está disponível."));
    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty())
        pasta = KxPastaSessao();
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("Temp.html"));
    impressao->GravaListagem(dados.get(),
                             QStringLiteral("Local de Estoque: ") + QString::number(localEstoque) +
                                 QStringLiteral(" - ") + descricaoLocal,
                             QStringLiteral("Sugestão de Compra"), arquivo);
    return arquivo;
}

// ---- copying and finishing

void TPedidoEntradaHandle::CopiaPedido(TPedidoEntrada& novo, qint64 origem)
{
    TPedidoEntrada fonte;
    if (!fonte.LoadByPk(origem) || fonte.IsEmpty())
        throw EKxError(QStringLiteral("-Pedido de Compra %1 não encontrado.").arg(origem));
    novo.LoadByPk(-1);
    novo.Append();
    static const QSet<QString> ignorados = {QStringLiteral("PK_PEDIDONOTA"), QStringLiteral("FK_PEDIDONOTAIMPOSTO"),
                                            QStringLiteral("TOTALDESCONTOITEM"), QStringLiteral("TOTALGERAL")};
    TKxDataSet* dadosFonte = fonte.GetInternalDataSet();
    TKxDataSet* dadosNovo = novo.GetInternalDataSet();
    for (int i = 1; i < dadosFonte->FieldCount() && i < dadosNovo->FieldCount(); ++i) {
        const TKxField* campo = dadosFonte->Fields(i);
        if (ignorados.contains(campo->FieldName().toUpper()))
            continue;
        TKxField* destino = dadosNovo->FindField(campo->FieldName());
        if (destino && !campo->IsNull())
            destino->SetValue(campo->Value());
    }
    const QDateTime hoje(QDate::currentDate(), QTime());
    novo.SetFieldAsString(TPedidoNota::numero, QStringLiteral("##########"));
    novo.SetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus, TPedidoEntrada::stAberto);
    novo.SetFieldAsDateTime(TPedidoEntrada::dataValidade, hoje);
    novo.SetFieldAsDateTime(TPedidoNota::dataGeracao, hoje);

    TItemPedido* itensFonte = fonte.GetItems();
    TItemPedido* itens = novo.GetItems();
    for (itensFonte->First(); !itensFonte->Eof(); itensFonte->Next()) {
        itens->Append();
        itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, itensFonte->GetFieldAsDecimal(TItemPedido::vlrUnitarioIndice));
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, itensFonte->GetFieldAsString(TItemPedidoNota::fk_produto));
        for (int coluna : {int(TItemPedidoNota::fk_unidadeFisica), int(TItemPedidoNota::consumo),
                           int(TItemPedidoNota::descricao), int(TItemPedidoNota::descricaoRed),
                           int(TItemPedidoNota::fk_operNota), int(TItemPedidoNota::fk_cfop),
                           int(TItemPedidoNota::fk_clasFiscal), int(TItemPedidoNota::fk_Os),
                           int(TItemPedidoNota::fk_macro), int(TItemPedidoNota::Fk_OperFisica)})
            itens->SetFieldAsString(coluna, itensFonte->GetFieldAsString(coluna));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade,
                               RoundQuantity(itensFonte->GetFieldAsDecimal(TItemPedidoNota::quantidade)));
        for (int coluna : {int(TItemPedidoNota::vlrUnitario), int(TItemPedidoNota::percDesconto),
                           int(TItemPedidoNota::pesoLiquidoTotal), int(TItemPedidoNota::pesoBrutoTotal),
                           int(TItemPedidoNota::totalLiquido), int(TItemPedidoNota::valorContabil),
                           int(TItemPedidoNota::VlrManutencao)})
            itens->SetFieldDecimal(coluna, itensFonte->GetFieldAsDecimal(coluna));
        TItemCentroCusto* centrosFonte = itensFonte->GetCentroCustos();
        TItemCentroCusto* centros = itens->GetCentroCustos();
        if (centrosFonte && centrosFonte->Active() && centros) {
            for (centrosFonte->First(); !centrosFonte->Eof(); centrosFonte->Next()) {
                centros->Append();
                centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                           centrosFonte->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto));
                centros->SetFieldDecimal(TItemCentroCusto::quantidade,
                                         centrosFonte->GetFieldAsDecimal(TItemCentroCusto::quantidade));
                centros->Post();
            }
        }
        GeraProgramacaoEntrega(*itens);
        itens->Post();
    }
}

void TPedidoEntradaHandle::FinalizaSeEntregue(qint64 chave)
{
    TPedidoEntrada pedido;
    if (!pedido.LoadByPk(chave) || pedido.IsEmpty())
        return;
    int linhas = 0;
    int finalizadas = 0;
    TItemPedido* itens = pedido.GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
        for (programacao->First(); !programacao->Eof(); programacao->Next()) {
            ++linhas;
            if (pedidoentradahandle::Finalizada(programacao))
                ++finalizadas;
        }
    }
    if (finalizadas < linhas)
        return;
    TBusinessSemValidacao semValidacao(&pedido);
    Finalizar(pedido);
    pedido.Post();
    pedido.ApplyUpdates(0);
}

void TPedidoEntradaHandle::LiquidaProgramacao(TItemPedido& item)
{
    TPedido* pedido = item.GetPedido();
    const int status = pedido->GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus);
    if (status != TPedidoEntrada::stFaturadoParcial && status != TPedidoEntrada::stAberto) {
        Mensagem(QStringLiteral("O Status do Pedido não perminte esta operação."));
        return;
    }
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty())
        return;
    {
        TBusinessSemValidacao semValidacao(programacao);
        pedidoentradahandle::Edita(programacao);
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantEntregue,
                                     programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade));
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataFinalizado, QDateTime::currentDateTime());
        programacao->SetFieldAsString(TItemProgramacaoEntrega::finalizado, QStringLiteral("1"));
        programacao->Post();
        programacao->ApplyUpdates(0);
    }
    FinalizaSeEntregue(pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
}

bool TPedidoEntradaHandle::FornecedorBloqueado(qint64 fornecedor)
{
    TCliForGeneric clifor;
    if (!clifor.LoadByPk(fornecedor) || clifor.IsEmpty())
        return true;
    return clifor.GetFieldAsString(TCliForGeneric::situacao).trimmed() != QLatin1String("A");
}

void TPedidoEntradaHandle::AtualizaOrigens(TNotaEntrada& nota, bool estorno)
{
    const qint64 chaveNota = nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Every purchase order the note received from, each once.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT DISTINCT ipn.fk_pedidoNota FROM ItemPedidoNota inn "
                       "INNER JOIN ItemPedidoNotaLink l ON (l.fk_itemNota = inn.pk_itemPedidoNota) "
                       "INNER JOIN ItemPedidoNota ipn ON (ipn.pk_itemPedidoNota = l.fk_itemPedido) "
                       "INNER JOIN PedidoEntrada pe ON (pe.pk_pedidoNota = ipn.fk_pedidoNota) "
                       "WHERE inn.fk_pedidoNota = :NOTA ORDER BY 1"),
        {{QStringLiteral("NOTA"), chaveNota}});
    if (linhas.isEmpty())
        return;
    TCotacaoHandle cotacoes;
    for (const kxsql::TRow& linha : linhas)
        cotacoes.AtualizaEntregaPedido(kxsql::Key(linha[0]), chaveNota, estorno);
    TScHandle::AtualizaEntregas(chaveNota, estorno);
    for (const kxsql::TRow& linha : linhas)
        TRMHandle::AvisaRecebimento(kxsql::Key(linha[0]));
}
