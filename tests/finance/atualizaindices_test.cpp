// The update of currencies and monthly indices from their public sources,
// served here by a loopback HTTPS server.
#include "getcambiomoeda.h"
#include "indicehandle.h"

#include "tlstestserver.h"
#include "consultawssettings.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QMutex>

namespace atualizaindices_test {

// A feed laid out as the exchange-rate service writes it.
QByteArray Feed(const QByteArray& data, const QByteArray& cubos)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
           "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
           "\t<Cube>\n\t\t<Cube time='" + data + "'>\n" + cubos + "\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>\n";
}

QByteArray Cubo(const char* moeda, const char* taxa)
{
    return QByteArray("\t\t\t<Cube currency='") + moeda + "' rate='" + taxa + "'/>\n";
}

// One month of an index page: its key, then the value `deslocamento`
// characters after the key's start, closed by a tag. The earlier reading
// places hold cells that read as nothing.
QByteArray Mes(const QByteArray& chave, int deslocamento, const QByteArray& valor)
{
    QByteArray linha = chave + QByteArray(deslocamento - chave.size(), ' ') + valor + "</td></tr>\n";
    if (deslocamento > 143)
        linha.replace(143, 2, "x<");
    if (deslocamento > 148)
        linha.replace(148, 2, "0<");
    return "<tr><td>" + linha;
}

class AtualizaIndices : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fonteAnterior = TConsultaWsSettings::Source;
        const QString base = m_servidor.Url();
        TConsultaWsSettings::Source = [base](const QString& chave) {
            if (chave == TConsultaWsSettings::ChaveCambio)
                return base;
            if (chave == TConsultaWsSettings::ChaveIndices)
                return base + QStringLiteral("/indices/");
            return QString();
        };
        TIndiceHandle::CaConsultas = m_servidor.CaFile();
        m_servidor.Responde = [this](const TTlsPedido& pedido) {
            QMutexLocker guarda(&m_mutex);
            TTlsResposta resposta;
            resposta.Tipo = "text/html";
            if (!m_paginas.contains(pedido.Caminho)) {
                resposta.Status = 404;
                return resposta;
            }
            resposta.Corpo = m_paginas.value(pedido.Caminho);
            return resposta;
        };
        Pagina("/stats/eurofxref/eurofxref-daily.xml",
               Feed("2026-12-15", Cubo("USD", "1.1") + Cubo("JPY", "161.23") + Cubo("BRL", "5.5")));
    }

    void TearDown() override
    {
        TConsultaWsSettings::Source = m_fonteAnterior;
        TIndiceHandle::CaConsultas.clear();
    }

    void Pagina(const QByteArray& caminho, const QByteArray& corpo)
    {
        QMutexLocker guarda(&m_mutex);
        m_paginas[caminho] = corpo;
    }

    void Indice(const char* codigo, const char* sigla, bool mensal, bool multiplicavel)
    {
        m_db.Execute({QStringLiteral("INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, SIGLAMUNDIAL, VLRMENSAL, MULTIPLICAVEL) "
                                     "VALUES ('%1', '%1', %2, '%3', '%4')")
                          .arg(QString::fromLatin1(codigo),
                               sigla ? QStringLiteral("'%1'").arg(QString::fromLatin1(sigla)) : QStringLiteral("NULL"),
                               mensal ? QStringLiteral("1") : QStringLiteral("0"),
                               multiplicavel ? QStringLiteral("1") : QStringLiteral("0"))
                          .toStdString()
                          .c_str()});
    }

    void Valor(const char* codigo, const char* data, double valor)
    {
        m_db.Execute({QStringLiteral("INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) "
                                     "VALUES (GEN_ID(ALLVLRINDICE, 1), '%1', '%2', %3)")
                          .arg(QString::fromLatin1(codigo), QString::fromLatin1(data), QString::number(valor))
                          .toStdString()
                          .c_str()});
    }

    // "yyyy-mm-dd=valor" of the index, in date order.
    QStringList Valores(const char* codigo)
    {
        const auto linhas = kxsql::Select(
            TKxConnection::GetDefault(),
            QStringLiteral("SELECT DATA, VALOR FROM ALLVLRINDICE WHERE FK_INDICE = :I ORDER BY DATA"),
            {{QStringLiteral("I"), QString::fromLatin1(codigo)}});
        QStringList valores;
        for (const auto& linha : linhas)
            valores << linha.value(0).toDate().toString(Qt::ISODate) + QLatin1Char('=')
                           + QString::number(linha.value(1).toDouble(), 'f', 4);
        return valores;
    }

    TKxTestDatabase m_db;
    TTlsTestServer m_servidor;
    QMutex m_mutex;
    QMap<QByteArray, QByteArray> m_paginas;
    std::function<QString(const QString&)> m_fonteAnterior;
};

TEST_F(AtualizaIndices, CambioLeDataETaxasDoFeed)
{
    {
        const TGetCambioMoeda cambio(m_servidor.CaFile());
        EXPECT_EQ(cambio.GetData(), QStringLiteral("15/12/2026"));
        const struct {
            const char* Moeda;
            double Taxa;
        } casos[] = {{"USD", 1.1}, {"BRL", 5.5}, {"JPY", 161.23}, {"EUR", 0}, {"usd", 0}};
        for (const auto& c : casos)
            EXPECT_DOUBLE_EQ(cambio.GetCotacao(QStringLiteral("vazio"), QString::fromLatin1(c.Moeda)), c.Taxa)
                << c.Moeda;
    }
    Pagina("/stats/eurofxref/eurofxref-daily.xml",
           "<Envelope><Cube><Cube><Cube currency='USD' rate='1,1x'/></Cube></Cube></Envelope>");
    const TGetCambioMoeda semData(m_servidor.CaFile());
    EXPECT_EQ(semData.GetData(), QString());
    EXPECT_THROW(semData.GetCotacao(QStringLiteral("vazio"), QStringLiteral("USD")), EKxError);
}

TEST_F(AtualizaIndices, MoedaValeEmReaisNaDataDoFeed)
{
    Indice("USD", "USD", false, true);
    Indice("REAL", "BRL", false, true);
    Indice("EURO", "EUR", false, true);  // the feed does not list the euro itself
    Indice("YEN", "JPY", false, false);  // not multiplicable: not a currency to update

    TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16));

    EXPECT_EQ(Valores("USD"), QStringList{QStringLiteral("2026-12-15=5.0000")});
    EXPECT_EQ(Valores("REAL"), QStringList{QStringLiteral("2026-12-15=1.0000")});
    EXPECT_TRUE(Valores("EURO").isEmpty());
    EXPECT_TRUE(Valores("YEN").isEmpty());
    const auto pedidos = m_servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);  // one read of the feed per update
    EXPECT_TRUE(pedidos[0].Cabecalhos.contains("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2"));
}

TEST_F(AtualizaIndices, IndiceMensalSemValoresLeOsDozeMesesAnteriores)
{
    Indice("IGPM", nullptr, true, false);
    QByteArray pagina = "<html><body><table>\n";
    // The current month is on the page too, but is never read.
    const QByteArray chaves[] = {"DEZ/2025", "JAN/2026", "FEV/2026", "MAR/2026", "ABR/2026", "MAI/2026", "JUN/2026",
                                 "JUL/2026", "AGO/2026", "SET/2026", "OUT/2026", "NOV/2026", "DEZ/2026"};
    const int deslocamentos[] = {143, 148, 174};
    int i = 0;
    for (const QByteArray& chave : chaves) {
        pagina += Mes(chave, deslocamentos[i % 3], "0," + QByteArray::number(10 + i));
        ++i;
    }
    Pagina("/indices/igpm.htm", pagina.toLower());  // the page is read without regard to case

    QString texto;
    int maximo = -1;
    int passos = 0;
    const TKxWaitSink anterior = KxSetWaitSink({[&](const QString& t, int m) { texto = t; maximo = m; },
                                                [&] { ++passos; }, [] {}});
    TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16));
    KxSetWaitSink(anterior);

    const QStringList valores = Valores("IGPM");
    ASSERT_EQ(valores.size(), 12);
    EXPECT_EQ(valores.first(), QStringLiteral("2025-12-01=0.1000"));
    EXPECT_EQ(valores[1], QStringLiteral("2026-01-01=0.1100"));
    EXPECT_EQ(valores[2], QStringLiteral("2026-02-01=0.1200"));
    EXPECT_EQ(valores.last(), QStringLiteral("2026-11-01=0.2100"));
    EXPECT_EQ(texto, QStringLiteral("Carregando valores, aguarde por favor..."));
    EXPECT_EQ(maximo, 12);
    EXPECT_EQ(passos, 12);
}

TEST_F(AtualizaIndices, MesSoELidoDepoisDeUmMesMedioCompleto)
{
    Indice("INPC", nullptr, true, false);
    Valor("INPC", "2026-01-01", 0.5);
    Pagina("/indices/inpc.htm", Mes("FEV/2026", 143, "0,7") + Mes("MAR/2026", 143, "0,8"));
    TIndiceHandle handle;

    handle.AtualizaIndiceWeb(QStringLiteral("INPC"), QDate(2026, 3, 3));  // 30 days after 1 February
    EXPECT_EQ(Valores("INPC").size(), 1);
    handle.AtualizaIndiceWeb(QStringLiteral("INPC"), QDate(2026, 3, 4));  // 31 days
    EXPECT_EQ(Valores("INPC"),
              (QStringList{QStringLiteral("2026-01-01=0.5000"), QStringLiteral("2026-02-01=0.7000")}));
}

TEST_F(AtualizaIndices, SegundaAtualizacaoDoDiaPulaOJaGravadoELeDeNovoOMesQueFaltava)
{
    Indice("USD", "USD", false, true);
    Indice("INPC", nullptr, true, false);
    Valor("INPC", "2026-10-01", 0.3);
    // November is not on the page yet: nothing is stored for it.
    Pagina("/indices/inpc.htm", Mes("OUT/2026", 143, "0,3"));
    TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16));
    EXPECT_EQ(Valores("USD").size(), 1);
    EXPECT_EQ(Valores("INPC").size(), 1);

    // The same feed date again: the currency is skipped and the monthly
    // index still gets the month that has come out since.
    Pagina("/indices/inpc.htm", Mes("OUT/2026", 143, "0,3") + Mes("NOV/2026", 143, "0,4"));
    EXPECT_NO_THROW(TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16)));
    EXPECT_EQ(Valores("USD"), QStringList{QStringLiteral("2026-12-15=5.0000")});
    EXPECT_EQ(Valores("INPC"),
              (QStringList{QStringLiteral("2026-10-01=0.3000"), QStringLiteral("2026-11-01=0.4000")}));
}

TEST_F(AtualizaIndices, FalhaNaPaginaMantemOsValoresJaGravados)
{
    Indice("USD", "USD", false, true);
    Indice("ZZZ", nullptr, true, false);  // its page is not on the server
    EXPECT_THROW(TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16)), EKxError);
    EXPECT_EQ(Valores("USD"), QStringList{QStringLiteral("2026-12-15=5.0000")});
    EXPECT_TRUE(Valores("ZZZ").isEmpty());
}

TEST_F(AtualizaIndices, EnderecoSemHttpsERecusadoSemPedido)
{
    Indice("USD", "USD", false, true);
    const QString base = m_servidor.Url().replace(QStringLiteral("https:"), QStringLiteral("http:"));
    TConsultaWsSettings::Source = [base](const QString&) { return base; };
    try {
        TIndiceHandle::AtualizaIndicesMoedas(QDate(2026, 12, 16));
        FAIL() << "sem erro";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().startsWith(QLatin1Char('-')));
    }
    EXPECT_EQ(m_servidor.Conexoes(), 0);
}

} // namespace atualizaindices_test
