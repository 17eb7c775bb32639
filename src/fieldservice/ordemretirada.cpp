/*
 * Prints the withdrawal order of an equipment return on a text printer at fixed row and column
 * positions. ImprimeORE reads the return's header. It then reads either the items that came back
 * in this entry or, for a pre-order, the items still out ('S') under the same contract, and then
 * the contract's delivery place. It turns the items into TLinha rows and writes them page by page
 * with the header repeated. The item and place reads go through Le, which shows a message and
 * yields no rows on failure, so the print carries on without them. The header read and the
 * note-number read are not caught here.
 */
#include "ordemretirada.h"

#include "classmanos.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "mascaratexto.h"

#include <QDate>
#include <QVariantMap>

namespace ordemretirada {

// A null value gives an empty string; any other value is converted with kxsql::Text and trimmed.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// A quantity as the form prints it: no thousands, comma, no trailing zeros.
QString Quantidade(const QVariant& valor)
{
    // A null value, or text that does not parse as a decimal, prints as an empty string.
    if (valor.isNull())
        return QString();
    TKxDecimal d;
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        d = valor.value<TKxDecimal>();
    else if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return QString();
    // Trailing zeros are cut only when there is a decimal point, so "10" stays "10". A ToString of
    // "2.500" becomes "2.5" and prints "2,5", and "3.000" loses the zeros and the point and prints
    // "3".
    QString s = d.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Runs a read of the form; a failure is shown and the form goes on without it.
QVector<QVariantMap> Le(const QString& erro, const QString& sql, const QStringList& nomes, const QVariantMap& params)
{
    // Each row becomes a map that pairs the names in nomes with the columns by position, so nomes
    // must follow the column order of the SELECT.
    try {
        QVector<QVariantMap> out;
        for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql, params)) {
            QVariantMap m;
            for (int i = 0; i < nomes.size(); ++i)
                m.insert(nomes.at(i), linha.value(i));
            out.append(m);
        }
        return out;
    } catch (const EKxError& e) {
        // The shown text is erro followed by the error's message. The contract fallback passes an
        // empty erro, so only the message appears.
        Mensagem(erro + QStringLiteral("\r\n>> ") + e.Message());
        return {};
    }
}

// Looks up a column by name. A name not in the map gives an invalid QVariant, which Texto turns
// into an empty string.
QString T(const QVariantMap& m, const char* nome)
{
    return Texto(m.value(QString::fromLatin1(nome)));
}

// One printed item row. Only the Obs of the last row is printed, and it goes in the footer.
struct TLinha {
    QString Quantidade;
    QString Descricao;
    QString Codigo;
    QString Leitura;
    QString Obs;
};

const QString kErroEquipamentos =
    QStringLiteral("Erro na pesquisa da entrada de equipamentos para impressão do relatório !");
const QString kErroAcessorios = QStringLiteral("Erro na pesquisa da entrada de acessórios para impressão do relatório !");

} // namespace ordemretirada

QString TOrdemRetirada::NumeroNotaPedido(qint64 pedido)
{
    // Follows the order through its note link to the fiscal note.
    const auto notas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("Select nf.NumeroNota From FatPedido P  Join FatPedidoNota PN On (P.pk_pedido = PN.FK_pedido) "
                       "Join  FatNotaFiscal NF on (nf.PK_NotaFiscal = PN.FK_NotaFiscal) Where P.PK_pedido = :P"),
        {{QStringLiteral("P"), pedido}});
    // Only the first note found is used; an order with no linked note gives "0".
    return notas.isEmpty() ? QStringLiteral("0") : ordemretirada::Texto(notas.first().value(0));
}

bool TOrdemRetirada::ImprimeORE(TKxPrinterText& impressora, qint64 entrada, bool preORE)
{
    using ordemretirada::T;
    // The entry's header gives the contract, the date and the sales order. An unknown entry prints
    // nothing and returns false.
    const auto cabecalhos = kxsql::Select(TKxConnection::GetDefault(),
                                          QStringLiteral("SELECT FK_CONTRATOSERVICO, DATAENTRADA, FK_PEDIDO FROM "
                                                         "MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = :E"),
                                          {{QStringLiteral("E"), entrada}});
    if (cabecalhos.isEmpty())
        return false;
    const qint64 contrato = kxsql::Key(cabecalhos.first().value(0));
    const QDate data = cabecalhos.first().value(1).toDate();
    // The order key is used further down only when it is positive, to look up the note number.
    const qint64 pedido = kxsql::Key(cabecalhos.first().value(2));

    const QStringList nomesMaquina{QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("DESCRICAOEQPTO"),
                                   QStringLiteral("OBS"), QStringLiteral("COBRAR"),
                                   QStringLiteral("QTDECONTROLEENTRADA")};
    const QStringList nomesAcessorio{QStringLiteral("FK_ACESSORIO"), QStringLiteral("DESCRICAOACESSORIO"),
                                     QStringLiteral("QTDEENTRADA"), QStringLiteral("OBS")};
    QVector<QVariantMap> maquinas;
    QVector<QVariantMap> acessorios;
    // A normal order lists what came back in this entry. A pre-order lists every exit item of the
    // same contract still marked 'S', whatever this entry holds. Both branches alias their columns
    // to the same names, so the rows below are built the same way.
    if (!preORE) {
        const QVariantMap params{{QStringLiteral("E"), entrada}};
        maquinas = ordemretirada::Le(
            ordemretirada::kErroEquipamentos,
            QStringLiteral("SELECT item.FK_EQUIPAMENTO, eq.DESCRICAO DESCRICAOEQPTO, entrada.OBS, coalesce( ( Select "
                           "first 1 cb.cobrar from  fatcontratoservicoitem cb where cb.fk_contratoservico = "
                           "cont.pk_contratoservico and cb.fk_produto = item.fk_produto ) ,0 ) Cobrar, "
                           "item.QTDECONTROLEENTRADA FROM MANENTRADAEQUIPAMENTO entrada JOIN MANENTRADAEQUIPAMENTOITEM "
                           "item ON (item.FK_ENTRADAEQUIPAMENTO = entrada.PK_ENTRADAEQUIPAMENTO) LEFT JOIN "
                           "FATCONTRATOSERVICO cont ON (cont.PK_CONTRATOSERVICO = entrada.FK_CONTRATOSERVICO) LEFT JOIN "
                           "MANEQUIPAMENTO eq ON (eq.PK_EQUIPAMENTO = item.FK_EQUIPAMENTO) WHERE "
                           "entrada.PK_ENTRADAEQUIPAMENTO = :E order by item.pk_EntradaEquipamentoItem"),
            nomesMaquina, params);
        acessorios = ordemretirada::Le(
            ordemretirada::kErroAcessorios,
            QStringLiteral("SELECT item.FK_ACESSORIO, p.DESCRICAO DESCRICAOACESSORIO, item.QTDEENTRADA, entra.OBS FROM "
                           "MANENTRADAEQUIPAMENTO entra JOIN MANENTRADAACESSORIOITEM item ON "
                           "(item.FK_ENTRADAEQUIPAMENTO = entra.PK_ENTRADAEQUIPAMENTO AND entra.PK_ENTRADAEQUIPAMENTO = "
                           ":E) LEFT JOIN FATPRODUTO p ON (p.PK_PRODUTO = item.FK_ACESSORIO) order by "
                           "item.pk_EntradaAcessorioItem"),
            nomesAcessorio, params);
    } else {
        // The pre-order reads depend only on the contract, so an entry whose contract is null or
        // unknown finds no exit items.
        const QVariantMap params{{QStringLiteral("C"), contrato}};
        maquinas = ordemretirada::Le(
            ordemretirada::kErroEquipamentos,
            QStringLiteral("SELECT item.FK_EQUIPAMENTO, eq.DESCRICAO DESCRICAOEQPTO, saida.OBS, coalesce( ( Select "
                           "first 1 cb.cobrar from  fatcontratoservicoitem cb where cb.fk_contratoservico = "
                           "saida.fk_contratoservico and cb.fk_produto = item.fk_produto ) ,0 ) Cobrar, "
                           "item.QTDECONTROLESAIDA QTDECONTROLEENTRADA FROM MANSAIDAEQUIPAMENTO saida JOIN "
                           "MANSAIDAEQUIPAMENTOITEM item ON (item.FK_SAIDAEQUIPAMENTO = saida.PK_SAIDAEQUIPAMENTO) LEFT "
                           "JOIN MANEQUIPAMENTO eq ON (eq.PK_EQUIPAMENTO = item.FK_EQUIPAMENTO) WHERE (item.Situacao = "
                           "'S') AND saida.fk_ContratoServico = :C order by item.pk_SaidaEquipamentoItem"),
            nomesMaquina, params);
        acessorios = ordemretirada::Le(
            ordemretirada::kErroAcessorios,
            QStringLiteral("SELECT item.FK_ACESSORIO, p.DESCRICAO DESCRICAOACESSORIO, item.QtdeSaida as QtdeEntrada, "
                           "saida.OBS FROM MANSAIDAEQUIPAMENTO saida JOIN MANSAIDAACESSORIOITEM item ON "
                           "(item.FK_SAIDAEQUIPAMENTO = saida.PK_SAIDAEQUIPAMENTO) LEFT JOIN FATPRODUTO p ON "
                           "(p.PK_PRODUTO = item.FK_ACESSORIO) WHERE (item.SITUACAO = 'S') AND saida.fk_ContratoServico "
                           "= :C order by item.pk_SaidaAcessorioItem"),
            nomesAcessorio, params);
    }
    // When there are no machines and no accessories, which includes both reads failing, nothing is
    // printed and false is returned. Past this point linhas holds at least one row.
    if (maquinas.isEmpty() && acessorios.isEmpty())
        return false;

    const auto entregas = ordemretirada::Le(
        QStringLiteral("Erro na busca das informações do local de entrega do equipamento para impressão do relatório !"),
        QStringLiteral("SELECT CONT.ENDERECOENTREGA,CONT.NUMEROENTREGA, CONT.COMPLEMENTOENTREGA, CONT.BAIRROENTREGA, "
                       "CONT.CEPENTREGA, CONT.FK_UF UFENTREGA, CONTCLI.NOME AS NOMECONTATO, CONTCLI.FONE AS "
                       "FONECONTATO, MUN.MUNICIPIO MUNICIPIOENTREGA, CONT.LOCALENTREGA, CONT.NUMERO NUMEROCONTRATO, "
                       "CLI.NOME, CONT.PAGINAGUIA, CONT.LINHAGUIA, CONT.COLUNAGUIA, CONT.FK_CLIFOR, "
                       "CONT.PONTOREFERENCIA FROM FATCONTRATOSERVICO CONT JOIN ALLMUNICIPIO MUN ON (MUN.PK_MUNICIPIO = "
                       "CONT.FK_MUNICIPIO) JOIN ALLCONTATOCLIFOR CONTCLI ON (CONT.FK_CONTATOCLIFOR = "
                       "CONTCLI.PK_CONTATOCLIFOR) JOIN ALLCLIFOR CLI ON (CONT.FK_CLIFOR = CLI.PK_CLIFOR) WHERE "
                       "CONT.PK_CONTRATOSERVICO = :C"),
        {QStringLiteral("ENDERECOENTREGA"), QStringLiteral("NUMEROENTREGA"), QStringLiteral("COMPLEMENTOENTREGA"),
         QStringLiteral("BAIRROENTREGA"), QStringLiteral("CEPENTREGA"), QStringLiteral("UFENTREGA"),
         QStringLiteral("NOMECONTATO"), QStringLiteral("FONECONTATO"), QStringLiteral("MUNICIPIOENTREGA"),
         QStringLiteral("LOCALENTREGA"), QStringLiteral("NUMEROCONTRATO"), QStringLiteral("NOME"),
         QStringLiteral("PAGINAGUIA"), QStringLiteral("LINHAGUIA"), QStringLiteral("COLUNAGUIA"),
         QStringLiteral("FK_CLIFOR"), QStringLiteral("PONTOREFERENCIA")},
        {{QStringLiteral("C"), contrato}});
    // The delivery query inner-joins municipality, contact and client, so a contract missing any
    // of them returns no row. The fallback then fills only the contract number, the client key and
    // the name.
    QVariantMap entrega = entregas.isEmpty() ? QVariantMap() : entregas.first();
    if (entregas.isEmpty()) {
        // Without municipality or contact the place prints empty; the
        // contract and its client still identify the form.
        const auto contratos = ordemretirada::Le(
            QString(),
            QStringLiteral("SELECT CONT.NUMERO, CONT.FK_CLIFOR, CLI.NOME FROM FATCONTRATOSERVICO CONT LEFT JOIN "
                           "ALLCLIFOR CLI ON (CLI.PK_CLIFOR = CONT.FK_CLIFOR) WHERE CONT.PK_CONTRATOSERVICO = :C"),
            {QStringLiteral("NUMEROCONTRATO"), QStringLiteral("FK_CLIFOR"), QStringLiteral("NOME")},
            {{QStringLiteral("C"), contrato}});
        if (!contratos.isEmpty())
            entrega = contratos.first();
    }

    // Each machine prints quantity "1". It shows its counter reading only when the contract
    // charges for that product (COBRAR "1"); for example, QTDECONTROLEENTRADA 1500.00 prints
    // "1500". Accessories print their own quantity and no reading. Machines come first, then
    // accessories.
    QVector<ordemretirada::TLinha> linhas;
    for (const QVariantMap& m : maquinas)
        linhas.append({QStringLiteral("1"), T(m, "DESCRICAOEQPTO"), T(m, "FK_EQUIPAMENTO"),
                       T(m, "COBRAR") == QLatin1String("1")
                           ? ordemretirada::Quantidade(m.value(QStringLiteral("QTDECONTROLEENTRADA")))
                           : QString(),
                       T(m, "OBS")});
    for (const QVariantMap& m : acessorios)
        linhas.append({ordemretirada::Quantidade(m.value(QStringLiteral("QTDEENTRADA"))), T(m, "DESCRICAOACESSORIO"),
                       T(m, "FK_ACESSORIO"), QString(), T(m, "OBS")});
    // Read before the page is made: an error here stops the print.
    const QString numeroNota = pedido > 0 ? NumeroNotaPedido(pedido) : QString();

    // The two kinds of form differ only in this title.
    const QString titulo = preORE ? QStringLiteral(" Pre Ordem de retirada de equipamento")
                                  : QStringLiteral(" Ordem de retirada de equipamento");
    const TEstilosTexto nada;
    // The form holds 42 − 17 + 1 = 26 items a page, and the page count rounds up. For example, 27
    // items make 2 pages, the second holding one item.
    const int porPagina = UltimaLinhaItem - PrimeiraLinhaItem + 1;
    const int paginas = int((linhas.size() + porPagina - 1) / porPagina);
    // The form length is set once, before any page is started.
    impressora.SetLinhas(Linhas);
    for (int pagina = 0; pagina < paginas; ++pagina) {
        try {
            // A failure to start a page shows the printer message and returns false. Imprime has
            // already been called for the earlier pages.
            impressora.NovaPagina();
        } catch (const EKxError& erro) {
            Mensagem(QStringLiteral("Falha na impressão !\r\nVerifique se o compartilhamento da impressora está ok\r\ne "
                                    "se está conectada corretamente.\r\n>> ") +
                     erro.Message());
            return false;
        }
        // Every page starts with the initialization style, then etLinhas6 with etFonteNormal,
        // before any text.
        impressora.Escreve(0, 0, QString(), TEstilosTexto{etInicializacao});
        impressora.Escreve(0, 0, QString(), TEstilosTexto{etLinhas6, etFonteNormal});
        // The title, entry key, printed contract number, entry date and client repeat on every
        // page.
        impressora.Escreve(8, 4, titulo, nada);
        impressora.Escreve(8, 42, QString::number(entrada), nada);
        impressora.Escreve(8, 71, TClassManOS::NumeroContratoImpresso(T(entrega, "NUMEROCONTRATO")), nada);
        impressora.Escreve(8, 83, data.toString(QStringLiteral("dd/MM/yyyy")), nada);
        impressora.Escreve(10, 11, T(entrega, "FK_CLIFOR") + QStringLiteral(" - ") + T(entrega, "NOME"), nada);
        // The guide reference, place, contact and address are written only when the full delivery
        // query returned a row. With the fallback, only the client is shown at the top of the
        // form.
        if (!entregas.isEmpty()) {
            impressora.Escreve(10, 70,
                               QStringLiteral("Pag:") + T(entrega, "PAGINAGUIA") + QStringLiteral(" Lin: ") +
                                   T(entrega, "LINHAGUIA") + QStringLiteral(" Col: ") + T(entrega, "COLUNAGUIA"),
                               nada);
            impressora.Escreve(11, 8, T(entrega, "LOCALENTREGA"), nada);
            impressora.Escreve(11, 63, T(entrega, "NOMECONTATO"), nada);
            impressora.Escreve(11, 82, KxFormatMaskText(QStringLiteral("(99) 9999-9999;0;"), T(entrega, "FONECONTATO")),
                               nada);
            impressora.Escreve(12, 13,
                               T(entrega, "ENDERECOENTREGA") + QLatin1Char(' ') + T(entrega, "NUMEROENTREGA") +
                                   QLatin1Char(' ') + T(entrega, "COMPLEMENTOENTREGA") + QLatin1Char(' ') +
                                   T(entrega, "BAIRROENTREGA"),
                               nada);
            impressora.Escreve(13, 15, T(entrega, "PONTOREFERENCIA"), nada);
            impressora.Escreve(13, 48, T(entrega, "MUNICIPIOENTREGA"), nada);
            impressora.Escreve(13, 65, T(entrega, "UFENTREGA"), nada);
            impressora.Escreve(13, 88, KxFormatMaskText(QStringLiteral("99999-999;0; "), T(entrega, "CEPENTREGA")),
                               nada);
        }
        const int primeiro = pagina * porPagina;
        const int ultimo = std::min(int(linhas.size()), primeiro + porPagina);
        for (int i = primeiro; i < ultimo; ++i) {
            const int linha = PrimeiraLinhaItem + (i - primeiro);
            const ordemretirada::TLinha& l = linhas.at(i);
            impressora.Escreve(linha, 3, QString::number(i + 1), nada);
            impressora.Escreve(linha, 7, l.Quantidade, nada);
            impressora.Escreve(linha, 11, l.Descricao, nada);
            impressora.Escreve(linha, 78, l.Codigo, nada);
            impressora.Escreve(linha, 87, l.Leitura, nada);
        }
        // The note number and the remark are written only on the last page. The remark is the OBS
        // of the last row, which is an accessory's when there are any and otherwise the last
        // machine's.
        if (pagina == paginas - 1) {
            if (!numeroNota.isEmpty())
                impressora.Escreve(43, 76, numeroNota, nada);
            impressora.Escreve(58, 60, linhas.last().Obs, nada);
        }
        // Each page is sent to the printer on its own, after all of its text is written.
        impressora.Imprime();
    }
    return true;
}
