/*
 * Checks TRankingBufferHandle against the January 2026 sales that SetUp seeds through the helpers
 * Cliente and Nota. Each ranking method leaves its rows in the one dataset GetDados returns; a
 * test calls a method, then reads that dataset with Texto, Valor and Acha. The cases cover the cap
 * on positions, the POSICAO ordinal column, merging of clients that share the first eight digits
 * of a company tax number, the filters of the client listing, empty results and report titles.
 */
#include "rankingbufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace rankingbuffer_test {

// January 2026, company 1, all sold by representative 200 unless told:
// note i (1..12) sells product Pi (character 300+i) to client 100+i for 10*i;
// note 13 sells P1 to client 101 for 5 by representative 201; note 14 sells
// P2..P12 to client 101 for 1 each. Every client lives in one city.
class RankingBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList sql = {
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA) VALUES (1, 'VENDA', 'S', '1')",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9001, 'CIDADE', 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
        };
        // Builds the twelve characters, products, clients and one-item notes described above, all
        // into one list run once at the end.
        for (int i = 1; i <= 12; ++i) {
            // Character 300+i is a filter row of type 16 whose description pads the number to two
            // digits, e.g. 'PERSONAGEM 03'.
            sql << QStringLiteral("INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (%1, '%1', "
                                  "'PERSONAGEM %2', 16)")
                       .arg(300 + i)
                       .arg(i, 2, 10, QLatin1Char('0'));
            // Links product Pi to character 300+i through FK_FILTRO6.
            sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_FILTRO6) VALUES ('%1', "
                                  "'PRODUTO %1', %2)")
                       .arg(Produto(i))
                       .arg(300 + i);
            // The tax number for i=1 is '10000001000199'. Each seeded client thus has its own
            // first eight digits, so merging by company never joins two of them.
            Cliente(sql, 100 + i, QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("%1000199").arg(10000000 + i));
            // Note i carries one item worth 10*i, so client 112 leads with 120.
            Nota(sql, i, 100 + i, 200, {{Produto(i), 10 * i}});
        }
        // Note 13 puts client 101 under a second representative as well.
        Nota(sql, 13, 101, 201, {{Produto(1), 5}});
        QVector<QPair<QString, int>> itens;
        for (int i = 2; i <= 12; ++i)
            itens.append({Produto(i), 1});
        // Note 14 gives client 101 eleven more products under representative 200, so together with
        // note 1 it has twelve products there.
        Nota(sql, 14, 101, 200, itens);
        m_db.Execute(sql);
    }

    // Zero-padded product key: 3 gives 'P03'.
    static QString Produto(int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); }

    // A null cpf writes SQL NULL; any other value, even an empty one, goes in quotes. The client's
    // one address reuses the client key in city 9001, and Nota names that key as the note's
    // commercial address.
    static void Cliente(QStringList& sql, int chave, const QString& nome, const QString& cpf)
    {
        sql << QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (%1, '%2', '1', %3)")
                   .arg(chave)
                   .arg(nome, cpf.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + cpf + QLatin1Char('\''));
        sql << QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF) "
                              "VALUES (%1, %1, 9001, 'SP')")
                   .arg(chave);
    }

    // Each note gets key 1000 + nota, a six-digit number, issue date 10/01/2026 and output status
    // 2. Its items take keys pk*100+1 upward, each credited to the one representative given. For
    // example, note 14 has items 101401 to 101411.
    static void Nota(QStringList& sql, int nota, int cliente, int vendedor, const QVector<QPair<QString, int>>& itens)
    {
        const int pk = 1000 + nota;
        sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, "
                              "TIPODOCUMENTO, FK_ENDCOMERCIAL) VALUES (%1, 1, %2, 1, '%3', '4', %2)")
                   .arg(pk)
                   .arg(cliente)
                   .arg(nota, 6, 10, QLatin1Char('0'));
        sql << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '2026-01-10')").arg(pk);
        sql << QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, 2)").arg(pk);
        int item = pk * 100;
        for (const auto& [produto, valor] : itens) {
            ++item;
            sql << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                  "QUANTIDADE, TOTALLIQUIDO) VALUES (%1, %2, '%3', 1, %4)")
                       .arg(item)
                       .arg(pk)
                       .arg(produto)
                       .arg(valor);
            sql << QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                  "FK_VENDEDOR) VALUES (%1, %1, %2)")
                       .arg(item)
                       .arg(vendedor);
        }
    }

    static QDate Inicio() { return QDate(2026, 1, 1); }
    static QDate Fim() { return QDate(2026, 1, 31); }

    // Field text with the column's surrounding blanks trimmed.
    static QString Texto(TKxDataSet* dados, const char* campo)
    {
        return dados->FieldByName(QLatin1String(campo))->AsString().trimmed();
    }
    // Decimal value of VALOR, compared with whole amounts built by Reais.
    static TKxDecimal Valor(TKxDataSet* dados) { return dados->FieldByName(QStringLiteral("VALOR"))->AsBCD(); }
    static TKxDecimal Reais(int reais) { return TKxDecimal::FromInt(reais); }

    // The row of a client by name; fails the test when missing.
    static bool Acha(TKxDataSet* dados, const QString& nome)
    {
        for (dados->First(); !dados->Eof(); dados->Next())
            if (Texto(dados, "NOMECLIENTE") == nome)
                return true;
        return false;
    }

    TKxTestDatabase m_db;
    // One handle per test; each ranking call refills the dataset GetDados returns.
    TRankingBufferHandle m_handle;
};

// Company keys as a list text, here company 1 alone.
const QString kEmpresas = QStringLiteral("1");

// Each case runs a ranking uncapped (0) and then capped at 10. Kind 0 has 12 clients under
// representative 200 and client 101 under 201, so 13 rows become 10 + 1. Kind 5 has 12 characters,
// so 12 rows become 10.
TEST_F(RankingBufferTest, PosicoesCortamCadaGrupo)
{
    using TRoda = std::function<void(TRankingBufferHandle&, int posicoes)>;
    struct TCaso {
        const char* nome;
        TRoda roda;
        int linhasTodas;
        int linhasDez;
        bool numera;
    };
    const TCaso casos[] = {
        {"0 cliente por representante",
         [](TRankingBufferHandle& h, int p) {
             h.RankingClienteRepresentante(kEmpresas, QString(), Inicio(), Fim(), 0, p, false);
         },
         13, 11, true},
        {"2 produto por cliente",
         [](TRankingBufferHandle& h, int p) {
             // Client 101 under representative 200 has 12 products, the only group over ten, so
             // the cap drops 2 of the 24 rows.
             h.RankingProdutoCliente(kEmpresas, QString(), Inicio(), Fim(), 0, 0, QString(), p);
         },
         24, 22, false},
        {"5 personagem geral",
         [](TRankingBufferHandle& h, int p) { h.RankingGeralPersonagem(kEmpresas, QString(), Inicio(), Fim(), 0, p); },
         12, 10, true},
        {"11 cidade e cliente, a lista inteira",
         [](TRankingBufferHandle& h, int p) {
             // Ten of 13 rows remain, one fewer than the 10 + 1 a cap per representative would
             // keep, so this kind caps the list as a whole.
             h.RankingRepresentanteCidadeCliente(kEmpresas, QString(), Inicio(), Fim(), 0, 0, QString(), 0, p);
         },
         13, 10, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Taken once before both runs: every run refills this same dataset.
        TKxDataSet* dados = m_handle.GetDados();
        caso.roda(m_handle, 0);
        EXPECT_EQ(dados->RecordCount(), caso.linhasTodas);
        caso.roda(m_handle, 10);
        // ASSERT rather than EXPECT, because the position reads below need a tenth row.
        ASSERT_EQ(dados->RecordCount(), caso.linhasDez);
        EXPECT_EQ(dados->FindField(QStringLiteral("POSICAO")) != nullptr, caso.numera);
        // A run leaves the cursor on the first row.
        EXPECT_EQ(dados->RecNo(), 1);
        if (caso.numera) {
            // POSICAO holds the ordinal followed by º, e.g. 1º and 10º.
            EXPECT_EQ(Texto(dados, "POSICAO"), QStringLiteral("1º"));
            dados->SetRecNo(10);
            EXPECT_EQ(Texto(dados, "POSICAO"), QStringLiteral("10º"));
        }
    }
}

// Rows go by representative, then by value downwards. Under VENDEDOR A, CLIENTE 12 (120) comes
// first and CLIENTE 03 (30) tenth, so CLIENTE 01 (21) and CLIENTE 02 (20) fall past the cap of 10.
TEST_F(RankingBufferTest, ClientePorRepresentanteOrdenaDoMaiorValorEmCadaRepresentante)
{
    m_handle.RankingClienteRepresentante(kEmpresas, QString(), Inicio(), Fim(), 0, 10, false);
    TKxDataSet* dados = m_handle.GetDados();
    dados->First();
    EXPECT_EQ(Texto(dados, "NOMEVENDEDOR"), QStringLiteral("VENDEDOR A"));
    EXPECT_EQ(Texto(dados, "NOMECLIENTE"), QStringLiteral("CLIENTE 12"));
    EXPECT_EQ(Valor(dados), Reais(120));
    dados->SetRecNo(10);
    EXPECT_EQ(Texto(dados, "NOMECLIENTE"), QStringLiteral("CLIENTE 03"));
    // The row after the tenth opens VENDEDOR B's group, where the numbering starts again at 1º.
    dados->Next();
    EXPECT_EQ(Texto(dados, "NOMEVENDEDOR"), QStringLiteral("VENDEDOR B"));
    EXPECT_EQ(Texto(dados, "POSICAO"), QStringLiteral("1º"));
    // CLIENTE 01 (21) is eleventh under VENDEDOR A.
    EXPECT_FALSE(Acha(dados, QStringLiteral("CLIENTE 02")));
    // The representative key stays in the data but hidden, and VALOR shows the label 'Valor
    // Total'.
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("CODVEND"))->Visible);
    EXPECT_EQ(dados->FieldByName(QStringLiteral("VALOR"))->DisplayLabel, QStringLiteral("Valor Total"));
}

// Adds 1000 clients without a tax number, each with one note of 1. The last POSICAO must equal the
// row count followed by º, so a four-digit position fits in the column.
TEST_F(RankingBufferTest, MaisDeNovecentasPosicoesCabemNaColuna)
{
    QStringList sql;
    // Notes 100 to 1099 get keys 1100 to 2099, clear of the seeded keys 1001 to 1014.
    for (int i = 0; i < 1000; ++i) {
        Cliente(sql, 5000 + i, QStringLiteral("MUITOS %1").arg(i), QString());
        Nota(sql, 100 + i, 5000 + i, 200, {{Produto(1), 1}});
    }
    m_db.Execute(sql);
    m_handle.RankingGeralCliente(kEmpresas, QString(), Inicio(), Fim(), 0, false);
    TKxDataSet* dados = m_handle.GetDados();
    dados->Last();
    EXPECT_EQ(Texto(dados, "POSICAO"), QStringLiteral("%1º").arg(dados->RecordCount()));
}

// Kind 1: two branches of one client company under one representative make one
// row; the same branch under another representative stays apart.
TEST_F(RankingBufferTest, CnpjConsolidadoSoDentroDoRepresentante)
{
    QStringList sql;
    // MATRIZ and FILIAL share the first eight digits 99888777.
    Cliente(sql, 152, QStringLiteral("MATRIZ"), QStringLiteral("99888777000111"));
    Cliente(sql, 153, QStringLiteral("FILIAL"), QStringLiteral("99888777000292"));
    Nota(sql, 52, 152, 200, {{Produto(1), 7}});
    Nota(sql, 53, 153, 200, {{Produto(1), 8}});
    Nota(sql, 54, 153, 201, {{Produto(1), 3}});
    m_db.Execute(sql);

    m_handle.RankingClienteRepresentante(kEmpresas, QString(), Inicio(), Fim(), 0, 0, true);
    TKxDataSet* dados = m_handle.GetDados();
    // The 13 seeded rows plus one merged MATRIZ row under 200 and one FILIAL row under 201.
    EXPECT_EQ(dados->RecordCount(), 13 + 2);
    ASSERT_TRUE(Acha(dados, QStringLiteral("MATRIZ")));
    EXPECT_EQ(Texto(dados, "CODVEND"), QStringLiteral("200"));
    // Under representative 200 the merged row, named MATRIZ, adds 7 + 8 = 15.
    EXPECT_EQ(Valor(dados), Reais(15));
    ASSERT_TRUE(Acha(dados, QStringLiteral("FILIAL")));
    EXPECT_EQ(Texto(dados, "CODVEND"), QStringLiteral("201"));
    EXPECT_EQ(Valor(dados), Reais(3));

    // Without merging, MATRIZ and FILIAL under 200 are two rows, giving 13 + 3.
    m_handle.RankingClienteRepresentante(kEmpresas, QString(), Inicio(), Fim(), 0, 0, false);
    EXPECT_EQ(dados->RecordCount(), 13 + 3);
}

// Kind 9 merged every client without a company tax number into the first
// one's row; each of them, and each person, stays its own row.
TEST_F(RankingBufferTest, ClienteSemCnpjNaoSeJuntaAOutros)
{
    // Six new clients each buy 7. The null and empty tax numbers, and the two 11-digit person
    // numbers that share their first eight digits, each keep a row of 7. Only MATRIZ and FILIAL
    // join, in MATRIZ's row of 14, so the total is 12 + 5 rows.
    QStringList sql;
    Cliente(sql, 150, QStringLiteral("SEM CPF A"), QString());
    Cliente(sql, 151, QStringLiteral("SEM CPF B"), QStringLiteral(""));
    Cliente(sql, 152, QStringLiteral("MATRIZ"), QStringLiteral("99888777000111"));
    Cliente(sql, 153, QStringLiteral("FILIAL"), QStringLiteral("99888777000292"));
    Cliente(sql, 154, QStringLiteral("PESSOA A"), QStringLiteral("12345678901"));
    Cliente(sql, 155, QStringLiteral("PESSOA B"), QStringLiteral("12345678955"));
    for (int c = 150; c <= 155; ++c)
        Nota(sql, c - 100, c, 200, {{Produto(1), 7}});
    m_db.Execute(sql);

    m_handle.RankingGeralCliente(kEmpresas, QString(), Inicio(), Fim(), 0, true);
    TKxDataSet* dados = m_handle.GetDados();
    EXPECT_EQ(dados->RecordCount(), 12 + 5);
    for (const char* nome : {"SEM CPF A", "SEM CPF B", "PESSOA A", "PESSOA B"}) {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(Acha(dados, QString::fromUtf8(nome)));
        EXPECT_EQ(Valor(dados), Reais(7));
    }
    ASSERT_TRUE(Acha(dados, QStringLiteral("MATRIZ")));
    EXPECT_EQ(Valor(dados), Reais(14));
    EXPECT_FALSE(Acha(dados, QStringLiteral("FILIAL")));
}

TEST_F(RankingBufferTest, ResultadoVazioFicaVazio)
{
    // A period with no notes stays empty with both the cap and merging on.
    m_handle.RankingClienteRepresentante(kEmpresas, QString(), QDate(2025, 1, 1), QDate(2025, 1, 31), 0, 10, true);
    EXPECT_TRUE(m_handle.GetDados()->IsEmpty());
    // The seeded clients have no contact, so the January listing is empty too.
    m_handle.ListagemClientes(kEmpresas, QString(), Inicio(), Fim(), 0, QString(), 0);
    EXPECT_TRUE(m_handle.GetDados()->IsEmpty());
}

// The listing shows a client once per note with its last purchase, and only
// clients with a default contact and a line of activity.
TEST_F(RankingBufferTest, ListagemSoClientesComContatoPadraoERamo)
{
    // Client 101 has a line of activity and a default contact. Client 102 has the line but only a
    // non-default contact, and 103 has a default contact but no line, so only 101 qualifies.
    m_db.Execute({
        "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (1, 'R1', 'VAREJO', 1)",
        "UPDATE ALLCLIFOR SET FK_FILTRO1 = 1 WHERE PK_CLIFOR IN (101, 102)",
        "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (1, 101, '1133334444', '1')",
        "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (2, 103, '1133335555', '1')",
        "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, FONE, PADRAO) VALUES (3, 102, '1133336666', '0')",
    });
    // Client 101 appears once for each of its notes: 1 and 14 under representative 200, 13 under
    // 201.
    m_handle.ListagemClientes(kEmpresas, QString(), Inicio(), Fim(), 0, QString(), 0);
    TKxDataSet* dados = m_handle.GetDados();
    // Client 101: notes 1 (representative 200), 13 (201) and 14 (200).
    ASSERT_EQ(dados->RecordCount(), 3);
    for (dados->First(); !dados->Eof(); dados->Next())
        EXPECT_EQ(Texto(dados, "NOMECLIENTE"), QStringLiteral("CLIENTE 01"));
    dados->First();
    // The first row is representative 200's; RAMOATIVIDADE joins code and description with ' - '.
    EXPECT_EQ(Texto(dados, "NOMEVENDEDOR"), QStringLiteral("VENDEDOR A"));
    EXPECT_EQ(Texto(dados, "RAMOATIVIDADE"), QStringLiteral("R1 - VAREJO"));
    // CPF is hidden, ULTCOMPRA carries its label, and the listing has no POSICAO column.
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("CPF"))->Visible);
    EXPECT_EQ(dados->FieldByName(QStringLiteral("ULTCOMPRA"))->DisplayLabel, QStringLiteral("Última Compra"));
    EXPECT_EQ(dados->FindField(QStringLiteral("POSICAO")), nullptr);
}

TEST_F(RankingBufferTest, TituloForaDosTiposFicaComoEstava)
{
    // Kind 13 has its own title; 14 is not a known kind, so the text passed in comes back
    // unchanged.
    EXPECT_EQ(TRankingBufferHandle::TituloRelatorio(13), QStringLiteral("Relatório de Faturamento por Produto X Cliente"));
    EXPECT_EQ(TRankingBufferHandle::TituloRelatorio(14, QStringLiteral("antes")), QStringLiteral("antes"));
}

} // namespace rankingbuffer_test
