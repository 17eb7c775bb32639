#include "maparesumoecfhandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "relatorio.h"
#include "testdatabase.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Printers A (machine 11) and B (machine 12) with days of March 2016; C was
// removed from the register. Each day of A has two rate lines.
class MapaResumoEcf : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ECFCONFIGIMPORT (PK_CONFIGIMPORT, FK_EMPRESAS, FK_CFOP, FK_CFOPSUBST) VALUES (1, 1, '5.102', '5.405')",
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT, NUMEROMAQUINA) VALUES (1, 'MFDA', 1, 11)",
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT, NUMEROMAQUINA) VALUES (2, 'MFDB', 1, 12)",
        });
        Dia(1, "MFDA", "2016-03-09", 7);
        Dia(2, "MFDA", "2016-03-10");
        Dia(3, "MFDB", "2016-03-10");
        Dia(4, "MFDA", "2016-03-11");
        Dia(5, "MFDA", "2016-03-14");
        Dia(6, "MFDC", "2016-03-11");
    }

    void Dia(int pk, const char* mfd, const char* data, int mapa = 0)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO ECF (PK_ECF, MFD, COO, CF_FINAL, VLR_CANCELAMENTO, VLR_DESCONTOS, FK_EMPRESA, "
                           "NUMEROMAPA, ECF) VALUES (%1, '%2', %1, %1, 1, 2, 1, %3, %4)")
                .arg(pk)
                .arg(QLatin1String(mfd), mapa ? QString::number(mapa) : QStringLiteral("NULL"))
                .arg(10 + pk),
            QStringLiteral("INSERT INTO ECFFISCAL (PK_ECFFISCAL, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
                           "VLR_SUBTRIB, VLR_ISICMS, FK_ECF, DTMOVDIA) VALUES (%1, '%2', 100, 100, 18, 18, 0, 0, %3, '%2')")
                .arg(pk * 10)
                .arg(QLatin1String(data))
                .arg(pk),
            QStringLiteral("INSERT INTO ECFFISCAL (PK_ECFFISCAL, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
                           "VLR_SUBTRIB, VLR_ISICMS, FK_ECF, DTMOVDIA) VALUES (%1, '%2', 50.25, 0, 0, 0, 50.25, 0, %3, '%2')")
                .arg(pk * 10 + 1)
                .arg(QLatin1String(data))
                .arg(pk),
        });
    }

    static QMap<int, int> Numeros()
    {
        QMap<int, int> r;
        for (const auto& l : kxsql::Select(GetDefaultConnection(),
                                           QStringLiteral("SELECT PK_ECF, COALESCE(NUMEROMAPA, 0) FROM ECF")))
            r.insert(l.value(0).toInt(), l.value(1).toInt());
        return r;
    }

    TKxTestDatabase m_db;
};

TEST_F(MapaResumoEcf, NumeracaoContinuaDoDiaAnteriorOuDaSerie)
{
    const struct {
        const char* caso;
        int proximaSerie;  // 0: no series row
        QMap<int, int> esperado;
    } casos[] = {
        // 10/03 follows the numbered 09/03; 14/03 follows a day without data.
        // The removed printer C is numbered with its day, though no map shows it.
        {"sem série", 0, {{1, 7}, {2, 8}, {3, 8}, {4, 9}, {5, 1}, {6, 9}}},
        {"série", 40, {{1, 7}, {2, 8}, {3, 8}, {4, 9}, {5, 40}, {6, 9}}},
    };
    for (const auto& c : casos) {
        m_db.Execute({"UPDATE ECF SET NUMEROMAPA = NULL WHERE PK_ECF <> 1", "DELETE FROM FATSERIENOTAEMPRESA"});
        if (c.proximaSerie)
            m_db.Execute({"UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) "
                          "VALUES ('ECF', 'ECF', '2D', 'ECF') MATCHING (PK_SERIENOTA)",
                          QStringLiteral("INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, "
                                         "PROXIMANOTA) VALUES (1, 1, 'ECF', %1)")
                              .arg(c.proximaSerie)});
        TMapaResumoECFHandle handle;
        handle.PreparaImpressao(1, QDate(2016, 3, 10), QDate(2016, 3, 31));
        EXPECT_EQ(Numeros(), c.esperado) << c.caso;
        // Printing again gives the same numbers.
        handle.PreparaImpressao(1, QDate(2016, 3, 10), QDate(2016, 3, 31));
        EXPECT_EQ(Numeros(), c.esperado) << c.caso;
    }
}

TEST_F(MapaResumoEcf, SelecaoImprimeSoSuasImpressorasMasNumeraTodosOsDias)
{
    TMapaResumoECFHandle handle;
    handle.Consulta(1, QString(), QDate(2016, 3, 10), QDate(2016, 3, 31));
    TKxDataSet* mapa = handle.GetDataSet();
    // The removed printer C neither shows nor prints.
    EXPECT_EQ(mapa->RecordCount(), 8);
    EXPECT_EQ(TMapaResumoECFHandle::TextoNumeroMapa(mapa->FieldByName(QStringLiteral("NUMEROMAPA"))->Value()),
              QStringLiteral("Indefinido"));
    handle.MarcaMapa(3, true);
    handle.MarcaMapa(3, true);
    handle.MarcaMapa(2, true);
    handle.MarcaMapa(2, false);
    EXPECT_EQ(handle.GetMapasSelecionados(), QStringLiteral("3"));
    handle.PreparaImpressao(1, QDate(2016, 3, 10), QDate(2016, 3, 31));
    EXPECT_EQ(handle.GetMapasSelecionados(), QString());
    EXPECT_EQ(handle.GetDataSet()->RecordCount(), 2);
    EXPECT_EQ(Numeros().value(5), 1);
    EXPECT_EQ(TMapaResumoECFHandle::TextoNumeroMapa(QVariant(8)), QStringLiteral("8"));
}

TEST_F(MapaResumoEcf, PdfTrazOsTotaisDeCadaDia)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext ausente";
    TMapaResumoECFHandle handle;
    handle.PreparaImpressao(1, QDate(2016, 3, 10), QDate(2016, 3, 11));
    const QString pdf = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("mapa.pdf"));
    handle.CriaRelatorio()->GeraPDF(pdf);
    QProcess processo;
    processo.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    processo.waitForFinished(60000);
    const QString texto = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Mapa Resumo ECF")));
    // 10/03: two printers of 150,25 each; 11/03: one.
    EXPECT_TRUE(texto.contains(QStringLiteral("300,50"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("150,25")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAIS DO DIA:")));
    EXPECT_EQ(texto.count(QStringLiteral("TOTAIS DO DIA:")), 2);
}

} // namespace

#include "pdvconsultahandle.h"

#include <QFile>

namespace {

TEST_F(MapaResumoEcf, ConsultaMfdPorMaquinaEmOrdemDeSerieEData)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5.102', 'Venda')",
                  "UPDATE ECF SET FK_NATOPERPADRAO = '9.999'"});
    const struct {
        const char* mfd;
        QStringList esperado;  // serial and day of each row
    } casos[] = {
        {"", {"MFDA 09/03", "MFDA 09/03", "MFDA 10/03", "MFDA 10/03", "MFDA 11/03", "MFDA 11/03", "MFDB 10/03",
              "MFDB 10/03"}},
        {"MFDB", {"MFDB 10/03", "MFDB 10/03"}},
    };
    for (const auto& c : casos) {
        TPDVConsultaHandle handle;
        handle.Consulta(1, QString::fromLatin1(c.mfd), QDate(2016, 3, 1), QDate(2016, 3, 11));
        TKxDataSet* ds = handle.GetDataSet();
        QStringList linhas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            linhas << ds->FieldByName(QStringLiteral("CODMFD"))->AsString().trimmed() + u' ' +
                          ds->FieldByName(QStringLiteral("DATA"))->Value().toDate().toString(QStringLiteral("dd/MM"));
            // The machine's configuration, not the CFOP kept in the day row.
            EXPECT_EQ(ds->FieldByName(QStringLiteral("CFOP"))->AsString().trimmed(), QStringLiteral("5.102"));
        }
        EXPECT_EQ(linhas, c.esperado) << c.mfd;
        const QString pagina = handle.GeraPagina(TKxTestDatabase::WorkDir());
        EXPECT_TRUE(pagina.endsWith(QStringLiteral("/ApDadosMFD.html")));
        QFile f(pagina);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("Consulta MFD")));
        EXPECT_TRUE(html.contains(QStringLiteral("Série MFD")));
        EXPECT_EQ(html.contains(QStringLiteral("MFDA")), QString::fromLatin1(c.mfd).isEmpty());
    }
}

} // namespace
