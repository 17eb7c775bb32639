#include "cpagbaixalotehandle.h"

#include "baixacpaghandle.h"
#include "checkalcada.h"
#include "fincheque.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"

namespace cpagbaixalote {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(kxsql::Text(valor), &d);
    return d;
}

// The payment approval limit: the kind, the document kind of a write-off and
// the activity a request for it names.
constexpr int kTipoAlcada = 1;
constexpr int kTipoDocAlcada = 20;
const char* const kAtividadeAlcada = "actFinBaixaPag";

} // namespace cpagbaixalote

bool TCPagBaixaLoteHandle::FormaCheque(int tipoDoc)
{
    return tipoDoc == 20 || tipoDoc == 30 || tipoDoc == 35;
}

bool TCPagBaixaLoteHandle::SemDocumento(int tipoDoc)
{
    return FormaCheque(tipoDoc) || tipoDoc == 125 || tipoDoc == 130 || tipoDoc == 132;
}

TFalhaLote TCPagBaixaLoteHandle::ValidaLote(int selecionados, const TLoteBaixaCPag& lote,
                                            const TKxDecimal& valorSelecionado)
{
    using cpagbaixalote::U;
    if (selecionados < 2)
        return {U("É obrigatório selecionar, no mínimo, dois títulos para efetuar Baixa em Lote!"), TCampoLote::Grade};
    if (!lote.DtPagamento.isValid())
        return {U("Obrigatório informar a \"Data de Pagamento\" !"), TCampoLote::DtPagamento};
    if (lote.TipoDoc <= 0)
        return {U("Obrigatório informar a \"Forma de Pagamento\" "), TCampoLote::TipoDoc};
    if (!SemDocumento(lote.TipoDoc)) {
        if (lote.NumDoctoPag.trimmed().isEmpty())
            return {U("Obrigatório informar o \"Número Documento.\""), TCampoLote::NumDocto};
        if (!lote.DtEmissaoDocto.isValid())
            return {U("Obrigatório informar a \"Data de Emissão\" do Documento!"), TCampoLote::DtEmissao};
    }
    if (RoundValue(lote.ValorLote) != RoundValue(valorSelecionado))
        return {U("O \"Valor do Lote\" não esta coincidindo com o valor dos \"Títulos Selecionados\"! "),
                TCampoLote::ValorLote};
    if (lote.ContaCorrente <= 0)
        return {U("Obrigatório informar a \"Conta Corrente\" "), TCampoLote::ContaCorrente};
    return {};
}

void TCPagBaixaLoteHandle::Baixa(const TLoteBaixaCPag& lote, const QVector<TTituloLoteCPag>& titulos)
{
    using cpagbaixalote::U;
    TKxConnection* c = TKxConnection::GetDefault();
    PkDocumento = 0;
    TFinDocLote documento(c);
    TKxDecimal total;
    QString indice;
    TKxTransacao tx(c);
    for (const TTituloLoteCPag& t : titulos) {
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        if (!titulo->Load(t.Chave))
            throw EKxError(U("-Título de ID %1 não encontrado!").arg(t.Chave));
        TKxDataSet* dt = titulo->DataSet();
        const QString numero = dt->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed();
        // The balance is read again from the stored row: a title paid from
        // another workstation since it was listed refuses the whole batch.
        const auto saldo = kxsql::Select(
            c,
            QStringLiteral("SELECT ((ValorParcela + (COALESCE(ValorJuros,0) + COALESCE(ValorMulta,0) + "
                           "COALESCE(ValorOutrosAcres,0))) - (COALESCE(ValorDesconto,0) + COALESCE(ValorAbatimento,0) + "
                           "COALESCE(ValorOutrasDeduc,0))) - COALESCE(VALORBRUTOPAGO,0), VALORPARCELA FROM FINCPAG "
                           "WHERE PK_CPAG = :K WITH LOCK"),
            {{QStringLiteral("K"), t.Chave}});
        if (saldo.isEmpty() || cpagbaixalote::Decimal(saldo[0][0]) != t.Saldo)
            throw EKxError(U("-O título %1 foi alterado por outro usuário! Liste os títulos novamente.").arg(numero));
        // The screen shows the limit; the gate is here, on the stored amounts
        // in this transaction, so that no caller pays beyond it: the
        // instalment or the balance paid, whichever is larger.
        const TKxDecimal parcela = cpagbaixalote::Decimal(saldo[0][1]);
        const TKxDecimal valorAlcada = parcela > t.Saldo ? parcela : t.Saldo;
        if (!CheckAlcada()->VerificaOuSolicita(cpagbaixalote::kTipoAlcada, cpagbaixalote::kTipoDocAlcada, t.Chave,
                                               valorAlcada, numero,
                                               QString::fromLatin1(cpagbaixalote::kAtividadeAlcada), QString(), false))
            throw EKxError(U("-O título %1, de %2, está fora da sua alçada de pagamento; nenhum título foi baixado.")
                               .arg(numero, FormatMoney(valorAlcada.ToDouble())));
        TValoresBaixaCPag valores;
        valores.ValorDocto = t.Saldo;
        valores.Data = lote.DtPagamento;
        valores.TipoDoc = lote.TipoDoc;
        valores.NumDocto = lote.NumDoctoPag;
        valores.DtEmissaoDocto = lote.DtEmissaoDocto;
        valores.ContaCorrente = lote.ContaCorrente;
        // The batch moves the account once, by its document, not per write-off.
        valores.GeraMovimento = false;
        try {
            TBaixaCPagHandle::Baixa(titulo.get(), valores);
        } catch (const EBaixaRecusada& e) {
            throw EKxError(U("-Inconsistência na baixa do título id:[%1]\r\n").arg(t.Chave) + e.Message());
        }
        TfinCPagDocBaixa* baixa = titulo->DocBaixa();
        documento.AdicionaBaixa(baixa->DataSet()->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt());
        indice = dt->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
        total = total + baixa->ValorLiquido();
    }
    if (total != TKxDecimal() && !FormaCheque(lote.TipoDoc) && lote.TipoDoc != 125) {
        if (lote.NumDoctoPag.trimmed().isEmpty())
            throw EKxError(U("-Obrigatório informar um número de documento\r\npara tipo de baixa em lote, nesta forma "
                             "de pagto. !"));
        documento.NumCheque = lote.NumDoctoPag.trimmed();
        documento.ValorCheque = total;
        documento.Favorecido = QStringLiteral("LOTE DE DOCUMENTOS");
        documento.DtEmissao = lote.DtEmissaoDocto;
        documento.DtPreDatado = QDate();
        documento.ContaCorrente = lote.ContaCorrente;
        documento.Indice = indice;
        documento.CliFor = 0;
        PkDocumento = documento.GravaLote(0, lote.TipoDoc);
    }
    tx.Commit();
    if (FormaCheque(lote.TipoDoc))
        ChequesPendentes = true;
    if (lote.TipoDoc == 125)
        BorderosPendentes = true;
}
