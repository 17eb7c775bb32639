// The CARDEX on the character grid: every text the report draws is caught
// with its page and line, so pages, totals blocks and page breaks are read
// back as the grid holds them.
#include "estoqueanaliseprinthandle.h"

#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QDate Dia(int mes, int dia) { return QDate(2026, mes, dia); }

// The report with its texts caught instead of drawn.
class Cardex : public TEstoqueAnalisePrintHandle {
public:
    struct TTexto {
        int folha;
        int linha;
        double x;
        QString texto;
    };
    QVector<TTexto> Textos;

    void Gera()
    {
        Textos.clear();
        const QString pdf = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("cardex.pdf"));
        QFile::remove(pdf);
        ExecutePdf(pdf);
    }
    int Folhas() const
    {
        int n = 0;
        for (const TTexto& t : Textos)
            n = std::max(n, t.folha);
        return n;
    }
    // The texts of a line left to right, one blank between them.
    QString Linha(int folha, int linha) const
    {
        QVector<TTexto> deLinha;
        for (const TTexto& t : Textos)
            if (t.folha == folha && t.linha == linha)
                deLinha << t;
        std::stable_sort(deLinha.begin(), deLinha.end(), [](const TTexto& a, const TTexto& b) { return a.x < b.x; });
        QStringList partes;
        for (const TTexto& t : deLinha)
            if (!t.texto.trimmed().isEmpty())
                partes << t.texto.trimmed();
        return partes.join(QLatin1Char(' '));
    }
    // The line of a page whose text starts with `inicio`; 0 when none.
    int Acha(int folha, const QString& inicio) const
    {
        for (int l = 1; l <= 70; ++l)
            if (Linha(folha, l).startsWith(inicio))
                return l;
        return 0;
    }
    int Conta(int folha, const QString& inicio) const
    {
        int n = 0;
        for (int l = 1; l <= 70; ++l)
            n += Linha(folha, l).startsWith(inicio) ? 1 : 0;
        return n;
    }

protected:
    void DesenhaTexto(double x, double y, const QString& text) override
    {
        Textos.push_back({Folha(), qRound(y / LineHeight()), x, text});
    }
};

class CardexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (902, 'TINTAS')",
        });
    }

    void Produto(const QString& codigo, const QString& descricao, int grupo)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES (:P, :D, :G)"),
                    {{"P", codigo}, {"D", descricao}, {"G", grupo}});
    }

    void Linha(const QString& produto, const QDate& dia, const char* tipo, const char* qtde, const char* unit,
               const char* qtdeTotal, const char* total)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, "
                                   "TIPOTABELA, QTDE, PRECOUNIT, QTDETOTAL, CUSTOMEDIOTOTAL) VALUES "
                                   "(GEN_ID(FATPRECOMEDIO, 1), :P, 1, :T, :D, 'PERM', CAST(:Q AS NUMERIC(18,6)), "
                                   "CAST(:U AS NUMERIC(18,4)), CAST(:QT AS NUMERIC(18,6)), "
                                   "CAST(:VT AS NUMERIC(18,4)))"),
                    {{"P", produto}, {"T", QString::fromLatin1(tipo)}, {"D", dia}, {"Q", QString::fromLatin1(qtde)},
                     {"U", QString::fromLatin1(unit)}, {"QT", QString::fromLatin1(qtdeTotal)},
                     {"VT", QString::fromLatin1(total)}});
    }

    TKxTestDatabase m_db;
};

TEST_F(CardexTest, DoisGruposEmFolhasSeparadasComSeusTotais)
{
    // A: opening 10 worth 100, in 10 at 2.50, out 4 at 3.00, recorded 112.50.
    Produto("A", "PARAFUSO SEXTAVADO GALVANIZADO", 901);
    Linha("A", Dia(2, 20), "CO", "10", "10", "10", "100");
    Linha("A", Dia(3, 5), "CO", "10", "2.50", "20", "125");
    Linha("A", Dia(3, 9), "VE", "4", "3.00", "16", "112.50");
    // D: in 5 at 10, recorded 60.
    Produto("D", "VERNIZ", 902);
    Linha("D", Dia(3, 3), "CO", "5", "10", "5", "60");
    TEstoqueAnaliseHandle analise;
    analise.Analisar(1, 901, 902, false, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));

    Cardex cardex;
    cardex.Analise = &analise;
    cardex.NomeEmpresa = QStringLiteral("KOVA LTDA");
    cardex.Gera();
    ASSERT_EQ(cardex.Folhas(), 2);
    EXPECT_TRUE(cardex.Linha(1, 3).startsWith("Empresa: KOVA LTDA Emissão : ")) << cardex.Linha(1, 3).toStdString();
    EXPECT_TRUE(cardex.Linha(2, 3).endsWith("Folha.:0002")) << cardex.Linha(2, 3).toStdString();
    EXPECT_EQ(cardex.Linha(1, 4).toStdString(), "[Somente registros com diferença] CARDEX   -   MOVIMENTO DE ESTOQUE SINTÉTICO");
    EXPECT_EQ(cardex.Linha(1, 6).toStdString(), "** SALDO  INICIAL ** ** ENTRADAS ** ** SAIDAS ** ** SALDO  FINAL **");
    EXPECT_EQ(cardex.Linha(1, 9).toStdString(), "Grupo : 901 FERRAGENS");
    EXPECT_EQ(cardex.Linha(1, 11).toStdString(), "A PARAFUSO SEXTAVADO 10,00 100,00 10,00 25,00 4,00 12,00 16,00 112,50");
    EXPECT_EQ(cardex.Linha(1, 14).toStdString(), "Total do Grupo : 10,00 100,00 10,00 25,00 4,00 12,00 16,00 112,50");
    EXPECT_EQ(cardex.Linha(1, 16).toStdString(), "Total Geral : 10,00 100,00 10,00 25,00 4,00 12,00 16,00 112,50");
    EXPECT_EQ(cardex.Acha(1, "Grupo : 902"), 0);

    EXPECT_EQ(cardex.Linha(2, 9).toStdString(), "Grupo : 902 TINTAS");
    EXPECT_EQ(cardex.Linha(2, 11).toStdString(), "D VERNIZ 0,00 0,00 5,00 50,00 0,00 0,00 5,00 60,00");
    EXPECT_EQ(cardex.Linha(2, 14).toStdString(), "Total do Grupo : 0,00 0,00 5,00 50,00 0,00 0,00 5,00 60,00");
    EXPECT_EQ(cardex.Linha(2, 16).toStdString(), "Total Geral : 10,00 100,00 15,00 75,00 4,00 12,00 21,00 172,50");
}

TEST_F(CardexTest, GrupoLongoFechaTotaisEmCadaFolha)
{
    // Sixty products, each entering 1 at 1.00 with a recorded 2.00: all listed.
    for (int i = 0; i < 60; ++i) {
        const QString codigo = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        Produto(codigo, codigo, 901);
        Linha(codigo, Dia(3, 2), "CO", "1", "1", "1", "2");
    }
    TEstoqueAnaliseHandle analise;
    analise.Analisar(1, 901, 901, false, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));
    Cardex cardex;
    cardex.Analise = &analise;
    cardex.DiferencaMinima = TKxDecimal::FromInt(1);
    cardex.Gera();
    ASSERT_EQ(cardex.Folhas(), 2);
    EXPECT_EQ(cardex.Linha(1, 5).toStdString(), "[Corte diferença > 1,00]");
    // Product lines from 11 to 60 on the first page, the rest on the second,
    // each page with the group line again and a totals block of its own.
    EXPECT_TRUE(cardex.Linha(1, 60).startsWith("P049 ")) << cardex.Linha(1, 60).toStdString();
    EXPECT_EQ(cardex.Linha(1, 63).toStdString(), "Total do Grupo : 0,00 0,00 50,00 50,00 0,00 0,00 50,00 100,00");
    EXPECT_EQ(cardex.Linha(1, 65).toStdString(), "Total Geral : 0,00 0,00 50,00 50,00 0,00 0,00 50,00 100,00");
    EXPECT_EQ(cardex.Linha(2, 9).toStdString(), "Grupo : 901 FERRAGENS");
    EXPECT_TRUE(cardex.Linha(2, 11).startsWith("P050 ")) << cardex.Linha(2, 11).toStdString();
    EXPECT_TRUE(cardex.Linha(2, 20).startsWith("P059 ")) << cardex.Linha(2, 20).toStdString();
    EXPECT_EQ(cardex.Linha(2, 23).toStdString(), "Total do Grupo : 0,00 0,00 10,00 10,00 0,00 0,00 10,00 20,00");
    EXPECT_EQ(cardex.Linha(2, 25).toStdString(), "Total Geral : 0,00 0,00 60,00 60,00 0,00 0,00 60,00 120,00");
}

TEST_F(CardexTest, AnaliticoCadaProdutoEmFolhaPropriaComUmTotalGeral)
{
    Produto("A", "PARAFUSO", 901);
    Linha("A", Dia(3, 5), "CO", "10", "2.50", "10", "25");
    Linha("A", Dia(3, 9), "VE", "4", "2.50", "6", "15");
    Produto("B", "PORCA", 901);
    Linha("B", Dia(3, 6), "CO", "2", "5", "2", "10");
    Produto("C", "ARRUELA", 901);
    Linha("C", Dia(3, 7), "CO", "1", "7", "1", "7");
    Produto("Z", "SEM MOVIMENTO", 901);
    TEstoqueAnaliseHandle analise;
    analise.Analisar(1, 901, 901, false, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));

    Cardex cardex;
    cardex.Analise = &analise;
    cardex.Modo = 2;
    cardex.Produtos = QStringList{"C", "Z", "A", "B"};
    cardex.Gera();
    ASSERT_EQ(cardex.Folhas(), 3);
    EXPECT_EQ(cardex.Linha(1, 4).toStdString(), "[Somente registros com diferença] CARDEX  -  MOVIMENTO DE ESTOQUE ANALÍTICO");
    EXPECT_EQ(cardex.Linha(1, 8).toStdString(), "Produto : C  -  ARRUELA");
    EXPECT_EQ(cardex.Linha(1, 10).toStdString(), "07/03/2026 Entrada 1,00 7,00 0,00 1,00 0,00 7,00");
    EXPECT_EQ(cardex.Linha(2, 8).toStdString(), "Produto : A  -  PARAFUSO");
    EXPECT_EQ(cardex.Linha(2, 11).toStdString(), "09/03/2026 Saida 4,00 2,50 0,00 6,00 0,00 15,00");
    EXPECT_EQ(cardex.Linha(3, 8).toStdString(), "Produto : B  -  PORCA");
    // Z has no movement and prints nothing; one grand total of the closing costs 7 + 15 + 10.
    for (int folha = 1; folha <= 3; ++folha)
        EXPECT_EQ(cardex.Acha(folha, "Produto : Z"), 0);
    EXPECT_EQ(cardex.Conta(1, "Total Geral") + cardex.Conta(2, "Total Geral"), 0);
    EXPECT_EQ(cardex.Linha(3, 12).toStdString(), "Total Geral : 32,00");
}

}  // namespace
