#include "crecbaixalotehandle.h"

#include "baixacrechandle.h"

#include "fincampos.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"

bool TCRecBaixaLoteHandle::SemDocumento(int tipoDoc)
{
    switch (tipoDoc) {
    case 20:
    case 30:
    case 35:
    case 125:
    case 130:
    case 132:
        return true;
    default:
        return false;
    }
}

TFalhaLoteCRec TCRecBaixaLoteHandle::ValidaLote(int selecionados, const TLoteBaixaCRec& lote,
                                                const TKxDecimal& valorSelecionado, const QString& rotuloNumero)
{
    using fincampos::U;
    if (selecionados < 2)
        return {U("É obrigatório selecionar, no mínimo, dois títulos para efetuar Baixa em Lote!"),
                TCampoLoteCRec::Grade};
    if (!lote.DtRecebimento.isValid())
        return {U("Obrigatório informar a \"Data de Recebimento\" !"), TCampoLoteCRec::DtRecebimento};
    if (lote.TipoDoc <= 0)
        return {U("Obrigatório informar a \"Forma de Recebimento\" "), TCampoLoteCRec::TipoDoc};
    if (!SemDocumento(lote.TipoDoc)) {
        if (lote.NumDoctoRec.trimmed().isEmpty())
            return {U("Obrigatório informar o \"") + rotuloNumero + U(".\""), TCampoLoteCRec::NumDocto};
        if (!lote.DtEmissaoDocto.isValid())
            return {U("Obrigatório informar a \"Data de Emissão\" do Documento!"), TCampoLoteCRec::DtEmissao};
    }
    if (RoundValue(lote.ValorLote) != RoundValue(valorSelecionado))
        return {U("O \"Valor do Lote\" não está coincidindo com o valor dos \"Títulos Selecionados\"!"),
                TCampoLoteCRec::ValorLote};
    if (lote.ContaCorrente <= 0)
        return {U("Obrigatório informar a \"Conta Corrente\" "), TCampoLoteCRec::ContaCorrente};
    return {};
}

void TCRecBaixaLoteHandle::Baixa(const TLoteBaixaCRec& lote, const QVector<TTituloLoteCRec>& titulos, int* baixados,
                                 const std::function<void(qint64)>& aposTitulo)
{
    using fincampos::U;
    TKxConnection* c = TKxConnection::GetDefault();
    if (baixados)
        *baixados = 0;
    for (const TTituloLoteCRec& t : titulos) {
        TKxTransacao tx(c);
        try {
            auto titulo = TEntidadeCustom::Create<TfinCRec>();
            titulo->SetInterativo(false);
            // A title deleted since it was listed is passed over.
            if (!titulo->Load(t.Chave) || titulo->DataSet()->IsEmpty())
                continue;
            TKxDataSet* dt = titulo->DataSet();
            const QString numero = dt->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed();
            // The balance the title was listed with must still be the stored
            // one: a receipt from another workstation since the list was
            // loaded stops the batch here.
            const auto saldo = kxsql::Select(
                c,
                QStringLiteral("SELECT FK_SITUACAO, COALESCE(VALORPARCELA, 0) + COALESCE(VALORJUROS, 0) + "
                               "COALESCE(VALORMULTA, 0) + COALESCE(VALOROUTROSACRES, 0) - COALESCE(VALORDESCONTO, 0) - "
                               "COALESCE(VALORABATIMENTO, 0) - COALESCE(VALOROUTRASDEDUC, 0) - "
                               "COALESCE(VALORBRUTORECEBIDO, 0) FROM FINCREC WHERE PK_CREC = :K"),
                {{QStringLiteral("K"), t.Chave}});
            const int situacao = saldo.isEmpty() ? 0 : saldo[0][0].toInt();
            if (saldo.isEmpty() || (situacao != SitCRecAberto && situacao != SitCRecBaixaParcial) ||
                fincampos::Decimal(saldo[0][1]) != t.Saldo)
                throw EKxError(U("-O título %1 foi alterado por outro usuário! Liste os títulos novamente.")
                                   .arg(numero));
            TValoresBaixaCRec valores;
            valores.Data = lote.DtRecebimento;
            valores.DtEmissaoDocto = lote.DtEmissaoDocto;
            valores.TipoDoc = lote.TipoDoc;
            valores.ContaCorrente = lote.ContaCorrente;
            valores.NumDocto = lote.NumDoctoRec.left(15);
            valores.ValorDocto = t.Saldo;
            bool baixou = false;
            try {
                baixou = TBaixaCRecHandle::Baixa(titulo.get(), valores);
            } catch (const EBaixaRecusada& e) {
                throw EKxError(U("-Título %1: ").arg(numero) + e.Message());
            }
            if (!baixou)
                throw EKxError(U("-A baixa do título %1 não foi realizada!").arg(numero));
            tx.Commit();
        } catch (const EKxError& e) {
            tx.Rollback();
            throw EKxError(e.Message());
        }
        if (baixados)
            ++*baixados;
        if (aposTitulo)
            aposTitulo(t.Chave);
    }
}
