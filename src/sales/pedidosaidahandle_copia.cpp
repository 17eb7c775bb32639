/*
 * Builds new sales documents from existing ones: an order from a quotation, a plain copy or a
 * revision, and single items with their salesmen, cost centres, delivery schedule and links.
 * Company and client columns are copied before the rest, because their change handlers fill
 * defaults that the source's values then replace. Detail datasets are opened before rows are
 * appended. ITEMLINK rows tie source items to the items made from them, and the generated-order
 * lookups follow those links back. Status changes on the source are written with validation off.
 * Also checks an item's markup and copies an item's product tree.
 */
#include "pedidosaidahandle.h"

#include "pedidosaidahandle_campos.h"

#include "config.h"
#include "empresa.h"
#include "erpinfo.h"
#include "estoque.h"
#include "itemcentrocusto.h"
#include "itemlink.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "itempedidosaida.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"
#include "pedidonotavendedor.h"
#include "pedidonotavendedorparc.h"
#include "pedidosaida.h"
#include "pedidosaidadao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QDate>

TPedidoSaidaHandle::THooksCopia TPedidoSaidaHandle::HooksCopia;

namespace pedidosaidacopia {

namespace pn = pedidosaidanota;

TEmpresa* EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

TPrefComercial* Preferencias()
{
    return EmpresaSessao()->GetPrefComercial();
}

// Kinds 5 and 6 are quotations. This decides which validity-days preference CopiarPedido reads.
bool EhOrcamento(const QString& tipo)
{
    return tipo == QLatin1String("5") || tipo == QLatin1String("6");
}

// Any column, of any type, as it stands.
void CopiaColuna(TBusiness& de, int origem, TBusiness& para, int destino)
{
    // A null source stays null in the destination. Otherwise the raw value is set on the
    // destination field with no conversion here.
    if (de.IsFieldNull(origem))
        para.SetFieldNull(destino);
    else
        para.FieldOf(destino)->SetValue(de.FieldOf(origem)->Value());
}

// "000150" is revision 0 of itself; "000150/1" becomes "000150/2".
QString NumeroRevisao(const QString& numero)
{
    // The suffix after the first slash is read with toInt, so a non-numeric suffix counts as 0.
    // For example, "000150/x" becomes "000150/1".
    const int barra = numero.indexOf(QLatin1Char('/'));
    if (barra < 0)
        return numero + QStringLiteral("/1");
    return numero.left(barra) + QLatin1Char('/') + QString::number(numero.mid(barra + 1).trimmed().toInt() + 1);
}

// The company that "kova.ini" names for copies, when it is one the user may
// work in; 0 otherwise.
int EmpresaIntegracao()
{
    // With no hook installed, copies never change company.
    if (!TPedidoSaidaHandle::HooksCopia.EmpresaIntegracao)
        return 0;
    bool ok = false;
    // A hook value that is not a positive integer gives 0. The user's companies come as a comma
    // list; empty entries are dropped and each is compared as an integer, so " 3" matches 3.
    const int empresa = TPedidoSaidaHandle::HooksCopia.EmpresaIntegracao().trimmed().toInt(&ok);
    if (!ok || empresa <= 0)
        return 0;
    const QStringList doUsuario =
        RunTimeSession()->GetERPInfo()->EmpresasUsuario.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& chave : doUsuario) {
        if (chave.trimmed().toInt() == empresa)
            return empresa;
    }
    return 0;
}

qint64 OportunidadeDoDocumento(qint64 documento)
{
    // Returns the opportunity of the oldest link for the document, or 0 when there is none.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 FK_OPORTUNIDADE FROM OPORTUNIDADELINK WHERE FK_DOC = :DOC "
                       "ORDER BY PK_OPORTUNIDADELINK"),
        {{QStringLiteral("DOC"), documento}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

// The salesmen of the header with their instalment rows.
void CopiaVendedoresPedido(TPedidoNota& origem, TPedidoNota& destino)
{
    // Nothing is opened on the destination when the source has no open salesmen. Each salesman row
    // is posted before its instalments are copied, and each instalment carries only its number.
    TPedidoNotaVendedor* de = origem.GetVendedores();
    if (!pn::Aberto(de))
        return;
    TPedidoNotaVendedor* para = destino.GetVendedores();
    pn::Abre(para);
    for (de->First(); !de->Eof(); de->Next()) {
        para->Append();
        pn::CopiaInteiro(*de, TPedidoNotaVendedor::fk_vendedor, *para, TPedidoNotaVendedor::fk_vendedor);
        pn::CopiaMesmo(*de, *para, {TPedidoNotaVendedor::escopoComissao, TPedidoNotaVendedor::observacao},
                       pn::CopiaTexto);
        pn::CopiaMesmo(*de, *para,
                       {TPedidoNotaVendedor::percComissao, TPedidoNotaVendedor::percBaseComissao,
                        TPedidoNotaVendedor::valorFixoComissao},
                       pn::CopiaValor);
        para->Post();
        TPedidoNotaVendedorParc* parcelas = de->GetParcelas();
        if (!pn::Aberto(parcelas))
            continue;
        TPedidoNotaVendedorParc* novas = para->GetParcelas();
        pn::Abre(novas);
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            novas->Append();
            pn::CopiaInteiro(*parcelas, TPedidoNotaVendedorParc::parcela, *novas, TPedidoNotaVendedorParc::parcela);
            novas->Post();
        }
    }
}

// Messages of the source whose kind (obs) is not excluded.
void CopiaMensagens(TPedidoNota& origem, TPedidoNota& destino, bool comDigitado, const QString& excluido)
{
    // An empty excluido copies every message. The typed text goes only when comDigitado is set:
    // CopiarPedido copies it, while the order built from a quotation drops it and also skips kind
    // "6".
    TPedidoNotaMensagem* de = origem.GetMensagens();
    if (!pn::Aberto(de))
        return;
    TPedidoNotaMensagem* para = destino.GetMensagens();
    pn::Abre(para);
    for (de->First(); !de->Eof(); de->Next()) {
        if (!excluido.isEmpty() && de->GetFieldAsString(TPedidoNotaMensagem::obs).trimmed() == excluido)
            continue;
        para->Append();
        pn::CopiaInteiro(*de, TPedidoNotaMensagem::fk_menspadrao, *para, TPedidoNotaMensagem::fk_menspadrao);
        pn::CopiaMesmo(*de, *para, {TPedidoNotaMensagem::obs, TPedidoNotaMensagem::mensagem}, pn::CopiaTexto);
        if (comDigitado)
            pn::CopiaTexto(*de, TPedidoNotaMensagem::digitado, *para, TPedidoNotaMensagem::digitado);
        pn::CopiaInteiro(*de, TPedidoNotaMensagem::ordem, *para, TPedidoNotaMensagem::ordem);
        para->Post();
    }
}

// The link from the current source item to the new one, written with the
// source. The source item is the origin of one link only: its old link is
// pointed at the new item (a delete and an insert of the same origin in one
// write would meet the unique origin before the delete).
void VinculaItem(TItemPedidoSaida& origem, qint64 novoItem)
{
    TItemLink* links = origem.GetItemLink();
    pn::Abre(links);
    // With no link row yet, a new one is appended with the source key as origin. Otherwise only
    // the first existing row is edited, and its destination is replaced.
    if (links->IsEmpty()) {
        links->Append();
        links->SetFieldAsInteger(TItemLink::fk_origem,
                                 origem.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
    } else {
        links->First();
        links->Edit();
    }
    links->SetFieldAsInteger(TItemLink::fk_destino, novoItem);
    links->Post();
}

void GravaStatusSemValidacao(TPedidoSaida& pedido, int status)
{
    // Validation is turned off only for this write and turned back on whether or not the write
    // throws; any error is rethrown. The status reaches the database here, not at a later
    // ApplyUpdates.
    pedido.DisableValidation();
    try {
        if (!pedido.IsEditing())
            pedido.Edit();
        pedido.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, status);
        pedido.Post();
        pedido.ApplyUpdates(0);
    } catch (...) {
        pedido.EnableValidation();
        throw;
    }
    pedido.EnableValidation();
}

// The company the copy goes into, with its complement for the client; 0 when
// the copy stays in the logged company.
int EmpresaDaCopia(TPedidoSaida& fonte, std::unique_ptr<TPedidoNotaComplemento>& complemento)
{
    // A zero net margin keeps the copy in the logged company. Only an explicit No to "finish the
    // copy in the logged company?" moves it elsewhere; any other answer returns 0 and leaves
    // complemento empty.
    if (fonte.GetFieldAsDecimal(TPedidoSaida::MargemLiquida).IsZero())
        return 0;
    const int empresa = EmpresaIntegracao();
    if (empresa <= 0)
        return 0;
    if (Pergunta(QStringLiteral("Deseja finalizar a cópia na empresa logada?")) != IDNO)
        return 0;
    complemento = TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
        empresa, fonte.GetFieldAsLargeInt(TPedidoNota::fk_clifor), QStringLiteral("SAIDA"));
    return empresa;
}

bool PessoaJuridica(qint64 cliente)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT TIPOPESSOA FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                      {{QStringLiteral("C"), cliente}});
    // Returns true only for a client row whose person type is "J". A missing client counts as
    // false.
    return !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("J");
}

} // namespace pedidosaidacopia

bool TPedidoSaidaHandle::OrcamentoPodeGerarPedido(qint64 orcamento)
{
    std::unique_ptr<TKxDataSet> dados = TPedidoSaidaDAO::SqlStatusPedidosDerivados(orcamento).CriaQuery();
    // A quotation with no derived orders returns true and may generate one.
    dados->Open();
    // Every order generated before must be cancelled: which one the query
    // returns first is not defined.
    for (dados->First(); !dados->Eof(); dados->Next()) {
        if (dados->FieldByName(QStringLiteral("FK_PEDIDOSAIDASTATUS"))->Value().toInt() != StatusCancelado)
            return false;
    }
    return true;
}

void TPedidoSaidaHandle::GerarPedidoDoOrcamento(TPedidoSaida& orcamento, const QString& numero, QString& numeroGerado)
{
    namespace pc = pedidosaidacopia;
    namespace pn = pedidosaidanota;
    // LoadNew followed by Append gives an empty new header row. A blank number leaves the number
    // field as the new row has it.
    TPedidoSaida pedido;
    pedido.LoadNew();
    pedido.Append();
    if (!numero.trimmed().isEmpty())
        pedido.SetFieldAsString(TPedidoNota::numero, numero);
    // Company and client first: their change handlers fill defaults that the
    // quotation's own values then replace.
    for (const int coluna :
         {int(TPedidoNota::fk_empresa), int(TPedidoNota::fk_clifor), int(TPedidoSaida::fk_contatoCliFor),
          int(TPedido::seuPedido), int(TPedidoNota::fk_operNota), int(TPedidoNota::fk_condPagto),
          int(TPedidoNota::fk_transp), int(TPedidoNota::fk_transpRedesp), int(TPedidoSaida::fk_tabPreco),
          int(TPedido::fk_indice), int(TPedidoNota::percEncargoFinan), int(TPedidoNota::percDesconto),
          int(TPedidoSaida::fk_endEntrega), int(TPedidoNota::fk_endComercial), int(TPedidoNota::DesdobramentoIPI),
          int(TPedidoNota::vlrFrete), int(TPedidoNota::vlrSeguro), int(TPedidoNota::tipoFrete),
          int(TPedidoNota::vlrOutrasDesp), int(TPedidoNota::informouPesoManualmente),
          int(TPedidoNota::informouVolumeManualmente), int(TPedidoNota::pesoliquido), int(TPedidoNota::pesobruto),
          int(TPedidoNota::totalProduto), int(TPedidoNota::totalServico), int(TPedidoNota::totalDescontoItem),
          int(TPedidoNota::totalGeral), int(TPedidoNota::totalGeralFinanceiro), int(TPedidoNota::transportadoraPropria),
          int(TPedidoNota::ConsumidorFinal), int(TPedidoNota::IndPresenca)})
        pc::CopiaColuna(orcamento, coluna, pedido, coluna);
    // Date and time come from the database server clock: the date with a midnight time, and the
    // time as HH:mm.
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    pedido.SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime()));
    pedido.SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm")));
    // Kind "2" marks the document as an order; NumeroPedidoGerado and AbrePedidoGerado look for
    // exactly this kind.
    pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("2"));

    // Custom payment instalments are copied only when the quotation has them.
    if (TPedidoNotaCondPagto* parcelas = orcamento.GetCondPagtoCustom())
        CopiarCondPagtoCustom(*parcelas, *pedido.GetCondPagtoCustom());

    auto* itensOrcamento = qobject_cast<TItemPedidoSaida*>(orcamento.GetItems());
    auto* itensPedido = qobject_cast<TItemPedidoSaida*>(pedido.GetItems());
    // Each item goes through CopiarItemPedido, which also points the quotation item's link at the
    // new item.
    if (pn::Aberto(itensOrcamento)) {
        for (itensOrcamento->First(); !itensOrcamento->Eof(); itensOrcamento->Next())
            CopiarItemPedido(*itensOrcamento, *itensPedido);
    }

    // Commission rows are copied unless the general setting ComissaoPorNotaFiscal is "1".
    if (GetConfigGeral()->GetValue(QStringLiteral("ComissaoPorNotaFiscal")).toString().trimmed() != QLatin1String("1")) {
        TPedidoNotaComissao* de = orcamento.GetComissoes();
        if (pn::Aberto(de)) {
            TPedidoNotaComissao* para = pedido.GetComissoes();
            pn::Abre(para);
            for (de->First(); !de->Eof(); de->Next()) {
                para->Append();
                pn::CopiaInteiro(*de, TPedidoNotaComissao::fk_vendedor, *para, TPedidoNotaComissao::fk_vendedor);
                pn::CopiaMesmo(*de, *para,
                               {TPedidoNotaComissao::percBase, TPedidoNotaComissao::percComissao,
                                TPedidoNotaComissao::vlrBase, TPedidoNotaComissao::vlrProdutos,
                                TPedidoNotaComissao::vlrComissao},
                               pn::CopiaValor);
                para->Post();
            }
        }
    }
    pc::CopiaMensagens(orcamento, pedido, false, QStringLiteral("6"));

    // The order is posted and applied before the quotation is touched, so a failure while writing
    // the order leaves the quotation's status unchanged.
    pedido.Post();
    pedido.ApplyUpdates(0);
    // The quotation's item links to the new items are written with it.
    pc::GravaStatusSemValidacao(orcamento, StatusGerouPedido);
    // The workflow is started only after the order is saved, because it uses the order's key. The
    // returned number is read after the write.
    IniciaProcesso(pedido);
    numeroGerado = pedido.GetFieldAsString(TPedidoNota::numero);
}

qint64 TPedidoSaidaHandle::CopiarItemPedido(TItemPedidoSaida& origem, TItemPedidoSaida& destino)
{
    namespace pc = pedidosaidacopia;
    namespace pn = pedidosaidanota;
    // Opens the item dataset if needed and appends a row. The new key is read once the columns are
    // set and is returned for linking.
    pn::Abre(&destino);
    destino.Append();
    // The product first: its change handler fills what the source's own
    // values then replace.
    for (const int coluna :
         {int(TItemPedidoNota::fk_produto), int(TItemPedidoNota::fk_unidadeFisica), int(TItemPedidoNota::consumo),
          int(TItemPedidoNota::quantidade), int(TItemPedido::vlrUnitarioIndice), int(TItemPedidoNota::vlrUnitario),
          int(TItemPedidoNota::percDesconto), int(TItemPedidoNota::descricao), int(TItemPedidoNota::descricaoRed),
          int(TItemPedidoNota::fk_operNota), int(TItemPedidoNota::fk_macro), int(TItemPedidoNota::Fk_OperFisica),
          int(TItemPedidoNota::fk_cfop), int(TItemPedidoNota::sitTributaria), int(TItemPedidoNota::aliqIR),
          int(TItemPedidoNota::aliqISS), int(TItemPedidoNota::aliqICMS), int(TItemPedidoNota::aliqIPI),
          int(TItemPedidoNota::aliqINSS), int(TItemPedidoNota::aliqCOFINS), int(TItemPedidoNota::aliqPIS),
          int(TItemPedidoNota::aliqCSLL), int(TItemPedidoNota::aliqRedICMS), int(TItemPedidoNota::descZfm),
          int(TItemPedidoNota::pesoBrutoTotal), int(TItemPedidoNota::pesoLiquidoTotal),
          int(TItemPedidoNota::fk_clasFiscal), int(TItemPedidoNota::grupoImpressao), int(TItemPedidoNota::statusCalc),
          int(TItemPedidoNota::valorContabil), int(TItemPedidoNota::fk_Os), int(TItemPedidoNota::Fk_ApropFinan)})
        pc::CopiaColuna(origem, coluna, destino, coluna);
    const qint64 chave = destino.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);

    // Item salesmen are copied together with their observation. Cost centres are spread by
    // RateiaCentroCusto according to the copied quantity.
    pn::CopiaVendedoresItem(origem, destino, true);
    pc::VinculaItem(origem, chave);
    pn::RateiaCentroCusto(*origem.GetCentroCustos(), *destino.GetCentroCustos(),
                          destino.GetFieldAsDecimal(TItemPedidoNota::quantidade));

    // Delivery schedule rows are copied only when the commercial preference prazoEntregaItem is
    // "1".
    if (pc::Preferencias()->GetFieldAsString(TPrefComercial::prazoEntregaItem).trimmed() == QLatin1String("1")) {
        TItemProgramacaoEntrega* de = origem.GetProgramacaoEntrega();
        if (pn::Aberto(de)) {
            TItemProgramacaoEntrega* para = destino.GetProgramacaoEntrega();
            pn::Abre(para);
            for (de->First(); !de->Eof(); de->Next()) {
                para->Append();
                pn::CopiaValor(*de, TItemProgramacaoEntrega::quantidade, *para, TItemProgramacaoEntrega::quantidade);
                pc::CopiaColuna(*de, TItemProgramacaoEntrega::dataPrevEntrega, *para,
                                TItemProgramacaoEntrega::dataPrevEntrega);
                para->Post();
            }
        }
    }
    // The item row is posted but not applied; it is stored when the owning document is written.
    destino.Post();
    return chave;
}

void TPedidoSaidaHandle::ExcluirItemLink(qint64 itemOrigem)
{
    // Removes every link whose origin is the given item, whatever its destination.
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM ITEMLINK WHERE FK_ORIGEM = :ITEM"),
                {{QStringLiteral("ITEM"), itemOrigem}});
}

void TPedidoSaidaHandle::CopiarPedido(TPedidoSaida& destino, qint64 origem, bool revisao)
{
    namespace pc = pedidosaidacopia;
    namespace pn = pedidosaidanota;
    TPedidoSaida fonte;
    // A missing or empty source aborts with an error before the destination is reset.
    if (!fonte.LoadByPk(origem) || fonte.IsEmpty())
        throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(origem));
    destino.LoadNew();
    destino.Append();
    destino.OportunidadeOrigem = pc::OportunidadeDoDocumento(origem);

    // Every column of the header; the keys, the tax row and the totals the
    // copy computes again are its own.
    const QStringList proprias = {QStringLiteral("PK_PEDIDONOTA"), QStringLiteral("FK_PEDIDONOTAIMPOSTO"),
                                  QStringLiteral("TOTALDESCONTOITEM"), QStringLiteral("TOTALGERAL")};
    // Columns are walked by position from 1 to ColumnCount, with names compared trimmed and
    // upper-cased. Every column except the four listed is copied into the same position. Company
    // and client pass through the loop again with the same values.
    const int colunas = fonte.ColumnCount();
    // Company and client first, as their change handlers fill defaults.
    pc::CopiaColuna(fonte, TPedidoNota::fk_empresa, destino, TPedidoNota::fk_empresa);
    pc::CopiaColuna(fonte, TPedidoNota::fk_clifor, destino, TPedidoNota::fk_clifor);
    for (int coluna = 1; coluna <= colunas; ++coluna) {
        if (!proprias.contains(fonte.getFieldName(coluna).trimmed().toUpper()))
            pc::CopiaColuna(fonte, coluna, destino, coluna);
    }
    const QString numeroFonte = fonte.GetFieldAsString(TPedidoNota::numero).trimmed();
    // A revision numbers from the source, for example "000150/1" gives "000150/2"; a plain copy
    // gets the literal "##########".
    destino.SetFieldAsString(TPedidoNota::numero,
                             revisao ? pc::NumeroRevisao(numeroFonte) : QStringLiteral("##########"));

    std::unique_ptr<TPedidoNotaComplemento> complemento;
    // When the copy goes to another company, prices are scaled by net margin / 100. For example,
    // margin 80 and unit index 50.00 give 40.00. The copy then gets margin zero and keeps the
    // source number in seuPedido.
    const int empresaCopia = pc::EmpresaDaCopia(fonte, complemento);
    const bool outraEmpresa = empresaCopia > 0;
    TKxDecimal escala = TKxDecimal::FromInt(1);
    QString macroComplemento;
    QString operFisicaComplemento;
    qint64 operacaoComplemento = 0;
    if (outraEmpresa) {
        escala = fonte.GetFieldAsDecimal(TPedidoSaida::MargemLiquida) / TKxDecimal::FromInt(100);
        destino.SetFieldAsInteger(TPedidoNota::fk_empresa, empresaCopia);
        destino.SetFieldDecimal(TPedidoSaida::MargemLiquida, TKxDecimal());
        destino.SetFieldAsString(TPedido::seuPedido, numeroFonte);
        // The other company's complement for this client supplies the operation, the macro chosen
        // by person type, and the physical operation. An empty complement keeps the source's
        // values.
        if (!complemento->IsEmpty()) {
            operacaoComplemento = complemento->GetFieldAsLargeInt(TPedidoNotaComplemento::fk_operNotaFinalidade);
            if (operacaoComplemento > 0)
                destino.SetFieldAsInteger(TPedidoNota::fk_operNota, operacaoComplemento);
            macroComplemento = complemento->GetFieldAsString(
                pc::PessoaJuridica(fonte.GetFieldAsLargeInt(TPedidoNota::fk_clifor))
                    ? TPedidoNotaComplemento::fk_macro
                    : TPedidoNotaComplemento::fk_macroPesFisica);
            operFisicaComplemento = complemento->GetFieldAsString(TPedidoNotaComplemento::fk_operFisica);
        }
    }

    const QString tipo = destino.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed();
    TPrefComercial* preferencias = pc::Preferencias();
    // The kind was copied from the source, so quotations use the quotation validity days and other
    // kinds use the order validity days. Days are counted from the server date, so 30 days from
    // the 1st give the 31st.
    const int dias = preferencias->GetFieldAsInteger(pc::EhOrcamento(tipo) ? TPrefComercial::DiasDefaultValidOrcam
                                                                            : TPrefComercial::QtdDiasValidadePedVenda);
    const QDate hoje = GetDefaultConnection()->DATE();
    // The copy always starts as StatusAberto, whatever the source's status.
    destino.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, StatusAberto);
    destino.SetFieldAsDateTime(TPedidoSaida::dataValidade, QDateTime(hoje.addDays(dias), QTime()));
    destino.SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(hoje, QTime()));

    // Only a revision of kind "5" links source items to the new ones and marks the source
    // StatusRevisado. Kind "6" and plain copies leave the source as it was.
    const bool revisaOrcamento = revisao && tipo == QLatin1String("5");
    auto* de = qobject_cast<TItemPedidoSaida*>(fonte.GetItems());
    auto* para = qobject_cast<TItemPedidoSaida*>(destino.GetItems());
    if (pn::Aberto(de)) {
        pn::Abre(para);
        de->First();
        // Every item gets the first source item's operation, or the complement's operation when
        // one exists; the items' own operations are not kept.
        const qint64 operacaoPrimeiro = operacaoComplemento > 0
            ? operacaoComplemento
            : de->GetFieldAsLargeInt(TItemPedidoNota::fk_operNota);
        for (; !de->Eof(); de->Next()) {
            para->Append();
            pc::CopiaColuna(*de, TItemPedidoNota::fk_produto, *para, TItemPedidoNota::fk_produto);
            for (const int coluna :
                 {int(TItemPedidoNota::fk_unidadeFisica), int(TItemPedidoNota::consumo),
                  int(TItemPedidoNota::quantidade), int(TItemPedidoNota::percDesconto), int(TItemPedidoNota::descricao),
                  int(TItemPedidoNota::descricaoRed), int(TItemPedidoNota::fk_cfop),
                  int(TItemPedidoNota::pesoLiquidoTotal), int(TItemPedidoNota::pesoBrutoTotal),
                  int(TItemPedidoNota::valorContabil), int(TItemPedidoNota::fk_clasFiscal),
                  int(TItemPedidoNota::fk_Os), int(TItemPedidoNota::VlrManutencao), int(TItemPedidoNota::NumItemPed),
                  int(TItemPedidoNota::Fk_CondicaoComercialStatus)})
                pc::CopiaColuna(*de, coluna, *para, coluna);
            para->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operacaoPrimeiro);
            if (outraEmpresa && !macroComplemento.isEmpty())
                para->SetFieldAsString(TItemPedidoNota::fk_macro, macroComplemento);
            else
                pc::CopiaColuna(*de, TItemPedidoNota::fk_macro, *para, TItemPedidoNota::fk_macro);
            if (outraEmpresa && !operFisicaComplemento.isEmpty())
                para->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, operFisicaComplemento);
            else
                pc::CopiaColuna(*de, TItemPedidoNota::Fk_OperFisica, *para, TItemPedidoNota::Fk_OperFisica);
            // The unit index, scaled when crossing companies, is written to both the index and the
            // unit price, so the source's own unit price is not carried over.
            TKxDecimal indice = de->GetFieldAsDecimal(TItemPedido::vlrUnitarioIndice);
            if (outraEmpresa)
                indice = indice * escala;
            para->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, indice);
            para->SetFieldDecimal(TItemPedidoNota::vlrUnitario, indice);

            // Cost centres are copied row by row with their own quantities, unlike
            // CopiarItemPedido, which spreads them over the new quantity.
            TItemCentroCusto* centros = de->GetCentroCustos();
            if (pn::Aberto(centros)) {
                TItemCentroCusto* novos = para->GetCentroCustos();
                pn::Abre(novos);
                for (centros->First(); !centros->Eof(); centros->Next()) {
                    novos->Append();
                    pn::CopiaInteiro(*centros, TItemCentroCusto::fk_centroCusto, *novos,
                                     TItemCentroCusto::fk_centroCusto);
                    pn::CopiaValor(*centros, TItemCentroCusto::quantidade, *novos, TItemCentroCusto::quantidade);
                    novos->Post();
                }
            }
            if (revisaOrcamento)
                pc::VinculaItem(*de, para->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
            para->Post();
        }
    }

    if (TPedidoNotaCondPagto* parcelas = fonte.GetCondPagtoCustom())
        CopiarCondPagtoCustom(*parcelas, *destino.GetCondPagtoCustom());
    pc::CopiaMensagens(fonte, destino, true, QString());
    pc::CopiaVendedoresPedido(fonte, destino);

    // The source status is written last, after every detail copy. The destination header is
    // neither posted nor applied here.
    if (revisaOrcamento)
        pc::GravaStatusSemValidacao(fonte, StatusRevisado);
}

void TPedidoSaidaHandle::NumeroPedidoGerado(qint64 orcamento, QString& texto)
{
    // Follows the quotation's item links to documents of kind '2' and takes the one with the
    // highest key. With no link, the text is just the prefix.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT ped.numero AS numPed, ped.pk_pedidonota FROM pedidonota orc "
                       "INNER JOIN itempedidonota io ON (io.fk_pedidonota = orc.pk_pedidonota) "
                       "INNER JOIN itemlink il ON (il.fk_origem = io.pk_itempedidonota) "
                       "INNER JOIN itempedidonota ip ON (ip.pk_itempedidonota = il.fk_destino) "
                       "INNER JOIN pedidonota ped ON (ped.pk_pedidonota = ip.fk_pedidonota) "
                       "WHERE orc.pk_pedidonota = :ORCAMENTO AND ped.tipoDocumento = '2' "
                       "ORDER BY ped.pk_pedidonota DESC"),
        {{QStringLiteral("ORCAMENTO"), orcamento}});
    texto = QStringLiteral("Ped. Gerado: ");
    if (!linhas.isEmpty())
        texto += kxsql::Text(linhas[0][0]).trimmed();
}

void TPedidoSaidaHandle::AbrePedidoGerado(qint64 orcamento)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT ped.pk_pedidonota FROM pedidonota orc "
                       "INNER JOIN itempedidonota io ON (io.fk_pedidonota = orc.pk_pedidonota) "
                       "INNER JOIN itemlink il ON (il.fk_origem = io.pk_itempedidonota) "
                       "INNER JOIN itempedidonota ip ON (ip.pk_itempedidonota = il.fk_destino) "
                       "INNER JOIN pedidonota ped ON (ped.pk_pedidonota = ip.fk_pedidonota) "
                       "WHERE orc.pk_pedidonota = :ORCAMENTO AND ped.tipoDocumento = '2' "
                       "ORDER BY ped.pk_pedidonota DESC"),
        {{QStringLiteral("ORCAMENTO"), orcamento}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Nenhum pedido foi gerado a partir deste orçamento."));
    TPedidoSaida pedido;
    pedido.LoadByPk(kxsql::Key(linhas[0][0]));
    // The order is handed to the AbrePedido hook. A missing hook, or one that returns false, means
    // no screen can show the order.
    if (!HooksCopia.AbrePedido || !HooksCopia.AbrePedido(pedido))
        throw EKxError(QStringLiteral("-A tela de pedidos de venda não está disponível nesta instalação."));
}

void TPedidoSaidaHandle::CopiarArvoreItem(TKxDataSet& arvore, qint64 item)
{
    // Only these columns are written. A column missing from the tree dataset is inserted as null
    // instead of failing.
    static const QStringList colunas = {
        QStringLiteral("FK_TIPOMATERIAPRIMA"), QStringLiteral("FK_PRODUTOFILHO"), QStringLiteral("FK_PRODUTO"),
        QStringLiteral("COMPRIMENTO"), QStringLiteral("LARGURA"), QStringLiteral("ALTURA"),
        QStringLiteral("QUANTIDADE"), QStringLiteral("CUSTOUNIT"), QStringLiteral("CUSTOTOTAL"),
        QStringLiteral("PERDA"), QStringLiteral("QTDEPECAS"), QStringLiteral("ORDEM"),
        QStringLiteral("VALORFIXO"), QStringLiteral("OBSERVACAO")};
    QString sql = QStringLiteral("INSERT INTO ITEMPEDIDOSAIDAARV (PK_ITEMPEDIDOSAIDAARV, FK_ITEMPEDIDOSAIDA, ") +
                  colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:PK, :ITEM");
    for (const QString& coluna : colunas)
        sql += QStringLiteral(", :") + coluna;
    sql += QLatin1Char(')');
    TKxConnection* conexao = GetDefaultConnection();
    for (arvore.First(); !arvore.Eof(); arvore.Next()) {
        // Each tree row gets a new key from the connection's generator and is inserted with its
        // own statement.
        QVariantMap parametros{{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ITEMPEDIDOSAIDAARV"), true)},
                               {QStringLiteral("ITEM"), item}};
        for (const QString& coluna : colunas) {
            const TKxField* campo = arvore.FindField(coluna);
            parametros.insert(coluna, campo ? campo->Value() : QVariant());
        }
        kxsql::Exec(conexao, sql, parametros);
    }
}

bool TPedidoSaidaHandle::MargemForaDaFaixa(TItemPedidoNota& item, const QDate& data)
{
    // The cost is the product's average cost in the session's company at the given date.
    const int empresa = pedidosaidacopia::EmpresaSessao()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const TKxDecimal custo =
        TEstoque::CustoMedio(empresa, item.GetFieldAsString(TItemPedidoNota::fk_produto), data);
    // Without a cost there is no markup to measure: the supervisor is asked.
    if (custo.Sign() <= 0)
        return true;
    const TKxDecimal unitario = item.GetFieldAsDecimal(TItemPedidoNota::vlrUnitario);
    // Markup is measured on the discounted price against cost. For example, price 130.00 with 10%
    // discount and cost 100.00 gives 13.00 off, then 117.00 / 100 × 100 − 100 = 17.00, below 20,
    // so the result is true. Markups from 20 to 100 inclusive are inside the range.
    const TKxDecimal desconto =
        RoundDecimals(item.GetFieldAsDecimal(TItemPedidoNota::percDesconto) / TKxDecimal::FromInt(100) * unitario, 6);
    const TKxDecimal markup =
        RoundDecimals((unitario - desconto) / custo * TKxDecimal::FromInt(100) - TKxDecimal::FromInt(100), 2);
    return markup < TKxDecimal::FromInt(20) || markup > TKxDecimal::FromInt(100);
}
