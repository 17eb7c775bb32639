#include "reldireitosusuarios.h"

#include "cadastro_fixture.h"

#include "kxdateutils.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The PDF's text, page by page, each line with its blanks squeezed.
QStringList PdfPaginas(const QString& path)
{
    const QString text = Poppler(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                  QStringLiteral("-")});
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

using cadastro::DireitosSql;

// Maria (20) in the cells VENDAS (201) and FINANCEIRO (202); Jose (21) in no
// cell. Module Comercial (300) > option Cadastros (301) > Clientes (302),
// Produtos (303); module Financeiro (2) > option Contas (310) > Contas a Pagar
// (311). Cell OUTRA (203) is not Maria's.
class RelDireitosUsuariosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (20, 'MARIA', 'Maria Souza', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (21, 'JOSE', 'José Lima', '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (300, NULL, 'actComercial', 'Comercial', '1', 8, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (301, 300, 'actCadastros', 'Cadastros', '1', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (302, 301, 'actClientes', 'Clientes', '0', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (303, 301, 'actProdutos', 'Produtos', '0', 2, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (310, 2, 'actContas', 'Contas', '1', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (311, 310, 'actPagar', 'Contas a Pagar', '0', 1, '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (201, 'VENDAS')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (202, 'FINANCEIRO')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (203, 'OUTRA')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (201, 201, 20)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (202, 202, 20)",
        });
        Grant(201, 201, 302, DireitosSql("Sim", "Não", "Não"));
        Grant(202, 201, 303, DireitosSql("Sim", "Sim", "Sim"));
        // An option without a grandparent is not a right of its own.
        Grant(203, 201, 301, DireitosSql("Sim", "Sim", "Sim"));
        Grant(204, 202, 311, DireitosSql("Não", "Sim", "Não"));
        Grant(205, 203, 302, DireitosSql("Sim", "Sim", "Sim"));
    }

    void Grant(int key, int celula, int atividade, const QString& parametros)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, "
                                     "PARAMETROS) VALUES (%1, %2, %3, %4)")
                          .arg(key)
                          .arg(celula)
                          .arg(atividade)
                          .arg(parametros)});
    }

    void Alcadas()
    {
        m_db.Execute({
            "INSERT INTO WFALCADATIPO (PK_ALCADATIPO, DESCRICAO) VALUES (901, 'TESTE RELATORIO')",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (901, 'N1', 'NIVEL UM', 0, 1000, 901)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (902, 'N2', 'NIVEL DOIS', 1000, 5000, 901)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (903, 'N3', 'NIVEL TRES', 5000, 9000, 901)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (901, 901, 20)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (902, 902, 20)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (903, 903, 21)",
        });
    }

    QStringList Imprime(qint64 cooperador, const QString& name)
    {
        m_rel.SetIdCooperador(cooperador);
        const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(name + QStringLiteral(".pdf"));
        QFile::remove(path);
        m_rel.ExecutePdf(path);
        return PdfPaginas(path);
    }

    TKxTestDatabase m_db;
    TRelDireitosUsuarios m_rel;
};

TEST_F(RelDireitosUsuariosTest, ReadsTheUsersCellsAndRights)
{
    Alcadas();
    m_rel.SetIdCooperador(20);
    m_rel.Carrega();
    EXPECT_EQ(m_rel.Nome(), QStringLiteral("Maria Souza"));
    EXPECT_EQ(m_rel.Login(), QStringLiteral("MARIA"));
    EXPECT_EQ(m_rel.Alcadas(), QStringLiteral("NIVEL UM, NIVEL DOIS"));
    struct Linha {
        const char *celula, *modulo, *direito, *inserir, *alterar, *excluir;
    };
    const Linha esperadas[] = {
        {"FINANCEIRO", "Financeiro", "Contas a Pagar", "Não", "Sim", "Não"},
        {"VENDAS", "Comercial", "Clientes", "Sim", "Não", "Não"},
        {"VENDAS", "Comercial", "Produtos", "Sim", "Sim", "Sim"},
    };
    const auto& direitos = m_rel.Direitos();
    ASSERT_EQ(direitos.size(), int(std::size(esperadas)));
    for (int i = 0; i < direitos.size(); ++i) {
        SCOPED_TRACE(i);
        const Linha& e = esperadas[i];
        EXPECT_EQ(direitos[i].Celula, QString::fromUtf8(e.celula));
        EXPECT_EQ(direitos[i].Modulo, QString::fromUtf8(e.modulo));
        EXPECT_EQ(direitos[i].Direito, QString::fromUtf8(e.direito));
        EXPECT_EQ(direitos[i].Inserir, QString::fromUtf8(e.inserir));
        EXPECT_EQ(direitos[i].Alterar, QString::fromUtf8(e.alterar));
        EXPECT_EQ(direitos[i].Excluir, QString::fromUtf8(e.excluir));
    }
}

TEST_F(RelDireitosUsuariosTest, PdfHoldsTheSummary)
{
    Alcadas();
    const QStringList paginas = Imprime(20, QStringLiteral("reldireitos_maria"));
    ASSERT_EQ(paginas.size(), 1);
    const QStringList linhas = paginas.at(0).split(QLatin1Char('\n'));
    const QStringList esperadas = {
        QStringLiteral("Resumo das Permissões do Usuário"),
        QStringLiteral("Emissão: ") + KxDateToStr(QDate::currentDate()),
        QStringLiteral("Nome do usuario: Maria Souza"),
        QStringLiteral("Login: MARIA"),
        QStringLiteral("Alçada(s) do Usuário: NIVEL UM, NIVEL DOIS"),
        QStringLiteral("Celula: FINANCEIRO"),
        QStringLiteral("Modulo Opção Inserir | Alterar | Excluir"),
        QStringLiteral("Financeiro Contas a Pagar Não | Sim | Não"),
        QStringLiteral("Celula: VENDAS"),
        QStringLiteral("Modulo Opção Inserir | Alterar | Excluir"),
        QStringLiteral("Comercial Clientes Sim | Não | Não"),
        QStringLiteral("Comercial Produtos Sim | Sim | Sim"),
    };
    EXPECT_EQ(linhas, esperadas);
}

TEST_F(RelDireitosUsuariosTest, UserWithoutCellsOrLevels)
{
    const QStringList paginas = Imprime(21, QStringLiteral("reldireitos_jose"));
    ASSERT_EQ(paginas.size(), 1);
    const QStringList esperadas = {
        QStringLiteral("Resumo das Permissões do Usuário"),
        QStringLiteral("Emissão: ") + KxDateToStr(QDate::currentDate()),
        QStringLiteral("Nome do usuario: José Lima"),
        QStringLiteral("Login: JOSE"),
    };
    EXPECT_EQ(paginas.at(0).split(QLatin1Char('\n')), esperadas);
}

TEST_F(RelDireitosUsuariosTest, LongListContinuesOnANewPageWithoutHeader)
{
    QStringList statements;
    for (int i = 1; i <= 70; ++i) {
        statements << QStringLiteral("INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, "
                                     "STATUS) VALUES (%1, 301, 'actItem%2', 'Item %2', '0', %2, '0')")
                          .arg(8000 + i)
                          .arg(i, 2, 10, QLatin1Char('0'))
                   << QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, "
                                     "PARAMETROS) VALUES (%1, 202, %1, %2)")
                          .arg(8000 + i)
                          .arg(DireitosSql("Sim", "Não", "Sim"));
    }
    m_db.Execute(statements);
    const QStringList paginas = Imprime(20, QStringLiteral("reldireitos_longo"));
    ASSERT_EQ(paginas.size(), 2);
    // Rows start on line 16 of the first page; the row that passes line 60 closes it.
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Comercial Item 45 Sim | Não | Sim")));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("Item 46")));
    EXPECT_TRUE(paginas.at(1).startsWith(QStringLiteral("Comercial Item 46 Sim | Não | Sim")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Celula: VENDAS")));
    EXPECT_FALSE(paginas.at(1).contains(QStringLiteral("Resumo das Permissões")));
}

}  // namespace
