#include "exportacaonfphandle.h"

#include "empresa.h"
#include "notasaidadao.h"
#include "sintegrahandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QSaveFile>

namespace {

QString NfpTexto(const TKxDataSet& ds, const char* campo)
{
    const TKxField* f = ds.FieldByName(QLatin1String(campo));
    return f->IsNull() ? QString() : f->AsString();
}

// A value with `casas` decimals, comma as separator and no thousands.
QString NfpNumero(const TKxField* f, int casas)
{
    const TKxDecimal valor = f->IsNull() ? TKxDecimal() : f->AsBCD();
    return valor.Rescaled(casas).ToString().replace(u'.', u',');
}

QString NfpNumero(const TKxDataSet& ds, const char* campo, int casas)
{
    return NfpNumero(ds.FieldByName(QLatin1String(campo)), casas);
}

// A count as the programme reads it: no decimals when it is whole.
QString NfpQuantidade(const TKxField* f)
{
    if (f->IsNull())
        return QString();
    QString texto = f->AsString();
    if (!texto.contains(u'.'))
        return texto;
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.'))
        texto.chop(1);
    return texto.replace(u'.', u',');
}

QString NfpSemPontos(QString texto)
{
    return texto.remove(u'.').remove(u' ');
}

QString NfpData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TExportacaoNFPHandle::TExportacaoNFPHandle() = default;

TExportacaoNFPHandle::~TExportacaoNFPHandle() = default;

void TExportacaoNFPHandle::Exporta(int tipo, const QString& fileName, QString& resultado, int sentido,
                                   const QDate& dataFinal, const QDate& dataInicial)
{
    struct TLibera {
        std::unique_ptr<TKxDataSet>& Notas;
        ~TLibera() { Notas.reset(); }
    } libera{m_notas};

    m_notas = TNotaSaidaDAO::SqlNFP(tipo, sentido, dataInicial, dataFinal).CriaQuery();
    {
        TKxWaitGuard espera(QStringLiteral("Buscando Informações de acordo com os Parâmetros informados..."));
        m_notas->Open();
        m_notas->SetIndexFieldNames(QStringLiteral("DATAEMISSAO;NUMERO"));
        m_notas->First();
    }
    if (m_notas->IsEmpty()) {
        Mensagem(QStringLiteral("Nenhuma Nota foi Localizada.\nClique em voltar e verifique os Parâmetros."), 0);
        resultado = QStringLiteral("Nenhum arquivo gerado.");
        return;
    }
    GeraArquivo(fileName, tipo == 3);
    resultado = QStringLiteral("Arquivo gerado com sucesso.");
}

void TExportacaoNFPHandle::GeraArquivo(const QString& fileName, bool cancelamento)
{
    m_registro20 = m_registro30 = m_registro40 = m_registro50 = m_registro60 = 0;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    QStringList linhas;
    m_notas->Last();
    const QDate ultima = m_notas->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate();
    m_notas->First();
    const QDate primeira = m_notas->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate();
    linhas << QStringLiteral("10|1,00|") + empresa->GetFieldAsString(TEmpresa::CNPJ) + u'|' + NfpData(primeira) + u'|' +
                  NfpData(ultima);

    TKxWaitGuard espera(QStringLiteral("Exportando Notas, aguarde por favor..."), m_notas->RecordCount());
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
        linhas << GeraRegistro20(cancelamento);
        if (!cancelamento) {
            GeraRegistro30(linhas);
            linhas << GeraRegistro40() << GeraRegistro50() << GeraRegistro60();
        }
        KxWaitStep();
    }
    linhas << GeraRegistro90();

    // The programme reads the mark at the start as UTF-8, so the whole body is UTF-8.
    QByteArray dados("\xEF\xBB\xBF");
    for (const QString& linha : linhas)
        dados += linha.toUtf8() + "\r\n";
    QSaveFile arquivo(fileName);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(fileName, arquivo.errorString()));
    if (arquivo.write(dados) != dados.size() || !arquivo.commit())
        throw EKxError(
            QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(fileName, arquivo.errorString()));
}

void TExportacaoNFPHandle::BuscaCfop(int nota)
{
    const QVector<kxsql::TRow> r =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 C.PK_CFOP, C.DESCRICAO FROM ITEMPEDIDONOTA I "
                                     "INNER JOIN FATCFOP C ON C.PK_CFOP = I.FK_CFOP "
                                     "WHERE I.FK_PEDIDONOTA = :NOTA "
                                     "ORDER BY I.VALORCONTABIL DESC NULLS LAST, I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
                      {{QStringLiteral("NOTA"), nota}});
    // A CFOP stored with its point ("5.102") still gives its four digits.
    m_cfop = r.isEmpty() ? QString() : TSintegraHandle::Cfop4(kxsql::Text(r.first().value(0)));
    m_cfopDesc = r.isEmpty() ? QString() : kxsql::Text(r.first().value(1));
}

QString TExportacaoNFPHandle::BuscaMensagens(int nota)
{
    const TSqlComando sql = TNotaSaidaDAO::SqlMensagens(nota);
    QString texto;
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params)) {
        if (texto.size() >= 5000)
            break;
        const QString obs = kxsql::Text(r.value(1)).trimmed();
        if (obs == QLatin1String("0") || obs == QLatin1String("1"))
            texto += kxsql::Text(r.value(0)) + QStringLiteral(" / ");
    }
    return texto;
}

QString TExportacaoNFPHandle::CompletaZeros(const QString& texto)
{
    return texto.rightJustified(5, u'0');
}

QString TExportacaoNFPHandle::SituacaoIcms(const QString& origem, const QString& sitTributaria)
{
    QString situacao = sitTributaria.trimmed();
    if (situacao.size() == 2)
        situacao.prepend(u'0');
    else if (situacao.size() < 2)
        situacao = situacao.rightJustified(3, u'0');
    return origem.trimmed() + situacao.mid(1, 2);
}

QString TExportacaoNFPHandle::GeraRegistro20(bool cancelamento)
{
    const int nota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
    BuscaCfop(nota);
    QString motivo;
    if (cancelamento) {
        motivo = NfpTexto(*m_notas, "MOTIVOCANCELAMENTO");
        if (motivo.trimmed().isEmpty())
            motivo = QStringLiteral("Nota Cancelada");
        motivo = motivo.leftJustified(29, u' ');
    }
    QString serie = NfpTexto(*m_notas, "FK_SERIENOTA").trimmed();
    serie.replace(QLatin1String("UN"), QLatin1String("0"));
    const QString emissao =
        NfpData(m_notas->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate()) + QStringLiteral(" 00:00:00");
    const QString ie = NfpSemPontos(NfpTexto(*m_notas, "IE"));
    ++m_registro20;
    return QStringList{QStringLiteral("20"),
                       cancelamento ? QStringLiteral("C") : QStringLiteral("I"),
                       motivo,
                       m_cfopDesc,
                       serie,
                       NfpTexto(*m_notas, "NUMERO"),
                       emissao,
                       emissao,
                       NfpTexto(*m_notas, "Sentido"),
                       m_cfop,
                       ie,
                       NfpTexto(*m_notas, "CCM"),
                       NfpTexto(*m_notas, "CNPJ_CPF"),
                       NfpTexto(*m_notas, "NOME"),
                       NfpTexto(*m_notas, "ENDERECO"),
                       NfpTexto(*m_notas, "cliEndNum"),
                       NfpTexto(*m_notas, "COMPLEMENTO"),
                       NfpTexto(*m_notas, "BAIRRO"),
                       NfpTexto(*m_notas, "MUNICIPIO"),
                       NfpTexto(*m_notas, "FK_UF"),
                       NfpTexto(*m_notas, "CEP"),
                       NfpTexto(*m_notas, "NOMEPAIS"),
                       NfpTexto(*m_notas, "FONE"),
                       ie}
        .join(u'|');
}

void TExportacaoNFPHandle::GeraRegistro30(QStringList& linhas)
{
    const int nota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
    const int sentido = m_notas->FieldByName(QStringLiteral("Sentido"))->AsInteger();
    std::unique_ptr<TKxDataSet> itens = TNotaSaidaDAO::SqlItensNFP(nota, sentido).CriaQuery();
    itens->Open();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++m_registro30;
        linhas << QStringList{QStringLiteral("30"),
                              NfpTexto(*itens, "FK_PRODUTO"),
                              NfpTexto(*itens, "DESCRICAORED") + QStringLiteral(" CFOP:") + NfpTexto(*itens, "FK_CFOP"),
                              NfpTexto(*itens, "NCM"),
                              NfpTexto(*itens, "FK_UNIDADEFISICA"),
                              NfpNumero(*itens, "QUANTIDADE", 4),
                              NfpNumero(*itens, "VLRUNITARIO", 4),
                              NfpNumero(*itens, "TOTALBRUTO", 2),
                              SituacaoIcms(NfpTexto(*itens, "CST1DIGITO"), NfpTexto(*itens, "SITTRIBUTARIA")),
                              NfpNumero(*itens, "ALIQICMS", 2),
                              NfpNumero(*itens, "ALIQIPI", 2),
                              NfpNumero(*itens, "VLRIPI", 2)}
                      .join(u'|');
    }
}

QString TExportacaoNFPHandle::GeraRegistro40()
{
    const int nota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
    const TSqlComando sql = TNotaSaidaDAO::SqlAliqISS(nota);
    const QVector<kxsql::TRow> iss = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
    TKxDecimal aliqIss;
    if (!iss.isEmpty() && !iss.first().value(0).isNull())
        TKxDecimal::TryParse(kxsql::Text(iss.first().value(0)), &aliqIss);
    const bool comFrete = NfpTexto(*m_notas, "Frete") == QLatin1String("1");
    ++m_registro40;
    return QStringList{QStringLiteral("40"),
                       NfpNumero(*m_notas, "BASEICMS", 2),
                       NfpNumero(*m_notas, "VLRICMS", 2),
                       NfpNumero(*m_notas, "BASESUBST", 2),
                       NfpNumero(*m_notas, "VLRSUBST", 2),
                       NfpNumero(*m_notas, "TotalProdServ", 2),
                       comFrete ? NfpNumero(*m_notas, "VLRFRETE", 2) : QStringLiteral("0,00"),
                       NfpNumero(*m_notas, "VLRSEGURO", 2),
                       NfpNumero(*m_notas, "TotalDesc", 2),
                       NfpNumero(*m_notas, "VLRIPI", 2),
                       NfpNumero(*m_notas, "VLROUTRASDESP", 2),
                       NfpNumero(*m_notas, "TOTALGERAL", 2),
                       NfpNumero(*m_notas, "TOTALSERVICO", 2),
                       aliqIss.Rescaled(2).ToString().replace(u'.', u','),
                       NfpNumero(*m_notas, "VLRISS", 2)}
        .join(u'|');
}

QString TExportacaoNFPHandle::GeraRegistro50()
{
    ++m_registro50;
    return QStringList{QStringLiteral("50"),
                       NfpTexto(*m_notas, "Frete"),
                       NfpTexto(*m_notas, "TRANSPCNPJ"),
                       NfpTexto(*m_notas, "TRANSPNOME"),
                       NfpSemPontos(NfpTexto(*m_notas, "TRANSPIE")),
                       NfpTexto(*m_notas, "TRANSPENDERECO"),
                       NfpTexto(*m_notas, "TRANSPMUNICIPIO"),
                       NfpTexto(*m_notas, "TRANSPUF"),
                       NfpTexto(*m_notas, "CARACPLACA"),
                       QString(),
                       NfpQuantidade(m_notas->FieldByName(QStringLiteral("CARACVOLUMES"))),
                       NfpTexto(*m_notas, "CARACESPECIE"),
                       NfpTexto(*m_notas, "CARACMARCA"),
                       NfpTexto(*m_notas, "CARACNUMERO"),
                       NfpNumero(*m_notas, "PESOLIQUIDO", 3),
                       NfpNumero(*m_notas, "PESOBRUTO", 3)}
        .join(u'|');
}

QString TExportacaoNFPHandle::GeraRegistro60()
{
    ++m_registro60;
    const int nota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
    return QStringLiteral("60|||||") + BuscaMensagens(nota) + u'|';
}

QString TExportacaoNFPHandle::GeraRegistro90() const
{
    return QStringList{QStringLiteral("90"),
                       CompletaZeros(QString::number(m_registro20)),
                       CompletaZeros(QString::number(m_registro30)),
                       CompletaZeros(QString::number(m_registro40)),
                       CompletaZeros(QString::number(m_registro50)),
                       CompletaZeros(QString::number(m_registro60))}
        .join(u'|');
}
