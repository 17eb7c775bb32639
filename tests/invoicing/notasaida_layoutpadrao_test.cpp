// A new database prints outgoing notes with the layout it ships: the note
// print's dialog offers it as the only layout of its group, and the page that
// reaches the printer holds the note's number, recipient, items, instalments
// and totals. Only the dialog and the printer's port are scripted.
#include "emissao_fixture.h"

#include "impressoratestes.h"
#include "relatorio.h"
#include "relatoriodocumento.h"

namespace notasaida_layoutpadrao_test {
namespace {

using impressoratestes::Linha;

class NotaLayoutPadraoTest : public EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        SetSelecionaImpressaoNotaHook([this](TSelecaoImpressaoNota& selecao) {
            m_grupos.append(selecao.GroupName);
            const QList<TLayoutDoGrupo> layouts = LayoutsDoGrupo(selecao.GroupName);
            for (const TLayoutDoGrupo& layout : layouts)
                m_oferecidos.append(layout.Name);
            if (layouts.size() == 1)
                selecao.LayoutKey = layouts.first().Key;
            selecao.PrinterName = QStringLiteral("LASER");
            selecao.PrinterKind = QStringLiteral("Padrão HP Laser/DeskJet");
            selecao.PrinterIndex = 0;
            return true;
        });
    }


    QStringList m_grupos;
    QStringList m_oferecidos;
    impressoratestes::TImpressoraCapturada m_impressora;
    QStringList& m_paginas = m_impressora.Paginas;
};

TEST_F(NotaLayoutPadraoTest, AnIssuedNotePrintsThroughTheShippedLayout)
{
    NotaPronta(1, 1, 3);
    auto nota = Carrega(1);
    m_dialogo->Answer(IDYES);
    ASSERT_TRUE(TNotaSaidaFacade::Imprimir(nota.get()));
    EXPECT_EQ(m_grupos, QStringList{QStringLiteral("NF SAIDA (COMPLETO)")});
    EXPECT_EQ(m_oferecidos, QStringList{QStringLiteral("Nota Fiscal de Saída")});
    ASSERT_EQ(m_paginas.size(), 1);
    const QString pagina = m_paginas[0];
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
    EXPECT_NE(Linha(pagina, QStringLiteral("NOTA FISCAL")).indexOf(QStringLiteral("000041")), -1)
        << pagina.toStdString();
    EXPECT_NE(Linha(pagina, QStringLiteral("Destinatario:")).indexOf(QStringLiteral("100 - CLIENTE")), -1);
    // Items 1 and 3 are the same goods at the same price: the print merges them.
    const QString parafuso = Linha(pagina, QStringLiteral("P1 "));
    for (const char* valor : {"P1", "4,000", "30,00", "120,00"})
        EXPECT_NE(parafuso.indexOf(QString::fromLatin1(valor)), -1) << valor << " in " << parafuso.toStdString();
    const QString porca = Linha(pagina, QStringLiteral("P2 "));
    for (const char* valor : {"P2", "2,000", "30,00", "60,00"})
        EXPECT_NE(porca.indexOf(QString::fromLatin1(valor)), -1) << valor << " in " << porca.toStdString();
    EXPECT_NE(Linha(pagina, QStringLiteral("TOTAL DA NOTA:")).indexOf(QStringLiteral("180,00")), -1);
    // The three titles of condition 3 the issue made, two to a line.
    EXPECT_EQ(Texto("SELECT LIST(NUMDOCTO, ',') FROM (SELECT NUMDOCTO FROM FINCREC WHERE FK_ORIGEMDOC = 215 "
                    "AND FK_ORIGEMDOCID = 1 ORDER BY NUMDOCTO)"),
              QStringLiteral("000041/01,000041/02,000041/03"));
    const QString duplicatas = Linha(pagina, QStringLiteral("000041/01"));
    EXPECT_TRUE(duplicatas.contains(QStringLiteral("000041/02"))) << pagina.toStdString();
    EXPECT_EQ(duplicatas.count(QStringLiteral(" 60,00")), 2);
    EXPECT_TRUE(Linha(pagina, QStringLiteral("000041/03")).endsWith(QStringLiteral(" 60,00")));
}

// The print runs after the issue's commit: a print that fails leaves the
// note issued with its titles, and the user is told so.
TEST_F(NotaLayoutPadraoTest, APrintThatFailsAfterTheIssueLeavesTheNoteIssuedAndSaysSo)
{
    SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& selecao) {
        selecao.LayoutKey = QStringLiteral("SEM_LAYOUT");
        selecao.PrinterIndex = 0;
        return true;
    });
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    m_dialogo->Answer(IDYES);
    EXPECT_TRUE(TNotaSaidaFacade::Imprimir(nota.get()));
    EXPECT_TRUE(m_paginas.isEmpty());
    EXPECT_EQ(m_dialogo->Texts().last(),
              QString::fromUtf8("A nota 000041 foi emitida, mas não foi impressa:\r\n"
                                "-O layout de impressão SEM_LAYOUT não foi encontrado."));
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
    EXPECT_EQ(Titulos(1), QStringLiteral("40.00|40.00|40.00"));
}

// The batch note print of the menu issues each note with the layout chosen
// once, and prints it with what the issue gave it.
TEST_F(NotaLayoutPadraoTest, TheBatchPrintIssuesAndPrintsWithTheShippedLayout)
{
    NotaPronta(1, 1, 2);
    NotaPronta(2, 1, 1);
    for (const int chave : {1, 2}) {
        auto nota = Carrega(chave);
        TNotaSaidaFacade::ImprimirComData(nota.get(), QStringLiteral("NOTA_SAIDA_PADRAO"), QStringLiteral("LASER"),
                                          QStringLiteral("Padrão HP Laser/DeskJet"), 0, QDate(2026, 3, 12));
    }
    ASSERT_EQ(m_paginas.size(), 2);
    const char* numeros[] = {"000041", "000042"};
    const char* totais[] = {" 120,00", " 60,00"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(Linha(m_paginas[i], QStringLiteral("NOTA FISCAL")).indexOf(QString::fromLatin1(numeros[i])), -1)
            << m_paginas[i].toStdString();
        EXPECT_NE(Linha(m_paginas[i], QStringLiteral("Emissao:")).indexOf(QStringLiteral("12/03/2026")), -1);
        EXPECT_TRUE(Linha(m_paginas[i], QStringLiteral("TOTAL DA NOTA:")).endsWith(QString::fromLatin1(totais[i])));
    }
    EXPECT_EQ(Texto("SELECT LIST(FK_NOTASAIDASTATUS, ',') FROM NOTASAIDA WHERE PK_PEDIDONOTA IN (1, 2)"),
              QStringLiteral("2,2"));
}

// The batch screen's service issue with the RPS: the RPS is fed by the
// layout's data sets after the issue's commit, so it carries the number the
// issue gave; an RPS that fails leaves the note issued, and says so.
class NotaLayoutPadraoRpsTest : public NotaLayoutPadraoTest {
protected:
    void SetUp() override
    {
        NotaLayoutPadraoTest::SetUp();
        m_anterior = TRelatorio::ImprimeHook;
        TRelatorio::ImprimeHook = [this](const TRelatorioDocumento& documento) {
            QStringList textos;
            for (const TRelatorioFolha& folha : documento.Folhas)
                for (const TRelatorioItem& item : folha.Itens)
                    textos << item.Texto;
            m_rps << textos.join(QLatin1Char('\n'));
        };
    }
    void TearDown() override
    {
        TRelatorio::ImprimeHook = m_anterior;
        NotaLayoutPadraoTest::TearDown();
    }

    // A layout whose group hands the RPS the note's number and its items as
    // services; the layout's own page goes to the print file.
    QString Layout()
    {
        const char* const grupo =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<DataSetGroup Name=\"RPS TESTE\">"
            "<DataSet DataSetName=\"Dados da Nota\" SQL=\"SELECT P.PK_PEDIDONOTA, P.NUMERO, N.DATAEMISSAO AS "
            "DATA_EMISSAO FROM PEDIDONOTA P JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
            "WHERE P.PK_PEDIDONOTA = :NOTA\"><Fields/></DataSet>"
            "<DataSet DataSetName=\"ITENS_SERVICOS\" SQL=\"SELECT I.PK_ITEMPEDIDONOTA AS PKITEM, "
            "I.GRUPOIMPRESSAO, 'S' AS TIPOPROD, I.FK_PRODUTO AS PRODUTO, I.DESCRICAO, "
            "I.DESCRICAO AS IMPRESSAO_DESC, I.ALIQIR AS ALIQUOTA_IR, I.ALIQISS AS ALIQUOTA_ISS, "
            "I.ALIQICMS AS ALIQUOTA_ICMS, I.ALIQIPI AS ALIQUOTA_IPI, I.ALIQINSS AS ALIQUOTA_INSS, "
            "I.ALIQCOFINS AS ALIQUOTA_COFINS, I.ALIQPIS AS ALIQUOTA_PIS, I.ALIQCSLL AS ALIQUOTA_CSLL, "
            "I.ALIQREDICMS AS ALIQUOTA_REDUCAO_ICMS, I.FK_CFOP AS CFOP, I.FK_UNIDADEFISICA AS UNIDADE_FISICA, "
            "I.SITTRIBUTARIA AS SITUACAO_TRIBUTARIA, CAST(NULL AS VARCHAR(10)) AS CLASSIFICACAO_REDUZIDO, "
            "I.VLRUNITARIO AS VALOR_UNITARIO, I.VLRUNITARIO AS VLR_UNIT_LIQ, I.TOTALBRUTO AS VALOR_TOTAL_BRUTO, "
            "I.TOTALLIQUIDO AS VALOR_TOTAL_LIQUIDO, I.QUANTIDADE, CAST(NULL AS VARCHAR(30)) AS CLASSIFICACAO, "
            "CAST(NULL AS CHAR(1)) AS CODIGO_AUTOMATICO FROM ITEMPEDIDONOTA I "
            "WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.PK_ITEMPEDIDONOTA\"><Fields/></DataSet>"
            "</DataSetGroup>";
        const char* const layout =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Layout Left=\"0\" Top=\"0\" Text=\"RPS\" Width=\"40\" Height=\"3\" DataSetName=\"\" "
            "LineForInch=\"1/8\" LoopDirection=\"0\" LayoutID=\"ID_RPS_TESTE\" DataSetGroup=\"RPS TESTE\">"
            "<Objects/><Bands>"
            "<Band Left=\"0\" Top=\"0\" Text=\"\" Width=\"40\" Height=\"3\" DataSetName=\"Dados da Nota\" "
            "LineForInch=\"1/8\" LoopDirection=\"0\"><Objects>"
            "<Field Left=\"0\" Top=\"0\" Text=\"NUMERO\" Width=\"8\" Height=\"1\" HorzAlign=\"0\" "
            "VertAlign=\"0\" PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" "
            "FontColor=\"clBlack\" FontStyle=\"\" Format=\"\" Wrap=\"False\"/>"
            "</Objects></Band></Bands></Layout>";
        Insere(QStringLiteral("DATALOADERS"), {{QStringLiteral("NOME"), QStringLiteral("RPS TESTE")},
                                                {QStringLiteral("XML"), QString::fromLatin1(grupo)}});
        Insere(QStringLiteral("LAYOUTSXML"), {{QStringLiteral("PK_LAYOUTSXML"), QStringLiteral("ID_RPS_TESTE")},
                                               {QStringLiteral("NOME"), QStringLiteral("RPS de teste")},
                                               {QStringLiteral("FK_TIPOLAYOUTXML"), QStringLiteral("NFS")},
                                               {QStringLiteral("XML"), QString::fromLatin1(layout)}});
        return QStringLiteral("ID_RPS_TESTE");
    }

    decltype(TRelatorio::ImprimeHook) m_anterior;
    QStringList m_rps;
};

TEST_F(NotaLayoutPadraoRpsTest, TheRpsPrintedWithTheIssueShowsTheNumberItGave)
{
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    TNotaSaidaFacade::FaturarComNumero(nota.get(), Layout(), QStringLiteral("LASER"),
                                       QStringLiteral("Padrão HP Laser/DeskJet"), 0, QDate(2026, 3, 10), true);
    ASSERT_EQ(m_rps.size(), 1) << m_dialogo->Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_rps[0].contains(QStringLiteral("000041"))) << m_rps[0].toStdString();
    EXPECT_TRUE(m_rps[0].contains(QStringLiteral("10/03/2026"))) << m_rps[0].toStdString();
    EXPECT_TRUE(m_rps[0].contains(QStringLiteral("\nP2\n2,00\n30,000\n60,00\n"))) << m_rps[0].toStdString();
    EXPECT_TRUE(m_rps[0].contains(QString::fromUtf8("Total Serviços:\n120,000\n"))) << m_rps[0].toStdString();
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
}

TEST_F(NotaLayoutPadraoRpsTest, AnRpsThatFailsAfterTheIssueLeavesTheNoteIssuedAndSaysSo)
{
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    EXPECT_NO_THROW(TNotaSaidaFacade::FaturarComNumero(nota.get(), QStringLiteral("SEM_LAYOUT"), QString(),
                                                       QString(), 0, QDate(2026, 3, 10), true));
    EXPECT_TRUE(m_rps.isEmpty());
    ASSERT_FALSE(m_dialogo->Texts().isEmpty());
    EXPECT_EQ(m_dialogo->Texts().last(),
              QString::fromUtf8("A nota 000041 foi emitida, mas o RPS não foi impresso:\r\n"
                                "-O layout de impressão SEM_LAYOUT não foi encontrado."));
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
    EXPECT_EQ(Texto("SELECT TRIM(NUMERO) FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("000041"));
    EXPECT_EQ(Titulos(1), QStringLiteral("40.00|40.00|40.00"));
}

// A note printed again outside the issue (the reprint) reads the same layout.
TEST_F(NotaLayoutPadraoTest, AReprintReadsTheStoredNote)
{
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    Emite(nota.get());
    nota = Carrega(1);
    TNotaSaidaFacade::Reimprimir(nota.get(), false, false, nullptr, true);
    ASSERT_EQ(m_paginas.size(), 1);
    const QString pagina = m_paginas[0];
    EXPECT_NE(Linha(pagina, QStringLiteral("NOTA FISCAL")).indexOf(QStringLiteral("000041")), -1)
        << pagina.toStdString();
    EXPECT_NE(Linha(pagina, QStringLiteral("Emissao:")).indexOf(QStringLiteral("10/03/2026")), -1);
    EXPECT_NE(Linha(pagina, QStringLiteral("TOTAL DA NOTA:")).indexOf(QStringLiteral("120,00")), -1);
}

} // namespace
} // namespace notasaida_layoutpadrao_test
