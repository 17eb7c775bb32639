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
    TSqlComando comando{
        QStringLiteral(
            "SELECT DISTINCT pn.PK_PEDIDONOTA, pn.NUMERO, n.DATAEMISSAO, cf.NOME, pn.TOTALGERAL "
            "FROM NOTASAIDA ns "
            "JOIN PEDIDONOTA pn ON pn.PK_PEDIDONOTA = ns.PK_PEDIDONOTA "
            "JOIN NOTA n ON n.PK_PEDIDONOTA = ns.PK_PEDIDONOTA "
            "LEFT JOIN ALLCLIFOR cf ON cf.PK_CLIFOR = pn.FK_CLIFOR "
            "WHERE ns.FK_NOTASAIDASTATUS = 2 AND pn.FK_EMPRESA = :EMPRESA AND n.FK_SERIENOTA = :SERIE "
            "AND CAST(n.DATAEMISSAO AS DATE) = :EMISSAO "
            // What the authority received keeps its number and date.
            "AND COALESCE(TRIM(n.NUMERORECIBO), '') = '' AND COALESCE(TRIM(n.NUMPROTOCOLOREC), '') = '' "
            "AND NOT EXISTS (SELECT 1 FROM NFE e WHERE e.PK_PEDIDONOTA = ns.PK_PEDIDONOTA AND "
            "(COALESCE(TRIM(e.NUMERORECIBO), '') <> '' OR COALESCE(TRIM(e.NUMPROTOCOLOREC), '') <> ''))"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetSession()->GetEmpresa()->PKValue()},
         {QStringLiteral("SERIE"), filtro.Serie.trimmed()},
         {QStringLiteral("EMISSAO"), filtro.Emissao}}};
    if (filtro.SomenteContratos)
        comando.Sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM ITEMPEDIDONOTA i JOIN CONTRATOITEMNOTALINK c "
            "ON c.FK_ITEMNOTA = i.PK_ITEMPEDIDONOTA WHERE i.FK_PEDIDONOTA = ns.PK_PEDIDONOTA)");
    comando.Sql += QStringLiteral(" ORDER BY 2");
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    return dados;
}

void TAtualizaNumeroNotaHandle::Processa(const QVector<qint64>& notas, const QDate& novaData, bool renumerar,
                                         const std::function<void(const QString&)>& log)
{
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
            std::unique_ptr<TKxDataSet> contador = TNotaSaidaDAO::SelecionaSerieComLock(empresa, serie);
            if (!contador || contador->IsEmpty())
                throw EKxError(QStringLiteral("-Série \"%1\" sem numeração para a empresa!").arg(serie));
            TKxField* proxima = contador->FieldByName(QStringLiteral("PROXIMANOTA"));
            qint64 numero = proxima->IsNull() || proxima->AsLargeInt() < 1 ? 1 : proxima->AsLargeInt();
            while (TNotaSaidaDAO::NumeroJaUsado(empresa, serie, TNotaSaidaDAO::FormataNumero(numero)))
                ++numero;
            const QString texto = TNotaSaidaDAO::FormataNumero(numero);
            nota.SetFieldAsString(TPedidoNota::numero, texto);
            TNotaSaidaDAO::AvancaNumeroSerie(empresa, serie, texto, chave);
        }
        nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(novaData, QTime()));
        nota.SetFieldAsDateTime(TNotaSaida::dataSaida, QDateTime(novaData, QTime()));
        nota.Post();
        nota.ApplyUpdates(0);
        if (DepoisDeGravar)
            DepoisDeGravar(chave);
    }
    transacao.Commit();
}
