/*
 * Lists the outgoing notes of the session's company that the filter selects for renumbering, and
 * rewrites the chosen notes' issue and exit dates and, optionally, their numbers. Lista builds the
 * query from the filter and returns it already open. Processa loads each key in turn, edits, saves
 * and applies the note, then calls DepoisDeGravar with the key. All notes share one transaction
 * that is committed only after the last one, so a note that throws stops the batch before any
 * commit.
 */
#include "atualizanumeronotahandle.h"

#include "notasaida.h"
#include "notasaidadao.h"

#include "businessguards.h"
#include "cliforgeneric.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"
#include "sqlcomando.h"

std::unique_ptr<TKxDataSet> TAtualizaNumeroNotaHandle::Lista(const TFiltro& filtro)
{
    // The company comes from the current session; the filter only gives series, issue date and the
    // contracts flag.
    const TSqlComando comando =
        TNotaSaidaDAO::SqlNotasARenumerar(RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toInt(),
                                          filtro.Serie, filtro.Emissao, filtro.SomenteContratos);
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    return dados;
}

void TAtualizaNumeroNotaHandle::Processa(const QVector<qint64>& notas, const QDate& novaData, bool renumerar,
                                         const std::function<void(const QString&)>& log)
{
    // The log callback may be empty, and then lines are simply dropped.
    const auto escreve = [&log](const QString& linha) {
        if (log)
            log(linha);
    };
    TKxTransacao transacao;
    for (qint64 chave : notas) {
        TNotaSaida nota;
        if (!nota.LoadByPk(chave))
            throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(chave));
        TBusinessSemValidacao semValidacao(&nota);
        escreve(QString(60, QLatin1Char('-')));
        escreve(QStringLiteral("Alterando Nota: %1, do cliente: %2")
                    .arg(nota.GetFieldAsString(TPedidoNota::numero).trimmed(),
                         nota.GetCliFor() ? nota.GetCliFor()->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                          : QString()));
        nota.Edit();
        if (renumerar) {
            const int empresa = nota.GetFieldAsInteger(TPedidoNota::fk_empresa);
            const QString serie = nota.GetFieldAsString(TNota::fk_serieNota).trimmed();
            // The counter row stays locked until this transaction ends.
            const QString texto = TNotaSaidaDAO::ProximoNumeroLivreComLock(empresa, serie);
            // An empty text means the series has no numbering for the note's company.
            if (texto.isEmpty())
                throw EKxError(QStringLiteral("-Série \"%1\" sem numeração para a empresa!").arg(serie));
            nota.SetFieldAsString(TPedidoNota::numero, texto);
            // Runs while the counter row is still locked, so no other transaction can take this
            // same number in between.
            TNotaSaidaDAO::AvancaNumeroSerie(empresa, serie, texto, chave);
        }
        nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(novaData, QTime()));
        nota.SetFieldAsDateTime(TNotaSaida::dataSaida, QDateTime(novaData, QTime()));
        nota.Post();
        nota.ApplyUpdates(0);
        // Runs for each note before the commit, inside the same open transaction.
        if (DepoisDeGravar)
            DepoisDeGravar(chave);
    }
    // Reached only when every note was saved without throwing.
    transacao.Commit();
}
