#include "romaneiodao.h"

namespace romaneiodao {

QString Data(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

}  // namespace romaneiodao

QString TRomaneioDAO::SqlPesquisaRomaneios()
{
    return QStringLiteral("SELECT pk_romaneio AS \"codigo\", placa, motorista, fk_ufveiculo, data_saida, hora_saida, "
                          "fk_transp FROM romaneio where coleta=0");
}

QString TRomaneioDAO::SqlPesquisaColetas()
{
    return QString::fromUtf8("SELECT r.pk_romaneio AS \"Código\", r.data_saida AS \"Data\", d.descricao AS \"Destino\", "
                             "o.descricao AS \"Origem\", t.nome AS \"Transportadora\" FROM romaneio r "
                             "LEFT JOIN allclifor t ON t.pk_clifor = r.fk_transp "
                             "LEFT JOIN fatregiao o ON o.pk_regiao = r.fk_regiaoorigem "
                             "LEFT JOIN fatregiao d ON d.pk_regiao = r.fk_regiaodestino where coleta=1 ");
}

// Keys are integers: they stand in the text as numbers.
QString TRomaneioDAO::SqlNotasDisponiveis(qint64 transportadora)
{
    return QString::fromUtf8("SELECT Pn.Pk_PedidoNota AS \"Código\", Pn.Numero AS \"Número_Nota\", "
                             "Pn.TipoDocumento AS \"tipo\", N.DATAEMISSAO AS \"Data\", N.Fk_SerieNota AS \"Série\", "
                             "C.Pk_CliFor AS \"Cliente/Fornecedor\", C.Nome AS \"Nome\" "
                             "FROM Nota N JOIN PedidoNota Pn ON Pn.Pk_PedidoNota = N.Pk_PedidoNota "
                             "JOIN AllCliFor C ON C.Pk_CliFor = Pn.Fk_CliFor "
                             "JOIN NotaSaida S ON S.Pk_PedidoNota = N.Pk_PedidoNota "
                             "WHERE S.fk_NotaSaidaStatus = 2 AND Pn.FK_TRANSP = %1"
                             "  AND Pn.Pk_PedidoNota NOT IN (SELECT FK_PEDIDONOTA FROM romaneiopedidonota)")
        .arg(transportadora);
}

QString TRomaneioDAO::SqlNotaDisponivel(qint64 transportadora, qint64 nota)
{
    return SqlNotasDisponiveis(transportadora) + QStringLiteral(" AND Pn.Pk_PedidoNota = %1").arg(nota);
}

QString TRomaneioDAO::CondicaoNotaAceita(qint64 transportadora, qint64 romaneio)
{
    return QStringLiteral("PK_PEDIDONOTA IN (SELECT S.PK_PEDIDONOTA FROM NOTASAIDA S JOIN NOTA N ON "
                          "N.PK_PEDIDONOTA = S.PK_PEDIDONOTA JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA "
                          "WHERE S.FK_NOTASAIDASTATUS = 2 AND P.FK_TRANSP = %1 AND S.PK_PEDIDONOTA NOT IN "
                          "(SELECT R.FK_PEDIDONOTA FROM ROMANEIOPEDIDONOTA R WHERE R.FK_ROMANEIO <> %2))")
        .arg(transportadora)
        .arg(romaneio);
}

QString TRomaneioDAO::SqlRomaneiosPeriodo(const QDate& inicial, const QDate& final)
{
    return QStringLiteral("SELECT PK_ROMANEIO, PLACA, MOTORISTA, DATA_SAIDA, HORA_SAIDA FROM ROMANEIO "
                          "WHERE DATA_SAIDA >= %1 AND DATA_SAIDA <= %2")
        .arg(romaneiodao::Data(inicial), romaneiodao::Data(final));
}
