#include "pedidoentrada.h"

#include "itempedidoentrada.h"
#include "pedidoentradadao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "checkautorizacao.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "businessguards.h"

namespace pedidoentrada {

// Authorisations of a release are asked for this document kind and activity.
constexpr int kTipoDocLiberacao = 37;
const QString kAtividadeLiberacao = QStringLiteral("actPedidoEntrada");

TPrefComercial* PreferenciasSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

int CodigoTexto(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

} // namespace pedidoentrada

TPedidoEntrada::TPedidoEntrada(QObject* owner)
    : TPedido(owner, [](QObject* itemOwner) { return new TItemPedidoEntrada(itemOwner); })
{
    Inicia();
}

TPedidoEntrada::TPedidoEntrada(QObject* owner, const TClasseItem& classeItem)
    : TPedido(owner, classeItem)
{
    Inicia();
}

TPedidoEntrada::~TPedidoEntrada() = default;

void TPedidoEntrada::Inicia()
{
    // Validity and buyer are required of what the user saves; the processes
    // that move an order with validation off (status changes, receipts) also
    // carry orders written before they were asked for.
    SetFieldValidateEvent(dataValidade, [this](TBusinessFieldInfo*) {
        return ValidaObrigatorio(dataValidade) && ValidaDataValidade();
    });
    SetFieldValidateEvent(fk_Comprador, [this](TBusinessFieldInfo*) { return ValidaObrigatorio(fk_Comprador); });
    SetUniqueFields({fk_empresa, numero, tipoDocumento}, QStringLiteral("Número de Pedido já existe na empresa!"));
}

void TPedidoEntrada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoEntrada"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Pedido");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_tabPreco"), QStringLiteral("dataValidade"),
               QStringLiteral("fk_PedidoEntradaStatus"), QStringLiteral("fk_Comprador")});
}

TItemPedidoEntrada* TPedidoEntrada::GetItensEntrada() const
{
    return qobject_cast<TItemPedidoEntrada*>(TPedidoNota::GetItems());
}

int TPedidoEntrada::Status()
{
    return GetFieldAsInteger(fk_PedidoEntradaStatus);
}

// --- status operations

void TPedidoEntrada::GravaStatus(int status)
{
    TBusinessSemValidacao semValidacao(this);
    if (!IsEditing())
        Edit();
    SetFieldAsInteger(fk_PedidoEntradaStatus, status);
}

void TPedidoEntrada::AguardarLiberacao()
{
    if (Status() != stAberto)
        throw EKxError(QStringLiteral("-O status do pedido não permite que ele passe a aguardar liberação!"));
    GravaStatus(stAguardandoLiberacao);
}

void TPedidoEntrada::Liberar()
{
    const int status = Status();
    if (status != stAberto && status != stAguardandoLiberacao)
        throw EKxError(QStringLiteral("-O status do pedido não permite que ele seja liberado!"));
    GravaStatus(stLiberado);
    TBusinessSemValidacao semValidacao(this);
    try {
        Post();
    } catch (...) {
        // A release that could not be posted leaves the order as it was shown.
        SetFieldAsInteger(fk_PedidoEntradaStatus, status);
        throw;
    }
}

void TPedidoEntrada::Finalizar()
{
    // A cancelled order stays cancelled: finishing it would bring it back.
    if (Status() == stCancelado)
        throw EKxError(QStringLiteral("-O status do pedido não permite finalização!"));
    if (Status() == stAberto) {
        TEmpresa* empresa = GetEmpresa();
        const bool permitido = empresa && !empresa->IsEmpty() &&
                               empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::FinalizarPedCompraAberto);
        if (!permitido)
            throw EKxError(QStringLiteral("-O status do pedido não permite finalização!"));
    }
    GravaStatus(stLiquidado);
}

void TPedidoEntrada::Cancelar()
{
    const int status = Status();
    if (status != stAberto && status != stLiberado)
        throw EKxError(QStringLiteral("-O status do pedido não permite cancelamento!"));
    GravaStatus(stCancelado);
}

// --- supplier and validity

void TPedidoEntrada::CliForChange()
{
    TPedido::CliForChange();
    TCliForGeneric* fornecedor = GetCliFor();
    if (fornecedor && !fornecedor->IsEmpty()) {
        if (GetFieldAsInteger(fk_condPagto) == 0)
            SetFieldAsInteger(fk_condPagto, fornecedor->GetFieldAsInteger(TCliForGeneric::fk_condPagto));
        if (pedidoentrada::CodigoTexto(GetFieldAsString(DesdobramentoIPI)) == 0)
            SetFieldAsString(DesdobramentoIPI, fornecedor->GetFieldAsString(TCliForGeneric::desdobramentoIpi));
    }
    TCliForEndereco* endereco = GetEndComercial();
    int transportadora = endereco && !endereco->IsEmpty() ? endereco->GetFieldAsInteger(TCliForEndereco::fk_transp) : 0;
    if (transportadora == 0)
        transportadora = pedidoentrada::PreferenciasSessao()->GetFieldAsInteger(TPrefComercial::fk_Transp);
    SetFieldAsInteger(fk_transp, transportadora);
}

bool TPedidoEntrada::ValidaObrigatorio(int coluna)
{
    if (ValidationDisabled() || !IsBlankOrZero(FieldOf(coluna)))
        return true;
    AddValidationMessage(coluna, QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!"));
    return false;
}

bool TPedidoEntrada::ValidaDataValidade()
{
    if (Status() > stAberto || IsFieldNull(dataValidade))
        return true;
    if (GetDefaultConnection()->DATE() <= GetFieldAsDateTime(dataValidade).date())
        return true;
    AddValidationMessage(dataValidade, QStringLiteral("-Data de Validade deve ser igual ou superior a data de hoje! "));
    return false;
}

// --- events

void TPedidoEntrada::VerificaAlteracao()
{
    if (ValidationDisabled())
        return;
    if (Status() != stAberto)
        throw EKxError(QStringLiteral("-Não é permitido alterar pedido com o status atual!"));
    const qint64 chave = GetFieldAsLargeInt(pk_pedidoNota);
    TCheckAutorizacao autorizacao;
    if (autorizacao.Autorizado(chave, pedidoentrada::kTipoDocLiberacao, pedidoentrada::kAtividadeLiberacao, 0))
        throw EKxError(QStringLiteral("-O pedido foi autorizado para Liberação. Não pode ser alterado!"));
    if (autorizacao.Solicitado(chave, pedidoentrada::kTipoDocLiberacao, pedidoentrada::kAtividadeLiberacao,
                               TKxDecimal()))
        throw EKxError(QStringLiteral("-O pedido está aguardando autorização para Liberação. Não pode ser alterado!"));
}

void TPedidoEntrada::AposInsercao()
{
    SetFieldAsInteger(fk_PedidoEntradaStatus, stAberto);
    TPrefComercial* preferencias = pedidoentrada::PreferenciasSessao();
    const int dias = preferencias->GetFieldAsInteger(TPrefComercial::QtdDiasValidadePedCompra);
    SetFieldAsDateTime(dataValidade, QDateTime(GetDefaultConnection()->DATE().addDays(dias), QTime()));
    SetFieldAsString(fk_indice, preferencias->GetFieldAsString(TPrefComercial::fk_indice));
    SetFieldAsString(numero, QStringLiteral("##########"));
    SetFieldAsString(tipoDocumento, QStringLiteral("1"));
}

void TPedidoEntrada::Numera()
{
    if (Renumerar) {
        Renumerar = false;
        SetFieldAsString(numero, GetFieldAsString(numero) + QLatin1Char('#'));
    }
    const bool inserindo = GetInternalDataSet()->State() == dsInsert;
    if (!inserindo && !GetFieldAsString(numero).contains(QLatin1Char('#')))
        return;
    const QString base = GetFieldAsString(numero).remove(QLatin1Char('#')).trimmed();
    SetFieldAsString(numero, base + TPedidoEntradaDAO::ProximoNumero(GetFieldAsInteger(fk_empresa)));
}

void TPedidoEntrada::DoEvent(quint8 code)
{
    switch (code) {
    case beBeforeEdit:
        VerificaAlteracao();
        break;
    case beAfterInsert:
        AposInsercao();
        break;
    case beBeforePost:
        Numera();
        break;
    default:
        break;
    }
    TPedido::DoEvent(code);
}
