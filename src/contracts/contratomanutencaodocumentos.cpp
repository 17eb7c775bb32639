// The contract engine's documents, billing summary and queries.
#include "contratomanutencaohandle.h"

#include "contrato.h"
#include "contratoenvioemail.h"
#include "contratoitem.h"
#include "contratoitemcobranca.h"
#include "contratoitemreajuste.h"
#include "contratoperiodo.h"
#include "excelrelfaturamento.h"
#include "mescladocumento.h"

#include "businessguards.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryFile>

#include <cstdio>

namespace contratomanutencaodocumentos {

// Builds the query from the command and opens it; the caller owns the returned dataset, and any
// error from Open propagates.
std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    return dados;
}

// Runs a select on the default connection and returns every row at once; the parameters default to
// none.
QVector<kxsql::TRow> Linhas(const QString& sql, const QVariantMap& params = {})
{
    return kxsql::Select(GetDefaultConnection(), sql, params);
}

// A column past the end of the row gives an empty string, so callers that take .value(0) of an
// empty result get empty text for every column instead of an error.
QString Texto(const kxsql::TRow& linha, int coluna)
{
    return coluna < linha.size() ? kxsql::Text(linha.at(coluna)).trimmed() : QString();
}

// Rounds to two places and formats with the Brazilian Portuguese locale, passing through a double;
// for example 1234.5 becomes "1.234,50".
QString Dinheiro(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.Rescaled(2).ToDouble(), 'f', 2);
}

// "99.999.999/9999-99" for a company, "999.999.999-99" for a person; a
// number of another length is shown as stored.
QString MascaraDocumento(const QString& documento, bool pessoaFisica)
{
    // Only letters and digits are kept, so punctuation in the stored number doesn't affect the
    // length check; "123.456.789-09" becomes the 11 characters "12345678909".
    QString digitos;
    for (const QChar c : documento)
        if (c.isLetterOrNumber())
            digitos += c;
    // A person's 11 digits split 3-3-3-2, as above; a company's 14 digits split 2-3-3-4-2, so
    // "11222333000144" becomes "11.222.333/0001-44".
    if (pessoaFisica && digitos.size() == 11)
        return QStringLiteral("%1.%2.%3-%4")
            .arg(digitos.mid(0, 3), digitos.mid(3, 3), digitos.mid(6, 3), digitos.mid(9, 2));
    if (!pessoaFisica && digitos.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
    // Any other length returns the stored text trimmed, punctuation included, not the stripped
    // digits.
    return documento.trimmed();
}

QString NumeroExtenso(int numero)
{
    // Zero or a negative number gives an empty string instead of a spelled number.
    return numero > 0 ? ValorExtenso(false, numero).trimmed() : QString();
}

QString DataExtenso(const QDate& data)
{
    if (!data.isValid())
        return QString();
    // The date is valid here, so month() - 1 indexes 0 to 11; the names are decoded as UTF-8
    // because "MARÇO" has a non-ASCII letter. Day 5 of month 3 gives the spelled day, " DE MARÇO
    // DE " and the spelled year.
    static const char* meses[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                                  "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    return NumeroExtenso(data.day()) + QStringLiteral(" DE ") + QString::fromUtf8(meses[data.month() - 1]) +
           QStringLiteral(" DE ") + NumeroExtenso(data.year());
}

// One delivery or billing address in a line.
QString EnderecoLinha(const kxsql::TRow& e)
{
    // ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, FK_UF, MUNICIPIO
    QString texto = Texto(e, 0);
    // The number and complement are added only when present, but the district, postal code, state
    // and city are always joined with " - ", so empty ones leave empty segments between the
    // dashes.
    if (!Texto(e, 1).isEmpty())
        texto += QStringLiteral(", ") + Texto(e, 1);
    if (!Texto(e, 2).isEmpty())
        texto += QStringLiteral(" - ") + Texto(e, 2);
    return texto + QStringLiteral(" - ") + Texto(e, 3) + QStringLiteral(" - ") + Texto(e, 4) + QStringLiteral(" - ") +
           Texto(e, 5) + QStringLiteral(" - ") + Texto(e, 6);
}

// The text ends in an open WHERE clause and a trailing space, so callers append "AND ..." or
// "ORDER BY ..."; the column order fixes the Texto indices, with 7 the state registration and 8
// the company or person number used by CamposDocumento.
const QString kEnderecos = QStringLiteral(
    "SELECT E.ENDERECO, E.NUMERO, E.COMPLEMENTO, E.BAIRRO, E.CEP, E.FK_UF, M.MUNICIPIO, E.IE, E.CNPJ_CPF "
    "FROM ALLENDCLIFOR E LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
    "WHERE E.FK_CLIFOR = :CLIENTE ");

// Keeps the two lists parallel, so the i-th name goes with the i-th value; a name may appear more
// than once, as EndEntrega and EndCobranca do.
void Par(QStringList& nomes, QStringList& valores, const QString& nome, const QString& valor)
{
    nomes << nome;
    valores << valor;
}

// Reads the current record; a null or inactive dataset, or a missing field, gives an empty string.
QString CampoTexto(TKxDataSet* dados, const QString& campo)
{
    if (!dados || !dados->Active())
        return QString();
    TKxField* f = dados->FindField(campo);
    return f ? f->AsString().trimmed() : QString();
}

} // namespace contratomanutencaodocumentos

namespace cmd = contratomanutencaodocumentos;

// --- checks of the items screen

QString TContratoManutencaoHandle::VerificaItem(const TLinhaItemContrato& item, const QVector<TLinhaItemContrato>& linhas,
                                                QString* aviso)
{
    // The warning is cleared first so an earlier one doesn't survive; a blocking error comes back
    // as the return value (empty when the item passes), while the warning doesn't block.
    if (aviso)
        aviso->clear();
    // Any period code at or above PrimeiroPeriodoAnual counts as annual.
    const bool anual = item.PeriodoCobranca >= PrimeiroPeriodoAnual;
    if (anual && item.CondPagto <= 0)
        return QStringLiteral("Tipo de cobrança Anual deve possuir uma condição de pagamento!");
    for (const TLinhaItemContrato& linha : linhas) {
        // The row being checked is skipped, matched by RecNo.
        if (linha.RecNo == item.RecNo)
            continue;
        // Every other row must share the due day, and the message names the first differing row's
        // day.
        if (linha.DiaVencimento != item.DiaVencimento)
            return QStringLiteral("Vencimento da fatura dever ser dia %1!").arg(linha.DiaVencimento);
        // An annual item allows no other period in the contract.
        if (anual && linha.PeriodoCobranca != item.PeriodoCobranca)
            return QStringLiteral("Neste contrato devem existir apenas itens de cobrança Anual, verifique!");
        // This also catches other annual rows that lack a payment condition, not just the item
        // being checked.
        if (linha.PeriodoCobranca >= PrimeiroPeriodoAnual && linha.CondPagto <= 0)
            return QStringLiteral("Tipo de cobrança Anual deve possuir uma condição de pagamento!");
        // A different payment condition only sets the warning, and the break ends the scan there,
        // so rows after it are not checked against the due-day and annual rules.
        if (linha.CondPagto != item.CondPagto) {
            if (aviso)
                *aviso = QStringLiteral("Atenção, Todos itens devem possuir uma mesma condição de pagamento, verifique!");
            break;
        }
    }
    return QString();
}

// --- charge rows kept by the items screen

QDate TContratoManutencaoHandle::DataCobrancaInicial(TContratoItem* item)
{
    // The first charge falls one billing step before the item's start; no valid start date means
    // no date.
    const QDate inicio = item->GetFieldAsDateTime(TContratoItem::dataInicioValidade).date();
    if (!inicio.isValid())
        return QDate();
    // The step is one month unless the period's type is "M", whose increment is used, floored at
    // 1; a start on the 10th of month 6 with increment 3 gives the 10th of month 3.
    int meses = 1;
    if (TContratoPeriodoCobranca* periodo = item->GetPeriodoCobranca()) {
        if (periodo->Active() && !periodo->IsEmpty() &&
            periodo->GetFieldAsString(TContratoPeriodoCobranca::tipo).trimmed().toUpper() == QLatin1String("M"))
            meses = qMax(1, periodo->GetFieldAsInteger(TContratoPeriodoCobranca::incremento));
    }
    // QDate::addMonths clamps the day to the end of a shorter month.
    return inicio.addMonths(-meses);
}

bool TContratoManutencaoHandle::IncluiCobrancaInicial(TContratoItem* item)
{
    // With no computable date, nothing is appended and false is returned.
    const QDate data = DataCobrancaInicial(item);
    if (!data.isValid())
        return false;
    TContratoItemCobranca* cobranca = item->GetItemCobranca();
    // An active charge already on that date means no duplicate is added and false is returned;
    // inactive charges on the same date don't count.
    if (!cobranca->IsEmpty()) {
        TBusinessPosicao posicao(cobranca);
        for (cobranca->First(); !cobranca->Eof(); cobranca->Next())
            if (cobranca->GetFieldAsBoolean(TContratoItemCobranca::ativo) &&
                cobranca->GetFieldAsDateTime(TContratoItemCobranca::dataCobranca).date() == data)
                return false;
    }
    // The new row is linked through the item's key, dated the computed day, valued at zero and
    // active.
    cobranca->Append();
    cobranca->SetFieldAsInteger(TContratoItemCobranca::fk_ItemCobranca,
                                item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
    cobranca->SetFieldAsDateTime(TContratoItemCobranca::dataCobranca, QDateTime(data, QTime()));
    cobranca->SetFieldDecimal(TContratoItemCobranca::valorcobrado, TKxDecimal::FromInt(0));
    cobranca->SetFieldAsBoolean(TContratoItemCobranca::ativo, true);
    cobranca->Post();
    return true;
}

// For each contract item whose latest charge (by date, then key) has NUMEROPARCELA 0, sets it to
// the previous charge's number plus one, or 1 when it is the only charge; numbers 1, 2, 0 become
// 1, 2, 3. All updates share one transaction, committed at the end, and the count of renumbered
// charges is returned.
int TContratoManutencaoHandle::RenumeraUltimasCobrancas()
{
    int renumeradas = 0;
    TKxTransacao transacao(GetDefaultConnection());
    const auto itens = cmd::Linhas(QStringLiteral(
        "SELECT CI.PK_CONTRATOITEM FROM CONTRATO C INNER JOIN CONTRATOITEM CI ON CI.FK_CONTRATO = C.PK_CONTRATO "
        "ORDER BY CI.PK_CONTRATOITEM"));
    for (const kxsql::TRow& item : itens) {
        const auto linhas = cmd::Linhas(QStringLiteral("SELECT PK_CONTRATOITEMCOBRANCA, NUMEROPARCELA "
                                                       "FROM CONTRATOITEMCOBRANCA WHERE FK_ITEMCOBRANCA = :ITEM "
                                                       "ORDER BY DATACOBRANCA, PK_CONTRATOITEMCOBRANCA"),
                                        {{QStringLiteral("ITEM"), item.at(0)}});
        // Items without charges, or whose latest charge already has a number, are skipped; zeros
        // earlier in the list are left as they are.
        if (linhas.isEmpty() || kxsql::Key(linhas.last().at(1)) != 0)
            continue;
        // If the previous charge is itself numbered 0, the last one becomes 1.
        const qint64 numero = linhas.size() > 1 ? kxsql::Key(linhas.at(linhas.size() - 2).at(1)) + 1 : 1;
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE CONTRATOITEMCOBRANCA SET NUMEROPARCELA = :NUMERO "
                                   "WHERE PK_CONTRATOITEMCOBRANCA = :CHAVE"),
                    {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("CHAVE"), linhas.last().at(0)}});
        ++renumeradas;
    }
    transacao.Commit();
    return renumeradas;
}

// --- contract document

void TContratoManutencaoHandle::CamposDocumento(QStringList& nomes, QStringList& valores, TContrato* contrato,
                                                bool modoEquipamento, TKxDataSet* contratoServico,
                                                TKxDataSet* itensServico)
{
    using namespace cmd;
    // Both lists are cleared, so they hold only this call's pairs, in the order the Par calls run.
    nomes.clear();
    valores.clear();
    // In equipment mode the client and contact come from contratoServico and contrato is not used;
    // the early return skips every contract-mode field.
    if (modoEquipamento) {
        // The equipment contract names its client and contact.
        const QString cliente = CampoTexto(contratoServico, QStringLiteral("FK_CLIFOR"));
        const QString contato = CampoTexto(contratoServico, QStringLiteral("FK_CONTATOCLIFOR"));
        const auto linhas = Linhas(QStringLiteral("SELECT CLI.NOME, CT.NOME AS CONTATO, CT.FONE, CT.FAX "
                                                  "FROM ALLCLIFOR CLI LEFT JOIN ALLCONTATOCLIFOR CT "
                                                  "ON CLI.PK_CLIFOR = CT.FK_CLIFOR AND CT.PK_CONTATOCLIFOR = :CONTATO "
                                                  "WHERE CLI.PK_CLIFOR = :CLIENTE"),
                                   {{QStringLiteral("CLIENTE"), cliente.toLongLong()},
                                    {QStringLiteral("CONTATO"), contato.toLongLong()}});
        // A missing client gives an empty row, and Texto then returns empty strings.
        const kxsql::TRow linha = linhas.value(0);
        Par(nomes, valores, QStringLiteral("nome"), Texto(linha, 0));
        Par(nomes, valores, QStringLiteral("contatoServico"), Texto(linha, 1));
        Par(nomes, valores, QStringLiteral("telefone"), Texto(linha, 2));
        Par(nomes, valores, QStringLiteral("fax"), Texto(linha, 3));
        QString equipamentos;
        // Each description is followed by ", ", so the list ends with a comma and space; walking
        // the dataset leaves its cursor at the end.
        if (itensServico && itensServico->Active()) {
            for (itensServico->First(); !itensServico->Eof(); itensServico->Next())
                equipamentos += CampoTexto(itensServico, QStringLiteral("DESCRICAO")) + QStringLiteral(", ");
        }
        Par(nomes, valores, QStringLiteral("equipamentos"), equipamentos);
        // Delivery place, city and state are joined with '-' even when some are empty.
        Par(nomes, valores, QStringLiteral("local de operacao"),
            CampoTexto(contratoServico, QStringLiteral("LOCALENTREGA")) + QLatin1Char('-') +
                CampoTexto(contratoServico, QStringLiteral("MUNICIPIO")) + QLatin1Char('-') +
                CampoTexto(contratoServico, QStringLiteral("FK_UF")));
        return;
    }

    // Contract mode needs an open, non-empty contract and throws otherwise.
    if (!contrato || !contrato->Active() || contrato->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhum contrato aberto para gerar o documento."));
    const qint64 cliente = contrato->GetFieldAsLargeInt(TContrato::fk_clifor);
    const kxsql::TRow cli = Linhas(QStringLiteral("SELECT NOME, FONE, EMAIL, TIPOPESSOA FROM ALLCLIFOR "
                                                  "WHERE PK_CLIFOR = :CLIENTE"),
                                   {{QStringLiteral("CLIENTE"), cliente}})
                                .value(0);
    // The client's current address: the default one, else the first.
    const kxsql::TRow end =
        Linhas(kEnderecos + QStringLiteral("ORDER BY CASE WHEN E.ENDDEFAULT = '1' THEN 0 ELSE 1 END, "
                                           "E.PK_ENDCLIFOR"),
               {{QStringLiteral("CLIENTE"), cliente}})
            .value(0);
    Par(nomes, valores, QStringLiteral("nome"), Texto(cli, 0));
    const QString complemento = Texto(end, 2);
    // With a number the address reads as street, ", " and then number " - " complement, trimmed
    // (for example "Rua A, 10 - Sala 2"); without a number it reads as street " - " complement.
    Par(nomes, valores, QStringLiteral("endereco"),
        !Texto(end, 1).isEmpty() ? Texto(end, 0) + QStringLiteral(", ") +
                                       (Texto(end, 1) + QStringLiteral(" - ") + complemento).trimmed()
                                 : Texto(end, 0) + QStringLiteral(" - ") + complemento);
    Par(nomes, valores, QStringLiteral("bairro"), Texto(end, 3));
    Par(nomes, valores, QStringLiteral("cidade"), Texto(end, 6));
    Par(nomes, valores, QStringLiteral("estado"), Texto(end, 5));
    Par(nomes, valores, QStringLiteral("cep"), Texto(end, 4));
    // TIPOPESSOA "F" picks the person format; the number itself comes from the chosen address row,
    // not the client row.
    Par(nomes, valores, QStringLiteral("cnpj"),
        MascaraDocumento(Texto(end, 8), Texto(cli, 3).toUpper() == QLatin1String("F")));
    Par(nomes, valores, QStringLiteral("inscricaoEstadual"), Texto(end, 7));
    Par(nomes, valores, QStringLiteral("telefoneCli"), Texto(cli, 1));
    Par(nomes, valores, QStringLiteral("emailCli"), Texto(cli, 2));
    Par(nomes, valores, QStringLiteral("numeroContrato"),
        contrato->GetFieldAsString(TContrato::numeroContrato).trimmed());
    Par(nomes, valores, QStringLiteral("tipoContrato"),
        QString::number(contrato->GetFieldAsInteger(TContrato::fk_contratoTipo)));
    // Date fields are written as dd/MM/yyyy, and a null or invalid date gives an empty value.
    const auto data = [&](int coluna) {
        const QDate d = contrato->GetFieldAsDateTime(coluna).date();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    Par(nomes, valores, QStringLiteral("dataInicioValidade"), data(TContrato::dataInicioValidade));
    Par(nomes, valores, QStringLiteral("dataFinalValidade"), data(TContrato::dataFinalValidade));
    // Each delivery address adds one "EndEntrega" pair and each billing address one "EndCobranca"
    // pair, ordered by key; a client with none adds no pair of that name.
    for (const kxsql::TRow& e : Linhas(kEnderecos + QStringLiteral("AND E.ENTREGA = '1' ORDER BY E.PK_ENDCLIFOR"),
                                       {{QStringLiteral("CLIENTE"), cliente}}))
        Par(nomes, valores, QStringLiteral("EndEntrega"), EnderecoLinha(e));
    for (const kxsql::TRow& e : Linhas(kEnderecos + QStringLiteral("AND E.COBRANCA = '1' ORDER BY E.PK_ENDCLIFOR"),
                                       {{QStringLiteral("CLIENTE"), cliente}}))
        Par(nomes, valores, QStringLiteral("EndCobranca"), EnderecoLinha(e));

    // Only the item at the cursor of the contract's item set is used, not every item.
    TContratoItem* item = contrato->GetItems();
    const bool temItem = item && item->Active() && !item->IsEmpty();
    QString licenca;
    TKxDecimal valorItem;
    int dia = 0;
    QDate inicioItem;
    if (temItem) {
        const qint64 chaveItem = item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem);
        // The licence is the first registration linked to the item, by link key.
        licenca = Texto(Linhas(QStringLiteral("SELECT FIRST 1 PLR.REGISTRO FROM CONTRATOITEMPRODLTREGISTRO CIR "
                                              "INNER JOIN PRODUTOLOTEREGISTRO PLR "
                                              "ON PLR.PK_PRODUTOLOTEREGISTRO = CIR.FK_PRODUTOLOTEREGISTRO "
                                              "WHERE CIR.FK_CONTRATOITEM = :ITEM ORDER BY CIR.PK_CONTRATOITEMPRODLTREGISTRO"),
                               {{QStringLiteral("ITEM"), chaveItem}})
                            .value(0),
                        0);
        // The item value is quantity times the current price from the item's adjustments, rounded
        // to two places.
        valorItem = (item->GetFieldAsDecimal(TContratoItem::quantidade) * item->GetItemReajuste()->PrecoVigente())
                        .Rescaled(2);
        dia = item->GetFieldAsInteger(TContratoItem::diaVencimentoFatura);
        inicioItem = item->GetFieldAsDateTime(TContratoItem::dataInicioValidade).date();
    }
    Par(nomes, valores, QStringLiteral("numeroLicenca"), licenca);
    Par(nomes, valores, QStringLiteral("valorDoItem"), Dinheiro(valorItem));
    // A zero value leaves the spelled-out text empty instead of spelling zero.
    Par(nomes, valores, QStringLiteral("valorPorExtenso"),
        valorItem.IsZero() ? QString() : ValorExtenso(true, valorItem.ToDouble()).trimmed());
    // The due day is padded to two digits, so 5 gives "05"; with no item it is "00" and the
    // spelled forms are empty.
    const QString diaTexto = QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0'));
    Par(nomes, valores, QStringLiteral("vencimento"), diaTexto);
    Par(nomes, valores, QStringLiteral("vencimentoRecBoleto"), diaTexto);
    Par(nomes, valores, QStringLiteral("dia"), diaTexto);
    Par(nomes, valores, QStringLiteral("vencimentoPorExtenso"), NumeroExtenso(dia));
    Par(nomes, valores, QStringLiteral("vencimentoRecBoletoPorExtenso"), NumeroExtenso(dia));
    Par(nomes, valores, QStringLiteral("dataPorExtenso"), DataExtenso(inicioItem));
}

// Copies in 64 KiB blocks through a stack buffer, truncating the destination; a failed open or
// read, or a short write, throws with the path and Qt's error text.
void TContratoManutencaoHandle::CopiaArquivo(const QString& origem, const QString& destino)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        throw EKxError(QString::fromUtf8("-Não foi possível ler o arquivo %1: %2").arg(origem, entrada.errorString()));
    QFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EKxError(QString::fromUtf8("-Não foi possível criar o arquivo %1: %2").arg(destino, saida.errorString()));
    char bloco[64 * 1024];
    for (;;) {
        const qint64 lidos = entrada.read(bloco, sizeof bloco);
        if (lidos < 0)
            throw EKxError(QString::fromUtf8("-Não foi possível ler o arquivo %1: %2").arg(origem, entrada.errorString()));
        if (lidos == 0)
            break;
        if (saida.write(bloco, lidos) != lidos)
            throw EKxError(
                QString::fromUtf8("-Não foi possível gravar o arquivo %1: %2").arg(destino, saida.errorString()));
    }
    // Flushing here makes a buffered write error throw, which closing in the destructor would not
    // report.
    if (!saida.flush())
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo %1: %2").arg(destino, saida.errorString()));
}

bool TContratoManutencaoHandle::SubstituiCampos(const QString& arquivo, const QStringList& nomes,
                                                const QStringList& valores, int opcoes)
{
    // True only when the merge reports at least one replaced field.
    return TMesclaDocumento::SubstituiCampos(arquivo, nomes, valores, opcoes) > 0;
}

void TContratoManutencaoHandle::GerarDocumentoWord(const QString& modelo, const QString& destino,
                                                   TContrato* contrato, bool modoEquipamento,
                                                   TKxDataSet* contratoServico, TKxDataSet* itensServico)
{
    // The format is checked before anything is read or written.
    if (QFileInfo(modelo).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0)
        throw EKxError(TMesclaDocumento::MsgFormatoDoc);
    if (!TMesclaDocumento::FormatoAceito(modelo))
        throw EKxError(TMesclaDocumento::MsgFormatoDesconhecido);
    // The destination must share the model's extension, ignoring case, so "x.DOCX" with "y.docx"
    // passes.
    if (QFileInfo(destino).suffix().compare(QFileInfo(modelo).suffix(), Qt::CaseInsensitive) != 0)
        throw EKxError(QString::fromUtf8("-O arquivo de destino deve ter a mesma extensão do modelo (.%1).")
                           .arg(QFileInfo(modelo).suffix().toLower()));
    QStringList nomes, valores;
    // Fields are gathered before any file is created, so a missing contract throws without leaving
    // a temporary file.
    CamposDocumento(nomes, valores, contrato, modoEquipamento, contratoServico, itensServico);

    // The copy is merged under a temporary name beside the destination and
    // renamed over it only when whole.
    const QFileInfo alvo(destino);
    // The temporary file sits in the destination's folder so the later rename stays in one
    // directory, and it keeps the extension so the merge sees the format; QTemporaryFile fills in
    // the XXXXXX.
    QTemporaryFile temporario(alvo.absoluteDir().filePath(QStringLiteral(".kova-XXXXXX.") + alvo.suffix()));
    if (!temporario.open())
        throw EKxError(QString::fromUtf8("-Não foi possível criar o arquivo %1: %2")
                           .arg(destino, temporario.errorString()));
    const QString caminho = temporario.fileName();
    // Closing lets CopiaArquivo reopen the path; while auto-removal is on, any throw from here on
    // deletes the temporary copy when the object is destroyed.
    temporario.close();
    CopiaArquivo(modelo, caminho);
    SubstituiCampos(caminho, nomes, valores, 1);
    const QByteArray de = QFile::encodeName(caminho);
    const QByteArray para = QFile::encodeName(alvo.absoluteFilePath());
    // std::rename is called directly because QFile::rename refuses a destination that already
    // exists.
    if (std::rename(de.constData(), para.constData()) != 0)
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo %1.").arg(destino));
    // Auto-removal is turned off only after the rename succeeds, so the destructor leaves the
    // renamed file alone.
    temporario.setAutoRemove(false);
}

// --- billing summary

std::unique_ptr<TKxDataSet> TContratoManutencaoHandle::GetResumoFaturamento(qint64 cliente, bool filtrarVencimento,
                                                                             const QDate& emissaoInicio,
                                                                             const QDate& emissaoFim,
                                                                             const QDate& vencimentoInicio,
                                                                             const QDate& vencimentoFim)
{
    TSqlComando comando;
    // Returns one row per note item linked to a contract item, with subqueries for the last
    // adjustment date, the last charge date and the first serial registration. Emission dates are
    // inclusive; notes with status 4 or 10 are left out, and a null status is read as 0 and kept.
    // Flag starts blank and is set below.
    comando.Sql = QStringLiteral(
        "SELECT NS.DATASAIDA AS \"Data\", C.NUMEROCONTRATO AS \"Numero Contrato\", IPN.DESCRICAO AS \"Descricao\", "
        "CI.DATAINICIOVALIDADE AS \"Inicio\", CI.DATAFINALVALIDADE AS \"Termino\", "
        "(SELECT MAX(R.DATAREAJUSTE) FROM CONTRATOITEMREAJUSTE R WHERE R.FK_CONTRATOITEM = CI.PK_CONTRATOITEM) "
        "AS \"UltAjuste\", "
        "(SELECT MAX(CB.DATACOBRANCA) FROM CONTRATOITEMCOBRANCA CB WHERE CB.FK_ITEMCOBRANCA = CI.PK_CONTRATOITEM) "
        "AS \"UltCob\", "
        "(SELECT FIRST 1 PLR.REGISTRO FROM CONTRATOITEMPRODLTREGISTRO CIR INNER JOIN PRODUTOLOTEREGISTRO PLR "
        "ON PLR.PK_PRODUTOLOTEREGISTRO = CIR.FK_PRODUTOLOTEREGISTRO WHERE CIR.FK_CONTRATOITEM = CI.PK_CONTRATOITEM "
        "ORDER BY CIR.PK_CONTRATOITEMPRODLTREGISTRO) AS \"Serie\", "
        "CI.LICENCA AS \"Licenca\", IPN.VLRUNITARIO AS \"VlrUnItem\", IPN.QUANTIDADE AS \"Qtde\", "
        "IPN.TOTALLIQUIDO AS \"VlrItem\", CI.PK_CONTRATOITEM, CAST(' ' AS CHAR(1)) AS \"Flag\" "
        "FROM NOTASAIDA NS "
        "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "INNER JOIN CONTRATOITEMNOTALINK L ON L.FK_ITEMNOTA = IPN.PK_ITEMPEDIDONOTA "
        "INNER JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = L.FK_CONTRATOITEM "
        "INNER JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
        "WHERE N.DATAEMISSAO BETWEEN :EMISSAOINICIO AND :EMISSAOFIM "
        "AND COALESCE(NS.FK_NOTASAIDASTATUS, 0) NOT IN (4, 10)");
    comando.Params = {{QStringLiteral("EMISSAOINICIO"), emissaoInicio}, {QStringLiteral("EMISSAOFIM"), emissaoFim}};
    // Zero or a negative client key lists every client.
    if (cliente > 0) {
        comando.Sql += QStringLiteral(" AND PN.FK_CLIFOR = :CLIENTE");
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    if (filtrarVencimento) {
        // A note of several titles is listed once per item, not per title.
        comando.Sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM FINCREC CREC WHERE CREC.FK_ORIGEMDOCID = PN.PK_PEDIDONOTA "
            "AND CREC.FK_ORIGEMDOC = 215 AND CREC.DTVENCIMENTO >= :VENCINICIO AND CREC.DTVENCIMENTO <= :VENCFIM)");
        comando.Params.insert(QStringLiteral("VENCINICIO"), vencimentoInicio);
        comando.Params.insert(QStringLiteral("VENCFIM"), vencimentoFim);
    }
    // Sorting by exit date and then item key puts one item's rows together only within a date, and
    // the loop below marks only consecutive repeats.
    comando.Sql += QStringLiteral(" ORDER BY NS.DATASAIDA, CI.PK_CONTRATOITEM");
    std::unique_ptr<TKxDataSet> dados = cmd::Abre(comando);
    const QStringList rotulos = {QStringLiteral("Data"), QString::fromUtf8("Número Contrato"),
                                 QString::fromUtf8("Descrição"), QStringLiteral("Inicio"),
                                 QString::fromUtf8("Término"), QString::fromUtf8("Últ. Ajuste"),
                                 QString::fromUtf8("Últ. Cob."), QString::fromUtf8("Série"),
                                 QString::fromUtf8("Licença"), QStringLiteral("Vlr. Unit"),
                                 QStringLiteral("Qtde"), QStringLiteral("Vlr. Total")};
    // Labels apply by position to the first twelve columns; PK_CONTRATOITEM and Flag keep their
    // names, and the loop stops at whichever list is shorter.
    for (int i = 0; i < rotulos.size() && i < dados->FieldCount(); ++i)
        dados->Fields(i)->DisplayLabel = rotulos.at(i);
    // The second and later rows of one item are marked.
    TKxField* chave = dados->FieldByName(QStringLiteral("PK_CONTRATOITEM"));
    TKxField* flag = dados->FieldByName(QStringLiteral("Flag"));
    // Starting at -1 keeps the first row unmarked for any non-negative key; a row is marked "X"
    // when its key equals the row before.
    qint64 anterior = -1;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const qint64 atual = chave->AsLargeInt();
        if (atual == anterior) {
            dados->Edit();
            flag->SetAsString(QStringLiteral("X"));
            dados->Post();
        }
        anterior = atual;
    }
    // The cursor is rewound so the caller starts at the first row.
    dados->First();
    return dados;
}

std::unique_ptr<TKxDataSet> TContratoManutencaoHandle::GetClientesResumo()
{
    // Lists the clients whose configuration has RECEBEEMAILRESUMOFAT set, sorted by name, with
    // every configuration column.
    return cmd::Abre({QStringLiteral("SELECT CFG.*, CF.NOME FROM ALLCLIFORCONFIG CFG "
                                     "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = CFG.PK_CLIFOR "
                                     "WHERE CFG.RECEBEEMAILRESUMOFAT = '1' ORDER BY CF.NOME"),
                      {}});
}

void TContratoManutencaoHandle::EnviaResumoFaturamento(const QString& arquivo, qint64 cliente, QStringList& erros)
{
    // TApaga deletes the attachment whenever the function leaves, whether by return, a missing
    // address or an exception, so the caller's file is used up in every case.
    struct TApaga {
        QString Arquivo;
        ~TApaga() { QFile::remove(Arquivo); }
    } apaga{arquivo};
    const kxsql::TRow linha = cmd::Linhas(QStringLiteral("SELECT NOME, EMAIL FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIENTE"),
                                          {{QStringLiteral("CLIENTE"), cliente}})
                                  .value(0);
    const QString email = cmd::Texto(linha, 1);
    // A client without an e-mail is added to erros, with key and name, instead of throwing, so the
    // caller can go on to other clients.
    if (email.isEmpty()) {
        erros << QString::fromUtf8("E-mail não enviado!, Endereço de e-mail não definido para: ") +
                     QString::number(cliente) + QStringLiteral(" - ") + cmd::Texto(linha, 0);
        return;
    }
    // A missing sender throws, and the file is still deleted by TApaga.
    const std::shared_ptr<TContratoEnvioEmail> envio = TContratoEnvioEmail::Instalado();
    if (!envio)
        throw EKxError(QString::fromUtf8("-O envio de e-mail não está configurado."));
    const QString empresa = cmd::Texto(
        cmd::Linhas(QStringLiteral("SELECT NOME FROM VIEWALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
                    {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}})
            .value(0),
        0);
    TMensagemContrato mensagem;
    mensagem.Destinatario = email;
    // Subject and body are both "Resumo Faturamento " followed by the session company's name.
    mensagem.Assunto = QStringLiteral("Resumo Faturamento ") + empresa;
    mensagem.Corpo = mensagem.Assunto;
    mensagem.Anexo = arquivo;
    envio->Envia(mensagem);
}

void TContratoManutencaoHandle::ExportaResumoExcel(TKxDataSet* dados, const QString& arquivo)
{
    // The helper columns are hidden before export; a missing one is skipped, and the change stays
    // on the caller's dataset.
    for (const char* nome : {"Flag", "PK_CONTRATOITEM"})
        if (TKxField* campo = dados->FindField(QString::fromLatin1(nome)))
            campo->Visible = false;
    TExcelRelFaturamento excel;
    excel.SetArquivo(arquivo);
    excel.Exporta(dados, QString());
}

// --- values and queries

TKxDecimal TContratoManutencaoHandle::ValorUltimaCobranca(TContrato* contrato)
{
    // A null, inactive or empty contract gives zero.
    TKxDecimal total = TKxDecimal::FromInt(0);
    if (!contrato || !contrato->Active() || contrato->IsEmpty())
        return total;
    // Each active item contributes its latest charge (latest date, ties to the highest key) less
    // its discount percent.
    const auto linhas = cmd::Linhas(
        QStringLiteral("SELECT CI.PK_CONTRATOITEM, CI.PERCENTUALDESCONTO, "
                       "(SELECT FIRST 1 CB.VALORCOBRADO FROM CONTRATOITEMCOBRANCA CB "
                       "WHERE CB.FK_ITEMCOBRANCA = CI.PK_CONTRATOITEM "
                       "ORDER BY CB.DATACOBRANCA DESC, CB.PK_CONTRATOITEMCOBRANCA DESC) "
                       "FROM CONTRATOITEM CI WHERE CI.FK_CONTRATO = :CONTRATO AND CI.SITUACAO = 'A'"),
        {{QStringLiteral("CONTRATO"), contrato->GetFieldAsLargeInt(TContrato::pk_contrato)}});
    for (const kxsql::TRow& linha : linhas) {
        TKxDecimal valor, desconto;
        TKxDecimal::TryParse(kxsql::Text(linha.value(2)), &valor);
        TKxDecimal::TryParse(kxsql::Text(linha.value(1)), &desconto);
        // For a charge of 200 with discount 10: 200 × 10 = 2000, divided by 100 at four places is
        // 20, so 180 is added; the total is rounded to two places at the end.
        total += valor - (valor * desconto).Dividido(TKxDecimal::FromInt(100), 4);
    }
    return total.Rescaled(2);
}

// Appends "pk_contrato = N" terms joined by " or " for each contract with an item of that licence,
// placed straight after the current text with nothing between; with no match the filter is only
// trimmed. An empty filter and contracts 3 and 8 give "pk_contrato = 3 or pk_contrato = 8".
void TContratoManutencaoHandle::FiltroLicenca(const QString& licenca, QString& filtro)
{
    QStringList partes;
    for (const kxsql::TRow& linha :
         cmd::Linhas(QStringLiteral("SELECT DISTINCT CI.FK_CONTRATO FROM CONTRATOITEM CI WHERE CI.LICENCA = :LICENCA "
                                    "ORDER BY CI.FK_CONTRATO"),
                     {{QStringLiteral("LICENCA"), licenca}}))
        partes << QStringLiteral("pk_contrato = %1").arg(kxsql::Key(linha.at(0)));
    filtro = (filtro + partes.join(QStringLiteral(" or "))).trimmed();
}

std::unique_ptr<TKxDataSet> TContratoManutencaoHandle::GetNotasGeradasItem(qint64 item)
{
    // DISTINCT collapses notes reached through several links of the item; the LEFT JOINs keep
    // notes with no client, exit note, status or electronic record.
    return cmd::Abre({QStringLiteral("SELECT DISTINCT PN.PK_PEDIDONOTA, PN.NUMERO, PN.DATAGERACAO, CF.NOME, "
                                     "NE.NUMERONFE AS RPS, ST.DESCRICAO "
                                     "FROM CONTRATOITEMNOTALINK L "
                                     "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA "
                                     "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA "
                                     "LEFT JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = PN.FK_CLIFOR "
                                     "LEFT JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                     "LEFT JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS "
                                     "LEFT JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                     "WHERE L.FK_CONTRATOITEM = :ITEM ORDER BY PN.DATAGERACAO, PN.PK_PEDIDONOTA"),
                      {{QStringLiteral("ITEM"), item}}});
}

std::unique_ptr<TKxDataSet> TContratoManutencaoHandle::GetClientes()
{
    return cmd::Abre({QStringLiteral("Select pk_CliFor, nome From AllCliFor order by nome "), {}});
}

// Writes codes and descriptions as "codes;descriptions", each list comma-joined in key order, so
// position i of one list matches position i of the other; for example "1,2;A,B".
void TContratoManutencaoHandle::ListaStatus(QString& texto)
{
    QStringList codigos, descricoes;
    for (const kxsql::TRow& linha :
         cmd::Linhas(QStringLiteral("SELECT PK_CONTRATOSTATUS, DESCRICAO FROM CONTRATOSTATUS ORDER BY PK_CONTRATOSTATUS"))) {
        codigos << kxsql::Text(linha.at(0)).trimmed();
        descricoes << kxsql::Text(linha.at(1)).trimmed();
    }
    texto = codigos.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

// Returns the finance appropriation of the oldest linked item with a positive one; porContrato
// decides whether chave is a contract key or a note-item key, and the key is bound, not pasted.
int TContratoManutencaoHandle::ApropriacaoFinanceira(qint64 chave, bool porContrato)
{
    const QString filtro = porContrato ? QStringLiteral("C.PK_CONTRATO = :CHAVE") : QStringLiteral("I.PK_ITEMPEDIDONOTA = :CHAVE");
    const QVariant valor = TSqlComando{QStringLiteral("SELECT FIRST 1 CI.FK_APROPFINAN FROM ITEMPEDIDONOTA I "
                                                      "INNER JOIN CONTRATOITEMNOTALINK L ON L.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA "
                                                      "INNER JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = L.FK_CONTRATOITEM "
                                                      "INNER JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
                                                      "WHERE CI.FK_APROPFINAN > 0 AND ") +
                                           filtro + QStringLiteral(" ORDER BY L.PK_CONTRATOITEMNOTALINK"),
                                       {{QStringLiteral("CHAVE"), chave}}}
                               .PrimeiroValor();
    // No match, or a null value, gives 0.
    return valor.isValid() && !valor.isNull() ? valor.toInt() : 0;
}

// Lists the session company's active charges whose date falls in the given month and year; the
// filter fields add conditions only when set.
std::unique_ptr<TKxDataSet> TContratoManutencaoHandle::GetCobrancasMes(int mes, int ano, const TFiltroCobrancas& filtro)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT C.NUMEROCONTRATO, C.PK_CONTRATO, C.FK_CLIFOR, CF.NOME, CI.FK_PRODUTO, CB.DATACOBRANCA, "
        "CB.PK_CONTRATOITEMCOBRANCA "
        "FROM CONTRATOITEMCOBRANCA CB "
        "INNER JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CB.FK_ITEMCOBRANCA "
        "INNER JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
        "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = C.FK_CLIFOR "
        "LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = CI.FK_PRODUTO "
        "WHERE CB.ATIVO = '1' AND C.FK_EMPRESA = :EMPRESA "
        "AND EXTRACT(MONTH FROM CB.DATACOBRANCA) = :MES AND EXTRACT(YEAR FROM CB.DATACOBRANCA) = :ANO");
    comando.Params = {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
                      {QStringLiteral("MES"), mes},
                      {QStringLiteral("ANO"), ano}};
    // A value of zero or less adds nothing; the column and parameter names come only from the
    // literals below.
    const auto filtra = [&](qint64 valor, const char* coluna, const char* nome) {
        if (valor <= 0)
            return;
        comando.Sql += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(coluna), QLatin1String(nome));
        comando.Params.insert(QString::fromLatin1(nome), valor);
    };
    filtra(filtro.fk_clifor, "C.FK_CLIFOR", "CLIENTE");
    filtra(filtro.fk_grupoprod, "P.FK_GRUPOPROD", "GRUPO");
    filtra(filtro.fk_contratotipo, "C.FK_CONTRATOTIPO", "TIPO");
    filtra(filtro.fk_periodocobranca, "CI.FK_PERIODOCOBRANCA", "PERIODO");
    // Grouping by every selected column, charge key included, gives one row per charge; the
    // product join is there only for the product-group filter.
    comando.Sql += QStringLiteral(" GROUP BY C.NUMEROCONTRATO, C.PK_CONTRATO, C.FK_CLIFOR, CF.NOME, CI.FK_PRODUTO, "
                                  "CB.DATACOBRANCA, CB.PK_CONTRATOITEMCOBRANCA "
                                  "ORDER BY CF.NOME, C.NUMEROCONTRATO, CB.DATACOBRANCA");
    return cmd::Abre(comando);
}

int TContratoManutencaoHandle::ExcluiCobrancas(const QVector<qint64>& chaves)
{
    // An empty list does nothing and returns 0, without opening a transaction.
    if (chaves.isEmpty())
        return 0;
    TKxConnection* conexao = GetDefaultConnection();
    // Only the session company's active charges go; the keys travel in
    // batches, as a statement takes a bounded list.
    const QString daEmpresa = QStringLiteral(
        " AND ATIVO = '1' AND FK_ITEMCOBRANCA IN (SELECT CI.PK_CONTRATOITEM FROM CONTRATOITEM CI "
        "JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO WHERE C.FK_EMPRESA = :EMPRESA)");
    const QVariantMap empresa{{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}};
    // Keys are pasted as numbers in batches of 500, so 1200 keys run as 500, 500 and 200.
    constexpr int kLote = 500;
    // All batches and the item refresh share one transaction, committed only at the end.
    kxsql::TTransacaoPropria transacao(conexao);
    QSet<qint64> itens;
    int excluidas = 0;
    for (int inicio = 0; inicio < chaves.size(); inicio += kLote) {
        QStringList lista;
        for (int i = inicio; i < qMin(int(chaves.size()), inicio + kLote); ++i)
            lista << QString::number(chaves[i]);
        const QString onde = QStringLiteral(" WHERE PK_CONTRATOITEMCOBRANCA IN (") + lista.join(QLatin1Char(',')) +
                             QStringLiteral(")") + daEmpresa;
        // The affected items are read before the delete, with the same condition, since the rows
        // are gone afterwards.
        for (const kxsql::TRow& linha : kxsql::Select(
                 conexao, QStringLiteral("SELECT DISTINCT FK_ITEMCOBRANCA FROM CONTRATOITEMCOBRANCA") + onde, empresa))
            itens.insert(linha.value(0).toLongLong());
        // Only active charges of the session company are deleted and counted; keys outside it are
        // passed over without error.
        excluidas += int(kxsql::Exec(conexao, QStringLiteral("DELETE FROM CONTRATOITEMCOBRANCA") + onde, empresa));
    }
    // The items' next billing dates follow their charges again, so that the
    // month is billed anew.
    for (qint64 item : itens) {
        // A contract that can't be found or loaded, or an item no longer in it, is skipped.
        const QVariant contrato =
            TSqlComando{QStringLiteral("SELECT FK_CONTRATO FROM CONTRATOITEM WHERE PK_CONTRATOITEM = :I"),
                        {{QStringLiteral("I"), item}}}
                .PrimeiroValor();
        TContrato objeto;
        if (!contrato.isValid() || !objeto.LoadByPk(contrato))
            continue;
        TContratoItem* itemObjeto = objeto.GetItems();
        if (!itemObjeto->LocatePK(item))
            continue;
        // The item is edited and posted without changing any field, with TBusinessSemValidacao
        // held for the block, and the contract is applied; this is the step the comment above
        // relies on to derive the dates again.
        TBusinessSemValidacao semValidacao(&objeto);
        itemObjeto->Edit();
        itemObjeto->Post();
        objeto.ApplyUpdates(0);
    }
    transacao.Commit();
    return excluidas;
}
