/*
 * The incoming note: TNota plus the NotaEntrada table (status, entry date, own issue, XML import),
 * TItemNotaEntrada items and the freight-document links child. Changing the number pads it and
 * changing the supplier fills blank payment terms, IPI split and carrier. Before an edit the
 * note's status or NF-e answer is checked; after an insert the defaults are set; before a post the
 * number must not repeat for the supplier and series, and the optional static Hooks shared by
 * every instance run. Each event then goes on to TNota::DoEvent.
 */
#include "notaentrada.h"

#include "conhecimentotransportenotalink.h"
#include "itemnotaentrada.h"
#include "notaentradadao.h"
#include "notanfe.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "kxexception.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"

namespace notaentrada {

// The number a new note starts with; ValidaNumero refuses it unless the note is of own issue or
// validation is off.
const QString kNumeroNovo = QStringLiteral("######");

// A code held as text read as an integer: blank or not numeric counts as 0.
int CodigoTexto(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

} // namespace notaentrada

TNotaEntrada::THooks TNotaEntrada::Hooks;

TNotaEntrada::TNotaEntrada(QObject* owner)
    : TNota(owner, [](QObject* itemOwner) { return new TItemNotaEntrada(itemOwner); })
{
    SetRequired(DataEntrada);
    SetRequired(dataEmissao);
    SetFieldChangeEvent(numero, [this](TBusinessFieldInfo*) { NumeroChange(); });
    SetFieldChangeEvent(fk_clifor, [this](TBusinessFieldInfo*) { CliForChange(); });
    AddChild<TConhecimentoTransporteNotaLink>(QStringLiteral("ConhecimentoTransp"));
}

TNotaEntrada::~TNotaEntrada() = default;

void TNotaEntrada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NotaEntrada"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("Nota");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    // Same column order as the class's own positions; the key and GenerateKey follow the note
    // table's.
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("fk_NotaEntradaStatus"), QStringLiteral("DataEntrada"),
               QStringLiteral("emissaoPropria"), QStringLiteral("ImportXml")});
}

TItemNotaEntrada* TNotaEntrada::GetItems() const
{
    return qobject_cast<TItemNotaEntrada*>(TPedidoNota::GetItems());
}

TConhecimentoTransporteNotaLink* TNotaEntrada::GetConhecimentoTransp() const
{
    return FindChild<TConhecimentoTransporteNotaLink>(QStringLiteral("ConhecimentoTransp"));
}

void TNotaEntrada::CliForChange()
{
    TNota::CliForChange();
    TCliForGeneric* fornecedor = GetCliFor();
    if (!fornecedor || fornecedor->IsEmpty())
        return;
    // Only filled when empty, so terms the user already chose are kept.
    if (GetFieldAsInteger(fk_condPagto) == 0)
        SetFieldAsInteger(fk_condPagto, fornecedor->GetFieldAsInteger(TCliForGeneric::fk_condPagto));
    // Blank, "0" or non-numeric codes are replaced by the supplier's.
    if (notaentrada::CodigoTexto(GetFieldAsString(DesdobramentoIPI)) == 0)
        SetFieldAsString(DesdobramentoIPI, fornecedor->GetFieldAsString(TCliForGeneric::desdobramentoIpi));
    int transportadora = 0;
    TCliForEndereco* enderecos = fornecedor->GetEnderecos();
    if (enderecos && enderecos->Active() && !enderecos->IsEmpty()) {
        // The bookmark is restored on both the normal and the exception path, so looking up the
        // commercial address leaves the supplier's address cursor where it was.
        enderecos->PushBookmark();
        try {
            if (enderecos->LocateComercial())
                transportadora = enderecos->GetFieldAsInteger(TCliForEndereco::fk_transp);
        } catch (...) {
            enderecos->PopBookmark();
            throw;
        }
        enderecos->PopBookmark();
    }
    // Without a carrier on the commercial address, the company's preferred carrier is used.
    if (transportadora == 0)
        transportadora =
            RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsInteger(TPrefComercial::fk_Transp);
    if (transportadora > 0)
        SetFieldAsInteger(fk_transpNota, transportadora);
    else if (!IsFieldNull(fk_transpNota))
        SetFieldNull(fk_transpNota);
}

void TNotaEntrada::NumeroChange()
{
    if (ValidationDisabled())
        return;
    bool ok = false;
    const qlonglong valor = GetFieldAsString(numero).trimmed().toLongLong(&ok);
    // " 123" becomes "000123"; "abc", "0" or "-5" become "000000"; a longer number such as
    // "1234567" is kept whole, since rightJustified does not cut.
    SetNumero(QString::number(ok && valor > 0 ? valor : 0).rightJustified(6, QLatin1Char('0')));
}

bool TNotaEntrada::ValidaNumero()
{
    // Own issue is numbered by the company; the system's own status and
    // number changes (validation off) save a note typed without a number.
    if (GetFieldAsBoolean(emissaoPropria) || ValidationDisabled())
        return true;
    const QString texto = GetFieldAsString(numero).trimmed();
    if (texto == notaentrada::kNumeroNovo) {
        AddValidationMessage(numero, QStringLiteral("-Número da Nota não foi Informado !"));
        return false;
    }
    // The lookup gets the supplier, the trimmed number, the series and the note's own key.
    if (!TNotaEntradaDAO::NumeroUnico(GetFieldAsInteger(fk_clifor), texto, GetFieldAsString(fk_serieNota), PKValue())) {
        AddValidationMessage(numero, QStringLiteral("-Número da Nota já existente para esse Fornecedor.!"));
        return false;
    }
    return true;
}

bool TNotaEntrada::EdicaoPermitida()
{
    if (ValidationDisabled() || IsEmpty())
        return true;
    // Series of model "55": editing is refused only when a receipt number is stored and the return
    // text does not contain "REJEI" in any case; with no NF-e record the note stays editable.
    if (ModeloSerie() == QLatin1String("55")) {
        const std::optional<TNotaNfe> nfe = TNotaNfe::Consulta(PKValue());
        return !(nfe && !nfe->NumeroRecibo.trimmed().isEmpty() &&
                 !nfe->TextoRetorno.toUpper().contains(QLatin1String("REJEI")));
    }
    const int status = GetFieldAsInteger(fk_NotaEntradaStatus);
    // Other models: only statuses 1 and 2 allow editing.
    return status == 1 || status == 2;
}

void TNotaEntrada::DoEvent(quint8 code)
{
    switch (code) {
    case beBeforeEdit:
        if (!EdicaoPermitida())
            throw EKxError(MsgStatusNaoPermite);
        break;
    case beAfterInsert:
        // Status 1 keeps the new note editable; the type is set to "3" before TNota::DoEvent runs
        // below, so the base picks the incoming-note series.
        SetFieldAsInteger(fk_NotaEntradaStatus, 1);
        SetFieldAsString(tipoDocumento, QStringLiteral("3"));
        SetNumero(notaentrada::kNumeroNovo);
        SetFieldAsBoolean(emissaoPropria, false);
        break;
    case beBeforePost: {
        // Runs on every post, even with validation off, and also checks the placeholder number.
        if (TNotaEntradaDAO::NumeroRepetido(GetFieldAsInteger(fk_clifor), GetFieldAsString(numero),
                                             GetFieldAsString(fk_serieNota), PKValue()))
            throw EKxError(QStringLiteral("-Número de Nota já existe para fornecedor !"));
        TOperNota* operacao = GetOperNota();
        const auto flag = [operacao](int coluna) {
            return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
        };
        // Without an operation, flag is false: the supplier-product hook runs and the import hook
        // does not; each hook runs only when set.
        if (!flag(TOperNota::devolucao) && Hooks.GravaFornecedorProduto)
            Hooks.GravaFornecedorProduto(this);
        if (flag(TOperNota::NOTAIMPORTACAO) && Hooks.TotalizaImportacao)
            Hooks.TotalizaImportacao(this);
        break;
    }
    default:
        break;
    }
    // The base event always runs after these steps.
    TNota::DoEvent(code);
}
