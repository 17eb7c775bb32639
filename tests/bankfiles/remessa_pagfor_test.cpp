// The supplier-payment remittance: the plain style of 500 positions with its
// complements and the FEBRABAN batches of 240, each against a golden file and
// read back by a plain-position reader of its own; the fillers' values, the
// instructions that go or stay, and a remittance that fails leaving nothing.
#include "dmpagforenv.h"
#include "pagforfixture.h"

#include "kxdataset.h"
#include "kxmessagesink.h"

#include <QDir>

namespace remessa_pagfor_test {

using namespace pagforteste;
using fintestes::MensagemDe;

// ---------------------------------------------------------------- layouts

// Plain style, 500 positions: header, a detail per title with its DOC (12)
// or third-party slip (13) complement on the same line, trailer.
const Col kPlano500[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 9, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 10, 10, "C", "#EMPRESA_INSCRICAO_TIPO", 0},
    {"0", 11, 25, "N", "#EMPRESA_INSCRICAO", 0},
    {"0", 26, 65, "C", "#EMPRESA_NOME", 0},
    {"0", 66, 67, "C", "20", 0},
    {"0", 68, 68, "N", "#PROC_COD_ORIGEM", 0},
    {"0", 69, 73, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 74, 78, "C", "00000", 0},
    {"0", 495, 500, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 2, 2, "C", "#FOR_INSCRICAO_TIPO", 0},
    {"1", 3, 11, "N", "#FOR_INSCRICAO_BASE", 0},
    {"1", 12, 15, "N", "#FOR_INSCRICAO_FILIAL", 0},
    {"1", 16, 17, "N", "#FOR_INSCRICAO_CONTROLE", 0},
    {"1", 18, 47, "C", "#FOR_NOME", 0},
    {"1", 48, 87, "C", "#FOR_END", 0},
    {"1", 88, 95, "C", "#FOR_CEP", 0},
    {"1", 96, 98, "C", "#FOR_CEP_SUFIXO|000", 0},
    {"1", 99, 101, "N", "#FOR_CTA_CORRENTE_BANCO", 0},
    {"1", 102, 106, "N", "#FOR_CTA_CORRENTE_AGENCIA", 0},
    {"1", 107, 107, "C", "#FOR_CTA_CORRENTE_AGENCIA_DIG", 0},
    {"1", 108, 120, "N", "#FOR_CTA_CORRENTE", 0},
    {"1", 121, 122, "C", "#FOR_CTA_CORRENTE_DIG", 0},
    {"1", 123, 138, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 139, 141, "N", "#TITULO_CARTEIRA", 0},
    {"1", 142, 153, "N", "#TITULO_NUMERO_NO_BANCO", 0},
    {"1", 154, 168, "C", "#TITULO_REFERENCIA", 0},
    {"1", 169, 176, "D", "#TITULO_VENCIMENTO", 0},
    {"1", 177, 184, "D", "#TITULO_EMISSAO", 0},
    {"1", 185, 188, "N", "#TITULO_FATOR_VENCIMENTO", 0},
    {"1", 189, 198, "N", "#COD_BARRAS_VALOR", 2},
    {"1", 199, 213, "N", "#TITULO_VALOR_PAGTO", 2},
    {"1", 214, 228, "N", "#TITULO_DESCONTO", 2},
    {"1", 229, 243, "N", "#TITULO_ACRESCIMO", 2},
    {"1", 244, 245, "N", "#TITULO_ESPECIE", 0},
    {"1", 246, 247, "C", "#TITULO_PAGTO_MODALIDADE", 0},
    {"1", 248, 255, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"1", 256, 256, "C", "#TITULO_MOVTO_TIPO", 0},
    {"1", 257, 258, "N", "#TITULO_MOVTO_CODIGO", 0},
    {"1", 259, 273, "N", "#TITULO_VALOR", 2},
    {"1", 416, 450, "C", "#TITULO_CHECK_HORIZONTAL", 0},
    {"1", 480, 486, "N", "#EMPRESA_CONTA_COMPLEMENTAR", 0},
    {"1", 495, 500, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"12", 374, 374, "C", "#TITULO_DOC_COMP_TIPO", 0},
    {"12", 375, 376, "C", "#TITULO_DOC_COMP_FINALIDADE", 0},
    {"12", 377, 378, "C", "#TITULO_DOC_TIPO_CONTA", 0},
    {"13", 374, 398, "C", "#COD_BARRAS_CAMPO_LIVRE", 0},
    {"13", 399, 399, "N", "#COD_BARRAS_DIGITO", 0},
    {"13", 400, 400, "N", "#COD_BARRAS_MOEDA", 0},
    {"9", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"9", 2, 9, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 10, 26, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2},
    {"9", 27, 32, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 495, 500, "N", "#ARQ_SEQUENCIA_REG2", 0},
};

const char* const kTabelasPlano = "#MODO_PAGAMENTO\n"
                                  "01=Credito em conta\n"
                                  "03=DOC\n"
                                  "31=Titulos de terceiros\n";

// FEBRABAN batches of 240 positions.
#define CHAVE_LOTE(r)                              \
    {r, 1, 3, "N", "#PROC_BANCO_NRO", 0},          \
        {r, 4, 7, "N", "#LOTE_CODIGO", 0},         \
        {r, 8, 8, "C", "3", 0},                    \
        {r, 9, 13, "N", "#LOTE_SEQUENCIA_REG", 0}, \
        {r, 14, 14, "C", "#LOTE_SEGMENTO", 0}

const Col kFebraban240[] = {
    {"0", 1, 3, "N", "#PROC_BANCO_NRO", 0},
    {"0", 4, 7, "C", "0000", 0},
    {"0", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"0", 18, 18, "C", "#EMPRESA_INSCRICAO_TIPO", 0},
    {"0", 19, 32, "N", "#EMPRESA_INSCRICAO", 0},
    {"0", 73, 102, "C", "#EMPRESA_NOME", 0},
    {"0", 143, 143, "C", "1", 0},
    {"0", 158, 163, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 164, 166, "C", "089", 0},
    {"1", 1, 3, "N", "#PROC_BANCO_NRO", 0},
    {"1", 4, 7, "N", "#LOTE_CODIGO", 0},
    {"1", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"1", 9, 9, "C", "C", 0},
    {"1", 10, 11, "C", "20", 0},
    {"1", 12, 13, "N", "#LOTE_LAYOUT", 0},
    {"1", 14, 16, "C", "#LOTE_VERSAO_FEBRABAN", 0},
    {"1", 18, 18, "C", "#EMPRESA_INSCRICAO_TIPO", 0},
    {"1", 19, 32, "N", "#EMPRESA_INSCRICAO", 0},
    CHAVE_LOTE("3A"),
    {"3A", 15, 15, "C", "#TITULO_MOVTO_TIPO", 0},
    {"3A", 16, 17, "N", "#TITULO_MOVTO_CODIGO", 0},
    {"3A", 18, 20, "C", "#CODIGO_CAMARA_COMPENSACAO|999", 0},
    {"3A", 21, 23, "N", "#FOR_CTA_CORRENTE_BANCO", 0},
    {"3A", 24, 28, "N", "#FOR_CTA_CORRENTE_AGENCIA", 0},
    {"3A", 29, 29, "C", "#FOR_CTA_CORRENTE_AGENCIA_DIG", 0},
    {"3A", 30, 41, "N", "#FOR_CTA_CORRENTE", 0},
    {"3A", 42, 42, "C", "#FOR_CTA_CORRENTE_DIG", 0},
    {"3A", 44, 73, "C", "#FOR_NOME", 0},
    {"3A", 74, 93, "N", "#TITULO_IDENTIFICADOR", 0},
    {"3A", 94, 101, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"3A", 102, 104, "C", "BRL", 0},
    {"3A", 120, 134, "N", "#TITULO_VALOR", 2},
    CHAVE_LOTE("3B"),
    {"3B", 18, 18, "C", "#FOR_INSCRICAO_TIPO", 0},
    {"3B", 19, 32, "N", "#FOR_INSCRICAO", 0},
    {"3B", 33, 62, "C", "#FOR_END", 0},
    {"3B", 98, 117, "C", "#FOR_MUN", 0},
    {"3B", 118, 125, "C", "#FOR_CEP", 0},
    {"3B", 126, 127, "C", "#FOR_UF", 0},
    CHAVE_LOTE("3J"),
    {"3J", 15, 15, "C", "#TITULO_MOVTO_TIPO", 0},
    {"3J", 18, 20, "N", "#FOR_CTA_CORRENTE_BANCO", 0},
    {"3J", 21, 21, "N", "#COD_BARRAS_MOEDA", 0},
    {"3J", 22, 22, "N", "#COD_BARRAS_DIGITO", 0},
    {"3J", 23, 26, "N", "#TITULO_FATOR_VENCIMENTO", 0},
    {"3J", 27, 36, "N", "#COD_BARRAS_VALOR", 2},
    {"3J", 37, 61, "C", "#COD_BARRAS_CAMPO_LIVRE", 0},
    {"3J", 62, 91, "C", "#FOR_NOME", 0},
    {"3J", 92, 99, "D", "#TITULO_VENCIMENTO", 0},
    {"3J", 100, 114, "N", "#TITULO_VALOR", 2},
    {"3J", 115, 129, "N", "#TITULO_DESCONTO", 2},
    {"3J", 145, 152, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"3J", 153, 167, "N", "#TITULO_VALOR_PAGTO", 2},
    {"3J", 183, 202, "N", "#TITULO_IDENTIFICADOR", 0},
    {"3J52", 1, 3, "N", "#PROC_BANCO_NRO", 0},
    {"3J52", 4, 7, "N", "#LOTE_CODIGO", 0},
    {"3J52", 8, 8, "C", "3", 0},
    {"3J52", 9, 13, "N", "#LOTE_SEQUENCIA_REG", 0},
    {"3J52", 14, 14, "C", "J", 0},
    {"3J52", 18, 19, "C", "52", 0},
    {"3J52", 20, 20, "C", "#FOR_INSCRICAO_TIPO", 0},
    {"3J52", 21, 35, "N", "#FOR_INSCRICAO", 0},
    {"3J52", 36, 75, "C", "#FOR_NOME", 0},
    {"5", 1, 3, "N", "#PROC_BANCO_NRO", 0},
    {"5", 4, 7, "N", "#LOTE_CODIGO", 0},
    {"5", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"5", 18, 23, "N", "#LOTE_TITULOS_QTD_TOTAL", 0},
    {"5", 24, 41, "N", "#LOTE_TITULOS_VALOR_TOTAL", 2},
    {"9", 1, 3, "N", "#PROC_BANCO_NRO", 0},
    {"9", 4, 7, "C", "9999", 0},
    {"9", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"9", 18, 23, "N", "#LOTE_QTD_TOTAL", 0},
    {"9", 24, 29, "N", "#ARQ_SEQUENCIA_REG", 0},
};
#undef CHAVE_LOTE

const char* const kTabelasFebraban = "#PROC_STYLE_FEBRABAN\n"
                                     "1=Sim\n"
                                     "#MODO_PAGAMENTO\n"
                                     "01=Credito em conta corrente,@PAG_CTACORR\n"
                                     "03=DOC,@PAG_DOC\n"
                                     "05=Credito em poupanca,@PAG_CTAPOUP\n"
                                     "31=Pagamento de titulos,@PAG_TITULOS\n"
                                     "41=TED outra titularidade,@PAG_TED_OUTRO\n"
                                     "#TITULO_MOVTO_TIPO\n"
                                     "0=Inclusao,@MOVTO_INCLUSAO\n"
                                     "5=Alteracao\n"
                                     "#LOTE_LAYOUT\n"
                                     "3A=01\n"
                                     "3B=03\n"
                                     "3J=31\n";

const char* const kDefinicoes = "#EMPRESA_COD_IDENT_NO_BANCO=12345678\r\n"
                                "#EMPRESA_INSCRICAO_TIPO=J\r\n"
                                "#EMPRESA_INSCRICAO=12.345.678/0001-90\r\n"
                                "#EMPRESA_NOME=KOVA TESTE LTDA\r\n"
                                "#TITULO_ESPECIE=99\r\n";

// A slip of bank 341 for 150,00 and one of bank 237 for 80,00 (digits as
// read; the checks are not this writer's).
const char* const kCodigo341 = "34191100000000150001234567890123456789012345";
const char* const kCodigo237 = "23795200000000080000000000000000000000000001";

// Plain fixture, due in April 2026; written in the instructions' key order.
const QList<Titulo> kTitulosPlano = {
    {1, 201, "150.00", "0", "2026-04-10", 1, "1", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    {2, 202, "200.00", "10.00", "2026-04-12", 1, "1", "31", "341", 1234, "99999", "2026-04-11", kCodigo341, nullptr},
    {3, 201, "80.00", "0", "2026-04-15", 1, "1", "31", "237", 3051, "72946", nullptr, kCodigo237, nullptr},
    {4, 202, "300.00", "0", "2026-04-20", 1, "1", "03", "001", 1, "123", nullptr, nullptr, "C"},
    // Paid since it was chosen: no longer offered.
    {5, 201, "50.00", "0", "2026-04-21", 10, "1", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    // Offered but not chosen.
    {6, 201, "60.00", "0", "2026-04-22", 1, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    // Without bank: the user is told, and the record still goes.
    {7, 202, "70.00", "0", "2026-04-25", 1, "1", "01", "", 0, "", nullptr, nullptr, nullptr},
    // Due after the range.
    {8, 201, "90.00", "0", "2026-05-05", 1, "1", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
};

// FEBRABAN fixture: two credit modalities (01, 05), DOC (03), TED (41) and a slip (31).
const QList<Titulo> kTitulosFebraban = {
    {11, 201, "100.00", "0", "2026-04-10", 1, "1", "01", "033", 4321, "11111", "2026-04-10", nullptr, nullptr},
    {12, 202, "200.00", "0", "2026-04-11", 1, "1", "05", "033", 4321, "22222", nullptr, nullptr, nullptr},
    {13, 201, "300.00", "0", "2026-04-12", 1, "1", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    {14, 202, "400.00", "0", "2026-04-13", 1, "1", "03", "001", 1, "123", nullptr, nullptr, "C"},
    {15, 201, "500.00", "0", "2026-04-14", 1, "1", "03", "341", 1234, "99999", nullptr, nullptr, "C"},
    {16, 202, "150.00", "10.00", "2026-04-15", 1, "1", "31", "341", 1234, "99999", nullptr, kCodigo341, nullptr},
    {17, 201, "250.00", "0", "2026-04-16", 1, "1", "41", "237", 3051, "72946", nullptr, nullptr, nullptr},
};

class RemessaPagFor : public PagForBase {
protected:
    void SetUp() override
    {
        PagForBase::SetUp();
        if (HasFatalFailure())
            return;
        const QString definicoes = QString::fromLatin1(kDefinicoes);
        Perfil(1, 237, Definicao(kPlano500, 500, "AAAAMMDD", kTabelasPlano), QString(), definicoes);
        Perfil(2, 33, Definicao(kFebraban240, 240, "DDMMAAAA", kTabelasFebraban), QString(), definicoes);
        Perfil(3, 341, Definicao(kFebraban240, 240, "DDMMAAAA", kTabelasFebraban), QString(), definicoes);
    }

    std::unique_ptr<TdmPagForEnv> Prepara(int perfil, const QString& lista, const QDate& de = QDate(2026, 4, 1),
                                          const QDate& ate = QDate(2026, 4, 30))
    {
        auto dm = std::make_unique<TdmPagForEnv>();
        dm->DataInicial = de;
        dm->DataFinal = ate;
        dm->Diretorio = m_pasta.path();
        dm->ContaBaixa = 1;
        dm->SelecionaPerfil(perfil);
        dm->CarregaLayoutEnvio();
        dm->SelecionaTitulos(lista);
        return dm;
    }

    QStringList Arquivos() const { return QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden); }

    // The bytes against the golden file; a missing golden file is written
    // for review and the test fails.
    static void ComparaComOriginal(const QByteArray& bytes, const char* nome)
    {
        QFile f(QStringLiteral(KOVA_BANKFILES_TEST_DATA "/") + QString::fromLatin1(nome));
        if (!f.exists()) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            FAIL() << "golden file written, review it: " << nome;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes, f.readAll()) << nome;
    }

    QString Situacoes() const
    {
        return Coluna("SELECT LIST(FK_CPAG || ':' || SITUACAO, ' ') FROM (SELECT * FROM FINCPAGINSTRPAGTO "
                      "ORDER BY FK_CPAG)");
    }
};

// ---------------------------------------------------------------- plain style

// The plain-position reader: every line numbered, the trailer's counts and
// total equal to the details written.
void VerificaPlano(const QList<QByteArray>& l)
{
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l.first().at(0), '0');
    EXPECT_EQ(l.last().at(0), '9');
    qint64 total = 0;
    int detalhes = 0;
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].mid(494, 6).toInt(), i + 1) << "sequence of line " << i + 1;
        if (l[i].at(0) == '1') {
            ++detalhes;
            total += l[i].mid(198, 15).toLongLong();
        }
    }
    EXPECT_EQ(l.last().mid(1, 8).toInt(), l.size());
    EXPECT_EQ(l.last().mid(9, 17).toLongLong(), total);
    EXPECT_EQ(l.last().mid(26, 6).toInt(), detalhes);
}

TEST_F(RemessaPagFor, PlainStyleWritesChosenTitlesWithComplementsAndMarksThemSent)
{
    Titulos(kTitulosPlano);
    auto dm = Prepara(1, QStringLiteral("1,2,3,4,5,6,7"));
    TKxScriptedMessageSink caixas;
    dm->GeraRemessa();

    ASSERT_EQ(Arquivos(), QStringList{QStringLiteral("PAGFOR41.REM")});
    const QByteArray bytes = Le(dm->CaminhoArquivo());
    ComparaComOriginal(bytes, "pagfor_plano500.rem");
    const QList<QByteArray> l = Linhas(bytes, 500);
    ASSERT_EQ(l.size(), 7);
    VerificaPlano(l);
    EXPECT_EQ(dm->QtdTitulos, 5);
    EXPECT_EQ(dm->ValorTotal, fintestes::Dec("790.00"));
    EXPECT_EQ(dm->SequenciaArquivo, 41);

    // Each detail by title: 1, 2, 3, 4 and 7.
    const struct {
        int linha, de, ate;
        const char* valor;
        const char* caso;
    } casos[] = {
        {1, 2, 17, "2061573208000144", "company registration split into base, branch and control"},
        {2, 2, 17, "1395841276000030", "person registration: branch 0000, control from the end"},
        {1, 88, 98, "04538   132", "postal code with a hyphen gives code and suffix"},
        {2, 88, 98, "04538132000", "postal code without hyphen stays whole, suffix at its default"},
        {1, 99, 122, "237" "03051" "7" "0000000072946" "1 ", "credit: bank, agency and account of the instruction"},
        {2, 99, 122, "341" "00000" "0" "0000000000000" "0 ", "slip of bank 341: agency and account zeroed"},
        {3, 99, 122, "237" "03051" "7" "0000000072946" "1 ", "slip of bank 237 keeps agency and account"},
        {1, 416, 450, "118652550000439730                 ", "check number"},
        {1, 244, 245, "04", "kind 4 over the profile's definition"},
        {1, 248, 255, "20260410", "no effective date: the due date"},
        {2, 248, 255, "20260411", "the instruction's effective date"},
        {2, 199, 228, "000000000019000000000000001000", "payment net of the discount, and the discount"},
        {1, 189, 198, "0000015000", "document value of a credit: the title's value"},
        {2, 189, 198, "0000015000", "document value of a slip: the slip's"},
        {2, 374, 400, "1234567890123456789012345" "19", "slip complement (13): free field, digit, currency"},
        {4, 374, 378, "C0101", "DOC complement (12)"},
        {5, 99, 107, "000" "00000" " ", "without bank the supplier's bank data stay at their defaults"},
        {0, 2, 25, "12345678" "2" "012345678000190", "header: identification and company registration unmasked"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Pos(l[c.linha], c.de, c.ate), QByteArray(c.valor)) << c.caso;

    EXPECT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Não informado o código do banco no documento 7"));
    // Title 5 was paid since it was chosen: it stays chosen, and the log says so.
    EXPECT_EQ(Situacoes(), "1:2 2:2 3:2 4:2 5:1 6:0 7:2 8:1");
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Título 5 ")));
    EXPECT_EQ(Coluna("SELECT LIST(PK_CPAG || ':' || FK_CONTACORRENTE, ' ') FROM (SELECT * FROM FINCPAG ORDER BY "
                     "PK_CPAG)"),
              "1:1 2:1 3:1 4:1 5:2 6:2 7:1 8:2");
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA FROM FINPAGFORDEF WHERE PK_PAGFORDEF = 1"), "41");
}

TEST_F(RemessaPagFor, EmptySelectionWritesHeaderAndTrailerAndUsesASequence)
{
    Titulos(kTitulosPlano);
    for (const int esperado : {41, 42}) {
        auto dm = Prepara(1, QString(), QDate(2026, 1, 1), QDate(2026, 1, 31));
        dm->GeraRemessa();
        const QList<QByteArray> l = Linhas(Le(dm->CaminhoArquivo()), 500);
        ASSERT_EQ(l.size(), 2);
        VerificaPlano(l);
        EXPECT_EQ(Pos(l[0], 69, 73).toInt(), esperado);
        EXPECT_EQ(dm->QtdTitulos, 0);
    }
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA FROM FINPAGFORDEF WHERE PK_PAGFORDEF = 1"), "42");
}

// A remittance that fails in its records or in the write-back leaves no file,
// the instructions chosen and the titles' accounts as they were; the
// sequence is used up all the same.
TEST_F(RemessaPagFor, FailedRemittanceLeavesNoFileAndInstructionsChosen)
{
    Titulos(kTitulosPlano);
    const struct {
        const char* caso;
        QStringList sql;
    } casos[] = {
        {"value too large for its column", {"UPDATE FINCPAG SET VALORPARCELA = 99999999999999 WHERE PK_CPAG = 4"}},
        {"instruction update refused",
         {"CREATE EXCEPTION E_TESTE_PAGFOR 'recusado'",
          "CREATE TRIGGER TR_TESTE_PAGFOR FOR FINCPAGINSTRPAGTO BEFORE UPDATE AS BEGIN "
          "IF (NEW.FK_CPAG = 7) THEN EXCEPTION E_TESTE_PAGFOR; END"}},
    };
    int sequencia = 40;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        m_db.Execute(c.sql);
        auto dm = Prepara(1, QStringLiteral("1,2,3,4,7"));
        TKxScriptedMessageSink caixas;
        EXPECT_NE(MensagemDe([&] { dm->GeraRemessa(); }), QStringLiteral("<sem exceção>"));
        EXPECT_TRUE(Arquivos().isEmpty()) << Arquivos().join(u' ').toStdString();
        EXPECT_EQ(Situacoes(), "1:1 2:1 3:1 4:1 5:1 6:0 7:1 8:1");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE FK_CONTACORRENTE = 1"), "0");
        EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA FROM FINPAGFORDEF WHERE PK_PAGFORDEF = 1"),
                  QString::number(++sequencia));
        // In memory too: the same data module can try again.
        dm->qCPagInstrPagto->First();
        EXPECT_EQ(dm->qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("1"));
    }
}

TEST_F(RemessaPagFor, ChoiceMarksListedTitlesAndUnmarksTheOthers)
{
    Titulos(kTitulosPlano);
    auto dm = Prepara(1, QString());
    dm->MarcaInstrucoes({QStringLiteral("2"), QStringLiteral("6")});
    dm->qCPagInstrPagto->ApplyChanges(false);
    // Title 5 is no longer offered, so its instruction is not in the selection.
    EXPECT_EQ(Situacoes(), "1:0 2:1 3:0 4:0 5:1 6:1 7:0 8:1");
    EXPECT_EQ(MensagemDe([&] { dm->MarcaInstrucoes({QStringLiteral("1) OR (1=1")}); }),
              QStringLiteral("-Lista de títulos inválida: \"1) OR (1=1\"!"));
}

TEST_F(RemessaPagFor, KeyListThatIsNotIntegersIsRefused)
{
    auto dm = std::make_unique<TdmPagForEnv>();
    dm->SelecionaPerfil(1);
    EXPECT_EQ(MensagemDe([&] { dm->SelecionaTitulos(QStringLiteral("1,2) OR (1=1")); }),
              QStringLiteral("-Lista de títulos inválida: \"2) OR (1=1\"!"));
    EXPECT_FALSE(dm->qTitulo->Active());
}

// The choice of the first page: ticked pending titles are released and
// their instructions chosen; an unticked title released earlier returns to
// pending; a title waiting for approval stays as it is, ticked or not, and
// its instruction is not chosen. The remittance then finds the released ones.
TEST_F(RemessaPagFor, ChoiceReleasesTickedPendingTitlesAndTheRemittanceFindsThem)
{
    Titulos(kTitulosPlano);
    m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 2 WHERE PK_CPAG = 3",
                  "UPDATE FINCPAG SET FK_SITUACAO = 23 WHERE PK_CPAG IN (4, 6)"});
    auto dm = Prepara(1, QString());
    const QString previa = TdmPagForEnv::NomePrevia(QDate(2026, 3, 7), 42);
    EXPECT_EQ(previa, QStringLiteral("PG070342.rem"));
    dm->GravaSelecao({1, 4}, previa);
    EXPECT_EQ(Coluna("SELECT LIST(PK_CPAG || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCPAG ORDER BY "
                     "PK_CPAG)"),
              QStringLiteral("1:2 2:1 3:1 4:23 5:10 6:23 7:1 8:1"));
    EXPECT_EQ(Coluna("SELECT LIST(FK_CPAG || ' ' || DESCRICAO, ' | ') FROM (SELECT * FROM FINCPAGOCORRENCIA "
                     "ORDER BY FK_CPAG)"),
              QStringLiteral("1 TÍTULO LIBERADO AO BANCO > PG070342.rem | "
                             "3 TÍTULO RETORNADO COMO PENDENTE > PG070342.rem"));
    EXPECT_EQ(Situacoes(), QStringLiteral("1:1 2:0 3:0 4:0 5:1 6:0 7:0 8:1"));
    auto envio = Prepara(1, QStringLiteral("1"));
    envio->GeraRemessa();
    EXPECT_EQ(envio->QtdTitulos, 1);
    EXPECT_EQ(Situacoes(), QStringLiteral("1:2 2:0 3:0 4:0 5:1 6:0 7:0 8:1"));
    EXPECT_TRUE(dm->qCPagInstrPagto->Active());
    EXPECT_EQ(TdmPagForEnv::NomePrevia(QDate(2026, 12, 31), 7), QStringLiteral("PG311207.rem"));
    EXPECT_EQ(TdmPagForEnv::NomePrevia(QDate(2026, 1, 2), 1234), QStringLiteral("PG020134.rem"));
}

// ---------------------------------------------------------------- FEBRABAN batches

struct Lote {
    int numero = 0;
    QByteArray segmento;
    int registros = 0;  // header, details and trailer, as the trailer counts them
    qint64 total = 0;
};

// The plain-position reader of the batch style: each batch's details carry its
// number and a running sequence ("J52" repeats its "J"'s), each trailer counts
// and sums what its batch wrote, and the file trailer counts the batches and
// the records (the "J52" records count in no counter).
QList<Lote> VerificaLotes(const QList<QByteArray>& l)
{
    QList<Lote> lotes;
    EXPECT_EQ(Pos(l.first(), 8, 8), "0");
    EXPECT_EQ(Pos(l.last(), 8, 8), "9");
    int registros = 0;
    int sequencia = 0;
    for (int i = 0; i < l.size(); ++i) {
        const QByteArray& r = l[i];
        const char tipo = r.at(7);
        // FEBRABAN 240: every record counts in the file's records, and every
        // detail record, J-52 included, takes the next number of its batch.
        const bool j52 = tipo == '3' && Pos(r, 14, 14) == "J" && Pos(r, 18, 19) == "52";
        ++registros;
        if (tipo == '1') {
            Lote lote;
            lote.numero = Pos(r, 4, 7).toInt();
            EXPECT_EQ(lote.numero, lotes.size() + 1);
            lote.registros = 1;
            lotes << lote;
            sequencia = 0;
        } else if (tipo == '3') {
            Lote& lote = lotes.last();
            EXPECT_EQ(Pos(r, 4, 7).toInt(), lote.numero) << "line " << i + 1;
            EXPECT_EQ(Pos(r, 9, 13).toInt(), ++sequencia) << "line " << i + 1;
            ++lote.registros;
            if (j52)
                continue;
            // The batch's total adds the amounts paid: "Valor do Pagamento".
            const QByteArray segmento = Pos(r, 14, 14);
            if (segmento == "A")
                lote.total += Pos(r, 120, 134).toLongLong();
            else if (segmento == "J")
                lote.total += Pos(r, 153, 167).toLongLong();
            if (!lote.segmento.contains(segmento))
                lote.segmento += segmento;
        } else if (tipo == '5') {
            Lote& lote = lotes.last();
            ++lote.registros;
            EXPECT_EQ(Pos(r, 4, 7).toInt(), lote.numero);
            EXPECT_EQ(Pos(r, 18, 23).toInt(), lote.registros) << "batch " << lote.numero;
            EXPECT_EQ(Pos(r, 24, 41).toLongLong(), lote.total) << "batch " << lote.numero;
        }
    }
    EXPECT_EQ(Pos(l.last(), 18, 23).toInt(), lotes.size());
    EXPECT_EQ(Pos(l.last(), 24, 29).toInt(), registros);
    return lotes;
}

TEST_F(RemessaPagFor, Bank033WritesOneBatchPerModalityInModalityOrder)
{
    Titulos(kTitulosFebraban);
    auto dm = Prepara(2, QStringLiteral("11,12,13,14,15,16,17"));
    dm->GeraRemessa();
    const QByteArray bytes = Le(dm->CaminhoArquivo());
    ComparaComOriginal(bytes, "pagfor_febraban033.rem");
    const QList<QByteArray> l = Linhas(bytes, 240);
    ASSERT_EQ(l.size(), 23);
    const QList<Lote> lotes = VerificaLotes(l);
    ASSERT_EQ(lotes.size(), 5);
    // 01 (two titles), 03 (A and B each), 05, 31 (with its J52: 150.00 less
    // 10.00 of discount paid), 41.
    const struct {
        const char* segmentos;
        int registros;
        qint64 total;
    } esperado[] = {{"A", 4, 40000}, {"AB", 6, 90000}, {"A", 3, 20000}, {"J", 4, 14000}, {"AB", 4, 25000}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lotes[i].segmento, QByteArray(esperado[i].segmentos)) << i;
        EXPECT_EQ(lotes[i].registros, esperado[i].registros) << i;
        EXPECT_EQ(lotes[i].total, esperado[i].total) << i;
    }
    EXPECT_EQ(dm->QtdTitulos, 7);
    EXPECT_EQ(dm->ValorTotal, fintestes::Dec("1890.00"));
    EXPECT_EQ(Situacoes(), "11:2 12:2 13:2 14:2 15:2 16:2 17:2");
}

// Only chosen instructions are paid by a batch file, as by a plain one: an
// instruction not chosen (or already sent) is neither written nor touched,
// with or without a key list (the wizard passes none when nothing is ticked).
TEST_F(RemessaPagFor, BatchStyleWritesOnlyChosenInstructions)
{
    Titulos(kTitulosFebraban);
    const struct {
        const char* caso;
        const char* lista;
        const char* sql;
        int titulos;
        const char* total;
        const char* situacoes;
    } casos[] = {
        {"nothing chosen, no list", "", "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '0'", 0, "0",
         "11:0 12:0 13:0 14:0 15:0 16:0 17:0"},
        {"some not chosen, some sent", "11,12,13,14,15,16,17",
         "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = CASE FK_CPAG WHEN 12 THEN '0' WHEN 14 THEN '0' WHEN 15 THEN '2' "
         "ELSE '1' END",
         // the J title (16) counts what is paid for it: 150.00 less 10.00
         4, "790.00", "11:2 12:0 13:2 14:0 15:2 16:2 17:2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        m_db.Execute({c.sql});
        auto dm = Prepara(2, QString::fromLatin1(c.lista));
        dm->GeraRemessa();
        const QList<QByteArray> l = Linhas(Le(dm->CaminhoArquivo()), 240);
        VerificaLotes(l);
        EXPECT_EQ(dm->QtdTitulos, c.titulos);
        EXPECT_EQ(dm->ValorTotal, fintestes::Dec(c.total));
        EXPECT_EQ(Situacoes(), QString::fromLatin1(c.situacoes));
        QFile::remove(dm->CaminhoArquivo());
    }
}

// A title paid or changed since it was chosen is not written in a batch
// either, and its instruction stays chosen.
TEST_F(RemessaPagFor, BatchStyleLeavesATitleNoLongerOfferedChosen)
{
    Titulos(kTitulosFebraban);
    m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 10 WHERE PK_CPAG = 13"});
    auto dm = Prepara(2, QStringLiteral("11,12,13,14,15,16,17"));
    dm->GeraRemessa();
    const QList<QByteArray> l = Linhas(Le(dm->CaminhoArquivo()), 240);
    ASSERT_EQ(l.size(), 22);
    const QList<Lote> lotes = VerificaLotes(l);
    ASSERT_EQ(lotes.size(), 5);
    EXPECT_EQ(lotes[0].registros, 3);
    EXPECT_EQ(lotes[0].total, 10000);
    EXPECT_EQ(dm->QtdTitulos, 6);
    EXPECT_EQ(Situacoes(), "11:2 12:2 13:1 14:2 15:2 16:2 17:2");
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Título 13 ")));
    EXPECT_EQ(Coluna("SELECT FK_CONTACORRENTE FROM FINCPAG WHERE PK_CPAG = 13"), "2");
}

// The titles offered: the session company's of any bank, or any company's
// whose account is of a bank of the profile's accounts.
TEST_F(RemessaPagFor, ProfileTitlesComeFromItsAccountsBanksAnyCompany)
{
    Titulos(kTitulosPlano);
    m_db.Execute({"UPDATE FINCPAG SET FK_EMPRESAS = 2 WHERE PK_CPAG = 2",
                  "UPDATE FINCPAG SET FK_CONTACORRENTE = 1 WHERE PK_CPAG IN (2, 3)"});
    const auto chaves = [&](bool somentePerfil) {
        auto dm = std::make_unique<TdmPagForEnv>();
        dm->DataInicial = QDate(2026, 4, 1);
        dm->DataFinal = QDate(2026, 4, 30);
        dm->SomenteTitulosPerfil = somentePerfil;
        dm->SelecionaPerfil(1);
        dm->SelecionaTitulos();
        QStringList lista;
        for (dm->qTitulo->First(); !dm->qTitulo->Eof(); dm->qTitulo->Next())
            lista << dm->qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsString();
        return lista.join(u',');
    };
    // Profile 1 pays from account 1 (bank 237).
    EXPECT_EQ(chaves(true), QStringLiteral("2,3"));
    EXPECT_EQ(chaves(false), QStringLiteral("1,3,4,6,7"));
}

// The bank-specific values: the FEBRABAN version of each batch and the
// clearing-house code of each modality, for a bank that batches by modality
// and for one that does not (one pass, the code left at its default).
TEST_F(RemessaPagFor, VersionsAndClearingCodesFollowTheBank)
{
    Titulos(kTitulosFebraban);
    const struct {
        int perfil;
        const char* arquivo;
        int linhas;
        // (line, from, to, expected)
        std::vector<std::tuple<int, int, int, const char*>> campos;
    } casos[] = {
        {2, nullptr, 23,
         {{1, 14, 16, "031"}, {1, 12, 13, "01"}, {2, 18, 20, "000"},   // 01 in account
          {5, 14, 16, "031"}, {5, 12, 13, "03"}, {6, 18, 20, "700"},   // 03 DOC
          {12, 18, 20, "999"},                                          // 05: no code for it
          {14, 14, 16, "030"}, {14, 12, 13, "31"},                       // J batch
          {18, 14, 16, "031"}, {19, 18, 20, "018"}}},                    // 41 TED
        {3, "pagfor_febraban341.rem", 19,
         {{1, 14, 16, "040"}, {2, 18, 20, "999"}, {6, 14, 16, "040"}, {7, 18, 20, "999"}, {14, 14, 16, "040"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.perfil);
        m_db.Execute({"UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '1'"});
        auto dm = Prepara(c.perfil, QStringLiteral("11,12,13,14,15,16,17"));
        dm->GeraRemessa();
        const QByteArray bytes = Le(dm->CaminhoArquivo());
        if (c.arquivo)
            ComparaComOriginal(bytes, c.arquivo);
        const QList<QByteArray> l = Linhas(bytes, 240);
        ASSERT_EQ(l.size(), c.linhas);
        VerificaLotes(l);
        for (const auto& [linha, de, ate, valor] : c.campos)
            EXPECT_EQ(Pos(l[linha], de, ate), QByteArray(valor)) << "line " << linha + 1 << " at " << de;
        QFile::remove(dm->CaminhoArquivo());
    }
}

TEST_F(RemessaPagFor, JBatchWithoutJ52RecordIsRefusedAndLeavesNoFile)
{
    std::vector<Col> semJ52;
    for (const Col& c : kFebraban240)
        if (QByteArray(c.linha) != "3J52")
            semJ52.push_back(c);
    kxsql::Exec(C(), QStringLiteral("UPDATE ALLEDILAYOUT SET EDILAYOUT = :D WHERE PK_EDILAYOUT = 21"),
                {{"D", Definicao(semJ52, 240, "DDMMAAAA", kTabelasFebraban)}});
    Titulos(kTitulosFebraban);
    auto dm = Prepara(2, QStringLiteral("16"));
    EXPECT_EQ(MensagemDe([&] { dm->GeraRemessa(); }),
              QStringLiteral("-O layout de remessa não tem o registro \"3J52\", que segue cada pagamento de título!"));
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_EQ(Coluna("SELECT SITUACAO FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = 16"), "1");
}

// ---------------------------------------------------------------- check number

TEST(CheckHorizontalPagFor, BankAgencyAndAccountJoinedPlusCentavosTimesFive)
{
    const struct {
        const char *banco, *agencia, *conta, *valor;
        qint64 esperado;
    } casos[] = {
        {"237", "3051", "72946", "150.00", 118652550000439730LL},
        // Longer parts keep their first characters.
        {"12345", "123456", "12345678901", "0", (123412341234567890LL) * 5},
        {"", "", "", "0.01", 5},
        {" 1 ", "1", "1", "1.00", (100010000000001LL + 100) * 5},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmPagForEnv::CheckHorizontal(QString::fromLatin1(c.banco), QString::fromLatin1(c.agencia),
                                                QString::fromLatin1(c.conta), fintestes::Dec(c.valor)),
                  c.esperado)
            << c.banco << "/" << c.agencia << "/" << c.conta;
}

}  // namespace remessa_pagfor_test
