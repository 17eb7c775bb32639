/*
 * Builds the outgoing note on top of TNota, adding the NotaSaida table that shares the note's
 * PK_PedidoNota. When the client changes, it fills the payment condition, price table, delivery
 * address, contact and carriers. Editing is allowed or refused by the note's status and, for model
 * 55, by its electronic-note row. DoEvent sets defaults on insert, recomputes volumes and reposts
 * messages before post, and runs the message hook after post; every event that passes its own
 * checks then goes on to TNota.
 */
#include "notasaida.h"

#include "itemnotasaida.h"
#include "notaendprestservico.h"
#include "notanfe.h"
#include "pedidonotahandle.h"
#include "registrosescopo.h"
#include "relacionadosdocumento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforcontato.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "opernota.h"
#include "pedidonotamensagem.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "tabelapreco.h"

// Both hooks start empty; DoEvent calls GeraMensagens only when it has been set.
TNotaSaida::THooks TNotaSaida::Hooks;

TNotaSaida::TNotaSaida(QObject* owner)
    : TNota(owner, [](QObject* itemOwner) { return new TItemNotaSaida(itemOwner); })
{
    SetRequired(fk_endEntrega);
    SetFieldChangeEvent(fk_clifor, [this](TBusinessFieldInfo*) { CliForChange(); });
    SetFieldChangeEvent(fk_tabPreco, [this](TBusinessFieldInfo*) { TabPrecoChange(); });
    AddChild<TNotaEndPrestServico>(QStringLiteral("NotaEndPrestServico"));
}

TNotaSaida::~TNotaSaida() = default;

void TNotaSaida::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    // TNota's datasets are defined first. The key is not generated because KeyField and
    // MasterField are both PK_PedidoNota, so this row takes the note's own key.
    TNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NotaSaida"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Nota");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_notaSaidaStatus"), QStringLiteral("fk_endEntrega"),
               QStringLiteral("seuPedido"), QStringLiteral("nossoPedido"), QStringLiteral("referencia"),
               QStringLiteral("fk_tabPreco"), QStringLiteral("fk_contatoCliFor"), QStringLiteral("dataSaida"),
               QStringLiteral("dataCancelamento"), QStringLiteral("HoraSaida")});
}

TItemNotaSaida* TNotaSaida::GetItems() const
{
    // qobject_cast yields null if the items are not TItemNotaSaida, so callers must check the
    // result.
    return qobject_cast<TItemNotaSaida*>(TPedidoNota::GetItems());
}

TNotaEndPrestServico* TNotaSaida::GetNotaEndPrestServico() const
{
    return FindChild<TNotaEndPrestServico>(QStringLiteral("NotaEndPrestServico"));
}

TTabelaPreco* TNotaSaida::GetTabPreco()
{
    m_tabPreco = GetRelatedObject<TTabelaPreco>(this, m_tabPreco.data(), FieldOf(fk_tabPreco)->Value());
    return m_tabPreco.data();
}

TCliForEndereco* TNotaSaida::GetEndEntrega()
{
    const QVariant chave = FieldOf(fk_endEntrega)->Value();
    // The run that builds the notes reads each delivery address once (not
    // while a note is saved: its save reads it anew); the note's own object
    // keeps the row it read.
    if (!Gravando() && !KxIsNull(chave) &&
        !(m_endEntrega && m_endEntrega->Active() && MesmaChave(m_endEntrega->PKValue(), chave))) {
        // When the scope holds no such row, this falls through to the note's own cached read
        // below.
        if (TCliForEndereco* doEscopo = TRegistrosEscopo::Objeto<TCliForEndereco>(chave))
            return doEscopo;
    }
    m_endEntrega = GetRelatedObject<TCliForEndereco>(this, m_endEntrega.data(), chave);
    return m_endEntrega.data();
}

void TNotaSaida::TabPrecoChange()
{
}

void TNotaSaida::CliForChange()
{
    // The base class reacts first; a missing or empty client leaves the rest of the note
    // untouched.
    TNota::CliForChange();
    TCliForGeneric* cliente = GetCliFor();
    if (!cliente || cliente->IsEmpty())
        return;
    // The payment condition always follows the client. The price table changes only when the
    // client has one, so the company default set on insert stays otherwise.
    SetFieldAsInteger(fk_condPagto, cliente->GetFieldAsInteger(TCliForGeneric::fk_condPagto));
    if (cliente->GetFieldAsInteger(TCliForGeneric::fk_tabPreco) != 0)
        SetFieldAsInteger(fk_tabPreco, cliente->GetFieldAsInteger(TCliForGeneric::fk_tabPreco));

    // The carriers of the delivery address: taken from the client's own row
    // of it when the client has a default one, instead of reading that row
    // again.
    bool entregaDoCliente = false;
    int transportadoraEntrega = 0;
    int redespachoEntrega = 0;
    TCliForEndereco* enderecos = cliente->GetEnderecos();
    if (enderecos && enderecos->Active() && !enderecos->IsEmpty()) {
        // The bookmark is restored on both the normal and the exception path, so the client's
        // address cursor ends where it started.
        enderecos->PushBookmark();
        try {
            // The first address marked both delivery and default wins, and the loop stops there.
            for (enderecos->First(); !enderecos->Eof(); enderecos->Next()) {
                if (enderecos->GetFieldAsBoolean(TCliForEndereco::Entrega) &&
                    enderecos->GetFieldAsBoolean(TCliForEndereco::EndDefault)) {
                    SetFieldAsInteger(fk_endEntrega, enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor));
                    entregaDoCliente = true;
                    transportadoraEntrega = enderecos->GetFieldAsInteger(TCliForEndereco::fk_transp);
                    redespachoEntrega = enderecos->GetFieldAsInteger(TCliForEndereco::fk_transpRedesp);
                    break;
                }
            }
        } catch (...) {
            enderecos->PopBookmark();
            throw;
        }
        enderecos->PopBookmark();
    }

    TCliForContato* contatos = cliente->GetContatos();
    if (contatos && contatos->Active() && !contatos->IsEmpty()) {
        contatos->PushBookmark();
        try {
            // With no break, the last contact flagged padrao is the one kept.
            for (contatos->First(); !contatos->Eof(); contatos->Next()) {
                if (contatos->GetFieldAsBoolean(TCliForContato::padrao))
                    SetFieldAsInteger(fk_contatoCliFor, contatos->GetFieldAsInteger(TCliForContato::pk_contatoCliFor));
            }
        } catch (...) {
            contatos->PopBookmark();
            throw;
        }
        contatos->PopBookmark();
    }

    // Without a default delivery address on the client, the carriers come from whatever address
    // fk_endEntrega already points to.
    if (!entregaDoCliente) {
        TCliForEndereco* entrega = GetEndEntrega();
        if (entrega && !entrega->IsEmpty()) {
            transportadoraEntrega = entrega->GetFieldAsInteger(TCliForEndereco::fk_transp);
            redespachoEntrega = entrega->GetFieldAsInteger(TCliForEndereco::fk_transpRedesp);
        }
    }
    int transportadora = transportadoraEntrega;
    const int redespacho = redespachoEntrega;
    // Only the main carrier falls back to the company preference. For example, address carrier 0
    // and preference 7 give fk_transpNota 7, while a redespacho of 0 nulls fk_transpRedesp.
    if (transportadora == 0) {
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        transportadora = preferencias->GetFieldAsInteger(TPrefComercial::fk_Transp);
    }
    // No carrier is written as none (null), as the row keeps it.
    if (transportadora > 0)
        SetFieldAsInteger(fk_transpNota, transportadora);
    else if (!IsFieldNull(fk_transpNota))
        SetFieldNull(fk_transpNota);
    if (redespacho > 0)
        SetFieldAsInteger(fk_transpRedesp, redespacho);
    else if (!IsFieldNull(fk_transpRedesp))
        SetFieldNull(fk_transpRedesp);
}

bool TNotaSaida::EdicaoPermitida()
{
    // A note with validation disabled, or an empty note, is always editable.
    if (ValidationDisabled() || IsEmpty())
        return true;
    const int status = GetFieldAsInteger(fk_notaSaidaStatus);
    if (ModeloSerie() == QLatin1String("55")) {
        // For model 55, statuses 4 and 10 block editing. Otherwise editing is blocked only when
        // the row has a non-blank receipt number and a return text containing "AUTORI" in any
        // case. With no look-up installed, Consulta gives nothing and the note stays editable.
        if (status == 4 || status == 10)
            return false;
        const std::optional<TNotaNfe> nfe = TNotaNfe::Consulta(PKValue());
        return !(nfe && !nfe->NumeroRecibo.trimmed().isEmpty() &&
                 nfe->TextoRetorno.toUpper().contains(QLatin1String("AUTORI")));
    }
    // Other models are editable only in statuses 1, 3 and 9.
    return status == 1 || status == 3 || status == 9;
}

void TNotaSaida::DoEvent(quint8 code)
{
    switch (code) {
    case beBeforeEdit:
        if (!EdicaoPermitida())
            throw EKxError(MsgStatusNaoPermite);
        break;
    case beAfterInsert: {
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        SetFieldAsInteger(fk_notaSaidaStatus, 1);
        if (!preferencias->IsFieldNull(TPrefComercial::Fk_TabPreco))
            SetFieldAsInteger(fk_tabPreco, preferencias->GetFieldAsInteger(TPrefComercial::Fk_TabPreco));
        // A new note starts in status 1 with a placeholder number. Type "4" is the code the
        // numbering queries count as an own-issue note.
        SetNumero(QStringLiteral("#######"));
        SetFieldAsString(tipoDocumento, QStringLiteral("4"));
        SetFieldAsBoolean(FreteRemetenteSomaFin, false);
        break;
    }
    case beBeforePost: {
        // Unless the user typed the volumes, they become the items' product quantity rounded to 2
        // decimals, for example 12.345 becomes 12.35.
        if (!GetFieldAsBoolean(informouVolumeManualmente)) {
            TItemNotaSaida* items = GetItems();
            if (items && items->Active())
                SetFieldDecimal(caracVolumes, RoundDecimals(items->GetQuantidadeProdutos(), 2));
        }
        TPedidoNotaMensagem* mensagens = GetMensagens();
        // Active, non-empty messages not already being edited go through Edit and Post before the
        // note posts.
        if (mensagens && mensagens->Active() && !mensagens->IsEmpty() && !mensagens->IsEditing()) {
            mensagens->Edit();
            mensagens->Post();
        }
        // Processing notes skip the check on each item; the whole note is checked here instead.
        TOperNota* operacao = GetOperNota();
        if (operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::beneficiamento))
            TPedidoNotaHandle::ValidaProdutosAtivosLocal(this);
        break;
    }
    case beAfterPost:
        // Messages the user typed stay: the run only adds the standard ones missing.
        if (Hooks.GeraMensagens)
            Hooks.GeraMensagens(this, false);
        break;
    default:
        break;
    }
    // Reached only when no check above threw, so the base class never sees a refused edit.
    TNota::DoEvent(code);
}
