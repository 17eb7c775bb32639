// The editor's kinds of line and the checks of one column, without screens.
#include "colunalayoutedi.h"
#include "linhaslayoutedi.h"

#include <gtest/gtest.h>

namespace linhaslayoutedi_test {

TEST(LinhasLayoutEDI, KindsWithoutCodeOrDescriptionAreDropped)
{
    TLinhasLayoutEDI linhas;
    linhas.Inicia();
    linhas.SetCodigo(0, QStringLiteral("0"));
    linhas.SetDescricao(0, QStringLiteral("  Header  "));
    linhas.SetCodigo(1, QStringLiteral("1"));  // no description
    linhas.SetDescricao(2, QStringLiteral("Sem código"));
    linhas.SetCodigo(3, QStringLiteral("TRAILER9"));  // cut to five characters
    linhas.SetDescricao(3, QStringLiteral("Trailer"));
    EXPECT_EQ(linhas.GetTextoLinhas(), QStringLiteral("0 - Header\r\nTRAIL - Trailer\r\n"));
    EXPECT_EQ(linhas.Itens(), (QStringList{QStringLiteral("0 - Header"), QStringLiteral("TRAIL - Trailer")}));
}

TEST(LinhasLayoutEDI, LoadingKeepsTheFirstNineteenAndSplitsAtTheFirstDash)
{
    QString texto;
    for (int i = 1; i <= 21; ++i)
        texto += QStringLiteral("%1 - Tipo %1\r\n").arg(i);
    TLinhasLayoutEDI linhas;
    linhas.Inicia();
    linhas.CarregaGradeLinhas(texto);
    EXPECT_EQ(linhas.Codigo(18), QStringLiteral("19"));
    EXPECT_EQ(linhas.Itens().size(), TLinhasLayoutEDI::kLinhas);

    // A line without "-" leaves its row; a description keeps its own dashes.
    linhas.CarregaGradeLinhas(QStringLiteral("A - Detalhe - segmento P\nsem traço\n"));
    EXPECT_EQ(linhas.Codigo(0), QStringLiteral("A"));
    EXPECT_EQ(linhas.Descricao(0), QStringLiteral("Detalhe - segmento P"));
    EXPECT_EQ(linhas.Codigo(1), QStringLiteral("2"));
    EXPECT_EQ(linhas.Descricao(1), QStringLiteral("Tipo 2"));
}

TEST(LinhasLayoutEDI, CodeOfAnItem)
{
    const struct {
        const char* item;
        const char* codigo;
    } casos[] = {
        {"1 - Detalhe", "1"},
        {"  HDR-Header - x", "HDR"},
        {"sem traço", ""},
        {"- Sem código", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TLinhasLayoutEDI::CodigoDaLinha(QString::fromUtf8(caso.item)), QString::fromUtf8(caso.codigo))
            << caso.item;
}

// Each case: the column as typed, the field left, then what the check leaves.
TEST(ColunaLayoutEDI, EndAndSizeRules)
{
    const QStringList macros{QStringLiteral("#TITULO_VALOR"), QStringLiteral("#CARTEIRA")};
    struct Caso {
        const char* nome;
        TColunaLayoutEDI coluna;
        TColunaLayoutEDI::TCampo campo;
        const char* falha;  // empty: passes
        int fim;
        int tamanho;
        int decimais;
    };
    auto col = [](int inicio, int fim, int tamanho, const char* formato = "N", int decimais = 2,
                  const char* conteudo = "") {
        TColunaLayoutEDI c;
        c.DescricaoTexto = QStringLiteral("Valor");
        c.InicioPos = inicio;
        c.FimPos = fim;
        c.TamanhoCol = tamanho;
        c.FormatoTexto = QString::fromLatin1(formato);
        c.Decimais = decimais;
        c.ConteudoTexto = QString::fromUtf8(conteudo);
        return c;
    };
    using C = TColunaLayoutEDI;
    const Caso casos[] = {
        {"fim dá o tamanho", col(10, 19, 0), C::Fim, "", 19, 10, 2},
        {"fim vazio deixa o tamanho", col(10, 0, 4), C::Fim, "", 0, 4, 2},
        {"tamanho dá o fim", col(10, 0, 4), C::Tamanho, "", 13, 4, 2},
        {"fim antes do início", col(10, 9, 0), C::Fim, "A Posição Final da Coluna não pode ser menor que a Inicial!",
         9, 0, 2},
        {"sem fim nem tamanho", col(10, 0, 0), C::Todos,
         "É necessário informar o Tamanho da coluna, ou a posição Final!", 0, 0, 2},
        {"início negativo", col(-1, 3, 0), C::Inicio, "Valor inválido para posição Inicial da Coluna!", 3, 0, 2},
        {"começa em zero", col(0, 0, 5), C::Todos, "", 4, 5, 2},
        {"caracter sem decimais", col(1, 5, 0, "C"), C::Todos, "", 5, 5, 0},
        {"decimal negativo", col(1, 5, 0, "N", -1), C::Todos, "Decimal deve ser um valor positivo!", 5, 5, -1},
        {"decimal só ao gravar", col(1, 5, 0, "N", -1), C::Decimal, "", 5, 0, -1},
        {"sem formato", col(1, 5, 0, ""), C::Formato, "É necessário informar o Formato da coluna!", 5, 0, 2},
        {"macro conhecida", col(1, 5, 0, "N", 2, " #TITULO_VALOR "), C::Conteudo, "", 5, 0, 2},
        {"macro desconhecida", col(1, 5, 0, "N", 2, "#NAO_HA"), C::Conteudo, "Macro de Layout informada é inválida!",
         5, 0, 2},
        {"literal nunca é macro", col(1, 5, 0, "C", 0, "REMESSA"), C::Conteudo, "", 5, 0, 0},
    };
    for (const Caso& caso : casos) {
        TColunaLayoutEDI coluna = caso.coluna;
        const auto falha = coluna.Valida(caso.campo, macros);
        EXPECT_EQ(falha ? falha->Mensagem : QString(), QString::fromUtf8(caso.falha)) << caso.nome;
        EXPECT_EQ(coluna.FimPos, caso.fim) << caso.nome;
        EXPECT_EQ(coluna.TamanhoCol, caso.tamanho) << caso.nome;
        EXPECT_EQ(coluna.Decimais, caso.decimais) << caso.nome;
    }
    TColunaLayoutEDI vazia = col(1, 5, 0);
    vazia.DescricaoTexto = QStringLiteral("  ");
    const auto falha = vazia.Valida(C::Todos, macros);
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->Mensagem, QStringLiteral("Descrição não pode estar vazia!"));
    EXPECT_EQ(falha->Campo, C::Descricao);
}

}  // namespace linhaslayoutedi_test
