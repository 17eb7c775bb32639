/*
 * Keeps an outgoing note's save and its later number-and-date adjustment apart from the issue
 * path. Grava hands the note to GravaDocumento and runs the caller's callback inside it, and
 * ComissoesAutomaticas is such a callback, gated by two installation switches read through
 * ConfiguracaoLigada. AjustaNota makes both its refusals before editing any field, so a refused
 * adjustment leaves the note object untouched.
 */
#include "notasaidaajustehandle.h"

#include "comissaoporitemnotafiscalhandle.h"
#include "comissaopornotafiscalhandle.h"
#include "config.h"
#include "gravadocumento.h"
#include "itemnotasaida.h"
#include "itempedidonotavendedor.h"
#include "opernota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "notahandle.h"
#include "notasaida.h"
#include "kxsql.h"

const QString TNotaSaidaAjusteHandle::MsgNFeTransmitida = QString::fromUtf8(
    "-A NF-e desta nota já tem recibo ou protocolo da SEFAZ: o número e a data de emissão estão na chave de "
    "acesso e não podem ser ajustados.");
const QString TNotaSaidaAjusteHandle::MsgNumeroEmUso =
    QString::fromUtf8("-O número %1 já pertence a outra nota desta série e empresa.");

void TNotaSaidaAjusteHandle::Grava(TNotaSaida* nota, const std::function<void(TNotaSaida*)>& naTransacao,
                                   int tentativas)
{
    // A null note is ignored silently: nothing is saved and the callback is not run.
    if (!nota)
        return;
    GravaDocumento(
        nota,
        [&] {
            if (naTransacao)
                naTransacao(nota);
        },
        tentativas);
}

bool TNotaSaidaAjusteHandle::ConfiguracaoLigada(const QString& nome)
{
    QString valor;
    try {
        valor = GetConfigGeral()->GetValue(nome).toString().trimmed().toUpper();
    } catch (const EKxError&) {
        // A database made before the parameter existed: it is off.
        return false;
    }
    // The value is trimmed and upper-cased first, so " s " or "t" also count as on; any other
    // value is off.
    return valor == QLatin1String("1") || valor == QLatin1String("S") || valor == QLatin1String("T");
}

void TNotaSaidaAjusteHandle::ComissoesAutomaticas(TNotaSaida* nota)
{
    if (!ConfiguracaoLigada(QStringLiteral("ComissaoautomatizadaPedidoNota")))
        return;
    TOperNota* operacao = nota->GetOperNota();
    // Only sale or service operations get commissions; a note with no operation loaded is left
    // alone.
    if (!operacao || operacao->IsEmpty() ||
        !(operacao->GetFieldAsBoolean(TOperNota::venda) || operacao->GetFieldAsBoolean(TOperNota::servico)))
        return;
    const qint64 cliente = nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QDate emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    TItemPedidoNotaVendedor* vendedores = nota->GetItems()->GetComissaoVendedor();
    // Existing salesman commission rows are kept: generation runs only when the note has none.
    if (vendedores && !vendedores->IsEmpty())
        return;
    // ComissaoPorNotaFiscal chooses commission by whole note; when it is off, commissions are
    // generated per item.
    if (ConfiguracaoLigada(QStringLiteral("ComissaoPorNotaFiscal")))
        TComissaoPorNotaFiscalHandle().GeraAutomatico(cliente, chave, emissao);
    else
        TComissaoPorItemNotaFiscalHandle().GeraAutomatico(cliente, chave, emissao);
}

void TNotaSaidaAjusteHandle::AjustaNota(TNotaSaida* nota, const QString& numero, const QDate& emissao)
{
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    {
        std::unique_ptr<TKxDataSet> nfe = TNotaHandle::GetDadosNFe(int(chave));
        // A note with no NF-e row passes; either a receipt or a protocol, after trimming blanks,
        // is enough to refuse.
        if (!nfe->IsEmpty() && (!nfe->FieldByName(QStringLiteral("NUMERORECIBO"))->AsString().trimmed().isEmpty() ||
                                !nfe->FieldByName(QStringLiteral("NUMPROTOCOLOREC"))->AsString().trimmed().isEmpty()))
            throw EKxError(MsgNFeTransmitida);
    }
    TKxConnection* conexao = GetDefaultConnection();
    // The joins restrict the search to outgoing notes. The note's own key is excluded, so keeping
    // its current number is allowed, and FIRST 1 stops at the first clash.
    const QVector<kxsql::TRow> outra = kxsql::Select(
        conexao,
        QStringLiteral("SELECT FIRST 1 P.PK_PEDIDONOTA FROM PEDIDONOTA P "
                       "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN NOTASAIDA S ON S.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "WHERE P.FK_EMPRESA = :EMPRESA AND N.FK_SERIENOTA = :SERIE AND P.NUMERO = :NUMERO "
                       "AND P.PK_PEDIDONOTA <> :NOTA"),
        {{QStringLiteral("EMPRESA"), nota->GetFieldAsInteger(TPedidoNota::fk_empresa)},
         {QStringLiteral("SERIE"), nota->GetFieldAsString(TNota::fk_serieNota)},
         {QStringLiteral("NUMERO"), numero.trimmed()},
         {QStringLiteral("NOTA"), chave}});
    if (!outra.isEmpty())
        throw EKxError(MsgNumeroEmUso.arg(numero.trimmed()));

    const QDateTime agora = conexao->DATETIME();
    nota->Edit();
    nota->SetFieldAsString(TPedidoNota::numero, numero.trimmed());
    nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, 2);
    // Emission and exit dates are set at midnight of the given day; the time of day goes to the
    // separate hour field as HH:mm:ss, e.g. 14:05:09.
    nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(emissao, QTime()));
    nota->SetFieldAsString(TNota::horaEmissao, agora.time().toString(QStringLiteral("HH:mm:ss")));
    nota->SetFieldAsDateTime(TNotaSaida::dataSaida, QDateTime(emissao, QTime()));
    GravaDocumento(nota);
}
