/*
 * Sales orders and quotations built on TPedido. Changing the client or the company refills
 * payment, price table, delivery address, contact, IPI split and carriers from the client record
 * and the session's commercial preferences. The status operations write fk_PedidoSaidaStatus with
 * validation off, which also lets them past the edit check that otherwise allows changes only to
 * open, unauthorised orders. DoEvent runs this class's handlers before the inherited ones. Before
 * a post, messages are regenerated, the number is generated and checked, and the volume count is
 * refreshed; after the apply, the source opportunity is linked.
 */
#include "pedidosaida.h"

#include "itempedidosaida.h"
#include "oportunidadelink.h"
#include "pedidonotamensagem.h"
#include "pedidosaidadao.h"
#include "pedidosaidaservicos.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "checkautorizacao.h"
#include "cliforcontato.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "tabelapreco.h"

namespace pedidosaida {

// The placeholder of a number still to be generated.
const QString kMarcaNumero = QStringLiteral("#####");
// Generated numbers tried before a save gives up on finding a free one.
constexpr int kTentativasNumero = 100;
// Authorisations of a release are asked for this document kind and activity.
constexpr int kTipoDocLiberacao = 37;
const QString kAtividadeLiberacao = QStringLiteral("actPedidoSaida");

// The preferences of the session's company, not of the document's fk_empresa; they give the
// defaults on insert and the carrier fallback.
TPrefComercial* PreferenciasSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

// Surrounding blanks are ignored, and empty or non-numeric text gives 0, the same as a real 0, so
// callers treat 0 as unset: " 3" gives 3, "A" gives 0.
int CodigoTexto(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

// What was typed in front of a number: the number without its trailing
// digits and placeholder marks.
QString PrefixoNumero(const QString& numero)
{
    // Example: " SP000123 " gives "SP" and "PV##########" gives "PV". "A1B22" gives "A1B", because
    // only the trailing run of digits and '#' is cut; any '#' left inside is then removed.
    QString prefixo = numero.trimmed();
    while (!prefixo.isEmpty() && (prefixo.back().isDigit() || prefixo.back() == QLatin1Char('#')))
        prefixo.chop(1);
    return prefixo.remove(QLatin1Char('#')).trimmed();
}

bool EhOrcamento(const QString& tipoDocumento)
{
    // Kinds "5" and "6" draw from the quotation sequence; every other kind, "2" included, draws
    // from the order sequence.
    const QString tipo = tipoDocumento.trimmed();
    return tipo == QLatin1String("5") || tipo == QLatin1String("6");
}

} // namespace pedidosaida

// The factory makes the items TItemPedidoSaida, the type GetItems casts to. The validity date is
// checked when its field is validated, and a new price table refreshes the index.
TPedidoSaida::TPedidoSaida(QObject* owner)
    : TPedido(owner, [](QObject* itemOwner) { return new TItemPedidoSaida(itemOwner); })
{
    SetRequired(fk_tabPreco);
    SetRequired(dataValidade);
    SetRequired(fk_endEntrega);
    SetFieldValidateEvent(dataValidade, [this](TBusinessFieldInfo*) { return ValidaDataValidade(); });
    SetFieldChangeEvent(fk_tabPreco, [this](TBusinessFieldInfo*) { TabPrecoChange(); });
}

TPedidoSaida::~TPedidoSaida() = default;

void TPedidoSaida::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    // The base tables come first. The PedidoSaida row is keyed and mastered by PK_PedidoNota and
    // does not generate its own key; it shares the key of the aggregate table Pedido.
    TPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoSaida"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Pedido");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    // The fields are listed entry by entry in TColumnPedidoSaida order, which continues after
    // pedidoUltimaColuna; a new field needs its enum entry at the same position.
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_tabPreco"), QStringLiteral("dataValidade"),
               QStringLiteral("fk_PedidoSaidaStatus"), QStringLiteral("fk_endEntrega"),
               QStringLiteral("fk_contatoCliFor"), QStringLiteral("caracEspecie"), QStringLiteral("caracMarca"),
               QStringLiteral("caracVolumes"), QStringLiteral("caracPlaca"), QStringLiteral("caracNumero"),
               QStringLiteral("MargemBruta"), QStringLiteral("MargemLiquida"), QStringLiteral("StatusCustom"),
               QStringLiteral("Fk_HistoricoItem"), QStringLiteral("Fk_PedidoSaidaOrigem"),
               QStringLiteral("Fk_MotivoCancelamento")});
}

TItemPedidoSaida* TPedidoSaida::GetItems() const
{
    // Null when the items object is not a TItemPedidoSaida.
    return qobject_cast<TItemPedidoSaida*>(TPedidoNota::GetItems());
}

TTabelaPreco* TPedidoSaida::GetTabelaPreco()
{
    // The pointer from the last call is passed with the current fk_tabPreco and the result is
    // kept; QPointer turns null if that object is destroyed.
    m_tabelaPreco = GetRelatedObject<TTabelaPreco>(this, m_tabelaPreco.data(), FieldOf(fk_tabPreco)->Value());
    return m_tabelaPreco.data();
}

TCliForEndereco* TPedidoSaida::GetEndEntrega()
{
    // Same caching as the price table, keyed by the current fk_endEntrega.
    m_endEntrega = GetRelatedObject<TCliForEndereco>(this, m_endEntrega.data(), FieldOf(fk_endEntrega)->Value());
    return m_endEntrega.data();
}

// --- client and price table

void TPedidoSaida::CliForChange()
{
    // The base client handling runs first. With no client loaded, nothing more happens and the
    // fields below keep their values.
    TPedido::CliForChange();
    TCliForGeneric* cliFor = GetCliFor();
    if (!cliFor || cliFor->IsEmpty())
        return;
    // The payment condition always follows the client, even a 0. The price table changes only when
    // the client has one; otherwise the current table stays.
    SetFieldAsInteger(fk_condPagto, cliFor->GetFieldAsInteger(TCliForGeneric::fk_condPagto));
    if (cliFor->GetFieldAsInteger(TCliForGeneric::fk_tabPreco) != 0)
        SetFieldAsInteger(fk_tabPreco, cliFor->GetFieldAsInteger(TCliForGeneric::fk_tabPreco));

    TCliForEndereco* enderecos = cliFor->GetEnderecos();
    // LocateEntrega moves the address list onto the delivery address, and the key is read at that
    // position. When none is found, fk_endEntrega is left unchanged.
    if (enderecos && enderecos->Active() && enderecos->LocateEntrega())
        SetFieldAsInteger(fk_endEntrega, enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor));

    // Only an unset split (empty, non-numeric or 0) is filled: from the client, or with 1 when the
    // client's split is unset too.
    if (pedidosaida::CodigoTexto(GetFieldAsString(DesdobramentoIPI)) == 0) {
        const int codigo = pedidosaida::CodigoTexto(cliFor->GetFieldAsString(TCliForGeneric::desdobramentoIpi));
        SetFieldAsString(DesdobramentoIPI, QString::number(codigo == 0 ? 1 : codigo));
    }

    // The last default contact in list order wins.
    TCliForContato* contatos = cliFor->GetContatos();
    if (contatos && contatos->Active()) {
        // The loop moves the contact list's cursor, so the bookmark restores its position on both
        // the normal and the exception path.
        contatos->PushBookmark();
        try {
            for (contatos->First(); !contatos->Eof(); contatos->Next())
                if (contatos->GetFieldAsString(TCliForContato::padrao).trimmed() == QLatin1String("1"))
                    SetFieldAsInteger(fk_contatoCliFor, contatos->GetFieldAsInteger(TCliForContato::pk_contatoCliFor));
        } catch (...) {
            contatos->PopBookmark();
            throw;
        }
        contatos->PopBookmark();
    }

    // Read after fk_endEntrega is set above, so the carriers come from the new delivery address;
    // with no address, both are cleared.
    TCliForEndereco* entrega = GetEndEntrega();
    if (entrega && !entrega->IsEmpty()) {
        SetFieldAsInteger(fk_transp, entrega->GetFieldAsInteger(TCliForEndereco::fk_transp));
        SetFieldAsInteger(fk_transpRedesp, entrega->GetFieldAsInteger(TCliForEndereco::fk_transpRedesp));
    } else {
        SetFieldAsInteger(fk_transp, 0);
        SetFieldAsInteger(fk_transpRedesp, 0);
    }
    // An empty main carrier falls back to the session preference; the redispatch carrier has no
    // fallback.
    if (GetFieldAsInteger(fk_transp) == 0)
        SetFieldAsInteger(fk_transp, pedidosaida::PreferenciasSessao()->GetFieldAsInteger(TPrefComercial::fk_Transp));
}

void TPedidoSaida::EmpresaChange()
{
    // Reruns the client defaults after the inherited company change.
    TPedido::EmpresaChange();
    CliForChange();
}

void TPedidoSaida::TabPrecoChange()
{
    TTabelaPreco* tabela = GetTabelaPreco();
    // With no table, or an empty one, fk_indice is cleared.
    const QString indice =
        tabela && !tabela->IsEmpty() ? tabela->GetFieldAsString(TTabelaPreco::fk_allIndice) : QString();
    SetFieldAsString(fk_indice, indice);
}

bool TPedidoSaida::ValidaDataValidade()
{
    // Skipped with validation off, past status 1, or with no date. Only an open order's date must
    // be today or later, by the connection's date: today passes, while yesterday adds the message
    // and fails.
    if (ValidationDisabled() || Status() > stAberto || IsFieldNull(dataValidade))
        return true;
    if (GetDefaultConnection()->DATE() <= GetFieldAsDateTime(dataValidade).date())
        return true;
    AddValidationMessage(dataValidade, QStringLiteral("-Data de Validade deve ser igual ou superior a data de hoje! "));
    return false;
}

// --- status operations

int TPedidoSaida::Status()
{
    return GetFieldAsInteger(fk_PedidoSaidaStatus);
}

void TPedidoSaida::GravaStatus(int status)
{
    // Validation is turned back on on both paths, so a failed write does not leave it off.
    DisableValidation();
    try {
        SetFieldAsInteger(fk_PedidoSaidaStatus, status);
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TPedidoSaida::AguardarLiberacao()
{
    // Allowed only from status 1.
    if (Status() != stAberto)
        throw EKxError(QStringLiteral("-O status do pedido não permite que ele passe a aguardar liberação!"));
    GravaStatus(stAguardandoLiberacao);
}

void TPedidoSaida::AguardarLiberacaoOrcamento()
{
    if (Status() != stAberto)
        throw EKxError(QStringLiteral("-O status do orçamento não permite que ele passe a aguardar liberação!"));
    GravaStatus(stAguardandoLiberacao);
}

void TPedidoSaida::Liberar()
{
    const int status = Status();
    // Allowed only from status 1 or 2.
    if (status != stAberto && status != stAguardandoLiberacao)
        throw EKxError(QStringLiteral("-O status do pedido não permite que ele seja liberado!"));
    TEmpresa* empresa = GetEmpresa();
    // The credit check runs before GravaLiberacao touches the status, against totalGeral for the
    // company and client of the document.
    if (empresa && !empresa->IsEmpty() &&
        empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito)) {
        TLimiteCreditoServico* credito = LimiteCreditoServico();
        // Releasing unchecked would hide an exceeded limit.
        if (!credito)
            throw EKxError(QStringLiteral("-O limite de crédito do cliente não pode ser verificado: o módulo de "
                                          "contas a receber não foi carregado."));
        credito->VerificaLimiteCredito(GetFieldAsInteger(fk_empresa), GetFieldAsLargeInt(fk_clifor),
                                       GetFieldAsDecimal(totalGeral));
    }
    GravaLiberacao(status);
}

void TPedidoSaida::LiberarOrcamento()
{
    const int status = Status();
    if (status != stAberto && status != stAguardandoLiberacao)
        throw EKxError(QStringLiteral("-O status do orçamento não permite que ele seja liberado!"));
    GravaLiberacao(status);
}

void TPedidoSaida::GravaLiberacao(int anterior)
{
    // Status 3 is set before the post, so the posted row carries it.
    GravaStatus(stLiberado);
    try {
        Post();
    } catch (...) {
        // A release that could not be posted leaves the order as it was shown.
        GravaStatus(anterior);
        throw;
    }
}

void TPedidoSaida::Finalizar()
{
    const int status = Status();
    // Statuses 3 and 5 always pass, and 1 passes only under the FinalizarPedidoAberto preference.
    // Status 2, 4 and all the others are refused.
    bool permitido = status == stLiberado || status == stFaturadoParcial;
    if (status == stAberto) {
        TEmpresa* empresa = GetEmpresa();
        permitido = empresa && !empresa->IsEmpty() &&
                    empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::FinalizarPedidoAberto);
    }
    if (!permitido)
        throw EKxError(QStringLiteral("-O status do pedido não permite finalização!"));
    GravaStatus(stLiquidado);
    // A pending renumber request is dropped, so the finished order keeps its number at its next
    // post.
    Renumerar = false;
}

void TPedidoSaida::Cancelar(const QString& texto, int motivo)
{
    // Statuses 1 to 3 only.
    if (Status() < stAberto || Status() > stLiberado)
        throw EKxError(QStringLiteral("-O status do pedido não permite cancelamento!"));
    // The status, then the text and the reason, each written with validation off. The record stays
    // in edit state for the caller to post.
    GravaStatus(stCancelado);
    DisableValidation();
    try {
        SetFieldAsString(motivoCancelamento, texto);
        SetFieldAsInteger(Fk_MotivoCancelamento, motivo);
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TPedidoSaida::CancelarOrcamento(const QString& texto, int motivo)
{
    if (Status() < stAberto || Status() > stLiberado)
        throw EKxError(QStringLiteral("-O status do orçamento não permite cancelamento!"));
    // Same sequence as Cancelar, with the quotation's message.
    GravaStatus(stCancelado);
    DisableValidation();
    try {
        SetFieldAsString(motivoCancelamento, texto);
        SetFieldAsInteger(Fk_MotivoCancelamento, motivo);
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TPedidoSaida::CancelarVinculado(const QString& texto)
{
    // A billed document keeps its notes alive: cancelling it would leave them orphaned.
    const int status = Status();
    // Refused when the document is billed, or when the DAO finds notes made from this key.
    if (status == stFaturadoTotal || status == stFaturadoParcial ||
        TPedidoSaidaDAO::PossuiNotasGeradas(GetFieldAsLargeInt(pk_pedidoNota)))
        throw EKxError(QStringLiteral("-O status do pedido não permite cancelamento!"));
    // Validation goes off before Edit so that the before-edit check, which returns at once with
    // validation off, does not refuse a document that is no longer open.
    DisableValidation();
    try {
        Edit();
        SetFieldAsInteger(fk_PedidoSaidaStatus, stCancelado);
        SetFieldAsString(motivoCancelamento, texto);
        Post();
        // ApplyUpdates(0) writes the change at once instead of leaving it to the caller.
        ApplyUpdates(0);
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

// --- events

void TPedidoSaida::VerificaAlteracao()
{
    // Status operations turn validation off, and that is what lets them edit past the checks
    // below.
    if (ValidationDisabled())
        return;
    if (Status() != stAberto)
        throw EKxError(QStringLiteral("-Não é permitido alteração com o status atual!"));
    const qint64 chave = GetFieldAsLargeInt(pk_pedidoNota);
    TCheckAutorizacao autorizacao;
    // Refused once the release is authorised, and also while authorisation is only requested; both
    // checks use the same key, document kind and activity.
    if (autorizacao.Autorizado(chave, pedidosaida::kTipoDocLiberacao, pedidosaida::kAtividadeLiberacao, 0))
        throw EKxError(QStringLiteral("-O pedido foi autorizado para Liberação. Não pode ser alterado!"));
    if (autorizacao.Solicitado(chave, pedidosaida::kTipoDocLiberacao, pedidosaida::kAtividadeLiberacao, TKxDecimal()))
        throw EKxError(QStringLiteral("-O status \"Aguardando autorização para Liberação\", não pode ser alterado!"));
}

void TPedidoSaida::AposInsercao()
{
    // A new document starts at status 1. The price table comes from the preference only when it
    // has one.
    SetFieldAsInteger(fk_PedidoSaidaStatus, stAberto);
    TPrefComercial* preferencias = pedidosaida::PreferenciasSessao();
    const int tabela = preferencias->GetFieldAsInteger(TPrefComercial::Fk_TabPreco);
    if (tabela != 0)
        SetFieldAsInteger(fk_tabPreco, tabela);
    // Validity is today plus the preference's days, at midnight: 10 days from the 1st gives the
    // 11th, and 0 days gives today.
    const int dias = preferencias->GetFieldAsInteger(TPrefComercial::QtdDiasValidadePedVenda);
    SetFieldAsDateTime(dataValidade, QDateTime(GetDefaultConnection()->DATE().addDays(dias), QTime()));
    // Called directly, so that fk_indice follows whatever table the field now holds.
    TabPrecoChange();
    // Ten '#' contain the five-mark placeholder, so the first post generates the number; kind "2"
    // makes the document an order.
    SetFieldAsString(numero, QStringLiteral("##########"));
    SetFieldAsString(tipoDocumento, QStringLiteral("2"));
}

QString TPedidoSaida::NumeroGerado(const QString& base)
{
    const int empresa = GetFieldAsInteger(fk_empresa);
    // The base stays in front: base "PV" gives "PV" followed by the next number of the chosen
    // sequence.
    if (pedidosaida::EhOrcamento(GetFieldAsString(tipoDocumento)))
        return base + TPedidoSaidaDAO::ProximoNumeroOrcamento(empresa);
    return base + TPedidoSaidaDAO::ProximoNumeroPedido(empresa);
}

void TPedidoSaida::AntesGravar()
{
    // Automatic messages are regenerated only when the sales services are available. The current
    // message record is then posted, entering edit first when needed, so it is not left in edit
    // state.
    if (TPedidoSaidaServicos* servicos = PedidoSaidaServicos()) {
        servicos->GeraMensagensAutomaticas(*this, false);
        TPedidoNotaMensagem* mensagens = GetMensagens();
        if (mensagens->Active() && !mensagens->IsEmpty()) {
            if (!mensagens->IsEditing())
                mensagens->Edit();
            mensagens->Post();
        }
    }

    // Renumbering keeps what was typed in front of the number and asks for a
    // fresh one in place of its digits ("SP000123" becomes "SP" and the next
    // number), as a new order with a typed prefix gets.
    if (Renumerar) {
        Renumerar = false;
        const QString atual = GetFieldAsString(numero);
        if (!atual.contains(pedidosaida::kMarcaNumero))
            SetFieldAsString(numero, pedidosaida::PrefixoNumero(atual) + QStringLiteral("##########"));
    }

    // A number needs generating on insert, or whenever it still holds any '#'.
    const bool inserindo = GetInternalDataSet()->State() == dsInsert;
    GerarNumero = inserindo || GetFieldAsString(numero).contains(QLatin1Char('#'));
    bool gerado = false;
    // Only the five-mark placeholder is replaced: "PV#####" becomes "PV" plus the next number. A
    // lone '#', as in "PV#12", is no placeholder, and it is refused just below.
    if (GerarNumero && GetFieldAsString(numero).contains(pedidosaida::kMarcaNumero)) {
        const QString base = GetFieldAsString(numero).remove(QLatin1Char('#')).trimmed();
        SetFieldAsString(numero, NumeroGerado(base));
        GerarNumero = false;
        gerado = true;
    }
    // A typed number goes on through every check below and the inherited
    // handling; only a generated one is replaced when another order holds it.
    if (GetFieldAsString(numero).contains(QLatin1Char('#')))
        throw EKxError(QStringLiteral("-Número de pedido inválido! ") + GetFieldAsString(numero));
    if (gerado) {
        if (TPedidoSaidaServicos* servicos = PedidoSaidaServicos()) {
            // The fresh number is checked too: orders typed by hand may hold
            // several numbers ahead of the generator.
            const int empresa = GetFieldAsInteger(fk_empresa);
            // Each taken number is replaced by a fresh one. After 100 replacements the next taken
            // number is refused, so at most 101 numbers are tried.
            for (int tentativa = 0; !servicos->NumeroPedidoDisponivel(GetFieldAsString(numero), empresa); ++tentativa) {
                if (tentativa == pedidosaida::kTentativasNumero)
                    throw EKxError(QStringLiteral("-Número de pedido inválido! ") + GetFieldAsString(numero));
                SetFieldAsString(numero, NumeroGerado(QString()));
            }
        }
    }

    // Unless volumes were typed (flag "1"), caracVolumes is the rounded product quantity of the
    // items, or 0 when the items are not open.
    if (GetFieldAsString(informouVolumeManualmente).trimmed() != QLatin1String("1")) {
        TItemPedidoSaida* items = GetItems();
        const TKxDecimal volumes = items && items->Active() ? items->GetQuantidadeProdutos() : TKxDecimal();
        SetFieldDecimal(caracVolumes, RoundValue(volumes));
    }
}

void TPedidoSaida::GravaOportunidade()
{
    // Nothing to link when no source opportunity is set (0 or negative).
    if (OportunidadeOrigem <= 0)
        return;
    TOportunidadeLink link;
    // A fresh link record holding the opportunity, this document's key and its kind, written at
    // once.
    link.LoadNew();
    link.Append();
    link.SetFieldAsInteger(TOportunidadeLink::fk_Oportunidade, OportunidadeOrigem);
    link.SetFieldAsInteger(TOportunidadeLink::Fk_Doc, GetFieldAsLargeInt(pk_pedidoNota));
    link.SetFieldAsString(TOportunidadeLink::TipoDoc, GetFieldAsString(tipoDocumento));
    link.Post();
    link.ApplyUpdates(0);
    // Linked once: a later save of the same order must not link it again,
    // but a rolled-back save links it on the retry.
    GetDefaultConnection()->OnCommit(this, [this] { OportunidadeOrigem = 0; });
}

void TPedidoSaida::DoEvent(quint8 code)
{
    // This class's handlers run before the inherited event. So the number and volumes are set
    // before TPedido sees the post, and a refused edit also stops the inherited before-edit.
    switch (code) {
    case beBeforeEdit:
        VerificaAlteracao();
        break;
    case beAfterInsert:
        AposInsercao();
        break;
    case beBeforePost:
        AntesGravar();
        break;
    case beAfterApply:
        GravaOportunidade();
        break;
    default:
        break;
    }
    TPedido::DoEvent(code);
}
