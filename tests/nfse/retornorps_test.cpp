// The city's return of an RPS file imported, and the consultation that
// releases a sent RPS for the next file.
#include "nfse_fixture.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicaconsultahandle.h"
#include "nfeeletronicahandle.h"
#include "nfeeletronicaimporthandle.h"
#include "sqlcomando.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using nfseteste::NfseTest;

// The table pins the normalisation. Punctuation and spaces are dropped and leading zeros stripped,
// so "1.234.567-8" gives "12345678" and "00456789" gives "456789". A value of zeros alone keeps
// one "0", while an empty text or one without digits, such as "ISENTO", gives an empty string.
TEST(InscricaoNormalizada, DigitosSemZerosAEsquerda)
{
    struct TCaso {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"1.234.567-8", "12345678"}, {"00456789", "456789"}, {"456789", "456789"},
        {" 0 ", "0"},                {"", ""},               {"ISENTO", ""},
    };
    // SCOPED_TRACE tags a failure with the input text, so the failing row of the table is named in
    // the report.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TNFEEletronicaImportHandle::InscricaoNormalizada(QString::fromLatin1(c.texto)),
                  QString::fromLatin1(c.esperado));
    }
}

// One line of the return: blanks with the values laid at their positions.
class TLinhaRetorno {
public:
    // A line starts as largura blanks, 1516 by default, so every position not set by Em reads as a
    // space.
    explicit TLinhaRetorno(int largura = 1516) : m_linha(largura, ' ') {}
    // Em takes a 1-based start, as the layout's positions are given, and overwrites exactly
    // valor.size() bytes, so the width stays the same when the value fits: Em(10, "00000887")
    // fills positions 10 to 17, byte indices 9 to 16. It returns the line itself so the calls
    // chain.
    TLinhaRetorno& Em(int inicio, const QByteArray& valor)
    {
        m_linha.replace(inicio - 1, valor.size(), valor);
        return *this;
    }
    // Ate keeps only the first fim bytes, to build lines shorter than a detail, such as the
    // 28-byte header and the 68-byte trailer in the tests.
    QByteArray Ate(int fim) const { return m_linha.left(fim); }
    QByteArray Linha() const { return m_linha; }

private:
    QByteArray m_linha;
};

// Builds a full-width detail line beginning with "2" that varies only the provider's inscription,
// NFS-e number, verification code, RPS series and RPS number. The fixed values are what the tests
// read back: "20261210" at 70 comes out as the due date 2026-12-10, "000000000040000" at 79 as a
// service value of 400.0, "0500" at 114 as a rate of 5.0, "000000000002000" at 118 as 20.00 of
// ISS, and the CNPJ at 150 as CPFCNPJ.
QByteArray Detalhe(const char* prestador, const char* nfe, const char* codigo, const char* serie, const char* rps)
{
    return TLinhaRetorno()
        .Em(1, "2")
        .Em(2, prestador)
        .Em(10, nfe)
        .Em(18, "20261112")
        .Em(26, "143000")
        .Em(32, codigo)
        .Em(40, "RPS-M")
        .Em(45, serie)
        .Em(50, rps)
        .Em(62, "20261103")
        .Em(70, "20261210")
        .Em(78, "T")
        .Em(79, "000000000040000")
        .Em(94, "000000000000000")
        .Em(109, "02917")
        .Em(114, "0500")
        .Em(118, "000000000002000")
        .Em(133, "000000000000150")
        .Em(148, "2")
        .Em(149, "2")
        .Em(150, "12345678000195")
        .Em(184, "ACAO CONSULTORES LTDA")
        .Em(517, "CONSULTORIA")
        .Linha();
}

// Each test starts with two RPS notes, 000101 of series A and 000104 of series B, each with a
// NotaEletronica row transmitted on 2026-11-10 and holding no NFS-e number, code or read date yet.
class RetornoRpsTest : public NfseTest {
protected:
    RetornoRpsTest()
    {
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 400, "Consultoria"}}});
        InsereNota({2, "000104", "B", 102, 2, 0, "2026-11-06", 1, {{21, "SRV2", 1, 9.75, "Manutenção"}}});
        // The rows point at the notes through Fk_PedidoNota 1 and 2, the keys Registros joins on
        // to show 000101 and 000104, and take their own keys from the NOTAELETRONICA generator.
        m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, DtTransmissao, HrTransmissao) "
                         "Values (GEN_ID(NOTAELETRONICA, 1), 1, '2026-11-10', '10:00')",
                         "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, DtTransmissao, HrTransmissao) "
                         "Values (GEN_ID(NOTAELETRONICA, 1), 2, '2026-11-10', '10:00')"});
    }

    // Grava writes the lines to retorno.txt in the test's folder, each ended by CR LF, truncating
    // any earlier file, and returns the path for Importa.
    QString Grava(const QList<QByteArray>& linhas)
    {
        const QString caminho = Pasta() + QStringLiteral("/retorno.txt");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        return caminho;
    }

    // Importa works in two steps inside one transaction. A first handle reads the file into
    // m_buffer's detail dataset with LeArquivo, and a second handle, given the same dataset, runs
    // ImportaRetorno against the database. The transaction is committed before Registros reads the
    // rows back, and the result is the second handle's count of imported records.
    int Importa(const QString& caminho)
    {
        TKxTransacao transacao(GetDefaultConnection());
        TNFEEletronicaImportHandle leitura;
        leitura.Arquivo = caminho;
        leitura.Detalhe = m_buffer.Detalhe();
        leitura.LeArquivo();
        TNFEEletronicaImportHandle importacao;
        importacao.Arquivo = caminho;
        importacao.Detalhe = m_buffer.Detalhe();
        importacao.ImportaRetorno();
        transacao.Commit();
        return importacao.Importadas;
    }

    // Registros gives one text per NotaEletronica row, ordered by RPS number, as number/NFS-e
    // number/code/due date/ISS read/read mark. A null DTLEITURA shows "-" and any other value
    // "lido", and fields without a value leave nothing between the slashes, as in "000101/////-".
    QStringList Registros()
    {
        const auto q = TSqlComando{QStringLiteral("SELECT P.NUMERO, NE.NUMERONFE, NE.CODVERIFICACAO, NE.DTVENCTOIMPOSTO, "
                                                  "NE.VLRISSLIDO, NE.DTLEITURA FROM NOTAELETRONICA NE "
                                                  "JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = NE.FK_PEDIDONOTA ORDER BY P.NUMERO"),
                                   {}}
                           .CriaQuery();
        q->Open();
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << QStringList{q->FieldByName(QStringLiteral("NUMERO"))->AsString(),
                             q->FieldByName(QStringLiteral("NUMERONFE"))->AsString(),
                             q->FieldByName(QStringLiteral("CODVERIFICACAO"))->AsString(),
                             q->FieldByName(QStringLiteral("DTVENCTOIMPOSTO"))->AsDate().toString(Qt::ISODate),
                             q->FieldByName(QStringLiteral("VLRISSLIDO"))->AsString(),
                             q->FieldByName(QStringLiteral("DTLEITURA"))->IsNull() ? QStringLiteral("-")
                                                                                  : QStringLiteral("lido")}
                     .join(QLatin1Char('/'));
        return r;
    }

    // The buffer whose datasets the handles under test and the assertions share: Detalhe for the
    // return file, Notas for the RPS load.
    TNFEEletronicaBufferHandle m_buffer;
};

// The file holds a header, two details for the fixture's notes with one cut short, and a detail
// for RPS 999, which no note has. Two are imported. The unknown RPS stays in the dataset as the
// last of three records, carrying MsgRpsInexistente, and no message is raised.
TEST_F(RetornoRpsTest, ArquivoComLinhaCurtaEUmRpsDesconhecido)
{
    const QString caminho = Grava({
        TLinhaRetorno().Em(1, "100112345678").Em(13, "2026110120261130").Ate(28),
        Detalhe("12345678", "00000887", "AB12CD34", "A    ", "000000000101"),
        // A line that stops after the RPS's date: the due date and amounts read empty.
        QByteArray(Detalhe("12345678", "00000888", "EF56GH78", "B    ", "000000000104")).left(69),
        Detalhe("12345678", "00000889", "ZZ99ZZ99", "A    ", "000000000999"),
        TLinhaRetorno().Em(1, "9000000300000000004000000000000000000").Ate(68),
    });
    TKxScriptedMessageSink mensagens;
    EXPECT_EQ(Importa(caminho), 2);
    EXPECT_EQ(mensagens.Count(), 0);
    TKxDataSet* d = m_buffer.Detalhe();
    ASSERT_EQ(d->RecordCount(), 3);
    d->First();
    EXPECT_EQ(d->FieldByName(QStringLiteral("VLRSERV"))->AsFloat(), 400.0);
    EXPECT_EQ(d->FieldByName(QStringLiteral("ALIQ"))->AsFloat(), 5.0);
    EXPECT_EQ(d->FieldByName(QStringLiteral("CPFCNPJ"))->AsString(), "12345678000195");
    d->Last();
    // Last() reaches the third detail, the one for RPS 000000000999.
    EXPECT_EQ(d->FieldByName(QStringLiteral("MENS_ERRO"))->AsString(), TNFEEletronicaImportHandle::MsgRpsInexistente);
    // The short line still imports note 000104 with its number and code. left(69) drops everything
    // from position 70 on, so its due date reads as 1899-12-30 and its ISS as 0.00, while note
    // 000101 gets the full line's 2026-12-10 and 20.00.
    EXPECT_EQ(Registros(), (QStringList{"000101/887/AB12CD34/2026-12-10/20.00/lido",
                                        "000104/888/EF56GH78/1899-12-30/0.00/lido"}));
}

// The company's CCM becomes "456.789" while the header and detail carry "00456789". Both normalise
// to 456789, as InscricaoNormalizada shows, so the file is taken as the company's and its one
// detail imported.
TEST_F(RetornoRpsTest, InscricaoDaEmpresaComPontuacaoOuZerosAEsquerda)
{
    m_banco.Execute({"Update AllEmpresas Set Ccm = '456.789' Where Pk_Empresas = 1"});
    // Reloaded so the session's company carries the updated CCM during the import.
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    const QString caminho = Grava({
        TLinhaRetorno().Em(1, "100100456789").Em(13, "2026110120261130").Ate(28),
        Detalhe("00456789", "00000887", "AB12CD34", "A    ", "000000000101"),
    });
    TKxScriptedMessageSink mensagens;
    EXPECT_EQ(Importa(caminho), 1);
    EXPECT_EQ(mensagens.Count(), 0);
    EXPECT_EQ(Registros().first(), "000101/887/AB12CD34/2026-12-10/20.00/lido");
}

// A header with inscription 99999999, which is not the company's, stops the import. The only
// message is MsgEmpresaIncorreta, the detail dataset stays empty, and neither NotaEletronica row
// gets a number, code or read mark.
TEST_F(RetornoRpsTest, ArquivoDeOutraEmpresaNaoCarregaNada)
{
    const QString caminho = Grava({
        TLinhaRetorno().Em(1, "100199999999").Em(13, "2026110120261130").Ate(28),
        Detalhe("99999999", "00000887", "AB12CD34", "A    ", "000000000101"),
    });
    TKxScriptedMessageSink mensagens;
    EXPECT_EQ(Importa(caminho), 0);
    EXPECT_EQ(mensagens.Texts(), QStringList{TNFEEletronicaImportHandle::MsgEmpresaIncorreta});
    EXPECT_EQ(m_buffer.Detalhe()->RecordCount(), 0);
    EXPECT_EQ(Registros(), (QStringList{"000101/////-", "000104/////-"}));
}

// The fixture's notes already have NotaEletronica rows, so loading the period's RPS marks the
// first with "RPS Já enviada". The consultation lists both transmitted notes. Releasing the first
// by its NotaEletronica key leaves only one in the period, and a fresh load shows note 101 again
// with no error.
TEST_F(RetornoRpsTest, LiberadaParaReenvioVoltaNaProximaCarga)
{
    TNFEEletronicaHandle rps;
    rps.Empresa = 1;
    rps.DataInicial = QDate(2026, 11, 1);
    rps.DataFinal = QDate(2026, 11, 30);
    rps.Notas = m_buffer.Notas();
    rps.CarregaNotas();
    m_buffer.Notas()->First();
    EXPECT_EQ(m_buffer.Notas()->FieldByName(QStringLiteral("mens_erro"))->AsString(), "RPS Já enviada");

    TNFEEletronicaConsultaHandle consulta;
    consulta.Empresa = 1;
    consulta.DataInicial = QDate(2026, 11, 1);
    consulta.DataFinal = QDate(2026, 11, 30);
    consulta.Consulta();
    TKxDataSet* lista = consulta.GetConsulta();
    ASSERT_EQ(lista->RecordCount(), 2);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("NUMERO"))->AsString(), "000101");
    // LiberaReenvio takes a list of NotaEletronica keys; here the list holds one key, and the
    // result of 1 matches it.
    EXPECT_EQ(TNFEEletronicaConsultaHandle::LiberaReenvio({lista->FieldByName(QStringLiteral("PK_NOTAELETRONICA"))->AsInteger()}),
              1);
    consulta.Consulta();
    EXPECT_EQ(consulta.GetConsulta()->RecordCount(), 1) << "released: no transmission date in the period";

    // The Notas dataset is emptied before the second load, so First() lands on a freshly loaded
    // record and not on the one marked by the first load.
    m_buffer.Notas()->EmptyDataSet();
    rps.CarregaNotas();
    m_buffer.Notas()->First();
    EXPECT_EQ(m_buffer.Notas()->FieldByName(QStringLiteral("numero"))->AsInteger(), 101);
    EXPECT_EQ(m_buffer.Notas()->FieldByName(QStringLiteral("mens_erro"))->AsString(), "");
}

} // namespace
