/*
 * Builds the SQL text of the manifest screen's searches, of the checks on which outgoing notes a
 * manifest may take, and of the manifest printout. Each method only returns a string; keys go into
 * the text through QString::arg, and dates go in as quoted literals made by the Data helper.
 * SqlNotaDisponivel reuses SqlNotasDisponiveis by appending to it, so that statement must keep its
 * WHERE clause last.
 */
#include "romaneiodao.h"

namespace romaneiodao {

// Gives the date as a quoted literal with a four-digit year and zero-padded month and day, so day
// 5 of month 3 ends in '-03-05'.
QString Data(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

}  // namespace romaneiodao

QString TRomaneioDAO::SqlPesquisaRomaneios()
{
    // coleta=0 keeps only the manifests; the collection orders are the rows of the same table with
    // coleta=1.
    return QStringLiteral("SELECT pk_romaneio AS \"codigo\", placa, motorista, fk_ufveiculo, data_saida, hora_saida, "
                          "fk_transp FROM romaneio where coleta=0");
}

QString TRomaneioDAO::SqlPesquisaColetas()
{
    // fromUtf8 is used because the column aliases carry accented letters. The left joins keep a
    // collection order with no carrier or regions set, and the names then come back null.
    return QString::fromUtf8("SELECT r.pk_romaneio AS \"Código\", r.data_saida AS \"Data\", d.descricao AS \"Destino\", "
                             "o.descricao AS \"Origem\", t.nome AS \"Transportadora\" FROM romaneio r "
                             "LEFT JOIN allclifor t ON t.pk_clifor = r.fk_transp "
                             "LEFT JOIN fatregiao o ON o.pk_regiao = r.fk_regiaoorigem "
                             "LEFT JOIN fatregiao d ON d.pk_regiao = r.fk_regiaodestino where coleta=1 ");
}

// Keys are integers: they stand in the text as numbers.
QString TRomaneioDAO::SqlNotasDisponiveis(qint64 transportadora)
{
    // A note is offered only when its outgoing status is 2, its carrier is the one given, and it
    // sits in no manifest at all, including the one being edited. The inner joins drop a note that
    // lacks its Nota, NotaSaida or party row.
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
    // The appended text starts with a space and an AND, so it extends the WHERE clause that ends
    // the base search. An empty result means the note cannot join.
    return SqlNotasDisponiveis(transportadora) + QStringLiteral(" AND Pn.Pk_PedidoNota = %1").arg(nota);
}

QString TRomaneioDAO::CondicaoNotaAceita(qint64 transportadora, qint64 romaneio)
{
    // Unlike the search, this rule excludes a linked note only when another manifest holds it. A
    // note linked to manifest 7 passes when romaneio is 7, so a manifest keeps accepting its own
    // notes, and it is refused when romaneio is 8.
    return QStringLiteral("PK_PEDIDONOTA IN (SELECT S.PK_PEDIDONOTA FROM NOTASAIDA S JOIN NOTA N ON "
                          "N.PK_PEDIDONOTA = S.PK_PEDIDONOTA JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA "
                          "WHERE S.FK_NOTASAIDASTATUS = 2 AND P.FK_TRANSP = %1 AND S.PK_PEDIDONOTA NOT IN "
                          "(SELECT R.FK_PEDIDONOTA FROM ROMANEIOPEDIDONOTA R WHERE R.FK_ROMANEIO <> %2))")
        .arg(transportadora)
        .arg(romaneio);
}

QString TRomaneioDAO::SqlRomaneiosPeriodo(const QDate& inicial, const QDate& final)
{
    // Both bounds are inclusive and are compared as quoted date literals.
    return QStringLiteral("SELECT PK_ROMANEIO, PLACA, MOTORISTA, DATA_SAIDA, HORA_SAIDA FROM ROMANEIO "
                          "WHERE DATA_SAIDA >= %1 AND DATA_SAIDA <= %2")
        .arg(romaneiodao::Data(inicial), romaneiodao::Data(final));
}

QString TRomaneioDAO::SqlEmpresa(qint64 empresa)
{
    // The state join is an inner join, so a company without a state gives no row. A company with
    // no municipality still gives a row, with that name null.
    return QStringLiteral("SELECT e.pk_empresas, e.nomeempresa, e.endereco, e.numero, e.ie, e.bairro, m.municipio, "
                          "u.pk_uf AS \"uf\", e.cep, e.cnpj, e.telefone, e.fax FROM Allempresas e "
                          "JOIN Alluf u ON u.pk_uf = e.fk_uf LEFT JOIN Allmunicipio m ON m.pk_municipio = e.fk_municipio "
                          "WHERE e.pk_empresas = %1")
        .arg(empresa);
}

QString TRomaneioDAO::SqlClientesRomaneio(qint64 romaneio)
{
    // There is one row per note, in the order the notes were linked, so a party with several notes
    // repeats. The address is the note's delivery address. Only the party's contacts marked padrao
    // '1' are joined.
    return QStringLiteral("SELECT c.pk_clifor AS fk_clifor, c.nomeresumido, c.cpf, en.endereco, en.numero, "
                          "en.complemento, en.bairro, m.municipio, u.pk_uf, en.ie, ct.fone, ct.ramal, ct.fax "
                          "FROM romaneiopedidonota rp JOIN pedidonota pn ON pn.pk_pedidonota = rp.fk_pedidonota "
                          "JOIN notasaida ns ON ns.pk_pedidonota = pn.pk_pedidonota "
                          "JOIN allclifor c ON c.pk_clifor = pn.fk_clifor "
                          "LEFT JOIN allendclifor en ON en.pk_endclifor = ns.fk_endentrega "
                          "LEFT JOIN allmunicipio m ON m.pk_municipio = en.fk_municipio "
                          "LEFT JOIN alluf u ON u.pk_uf = en.fk_uf "
                          "LEFT JOIN allcontatoclifor ct ON ct.fk_clifor = c.pk_clifor AND ct.padrao = '1' "
                          "WHERE rp.fk_romaneio = %1 ORDER BY rp.pk_romaneiopedidonota")
        .arg(romaneio);
}

QString TRomaneioDAO::SqlProdutosRomaneio(qint64 romaneio)
{
    // Sorting by link key and then by item key keeps each note's items together, in the order the
    // notes joined the manifest.
    return QString::fromUtf8("SELECT p.pk_produto, p.descricao, p.fk_unidadevenda AS unidade, i.quantidade, "
                             "i.pesoliquidototal, i.pesobrutototal, pn.numero, s.pk_serienota AS \"Série\", "
                             "pn.datageracao, pn.totalgeral, pn.pk_pedidonota, c.cpf, i.fk_cfop "
                             "FROM romaneiopedidonota rp JOIN pedidonota pn ON pn.pk_pedidonota = rp.fk_pedidonota "
                             "JOIN nota n ON n.pk_pedidonota = pn.pk_pedidonota "
                             "JOIN itempedidonota i ON i.fk_pedidonota = pn.pk_pedidonota "
                             "JOIN fatproduto p ON p.pk_produto = i.fk_produto "
                             "LEFT JOIN fatserienota s ON s.pk_serienota = n.fk_serienota "
                             "LEFT JOIN allclifor c ON c.pk_clifor = pn.fk_clifor "
                             "WHERE rp.fk_romaneio = %1 ORDER BY rp.pk_romaneiopedidonota, i.pk_itempedidonota")
        .arg(romaneio);
}

QString TRomaneioDAO::SqlTransportadoraRomaneio(qint64 romaneio)
{
    // The carrier's address is its default address with the lowest key. The EXISTS test makes a
    // manifest with no linked notes return no row.
    return QStringLiteral("SELECT DISTINCT r.fk_transp, t.nomeresumido, t.cpf, en.ie, en.endereco, en.numero, "
                          "en.complemento, en.bairro, m.municipio, en.fk_uf AS \"ufTransp\", r.motorista, r.placa, "
                          "r.fk_ufveiculo AS \"ufveiculo\", r.data_saida, r.hora_saida, r.observacao "
                          "FROM romaneio r JOIN allclifor t ON t.pk_clifor = r.fk_transp "
                          "LEFT JOIN allendclifor en ON en.pk_endclifor = (SELECT MIN(d.pk_endclifor) FROM allendclifor d "
                          "WHERE d.fk_clifor = t.pk_clifor AND d.enddefault = '1') "
                          "LEFT JOIN allmunicipio m ON m.pk_municipio = en.fk_municipio "
                          "WHERE r.pk_romaneio = %1 AND EXISTS "
                          "(SELECT 1 FROM romaneiopedidonota rp WHERE rp.fk_romaneio = r.pk_romaneio)")
        .arg(romaneio);
}
