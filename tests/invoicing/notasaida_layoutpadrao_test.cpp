// A new database prints outgoing notes with the layout it ships: the note
// print's dialog offers it as the only layout of its group, and the page that
// reaches the printer holds the note's number, recipient, items, instalments
// and totals. Only the dialog and the printer's port are scripted.
#include "emissao_fixture.h"

#include "impressoratestes.h"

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
