// The first print of an incoming note of own issue: the note takes its
// number and the print, reading the note as stored, shows it; a print that
// fails leaves the note numbered and says so. Only the print dialog and the
// printer's port are scripted.
#include "notaentrada_fixture.h"

#include "impressoratestes.h"
#include "selecionaimpressaonota.h"

namespace notaentrada_impressao_test {
namespace {

using impressoratestes::Linha;

// A layout of one band over the note's number and issue date.
const char* const kGrupo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<DataSetGroup Name=\"NF ENTRADA TESTE\">"
    "<DataSet DataSetName=\"Dados da Nota\" SQL=\"SELECT P.PK_PEDIDONOTA, P.NUMERO, N.DATAEMISSAO "
    "FROM PEDIDONOTA P JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA WHERE P.PK_PEDIDONOTA = :NOTA\">"
    "<Fields/></DataSet></DataSetGroup>";
const char* const kLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Layout Left=\"0\" Top=\"0\" Text=\"Nota de entrada\" Width=\"40\" Height=\"3\" DataSetName=\"\" "
    "LineForInch=\"1/8\" LoopDirection=\"0\" LayoutID=\"ID_NOTA_ENTRADA_TESTE\" DataSetGroup=\"NF ENTRADA TESTE\">"
    "<Objects/><Bands>"
    "<Band Left=\"0\" Top=\"0\" Text=\"\" Width=\"40\" Height=\"3\" DataSetName=\"Dados da Nota\" "
    "LineForInch=\"1/8\" LoopDirection=\"0\"><Objects>"
    "<Label Left=\"0\" Top=\"0\" Text=\"NOTA ENTRADA\" Width=\"12\" Height=\"1\" HorzAlign=\"0\" VertAlign=\"0\" "
    "PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" FontColor=\"clBlack\" FontStyle=\"\"/>"
    "<Field Left=\"20\" Top=\"0\" Text=\"NUMERO\" Width=\"8\" Height=\"1\" HorzAlign=\"0\" VertAlign=\"0\" "
    "PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" FontColor=\"clBlack\" FontStyle=\"\" "
    "Format=\"\" Wrap=\"False\"/>"
    "</Objects></Band></Bands></Layout>";

class NotaEntradaImpressaoTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        Insere(QStringLiteral("DATALOADERS"), {{QStringLiteral("NOME"), QStringLiteral("NF ENTRADA TESTE")},
                                                {QStringLiteral("XML"), QString::fromLatin1(kGrupo)}});
        Insere(QStringLiteral("LAYOUTSXML"), {{QStringLiteral("PK_LAYOUTSXML"), QStringLiteral("ID_NOTA_ENTRADA_TESTE")},
                                               {QStringLiteral("NOME"), QStringLiteral("Nota de entrada")},
                                               {QStringLiteral("FK_TIPOLAYOUTXML"), QStringLiteral("NFS")},
                                               {QStringLiteral("XML"), QString::fromLatin1(kLayout)}});
        Escolhe(QStringLiteral("ID_NOTA_ENTRADA_TESTE"));
        // A note of own issue of series "E", not numbered yet.
        Compra(770, "1000", {}, {{QStringLiteral("NUMERO"), QStringLiteral("######")}});
        m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = 'E' WHERE PK_PEDIDONOTA = 770",
                      "UPDATE NOTAENTRADA SET EMISSAOPROPRIA = '1' WHERE PK_PEDIDONOTA = 770"});
    }
    void TearDown() override
    {
        SetSelecionaImpressaoNotaHook({});
        NotaEntradaTest::TearDown();
    }

    void Escolhe(const QString& layout)
    {
        SetSelecionaImpressaoNotaHook([layout](TSelecaoImpressaoNota& selecao) {
            selecao.LayoutKey = layout;
            selecao.PrinterName = QStringLiteral("LASER");
            selecao.PrinterKind = QStringLiteral("Padrão HP Laser/DeskJet");
            selecao.PrinterIndex = 0;
            return true;
        });
    }

    QString Numero()
    {
        return fintestes::Coluna(m_db.Connection(),
                                 QStringLiteral("SELECT TRIM(NUMERO) FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 770"));
    }

    impressoratestes::TImpressoraCapturada m_impressora;
    QStringList& m_paginas = m_impressora.Paginas;
};

TEST_F(NotaEntradaImpressaoTest, TheFirstPrintShowsTheNumberTheNoteTook)
{
    auto nota = Carrega(770);
    TNotaEntradaFacade::Imprimir(nota.get());
    EXPECT_EQ(Numero(), QStringLiteral("000041"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'E'")), 42);
    ASSERT_EQ(m_paginas.size(), 1);
    EXPECT_NE(Linha(m_paginas[0], QStringLiteral("NOTA ENTRADA")).indexOf(QStringLiteral("000041")), -1)
        << m_paginas[0].toStdString();
    EXPECT_TRUE(m_sink->Texts().isEmpty()) << m_sink->Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NotaEntradaImpressaoTest, APrintThatFailsLeavesTheNoteNumberedAndSaysSo)
{
    Escolhe(QStringLiteral("SEM_LAYOUT"));
    auto nota = Carrega(770);
    EXPECT_NO_THROW(TNotaEntradaFacade::Imprimir(nota.get()));
    EXPECT_TRUE(m_paginas.isEmpty());
    ASSERT_FALSE(m_sink->Texts().isEmpty());
    EXPECT_EQ(m_sink->Texts().last(),
              QString::fromUtf8("A nota 000041 foi emitida, mas não foi impressa:\r\n"
                                "-O layout de impressão SEM_LAYOUT não foi encontrado."));
    EXPECT_EQ(Numero(), QStringLiteral("000041"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'E'")), 42);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATNUMERONOTAUSADO WHERE NUMERO = 41")), 1);

    // Printed again, the note keeps its number and the page shows it.
    Escolhe(QStringLiteral("ID_NOTA_ENTRADA_TESTE"));
    nota = Carrega(770);
    TNotaEntradaFacade::Reimprimir(nota.get(), false);
    ASSERT_EQ(m_paginas.size(), 1);
    EXPECT_NE(Linha(m_paginas[0], QStringLiteral("NOTA ENTRADA")).indexOf(QStringLiteral("000041")), -1);
    EXPECT_EQ(Numero(), QStringLiteral("000041"));
}

} // namespace
} // namespace notaentrada_impressao_test
