// Billing of an outgoing note and what follows it inside the issue's
// transaction (numbering, printing, status), and the workflow occurrences
// raised once the issue is committed.
#include "notasaidahandle.h"

#include "calcimpostosretservicoshandle.h"
#include "impressaonotafiscalhandle.h"

#include "pedidonotacomissaohandle.h"
#include "prodcontrolelotehandle.h"

#include "config.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "ocorrenciamanager.h"
#include "opernota.h"
#include "kxsql.h"

namespace notasaidaemissao {

// The note's rules refuse changes of notes past typing: the status steps run
// with them off, and they come back on however the step ends.
class TSemValidacao final {
public:
    // Bills an outgoing note and finishes its issue. Faturar accepts a note in status 1 or 9 and
    // writes status 3 with the emission date, hour and number. It then moves stock, lots, withheld
    // taxes, titles, orders, referenced notes and commissions before posting and applying the
    // updates. ConcluiImpressao then advances the series number, prints, writes status 2, numbers
    // the RPS of service notes, moves lots and posts. GeraOcorrenciasEmissao reads client and item
    // data in one query and raises up to three occurrence tasks.
    explicit TSemValidacao(TNotaSaida* nota) : m_nota(nota) { m_nota->DisableValidation(); }
    ~TSemValidacao() { m_nota->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TNotaSaida* m_nota;
};

// Reads a general configuration value as trimmed text; every caller here compares it with "1".
QString ConfigGeral(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

// Whether the lots of the orders behind the note's items were moved when
// the orders were released.
bool LotesMovidosNosPedidos(qint64 nota)
{
    // True when at least one row exists: an item of the note linked to an order item whose order
    // has a FATMOVCTRLLOTE row with document 'PV'.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM ITEMPEDIDONOTA I "
                                         "INNER JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA "
                                         "INNER JOIN ITEMPEDIDONOTA IP ON IP.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                                         "INNER JOIN FATMOVCTRLLOTE M ON M.ID = IP.FK_PEDIDONOTA "
                                         "AND M.DOCUMENTO = 'PV' WHERE I.FK_PEDIDONOTA = :NOTA"),
                          {{QStringLiteral("NOTA"), nota}})
                .isEmpty();
}

// A null, inactive or empty note stops with an error before any step writes.
void ExigeNota(TNotaSaida* nota)
{
    if (!nota || !nota->Active() || nota->IsEmpty())
        throw EKxError(QString::fromUtf8("-Nenhuma nota informada."));
}

// Only the text "1", after trimming, counts as set; a null, inactive or empty operation reads as
// false for every column.
bool Flag(TOperNota* operacao, int coluna)
{
    return operacao && operacao->Active() && !operacao->IsEmpty()
           && operacao->GetFieldAsString(coluna).trimmed() == QLatin1String("1");
}

void SetStatus(TNotaSaida* nota, int status)
{
    TSemValidacao semValidacao(nota);
    nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, status);
}

// An exit date left empty takes the emission's date and time.
void CompletaSaida(TNotaSaida* nota)
{
    // A non-null, valid exit date is kept as it is; otherwise both the exit date and the exit time
    // are copied from the emission fields MarcaFaturada set.
    if (!nota->IsFieldNull(TNotaSaida::dataSaida) && nota->GetFieldAsDateTime(TNotaSaida::dataSaida).isValid())
        return;
    TSemValidacao semValidacao(nota);
    nota->SetFieldAsDateTime(TNotaSaida::dataSaida, nota->GetFieldAsDateTime(TNota::dataEmissao));
    nota->SetFieldAsString(TNotaSaida::HoraSaida, nota->GetFieldAsString(TNota::horaEmissao));
}

void Ocorrencia(qint64 tipo, TNotaSaida* nota, const QString& texto)
{
    TOcorrenciaManager ocorrencia;
    // If the occurrence map of this type does not load, no task is raised and no error is
    // reported.
    if (!ocorrencia.CarregaMapa(tipo))
        return;
    ocorrencia.Texto = texto;
    ocorrencia.IdDoc = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ocorrencia.Referencia = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    ocorrencia.GeraTarefa();
}

} // namespace notasaidaemissao

void TNotaSaidaHandle::MarcaFaturada(TNotaSaida* nota, const QDate& dataEmissao)
{
    notasaidaemissao::ExigeNota(nota);
    // The hour comes from the connection's DATETIME, while the date is the one passed in, stored
    // at midnight.
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    notasaidaemissao::TSemValidacao semValidacao(nota);
    // Status 3 is written together with the emission date and hour, all under the guard's disabled
    // validation.
    nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, 3);
    nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(dataEmissao, QTime(0, 0)));
    nota->SetFieldAsString(TNota::horaEmissao, agora.time().toString(QStringLiteral("hh:mm:ss")));
}

void TNotaSaidaHandle::MarcaEmitida(TNotaSaida* nota)
{
    notasaidaemissao::ExigeNota(nota);
    notasaidaemissao::SetStatus(nota, 2);
}

// Shown when lot control reports a failure during Faturar; MsgFalhaLotesImpressao below serves
// ConcluiImpressao.
const QString TNotaSaidaHandle::MsgFalhaLotesFaturamento = QString::fromUtf8(
    "Houve uma falha na movimentação dos lotes,\r\nEsse lançamento não será liberado. Tente novamente.");
const QString TNotaSaidaHandle::MsgFalhaLotesImpressao = QString::fromUtf8(
    "Houve uma falha na movimentação dos lotes,\r\nEsse processo será interrompido. Tente novamente.");

void TNotaSaidaHandle::Faturar(TNotaSaida* nota, const QString& numero, const QDate& dataEmissao)
{
    using namespace notasaidaemissao;
    ExigeNota(nota);
    // A note already issued (2) would be billed a second time: another
    // number, its stock moved and its titles and commissions made again.
    const int status = nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
    // Only status 1 or 9 may be billed; any other status stops here before anything is written.
    if (status != 1 && status != 9)
        throw EKxError(QString::fromUtf8("-Status da nota não permite faturamento!"));
    if (!dataEmissao.isValid())
        throw EKxError(QString::fromUtf8("-Data de emissão da nota inválida."));
    // Validation stays off for the whole billing, so every step below may write the note.
    TSemValidacao semValidacao(nota);

    MarcaFaturada(nota, dataEmissao);
    nota->SetFieldAsString(TPedidoNota::numero, numero);
    nota->Post();

    MovimentaEstoque(nota);

    // The lots of the note's lot-controlled products, unless the orders
    // behind it already moved theirs.
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Lots move only with both RegistroPorLote and LOTENANF set to "1" and no lots already moved
    // by the orders; ControlaLotes returning more than zero stops the billing with
    // MsgFalhaLotesFaturamento.
    if (ConfigGeral("RegistroPorLote") == QLatin1String("1") && ConfigGeral("LOTENANF") == QLatin1String("1") &&
        !LotesMovidosNosPedidos(chave) &&
        TProdControleLoteHandle::ControlaLotes(QStringLiteral("S"), QStringLiteral("NF"), QStringLiteral("NS"), chave,
                                               false) > 0)
        throw EKxError(TNotaSaidaHandle::MsgFalhaLotesFaturamento);

    TValorImpostoRetidoServico retidos;
    // Fills retidos with the note's withheld service taxes before the titles are generated.
    TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(nota, retidos);

    // The titles read the emission date and number set above; the
    // commissions read the titles.
    GeraTitulos(nota, false);
    AtualizaPedidos(nota);

    TOperNota* operacao = nota->GetOperNota();
    // Any of the three operation flags sends the note's quantities to the incoming notes it refers
    // to.
    if (Flag(operacao, TOperNota::devolucao) || Flag(operacao, TOperNota::beneficiamento)
        || Flag(operacao, TOperNota::Transferencia))
        AtualizaNotasReferenciadas(nota);

    TPedidoNotaComissaoHandle::GeraComissoesNota(*nota);

    // CompletaSaida runs between two Posts, so the copied exit date and time are posted too before
    // ApplyUpdates(0).
    nota->Post();
    CompletaSaida(nota);
    nota->Post();
    nota->ApplyUpdates(0);
}

void TNotaSaidaHandle::ConcluiImpressao(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                        const QString& tipoImpressora, int indiceImpressora)
{
    using namespace notasaidaemissao;
    ExigeNota(nota);
    // Records the number as used by this note and moves the counter (and the
    // series that follows it) on; a number another note took is refused.
    TNotaSaidaDAO::AvancaNumeroSerie(nota);
    // An index of -2 skips printing, but the number is still advanced and the note still gets
    // status 2.
    if (indiceImpressora != -2)
        ImprimeNota(nota, layout, impressora, tipoImpressora, indiceImpressora, false, false, nullptr);
    MarcaEmitida(nota);
    // Only operations with the servico flag get an RPS number, and only after the status is
    // written.
    if (Flag(nota->GetOperNota(), TOperNota::servico))
        TNotaSaidaDAO::NumeraRPS(nota);
    // Lots move when RegistroPorLote is "1" and either LOTENOPEDVENDA is "1" or the operation is a
    // return; a result above zero stops the process with MsgFalhaLotesImpressao.
    if (ConfigGeral("RegistroPorLote") == QLatin1String("1") &&
        (ConfigGeral("LOTENOPEDVENDA") == QLatin1String("1") || Flag(nota->GetOperNota(), TOperNota::devolucao)) &&
        TProdControleLoteHandle::ControlaLotes(QStringLiteral("S"), QStringLiteral("NS"), QStringLiteral("NS"),
                                               nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), false) > 0)
        throw EKxError(TNotaSaidaHandle::MsgFalhaLotesImpressao);
    // Only a Post here: this method does not apply the updates itself.
    nota->Post();
}

void TNotaSaidaHandle::ImprimeNota(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                   const QString& tipoImpressora, int indiceImpressora, bool imprime1, bool imprime2,
                                   TDMImpressaoFiscalPrint* moduloFiscal)
{
    // Printing is handed whole to TImpressaoNotaFiscalHandle::Imprime with the same arguments.
    TImpressaoNotaFiscalHandle::Imprime(nota, layout, impressora, tipoImpressora, indiceImpressora, imprime1, imprime2,
                                        moduloFiscal);
}

void TNotaSaidaHandle::GeraOcorrenciasEmissao(TNotaSaida* nota)
{
    using namespace notasaidaemissao;
    ExigeNota(nota);
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // One row holding the client key, the client name, the count of the note's items linked to
    // contracts, the ZFM flag, the delivery address's SUFRAMA code and the CST first digit of the
    // first item by item number.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral(
            "SELECT P.FK_CLIFOR, C.NOME, "
            "(SELECT COUNT(*) FROM CONTRATOITEMNOTALINK L JOIN ITEMPEDIDONOTA I "
            "ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = P.PK_PEDIDONOTA), "
            "C.ZFM, E.CODIGOSUFRAMA, "
            "(SELECT FIRST 1 PR.CST1DIGITO FROM ITEMPEDIDONOTA I JOIN FATPRODUTO PR ON PR.PK_PRODUTO = I.FK_PRODUTO "
            "WHERE I.FK_PEDIDONOTA = P.PK_PEDIDONOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA) "
            "FROM PEDIDONOTA P JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
            "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR "
            "LEFT JOIN ALLENDCLIFOR E ON E.PK_ENDCLIFOR = NS.FK_ENDENTREGA "
            "WHERE P.PK_PEDIDONOTA = :NOTA"),
        {{QStringLiteral("NOTA"), chave}});
    // A key with no matching PEDIDONOTA and NOTASAIDA row raises nothing.
    if (linhas.isEmpty())
        return;
    const kxsql::TRow& linha = linhas[0];
    const QString numero = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    const int cliente = int(kxsql::Key(linha[0]));
    const QString nome = kxsql::Text(linha[1]).trimmed();

    // Occurrence 35 is raised only when none of the note's items is linked to a contract.
    if (kxsql::Key(linha[2]) == 0)
        Ocorrencia(35, nota, QStringLiteral("Nota %1 emitida para o cliente %2 - %3").arg(numero).arg(cliente).arg(nome));
    bool suframa = false;
    // The SUFRAMA code counts only if it parses as a number; occurrence 55 also needs it above
    // zero, a ZFM flag of "1" and a first-item CST digit of "0".
    kxsql::Text(linha[4]).trimmed().toLongLong(&suframa);
    if (kxsql::Text(linha[3]).trimmed() == QLatin1String("1") && suframa
        && kxsql::Text(linha[4]).trimmed().toLongLong() > 0 && kxsql::Text(linha[5]).trimmed() == QLatin1String("0"))
        Ocorrencia(55, nota,
                   QString::fromUtf8("Prazo para regularização da Nota Fiscal %1 emitida para o cliente %2 - %3 "
                                     "está se esgotanto, por favor verifique.")
                       .arg(numero)
                       .arg(cliente)
                       .arg(nome));
    // Occurrence 50 is raised for every note whose operation has the Demonstracao flag set to "1".
    if (Flag(nota->GetOperNota(), TOperNota::Demonstracao))
        Ocorrencia(50, nota,
                   QString::fromUtf8("Prazo para Devolução da Nota Fiscal %1 emitida para %2 - %3 está se esgotanto, "
                                     "por favor verifique.")
                       .arg(numero)
                       .arg(cliente)
                       .arg(nome));
}
