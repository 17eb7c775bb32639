// The shipping guide and the protocol of internal stock control documents,
// checked on the laid-out sheets: the four copies and their labels, the
// parties' blocks, the total accumulated in ten-thousandths, the fixed
// observation, and the protocol's half page with each item listed once.
#include "impressaocontroleinterno.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QStringList Textos(const TRelatorioFolha& folha)
{
    QStringList textos;
    for (const TRelatorioItem& item : folha.Itens)
        if (item.Tipo == TRelatorioItem::ItemTexto)
            textos << item.Texto;
    return textos;
}

// Document 1, an exit with guide 5 from ORIGEM (address 100, default
// contact 1111) to DESTINO (address 200, default contact 2222 beside
// another one), no carrier and no observation; two items. Document 2 with
// three items for the protocol, its cost centre ADMINISTRATIVO, the second
// item with PRODUCAO of its own.
class ImpressaoControleInternoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO) VALUES (10, 'ORIGEM LTDA ', 'ORIGEM')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO) VALUES (20, 'DESTINO SA', 'DESTINO')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, COMPLEMENTO, CEP, "
            "FK_UF, IE, CNPJ_CPF) VALUES (100, 10, 1, 'RUA A', '10', 'SALA 2', '01000-000', 'SP', '111', '11.111')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, COMPLEMENTO, CEP, "
            "FK_UF, IE, CNPJ_CPF) VALUES (200, 20, 1, 'RUA B', '20', '', '02000-000', 'SP', '222', '22.222')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (1, 10, '1111', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (2, 20, '9999', '0')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (3, 20, '2222', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO M8', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P2', 'PORCA', 'PORCA M8', 'CX')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA CONSUMO', 1)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) "
            "VALUES (1, '01', 'ADMINISTRATIVO', 1)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) "
            "VALUES (2, '02', 'PRODUCAO', 1)",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPOMOVIMENTO, TIPO) "
            "VALUES (1, 1, '2026-03-05', 'S', '0')",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO) VALUES (11, 1, 'P1', 'UN', 20, 3, 1.33335)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO) VALUES (12, 1, 'P2', 'CX', 20, 7, 0.00005)",
            "INSERT INTO FATCONTROLEINTERNOGUIAREMESSA (PK_CONTROLEINTERNOGUIAREMESSA, FK_CONTROLEINTERNOEST, "
            "FK_CLIFORORIGEM, FK_ENDCLIFORORIGEM, FK_CLIFORDESTINO, FK_ENDCLIFORDESTINO, VOLUMES, PESO) "
            "VALUES (5, 1, 10, 100, 20, 200, 3, 1234.5)",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, HORA, SOLICITANTE, "
            "TIPOMOVIMENTO, TIPO, FK_CENTROCUSTO, OBS) VALUES (2, 1, '2026-03-06', '08:15', 'JOAO', 'S', '0', 1, "
            "'CONFERIR NA ENTREGA')",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO) VALUES (21, 2, 'P1', 'UN', 20, 1, 0)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO, FK_CENTROCUSTO) "
            "VALUES (22, 2, 'P2', 'CX', 20, 2, 0, 2)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO, FK_CENTROCUSTO) "
            "VALUES (23, 2, 'P1', 'UN', 20, 3, 0, 0)",
            "UPDATE CONFIGGERAL SET GUIAREM_OBSFIXA = 'MERCADORIA SEM VALOR COMERCIAL'",
        });
        RunTimeSession()->SetCompany(1);
        m_saidas = TImpressaoControleInterno::Saidas;
        TImpressaoControleInterno::Saidas.EscolheImpressora = [] { return true; };
        TImpressaoControleInterno::Saidas.Imprime = [this](const TRelatorioDocumento& documento) {
            m_impressos << documento;
        };
        TImpressaoControleInterno::Saidas.Visualiza = [this](const TRelatorioDocumento& documento, const QString&) {
            m_visualizados << documento;
        };
    }

    void TearDown() override { TImpressaoControleInterno::Saidas = m_saidas; }

    TKxTestDatabase m_db;
    TImpressaoControleInterno::TSaidas m_saidas;
    QVector<TRelatorioDocumento> m_impressos;
    QVector<TRelatorioDocumento> m_visualizados;
};

TEST_F(ImpressaoControleInternoTest, GuideCopiesCarryTheirLabelsPartiesAndTotal)
{
    const TRelatorioDocumento guia = TImpressaoControleInterno::GuiaRemessa(5);
    ASSERT_EQ(guia.FolhaCount(), 4);
    for (int via = 1; via <= 4; ++via) {
        const QStringList textos = Textos(guia.Folhas.at(via - 1));
        for (int outra = 1; outra <= 4; ++outra)
            EXPECT_EQ(textos.contains(TImpressaoControleInterno::RotuloVia(outra)), outra == via) << via << outra;
        for (const char* esperado :
             {"GUIA DE REMESSA:", "000005", "05/03/2026", "ORIGEM LTDA", "RUA A,10 - SALA 2", "São Paulo - SP",
              "1111", "DESTINO SA", "RUA B,20 - ", "2222", "22.222", "P1", "PARAFUSO M8", "UN", "3,000", "P2",
              "PORCA M8", "CX", "7,000", "VALOR TOTAL", "4,00", "00003", "1.234,50",
              "MERCADORIA SEM VALOR COMERCIAL\n",
              "Recebemos de ORIGEM LTDA os produtos constantes no GUIA no. 000005"})
            EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << via << " " << esperado;
        // The destination's phone is its own default contact's only.
        EXPECT_FALSE(textos.contains(QStringLiteral("9999"))) << via;
    }
}

TEST_F(ImpressaoControleInternoTest, TotalAccumulatesInTenThousandths)
{
    // 3 × 1,33335 = 4,00005 -> 4,0001; + 7 × 0,00005 = 4,00045 -> 4,0005,
    // where the exact sum would round to 4,0004.
    EXPECT_EQ(TImpressaoControleInterno::TotalGuia(1), TKxDecimal(40005, 4));
    EXPECT_EQ(TImpressaoControleInterno::TotalGuia(99), TKxDecimal(0, 4));
}

TEST_F(ImpressaoControleInternoTest, GuideAndObservationsWithCarrierAndDocumentText)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TRANSPORTADORA) "
                  "VALUES (30, 'TRANSPORTES RAPIDO', 'RAPIDO', '1')",
                  "UPDATE FATCONTROLEINTERNOGUIAREMESSA SET FK_TRANSPORTADORA = 30",
                  "UPDATE FATCONTROLEINTERNOEST SET OBS = 'FRAGIL' WHERE PK_CONTROLEINTERNOEST = 1",
                  "UPDATE CONFIGGERAL SET GUIAREM_OBSFIXA = NULL"});
    const QStringList textos = Textos(TImpressaoControleInterno::GuiaRemessa(5, {2}).Folhas.at(0));
    EXPECT_TRUE(textos.contains(QStringLiteral("TRANSPORTES RAPIDO")));
    EXPECT_TRUE(textos.contains(QStringLiteral("FRAGIL")));
    EXPECT_TRUE(textos.contains(TImpressaoControleInterno::RotuloVia(2)));
}

TEST_F(ImpressaoControleInternoTest, PrintingSendsTheFourCopiesInOrderAndPreviewOnlyTheChosenOne)
{
    for (const int semPreview : {4, -1}) {
        m_impressos.clear();
        TImpressaoControleInterno::ImprimeGuiaRemessa(5, semPreview);
        ASSERT_EQ(m_impressos.size(), 4) << semPreview;
        for (int via = 1; via <= 4; ++via) {
            ASSERT_EQ(m_impressos.at(via - 1).FolhaCount(), 1);
            EXPECT_TRUE(Textos(m_impressos.at(via - 1).Folhas.at(0)).contains(TImpressaoControleInterno::RotuloVia(via)))
                << via;
        }
    }
    EXPECT_TRUE(m_visualizados.isEmpty());

    m_impressos.clear();
    TImpressaoControleInterno::ImprimeGuiaRemessa(5, 1);
    EXPECT_TRUE(m_impressos.isEmpty());
    ASSERT_EQ(m_visualizados.size(), 1);
    ASSERT_EQ(m_visualizados.at(0).FolhaCount(), 1);
    EXPECT_TRUE(Textos(m_visualizados.at(0).Folhas.at(0)).contains(TImpressaoControleInterno::RotuloVia(2)));

    EXPECT_THROW(TImpressaoControleInterno::ImprimeGuiaRemessa(77, 4), EKxError);
}

TEST_F(ImpressaoControleInternoTest, ProtocolListsEachItemOnceAndFillsHalfASheet)
{
    TImpressaoControleInterno::ImprimeControleInterno(2);
    ASSERT_EQ(m_impressos.size(), 1);
    const TRelatorioDocumento& protocolo = m_impressos.at(0);
    ASSERT_EQ(protocolo.FolhaCount(), 1);
    const TRelatorioFolha& folha = protocolo.Folhas.at(0);
    const QStringList textos = Textos(folha);
    for (const char* esperado : {"Protocolo - Controle de Materiais", "Número: 00000002", "Data/Hora: 06/03/2026  08:15",
                                 "Solicitante: JOAO", "Centro Custo", "CONFERIR NA ENTREGA", "Conferido Por:"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    // Each item once: its own cost centre, else the document's (0 is none).
    EXPECT_EQ(textos.count(QStringLiteral("SAIDA CONSUMO")), 3);
    EXPECT_EQ(textos.count(QStringLiteral("ADMINISTRATIVO")), 2);
    EXPECT_EQ(textos.count(QStringLiteral("PRODUCAO")), 1);
    EXPECT_EQ(textos.count(QStringLiteral("PORCA M8")), 1);

    // The footer ends where half of the sheet's length, after the top margin, ends.
    double fimRodape = 0;
    for (const TRelatorioItem& item : folha.Itens)
        if (item.Tipo == TRelatorioItem::ItemLinha)
            fimRodape = qMax(fimRodape, item.Retangulo.top());
    EXPECT_NEAR(fimRodape, 10 + 297.0 / 2 - 2.5, 0.01);
}

} // namespace
