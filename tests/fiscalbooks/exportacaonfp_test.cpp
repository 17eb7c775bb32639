// The file of the state consumer-invoice programme: a small month written out
// in full, the counts of a larger one, the cancelled-notes export, the message
// limit and an empty period.
#include "exportacaonfphandle.h"

#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Fields per record of the programme's published layout (record 60 ends
// with a separator, so its last field is empty).
const QMap<QString, int> g_camposLayout{{"10", 5},  {"20", 24}, {"30", 12}, {"40", 15},
                                        {"50", 16}, {"60", 7},  {"90", 6}};

class ExportacaoNFP : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '11.222.333/0001-81' WHERE PK_EMPRESAS = 1",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE) VALUES ('1', 'SERIE 1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE) VALUES ('UN', 'UNICA', 'UN')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (1, 'VENDA', 'S')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, FONE) "
            "VALUES (100, 'Padaria Ação', '1', 'J', '1133334444')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO, FK_UF, CNPJ_CPF, IE, CCM, "
            "ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, FK_MUNICIPIO, CEP, FK_PAIS) VALUES (1000, 100, '1', '1', 'SP', "
            "'33.000.167/0001-01', '110.042 490.114', '777', 'Rua A', '10', 'Fundos', 'Centro', 1, '01000-000', 1058)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA, TIPOPESSOA, CPF) "
            "VALUES (500, 'Transportes Rápidos', '1', 'J', '11444777000161')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO, FK_UF, IE, ENDERECO, "
            "FK_MUNICIPIO) VALUES (5000, 500, '1', '1', 'SP', '12.345 678', 'Av. B', 1)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5102', 'Venda de mercadoria')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5.405', 'Venda com ST')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '8471.30.19', 'NCM')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO) "
            "VALUES ('P1', 'Caneta azul', 'CANETA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO) "
            "VALUES ('P2', 'Lápis', 'LÁPIS', '0')",
        });
        RunTimeSession()->SetCompany(1);
        m_arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("nfp.txt"));
        QFile::remove(m_arquivo);
    }

    void TearDown() override
    {
        QFile::remove(m_arquivo);
        KxSetWaitSink(m_espera);
    }

    // A note of the company with its taxes; status 2 issued, 4 cancelled.
    void Nota(int pk, const char* numero, const char* serie, const char* emissao, int status,
              const char* tipoFrete = "0", const char* motivo = nullptr)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, BASESUBST, "
                           "VLRSUBST, VLRIPI, VLRISS) VALUES (%1, 100, 18, 0, 0, 5, 0)")
                .arg(pk),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_OPERNOTA, "
                           "FK_PEDIDONOTAIMPOSTO, FK_TRANSP, TIPOFRETE, TOTALPRODUTO, TOTALSERVICO, VLRFRETE, "
                           "VLRSEGURO, VLROUTRASDESP, TOTALGERAL, PESOLIQUIDO, PESOBRUTO, MOTIVOCANCELAMENTO) "
                           "VALUES (%1, 1, 100, '%2', 1, %1, 500, '%3', 100, 0, 15, 0, 0, 120, 1.5, 2.25, %4)")
                .arg(pk)
                .arg(QLatin1String(numero), QLatin1String(tipoFrete),
                     motivo ? QStringLiteral("'%1'").arg(QString::fromUtf8(motivo)) : QStringLiteral("NULL")),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO, CARACPLACA, CARACVOLUMES, "
                           "CARACESPECIE) VALUES (%1, '%2', '%3', 'ABC1234', '2', 'CX')")
                .arg(pk)
                .arg(QLatin1String(serie), QLatin1String(emissao)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                .arg(pk)
                .arg(status),
        });
    }

    void Item(int pk, int nota, int numero, const char* produto, const char* cfop, const char* sitTrib,
              const char* contabil = "100")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRIPI) VALUES (%1, 2.5)").arg(pk),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                           "FK_PEDIDONOTAIMPOSTO, NUMEROITEM, SITTRIBUTARIA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, "
                           "ALIQICMS, ALIQIPI, FK_CLASFISCAL, FK_UNIDADEFISICA, VALORCONTABIL) "
                           "VALUES (%1, %2, '%3', '%4', %1, %5, '%6', 2, 12.3456, 24.69, 18, 5, 1, 'UN', %7)")
                .arg(pk)
                .arg(nota)
                .arg(QLatin1String(produto), QLatin1String(cfop))
                .arg(numero)
                .arg(QLatin1String(sitTrib), QLatin1String(contabil)),
        });
    }

    QStringList Exporta(int tipo, QString* resultado = nullptr, QStringList* mensagens = nullptr)
    {
        TKxScriptedMessageSink sink;
        QString texto;
        TExportacaoNFPHandle handle;
        handle.Exporta(tipo, m_arquivo, texto, 1, QDate(2026, 3, 31), QDate(2026, 3, 1));
        if (resultado)
            *resultado = texto;
        if (mensagens)
            *mensagens = sink.Texts();
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        m_bytes = f.readAll();
        QStringList linhas = QString::fromUtf8(m_bytes.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(linhas.takeLast(), QString());  // the last line ends with CR LF too
        return linhas;
    }

    static void ConfereCampos(const QStringList& linhas)
    {
        for (const QString& l : linhas) {
            const QString tipo = l.section(u'|', 0, 0);
            ASSERT_TRUE(g_camposLayout.contains(tipo)) << l.toStdString();
            EXPECT_EQ(l.split(u'|').size(), g_camposLayout.value(tipo)) << l.toStdString();
        }
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QString m_arquivo;
    QByteArray m_bytes;
};

TEST_F(ExportacaoNFP, MesPequenoComoOArquivoDeReferencia)
{
    // Note 2 (earlier number, later day) comes after note 7: days first, then numbers.
    Nota(1, "7", "UN", "2026-03-02", 2, "1");
    Item(11, 1, 1, "P1", "5102", "40", "100");
    Item(12, 1, 2, "P2", "5.405", "000", "250");
    Nota(2, "2", "1", "2026-03-09", 2);
    Item(21, 2, 1, "P2", "5102", "10");
    m_db.Execute({"INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, ORDEM) "
                  "VALUES (1, 2, '0', 'Pedido 55', 1)",
                  "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, ORDEM) "
                  "VALUES (2, 2, '2', 'Só para a nota', 2)",
                  "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, ORDEM) "
                  "VALUES (3, 2, '1', 'Entrega às 8h', 3)"});
    QString resultado;
    const QStringList linhas = Exporta(0, &resultado);
    EXPECT_EQ(resultado, QStringLiteral("Arquivo gerado com sucesso."));
    ASSERT_TRUE(m_bytes.startsWith("\xEF\xBB\xBF"
                                   "10|"));
    const QString endereco = QStringLiteral("|110042490114|777|33.000.167/0001-01|Padaria Ação|Rua A|10|Fundos|"
                                            "Centro|São Paulo|SP|01000-000|BRASIL|1133334444|110042490114");
    const QStringList esperado{
        QStringLiteral("10|1,00|11.222.333/0001-81|02/03/2026|09/03/2026"),
        // The largest item by accounting value gives the nature; its CFOP loses the point.
        QStringLiteral("20|I||Venda com ST|0|7|02/03/2026 00:00:00|02/03/2026 00:00:00|1|5405") + endereco,
        QStringLiteral("30|P1|CANETA CFOP:5102|84713019|UN|2,0000|12,3456|24,69|140|18,00|5,00|2,50"),
        QStringLiteral("30|P2|LÁPIS CFOP:5.405|84713019|UN|2,0000|12,3456|24,69|000|18,00|5,00|2,50"),
        // Freight type "1": no freight in the totals, freight mode "0".
        QStringLiteral("40|100,00|18,00|0,00|0,00|100,00|0,00|0,00|0,00|5,00|0,00|120,00|0,00|0,00|0,00"),
        QStringLiteral(
            "50|0|11444777000161|Transportes Rápidos|12345678|Av. B|São Paulo|SP|ABC1234||2|CX|||1,500|2,250"),
        QStringLiteral("60||||||"),
        QStringLiteral("20|I||Venda de mercadoria|1|2|09/03/2026 00:00:00|09/03/2026 00:00:00|1|5102") + endereco,
        QStringLiteral("30|P2|LÁPIS CFOP:5102|84713019|UN|2,0000|12,3456|24,69|010|18,00|5,00|2,50"),
        QStringLiteral("40|100,00|18,00|0,00|0,00|100,00|15,00|0,00|0,00|5,00|0,00|120,00|0,00|0,00|0,00"),
        QStringLiteral(
            "50|1|11444777000161|Transportes Rápidos|12345678|Av. B|São Paulo|SP|ABC1234||2|CX|||1,500|2,250"),
        QStringLiteral("60|||||Pedido 55 / Entrega às 8h / |"),
        QStringLiteral("90|00002|00003|00002|00002|00002"),
    };
    EXPECT_EQ(linhas, esperado);
    // Byte for byte: the mark, then the body in UTF-8 with CR LF after every line.
    EXPECT_EQ(m_bytes,
              QByteArray("\xEF\xBB\xBF") + (esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    ConfereCampos(linhas);
}

TEST_F(ExportacaoNFP, DozeNotasETrintaEQuatroItensNasContagens)
{
    int item = 100;
    for (int n = 1; n <= 12; ++n) {
        Nota(n, QByteArray::number(n).constData(), "1", "2026-03-10", 2);
        const int itens = n <= 10 ? 3 : 2;
        for (int i = 1; i <= itens; ++i)
            Item(++item, n, i, "P1", "5102", "00");
    }
    Nota(13, "13", "1", "2026-03-10", 3);  // awaiting issue: left out
    Item(200, 13, 1, "P1", "5102", "00");
    const QStringList linhas = Exporta(0);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.last(), QStringLiteral("90|00012|00034|00012|00012|00012"));
    EXPECT_EQ(linhas.size(), 1 + 12 * 4 + 34 + 1);
    ConfereCampos(linhas);
}

TEST_F(ExportacaoNFP, CanceladasSoComORegistro20)
{
    Nota(1, "1", "1", "2026-03-03", 4);
    Item(11, 1, 1, "P1", "5102", "00");
    Nota(2, "2", "1", "2026-03-04", 4, "0", "Erro de digitação");
    Item(21, 2, 1, "P1", "5102", "00");
    Nota(3, "3", "1", "2026-03-05", 2);  // a valid note is not cancelled
    Item(31, 3, 1, "P1", "5102", "00");
    const QStringList linhas = Exporta(3);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("20|C|Nota Cancelada               |Venda de mercadoria|1|1|")))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("20|C|Erro de digitação            |"))) << linhas[2].toStdString();
    EXPECT_EQ(linhas[3], QStringLiteral("90|00002|00000|00000|00000|00000"));
    ConfereCampos(linhas);
}

TEST_F(ExportacaoNFP, MensagensAteCincoMilCaracteres)
{
    Nota(1, "1", "1", "2026-03-03", 2);
    Item(11, 1, 1, "P1", "5102", "00");
    // 4000 + 3 characters, then 1500 + 3 pass the limit, the third is left out.
    const QString longa(4000, u'a'), media(1500, u'b');
    m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, "
                                 "ORDEM) VALUES (1, 1, '0', '%1', 1)")
                      .arg(longa),
                  QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, "
                                 "ORDEM) VALUES (2, 1, '1', '%1', 2)")
                      .arg(media),
                  "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, ORDEM) "
                  "VALUES (3, 1, '0', 'fora', 3)"});
    EXPECT_EQ(TExportacaoNFPHandle::BuscaMensagens(1), longa + QStringLiteral(" / ") + media + QStringLiteral(" / "));
}

TEST_F(ExportacaoNFP, PeriodoSemNotasNaoGeraArquivo)
{
    Nota(1, "1", "1", "2026-04-01", 2);
    Item(11, 1, 1, "P1", "5102", "00");
    QString resultado;
    QStringList mensagens;
    EXPECT_TRUE(Exporta(0, &resultado, &mensagens).isEmpty());
    EXPECT_EQ(resultado, QStringLiteral("Nenhum arquivo gerado."));
    EXPECT_EQ(mensagens,
              QStringList{QStringLiteral("Nenhuma Nota foi Localizada.\nClique em voltar e verifique os Parâmetros.")});
    EXPECT_FALSE(QFile::exists(m_arquivo));
}

TEST(ExportacaoNFPCampos, SituacaoDoIcmsComAOrigem)
{
    const struct {
        const char *origem, *situacao, *esperado;
    } casos[] = {{"1", "40", "140"}, {"0", "00", "000"}, {"0", "000", "000"}, {"2", "060", "260"},
                 {"1", "0", "100"},  {"1", "", "100"},   {"0", " 41 ", "041"}};
    for (const auto& c : casos)
        EXPECT_EQ(TExportacaoNFPHandle::SituacaoIcms(QLatin1String(c.origem), QLatin1String(c.situacao)),
                  QLatin1String(c.esperado))
            << c.situacao;
    EXPECT_EQ(TExportacaoNFPHandle::CompletaZeros(QStringLiteral("34")), QStringLiteral("00034"));
    EXPECT_EQ(TExportacaoNFPHandle::CompletaZeros(QStringLiteral("123456")), QStringLiteral("123456"));
}

} // namespace
