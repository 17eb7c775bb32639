#include "contrato.h"

#include "contratoequipamento.h"
#include "contratoitem.h"
#include "contratologstatushandle.h"
#include "contratomanutencaodao.h"
#include "contratovendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessguards.h"
#include "cliforgeneric.h"
#include "erpinfo.h"
#include "indice.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

const QString TContrato::MsgNumeroRepetido = QStringLiteral("Número de contrato já existe para este cliente !");
const QString TContrato::MsgIndiceSemValorMensal = QStringLiteral("-Índice deve ter valor mensal !");
const QString TContrato::MsgNaoAlteraCancelado = QStringLiteral("-Não é permitido alterar o contrato com este status");

TContrato::TContrato(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {fk_clifor, fk_empresa, fk_indice, fk_ContratoStatus, fk_contratoTipo, cobrancaPelaMatriz,
                       agruparGrupoProd, numeroContrato})
        SetRequired(coluna);
    SetFieldValidateEvent(fk_indice, [this](TBusinessFieldInfo*) { return ValidaIndice(); });
    SetUniqueFields({fk_clifor, numeroContrato}, MsgNumeroRepetido);
    AddChild<TContratoItem>(QStringLiteral("Items"));
    AddChild<TContratoVendedor>(QStringLiteral("Vendedor"));
    AddChild<TContratoEquipamento>(QStringLiteral("Equipamentos"));
}

TContrato::~TContrato() = default;

void TContrato::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Contrato"));
    info->KeyField = QStringLiteral("pk_contrato");
    AddFields({QStringLiteral("pk_contrato"),          QStringLiteral("fk_clifor"),
               QStringLiteral("fk_empresa"),           QStringLiteral("dataCadastro"),
               QStringLiteral("horaCadastro"),         QStringLiteral("fk_indice"),
               QStringLiteral("dataInicioValidade"),   QStringLiteral("dataFinalValidade"),
               QStringLiteral("obscontrato"),          QStringLiteral("dataAssinaturaContrato"),
               QStringLiteral("fk_ContratoStatus"),    QStringLiteral("fk_contratoTipo"),
               QStringLiteral("cobrancaPelaMatriz"),   QStringLiteral("agruparGrupoProd"),
               QStringLiteral("cep"),                  QStringLiteral("endereco"),
               QStringLiteral("numero"),               QStringLiteral("complemento"),
               QStringLiteral("pontoReferencia"),      QStringLiteral("bairro"),
               QStringLiteral("fk_municipio"),         QStringLiteral("fk_uf"),
               QStringLiteral("numeroContrato"),       QStringLiteral("seuPedido"),
               QStringLiteral("gerarNotaSeparada"),    QStringLiteral("MargemBruta"),
               QStringLiteral("MargemLiquida"),        QStringLiteral("StatusCustom"),
               QStringLiteral("motivoCancelamento"),   QStringLiteral("Fk_HistoricoItem"),
               QStringLiteral("Fk_MotivoCancelamento"), QStringLiteral("Fk_ApropFinan"),
               QStringLiteral("Fk_ContratoVinculado"), QStringLiteral("Fk_QuadroHorario"),
               QStringLiteral("GeraNotaContrato"),     QStringLiteral("Fk_MotivoBloqueio"),
               QStringLiteral("DataCancelamento"),     QStringLiteral("DataBloqueio"),
               QStringLiteral("Fk_ClienteEmUso"),      QStringLiteral("ContratoNaoExpira"),
               QStringLiteral("DataEnvio")});
}

TContratoItem* TContrato::GetItems() const
{
    return FindChild<TContratoItem>(QStringLiteral("Items"));
}

TContratoVendedor* TContrato::GetVendedor() const
{
    return FindChild<TContratoVendedor>(QStringLiteral("Vendedor"));
}

TContratoEquipamento* TContrato::GetEquipamentos() const
{
    return FindChild<TContratoEquipamento>(QStringLiteral("Equipamentos"));
}

TCliForGeneric* TContrato::GetCliFor()
{
    m_cliFor = GetRelatedObject<TCliForGeneric>(this, m_cliFor, FieldOf(fk_clifor)->Value());
    return m_cliFor;
}

TIndice* TContrato::GetIndice()
{
    m_indice = GetRelatedObject<TIndice>(this, m_indice, FieldOf(fk_indice)->Value());
    return m_indice;
}

bool TContrato::ValidaIndice()
{
    TIndice* indice = GetIndice();
    if (indice && !indice->IsEmpty() && indice->GetFieldAsBoolean(TIndice::vlrmensal))
        return true;
    AddValidationMessage(fk_indice, MsgIndiceSemValorMensal);
    return false;
}

int TContrato::Status()
{
    return GetFieldAsInteger(fk_ContratoStatus);
}

void TContrato::MudaStatus(int novo)
{
    TBusinessSemValidacao semValidacao(this);
    SetFieldAsInteger(fk_ContratoStatus, novo);
}

void TContrato::Liberar()
{
    if (Status() != StatusAberto && Status() != StatusAguardandoLiberacao)
        throw EKxError(QStringLiteral("-O status do contrato não permite liberação!"));
    MudaStatus(StatusLiberado);
}

void TContrato::AguardarLiberacao()
{
    if (Status() != StatusAberto)
        throw EKxError(QStringLiteral("-O status do contrato não permite que ele passe a aguardar liberação!"));
    MudaStatus(StatusAguardandoLiberacao);
}

void TContrato::AprovarCobranca()
{
    if (Status() != StatusLiberado)
        throw EKxError(QStringLiteral("-O status do contrato não permite aprová-lo para cobrança!"));
    MudaStatus(StatusAprovadoCobranca);
}

void TContrato::Finalizar()
{
    if (Status() != StatusLiberado)
        throw EKxError(QStringLiteral("-O status do contrato não permite finalizar!"));
    if (Pergunta(QStringLiteral("Confirma a finalização deste contrato ?")) != IDYES)
        return;
    MudaStatus(StatusFinalizado);
}

void TContrato::Bloquear(int motivo)
{
    if (Status() != StatusAprovadoCobranca)
        throw EKxError(QStringLiteral("-O status do contrato não permite suspensão!"));
    if (Pergunta(QStringLiteral("Confirma o bloqueio deste contrato ?")) != IDYES)
        return;
    TBusinessSemValidacao semValidacao(this);
    SetFieldAsInteger(fk_ContratoStatus, StatusSuspenso);
    if (motivo != 0)
        SetFieldAsInteger(Fk_MotivoBloqueio, motivo);
    else
        SetFieldNull(Fk_MotivoBloqueio);
    SetFieldAsDateTime(DataBloqueio, QDateTime(GetDefaultConnection()->DATE(), QTime()));
}

void TContrato::Desbloquear()
{
    if (Status() != StatusSuspenso)
        throw EKxError(QStringLiteral("-O status do contrato não permite desbloqueio!"));
    if (Pergunta(QStringLiteral("Confirma o desbloqueio deste contrato ?")) != IDYES)
        return;
    TBusinessSemValidacao semValidacao(this);
    SetFieldAsInteger(fk_ContratoStatus, StatusAprovadoCobranca);
    SetFieldNull(Fk_MotivoBloqueio);
    SetFieldNull(DataBloqueio);
}

void TContrato::Cancelar(const QString& texto, int motivo)
{
    if (Status() != StatusFinalizado && Status() != StatusAprovadoCobranca)
        throw EKxError(QStringLiteral("-O status do contrato não permite cancelar!"));
    TBusinessSemValidacao semValidacao(this);
    SetFieldAsInteger(fk_ContratoStatus, StatusCancelado);
    SetFieldAsString(motivoCancelamento, texto);
    if (motivo != 0)
        SetFieldAsInteger(Fk_MotivoCancelamento, motivo);
    else
        SetFieldNull(Fk_MotivoCancelamento);
    SetFieldAsDateTime(DataCancelamento, QDateTime(GetDefaultConnection()->DATE(), QTime()));
}

void TContrato::DoEvent(quint8 code)
{
    // A cancelled contract is refused before the base even starts the edit.
    if (code == beBeforeEdit && Status() == StatusCancelado)
        throw EKxError(MsgNaoAlteraCancelado);
    TBusiness::DoEvent(code);
    AoMudarEstado(code);
}

void TContrato::AoMudarEstado(quint8 code)
{
    switch (code) {
    case beAfterEdit:
        m_statusAnterior = Status();
        break;
    case beAfterInsert: {
        TKxConnection* conexao = GetDefaultConnection();
        const QDateTime agora = conexao->DATETIME();
        TBusinessSemValidacao semValidacao(this);
        SetFieldAsInteger(fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
        SetFieldAsDateTime(dataCadastro, QDateTime(agora.date(), QTime()));
        SetFieldAsDateTime(dataInicioValidade, QDateTime(agora.date(), QTime()));
        SetFieldAsString(horaCadastro, agora.time().toString(QStringLiteral("hh:mm:ss")));
        SetFieldAsInteger(fk_ContratoStatus, StatusAberto);
        SetFieldAsBoolean(cobrancaPelaMatriz, false);
        SetFieldAsBoolean(agruparGrupoProd, false);
        m_statusAnterior = 0;
        break;
    }
    case beBeforePost:
        if (GetFieldAsString(seuPedido).trimmed().isEmpty())
            SetFieldAsString(seuPedido, TContratoManutencaoDAO::ProximoNumero(GetFieldAsInteger(fk_empresa)));
        break;
    case beBeforeApply:
        if (m_statusAnterior != 0 && m_statusAnterior != Status()) {
            TContratoLogStatusHandle::GravaLog(this, m_statusAnterior);
            // Logged once: a second save of the same edit has nothing new.
            m_statusAnterior = Status();
        }
        break;
    default:
        break;
    }
}
