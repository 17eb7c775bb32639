// The collection remittance: the check digits of the our number, and a
// remittance written from a small 400-column layout, read back by plain
// positions: what goes, in which order, the counters, the numbers, and that a
// writing either leaves the file and the sent titles or neither.
#include "dmcnabprocenv.h"

#include "fintestes.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace remessa_cnab_test {

using fintestes::MensagemDe;

// ---------------------------------------------------------------- check digits

struct CasoDigito {
    const char* rotina;
    const char* entrada;
    const char* digito;
};

QString Calcula(const CasoDigito& c)
{
    const QString e = QString::fromLatin1(c.entrada);
    const QString r = QString::fromLatin1(c.rotina);
    if (r == QLatin1String("Bradesco")) {
        const qsizetype barra = e.indexOf(u'|');
        return TdmCNABProcEnv::DigitoBradesco(e.left(barra), e.mid(barra + 1));
    }
    if (r == QLatin1String("Caixa"))
        return TdmCNABProcEnv::DigitoCaixa(e);
    if (r == QLatin1String("Santander"))
        return TdmCNABProcEnv::DigitoSantander(e);
    if (r == QLatin1String("Safra"))
        return TdmCNABProcEnv::DigitoSafra(e);
    if (r == QLatin1String("Mod10"))
        return TdmCNABProcEnv::DigitoMod10(e);
    if (r == QLatin1String("Convenio"))
        return TdmCNABProcEnv::DigitoConvenio(e);
    return TdmCNABProcEnv::DigitoHSBC(e);
}

TEST(DigitosNossoNumero, EachRoutineFollowsItsBankRule)
{
    // Sums worked by hand from each rule's weights.
    const CasoDigito casos[] = {
        // 0*2+9*7+0*6+0*5+0*4+0*3+0*2+0*7+0*6+0*5+0*4+0*3+1*2 = 65, 65 mod 11 = 10 -> 1
        {"Bradesco", "09|00000000001", "1"},
        // 63 + 2*2 = 67 mod 11 = 1 -> "P"
        {"Bradesco", "09|00000000002", "P"},
        // 63 + 3*2 = 69 mod 11 = 3 -> 8
        {"Bradesco", "09|00000000003", "8"},
        // empty wallet: the number's first digit twice; 1*2+1*7+1*6 = 15 mod 11 = 4 -> 7
        {"Bradesco", "|10000000000", "7"},
        // 63 + 6*2 = 75 mod 11 = 9 -> 2
        {"Bradesco", "09|00000000006", "2"},
        // from the right 1*2 = 2 -> 9
        {"Caixa", "0000000001", "9"},
        // 5*2 = 10 -> 1
        {"Caixa", "0000000005", "1"},
        // 0 -> remainder 0 -> 0
        {"Caixa", "0000000000", "0"},
        // 1*2 = 2 -> 9
        {"Santander", "000000000001", "9"},
        // 6*2 = 12 mod 11 = 1 -> 0
        {"Santander", "000000000006", "0"},
        {"Safra", "000000000001", "9"},
        // 20 digits weights 1,2: last digit 7 weight 2 = 14 -> 1+4 = 5 -> 5
        {"Mod10", "00000000000000000007", "5"},
        // 5*1 + (5*2 = 10 -> 1+0) = 6 -> 4
        {"Mod10", "00000000000000000055", "4"},
        {"Mod10", "00000000000000000000", "0"},
        // 1*2 = 2, d = 9
        {"Convenio", "00000000001", "9"},
        // 5*2 = 10, d = 1
        {"Convenio", "00000000005", "1"},
        // "10": 1*3 + 0*2 = 3, d = 8
        {"Convenio", "10", "8"},
        // "6": 12 mod 11 = 1, d = 10 -> X
        {"Convenio", "6", "X"},
        {"Convenio", "0", "0"},
        {"Convenio", "12A", "X"},
        // "1000000" weights from the right 2..7, then 2: 1*2 = 2, d = 9
        {"HSBC", "1000000", "9"},
        {"HSBC", "6", "0"},
        {"HSBC", "0", "0"},
        {"HSBC", "1A", "0"},
    };
    for (const CasoDigito& c : casos)
        EXPECT_EQ(Calcula(c), QString::fromLatin1(c.digito)) << c.rotina << " " << c.entrada;
}

TEST(DigitosNossoNumero, UnreadableWalletOrNumberIsRefusedWithItsValue)
{
    EXPECT_EQ(MensagemDe([] { TdmCNABProcEnv::DigitoBradesco(QStringLiteral("1"), QStringLiteral("00000000001")); }),
              QStringLiteral("-A carteira \"1\" deve ter dois dígitos para o dígito do nosso número!"));
    EXPECT_TRUE(MensagemDe([] { TdmCNABProcEnv::DigitoCaixa(QStringLiteral("00000A0001")); })
                    .startsWith(QStringLiteral("-O valor \"00000A0001\" não é numérico")));
}

// Every CNAB 240 file is made of batches, whatever the bank (FEBRABAN 240
// and the banks' own 240 manuals, Caixa's SIGCB among them); no CNAB 400
// file has any, Santander's, Real's and Safra's included.
TEST(LotesRemessa, EveryCnab240FileHasBatchesAndNoCnab400FileHas)
{
    const struct {
        int banco;
        int largura;
        bool lotes;
    } casos[] = {
        {33, 240, true}, {356, 240, true}, {422, 240, true}, {1, 240, true},  {237, 240, true},
        {104, 240, true}, {341, 240, true}, {33, 400, false}, {356, 400, false}, {422, 400, false},
        {1, 400, false},  {341, 400, false}, {33, 500, true},  {237, 500, false},
    };
    TdmCNABProcEnv dm;
    for (const auto& c : casos) {
        dm.Formato()->TamLinha = c.largura;
        EXPECT_EQ(dm.UsaLotes(c.banco), c.lotes) << c.banco << " at " << c.largura;
    }
}

// ---------------------------------------------------------------- writing

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

// A 400-column remittance: header, one detail per title, trailer.
const Col kLayout400[] = {
    {"0", 1, 1, "C", "0", 0},
    {"0", 2, 10, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 11, 16, "D", "#ARQ_GRAVACAO_DATA", 0},
    {"0", 17, 20, "H", "#ARQ_GRAVACAO_HORA", 0},
    {"0", 21, 34, "C", "#EMPRESA_INSCRICAO", 0},
    {"0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "1", 0},
    {"1", 2, 3, "C", "#CARTEIRA", 0},
    {"1", 4, 14, "N", "#TITULO_NOSSONUMERO", 0},
    {"1", 15, 15, "C", "#TITULO_DIGITONOSSONUM_BRADESCO", 0},
    {"1", 16, 25, "C", "#TITULO_NUMERO_DOC", 0},
    {"1", 26, 38, "N", "#TITULO_VALOR", 2},
    {"1", 39, 44, "D", "#TITULO_VENCIMENTO", 0},
    {"1", 45, 84, "C", "#SACADO_NOME", 0},
    {"1", 85, 124, "C", "#SACADO_END_COMPLETO", 0},
    {"1", 125, 132, "C", "#SACADO_END_CEP_COMPLETO", 0},
    {"1", 133, 145, "N", "#TITULO_MORA_DIA_ATRASO", 2},
    {"1", 146, 155, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 156, 157, "C", "#SACADO_FONE_DDD", 0},
    {"1", 158, 166, "C", "#SACADO_FONE", 0},
    {"1", 167, 167, "C", "#SACADO_INSCRICAO_TIPO", 0},
    {"1", 168, 172, "C", "#SACADO_END_CEP", 0},
    {"1", 173, 182, "C", "#SACADO_END_CEP_SUFIXO", 0},
    {"1", 183, 184, "N", "#TITULO_INSTRUCAO_1", 0},
    {"1", 185, 186, "N", "#TITULO_INSTRUCAO_2", 0},
    {"1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 1, 1, "C", "9", 0},
    {"9", 2, 7, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 8, 20, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2},
    {"9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
};

// A 240-column remittance of a batch bank: file and batch headers, segments
// P and Q of each title, batch and file trailers.
const Col kLayout240[] = {
    {"0", 1, 1, "C", "0", 0},
    {"0", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "1", 0},
    {"1", 2, 7, "N", "#LOTE_QTD_REG", 0},
    {"1", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1P", 1, 1, "C", "P", 0},
    {"1P", 2, 7, "N", "#LOTE_SEQUENCIA_REG", 0},
    {"1P", 8, 18, "C", "#TITULO_NOSSONUMERO", 0},
    {"1P", 19, 19, "C", "#TITULO_DIGITONOSSONUMERO", 0},
    {"1P", 20, 29, "C", "#TITULO_NUMERO_NO_BANCO", 0},
    {"1P", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1Q", 1, 1, "C", "Q", 0},
    {"1Q", 2, 7, "N", "#LOTE_SEQUENCIA_REG", 0},
    {"1Q", 8, 18, "N", "#TITULO_NOSSONUMERO", 0},
    {"1Q", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"5", 1, 1, "C", "5", 0},
    {"5", 2, 7, "N", "#LOTE_QTD_REG", 0},
    {"5", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 1, 1, "C", "9", 0},
    {"9", 2, 7, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 8, 20, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2},
    {"9", 235, 240, "N", "#ARQ_SEQUENCIA_REG", 0},
};

template <size_t N>
QString Definicao(const Col (&layout)[N], int tamLinha, bool comDigitoBradesco = true)
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("REMESSA 400"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(tamLinha);
    info->FieldByName(QStringLiteral("FormatoNomArq"))->SetAsString(QStringLiteral("CBDDMMSS"));
    info->FieldByName(QStringLiteral("FormatoHora"))->SetAsString(QStringLiteral("HHMM"));
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("DDMMAA"));
    info->FieldByName(QStringLiteral("ExtArq"))->SetAsString(QStringLiteral("REM"));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : layout) {
        if (!comDigitoBradesco && QByteArray(c.conteudo) == "#TITULO_DIGITONOSSONUM_BRADESCO")
            continue;
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        cols->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(c.conteudo).left(30));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(c.fim - c.inicio + 1);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

struct TituloFixo {
    int chave;
    const char* numero;
    const char* valor;
    int situacao;
    const char* tipo;
};

// Titles of client 100 on account 1 (bank 237), due in April 2026.
const TituloFixo kTitulos[] = {
    {1, "NF-003", "100.00", 2, "R"},
    {2, "NF-001", "250.50", 2, "R"},
    {3, "NF-002", "10.00", 2, "R"},
    {4, "NF-004", "70.00", 1, "R"},   // not released: not written
    {5, "NF-005", "80.00", 2, "D"},   // another kind of collection
};

class RemessaCnab : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO TESTE') "
            "MATCHING (PK_BANCOS)",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1234')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO, "
            "CONVENIO) VALUES (1, 1, 1, '5678', 'COBRANCA', '123')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, FONE) VALUES (100, 'CLIENTE JOÃO', '1', "
            "'J', '1133334444')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COBRANCA, ENDERECO, NUMERO, COMPLEMENTO, "
            "CEP) VALUES (1, 100, '1', '0', 'RUA DAS FLORES, 99', '120', 'SALA 2', '01234-567')",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, ARQ_SEQUENCIA, "
            "NOSSONUMERO_SEQUENCIA, DEFINICOES) VALUES (1, 1, 'BRADESCO', 237, 10, 500, "
            "'#CARTEIRA=09' || ASCII_CHAR(13) || ASCII_CHAR(10) || '#EMPRESA_INSCRICAO=12.345.678/0001-90' || "
            "ASCII_CHAR(13) || ASCII_CHAR(10) || 'CODIGO_INSTRUCAO_PROTESTO=6')",
            "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) VALUES (1, 1, 1)",
        });
        GravaLayout(true);
        for (const TituloFixo& t : kTitulos)
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, "
                                       "VALORPARCELA, FK_CONTACORRENTE, FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :N, "
                                       "'TITULO', 'R$', 100, :S, 1000, '2026-03-02', '2026-04-02', "
                                       "CAST(:V AS NUMERIC(18,4)), 1, :T)"),
                        {{"K", t.chave}, {"N", t.numero}, {"V", t.valor}, {"S", t.situacao}, {"T", t.tipo}});
    }

    void GravaLayout(bool comDigitoBradesco) { GravaDefinicao(Definicao(kLayout400, 400, comDigitoBradesco)); }

    void GravaDefinicao(const QString& definicao)
    {
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) "
                                        "VALUES (1, 'REMESSA', :D) MATCHING (PK_EDILAYOUT)"),
                    {{"D", definicao}});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCNABDEF SET FK_EDILAYOUTENVIO = 1 WHERE PK_CNABDEF = 1"));
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql, {}); }

    std::unique_ptr<TdmCNABProcEnv> Prepara()
    {
        auto dm = std::make_unique<TdmCNABProcEnv>();
        dm->DataInicial = QDate(2026, 4, 1);
        dm->DataFinal = QDate(2026, 4, 30);
        dm->Diretorio = m_pasta.path();
        dm->SelecionaPerfil(1);
        dm->SelecionaTitulos(QStringLiteral("R"));
        return dm;
    }

    QStringList Arquivos() const { return QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden); }

    // The file's lines, each checked to be `largura` bytes and CR LF.
    QList<QByteArray> Linhas(const QString& caminho, int largura = 400) const
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray tudo = f.readAll();
        EXPECT_TRUE(tudo.endsWith("\r\n"));
        QList<QByteArray> linhas = tudo.split('\n');
        linhas.removeLast();
        for (QByteArray& l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
            EXPECT_EQ(l.size(), largura);
        }
        return linhas;
    }

    static QByteArray Pos(const QByteArray& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

TEST_F(RemessaCnab, WritesReleasedTitlesByDocumentAndMarksThemSent)
{
    auto dm = Prepara();
    EXPECT_EQ(dm->TitulosSelecionados(), QList<qint64>({2, 3, 1, 4}));
    dm->GerarBoletos = 1;
    dm->PercMoraDia = 3;
    dm->ValorBoleto = fintestes::Dec("2.50");
    const QDateTime antes = C()->DATETIME();
    dm->GeraRemessa();
    const QDateTime depois = C()->DATETIME();

    ASSERT_EQ(Arquivos().size(), 1);
    const QList<QByteArray> l = Linhas(dm->CaminhoArquivo());
    ASSERT_EQ(l.size(), 5);
    QByteArray tipos;
    for (int i = 0; i < l.size(); ++i) {
        tipos += l[i].at(0);
        EXPECT_EQ(Pos(l[i], 395, 400).toInt(), i + 1) << "record sequence of line " << i + 1;
    }
    EXPECT_EQ(tipos, "01119");
    EXPECT_EQ(Pos(l[0], 2, 10), "000000011");
    EXPECT_EQ(Pos(l[0], 11, 16), C()->DATE().toString(QStringLiteral("ddMMyy")).toLatin1());
    EXPECT_EQ(Pos(l[0], 21, 34), "12345678000190");
    // The time of the writing is the server's, not midnight.
    if (antes.date() == depois.date()) {
        EXPECT_GE(Pos(l[0], 17, 20), antes.toString(QStringLiteral("HHmm")).toLatin1());
        EXPECT_LE(Pos(l[0], 17, 20), depois.toString(QStringLiteral("HHmm")).toLatin1());
    }

    // Titles in document order, our numbers from the profile, one each.
    const struct {
        const char* doc;
        const char* nosso;
        const char* valor;
        const char* mora;
        const char* chave;
    } esperado[] = {
        {"NF-001    ", "00000000501", "0000000025050", "0000000000025", "0000000002"},
        {"NF-002    ", "00000000502", "0000000001000", "0000000000001", "0000000003"},
        {"NF-003    ", "00000000503", "0000000010000", "0000000000010", "0000000001"},
    };
    for (int i = 0; i < 3; ++i) {
        const QByteArray& d = l[i + 1];
        EXPECT_EQ(Pos(d, 2, 3), "09");
        EXPECT_EQ(Pos(d, 4, 14), esperado[i].nosso);
        EXPECT_EQ(QString::fromLatin1(Pos(d, 15, 15)),
                  TdmCNABProcEnv::DigitoBradesco(QStringLiteral("09"), QString::fromLatin1(esperado[i].nosso)));
        EXPECT_EQ(Pos(d, 16, 25), esperado[i].doc);
        EXPECT_EQ(Pos(d, 26, 38), esperado[i].valor);
        EXPECT_EQ(Pos(d, 39, 44), "020426");
        EXPECT_EQ(Pos(d, 45, 84).trimmed(), "CLIENTE JOAO");  // the accent written as its plain letter
        EXPECT_EQ(Pos(d, 85, 124).trimmed(), "RUA DAS FLORES, 120 - SALA 2");
        EXPECT_EQ(Pos(d, 125, 132), "01234567");
        EXPECT_EQ(Pos(d, 133, 145), esperado[i].mora);
        EXPECT_EQ(Pos(d, 146, 155), esperado[i].chave);
        EXPECT_EQ(Pos(d, 156, 166), "1133334444 ");
    }
    EXPECT_EQ(Pos(l[4], 2, 7), "000003");
    EXPECT_EQ(Pos(l[4], 8, 20), "0000000036050");

    EXPECT_EQ(dm->QtdTitulos, 3);
    EXPECT_EQ(dm->ValorTotal, fintestes::Dec("360.50"));
    EXPECT_EQ(Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO || ':' || CAST(VALORPARCELA AS NUMERIC(18,2)), ' ') "
                     "FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"),
              "1:4:102.50 2:4:253.00 3:4:12.50 4:1:70.00 5:2:80.00");
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA || '/' || NOSSONUMERO_SEQUENCIA FROM FINCNABDEF"), "11/503");

    const auto& b = dm->Boletos();
    EXPECT_TRUE(b.Pedido);
    EXPECT_FALSE(b.EnviaEmail);
    EXPECT_EQ(b.Tipo, QStringLiteral("V"));
    EXPECT_EQ(b.Chaves, QList<qint64>({2, 3, 1}));
    ASSERT_EQ(b.NossosNumeros.size(), 3);
    EXPECT_EQ(b.NossosNumeros[0], qMakePair(qint64(2), QStringLiteral("501")));
    EXPECT_TRUE(dm->GetLog().startsWith(QStringLiteral("\\cfBLUE \r\n\\b Qtd. de Titulos Enviados: \\b0 \\tab\\tab 3")));
}

TEST_F(RemessaCnab, SimulationNumbersFromOneAndLeavesTitlesPendingAndSequencesAlone)
{
    auto dm = Prepara();
    dm->Simulacao = true;
    dm->GeraRemessa();
    const QList<QByteArray> l = Linhas(dm->CaminhoArquivo());
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(Pos(l[0], 2, 10), "000000001");
    EXPECT_EQ(Pos(l[1], 4, 14), "00000000001");
    EXPECT_EQ(Pos(l[2], 4, 14), "00000000002");
    EXPECT_EQ(Pos(l[3], 4, 14), "00000000003");
    // No late-payment rate: the value is left empty, which a number column writes as zeros.
    EXPECT_EQ(Pos(l[1], 133, 145), "0000000000000");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "11112");
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA || '/' || NOSSONUMERO_SEQUENCIA FROM FINCNABDEF"), "10/500");
    EXPECT_FALSE(dm->Boletos().Pedido);
}

// A writing that fails, in the records or in the title updates, leaves no file
// and no title or our number moved.
TEST_F(RemessaCnab, FailedWritingLeavesNoFileAndTitlesReleased)
{
    const struct {
        const char* caso;
        std::vector<const char*> sql;
    } casos[] = {
        {"value too large for its column at the third title",
         {"UPDATE FINCREC SET VALORPARCELA = 9999999999999 WHERE PK_CREC = 1"}},
        {"title update refused",
         {"CREATE EXCEPTION E_TESTE_CNAB 'recusado'",
          "CREATE TRIGGER TR_TESTE_CNAB FOR FINCREC BEFORE UPDATE AS BEGIN "
          "IF (NEW.PK_CREC = 3) THEN EXCEPTION E_TESTE_CNAB; END"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList comandos;
        for (const char* s : c.sql)
            comandos << QString::fromLatin1(s);
        m_db.Execute(comandos);
        auto dm = Prepara();
        dm->GerarBoletos = 1;
        EXPECT_NE(MensagemDe([&] { dm->GeraRemessa(); }), QStringLiteral("<sem exceção>"));
        EXPECT_TRUE(Arquivos().isEmpty()) << Arquivos().join(' ').toStdString();
        EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "22212");
        EXPECT_EQ(Coluna("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF"), "500");
        // The file number is used up all the same: no number is ever written twice.
        EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA FROM FINCNABDEF"), QString::number(11 + int(&c - casos)));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA"), "0");
        EXPECT_FALSE(dm->Boletos().Pedido);
        m_db.Execute({"UPDATE FINCREC SET VALORPARCELA = 100 WHERE PK_CREC = 1"});
    }
}

// A wallet of one character is no fault while the layout writes no digit that reads it.
TEST_F(RemessaCnab, CheckDigitIsComputedOnlyWhereTheRecordHasItsColumn)
{
    m_db.Execute({"UPDATE FINCNABDEF SET DEFINICOES = '#CARTEIRA=1'"});
    {
        auto dm = Prepara();
        EXPECT_EQ(MensagemDe([&] { dm->GeraRemessa(); }),
                  QStringLiteral("-A carteira \"1\" deve ter dois dígitos para o dígito do nosso número!"));
        EXPECT_TRUE(Arquivos().isEmpty());
    }
    GravaLayout(false);
    auto dm = Prepara();
    EXPECT_EQ(MensagemDe([&] { dm->GeraRemessa(); }), QStringLiteral("<sem exceção>"));
    EXPECT_EQ(dm->QtdTitulos, 3);
}

// The payer's and the title's fields as the first detail (title 2) writes them.
TEST_F(RemessaCnab, DetailFieldsFollowThePayerAndTitleData)
{
    m_db.Execute({"INSERT INTO FININSTRUCAOCOBBANCO (PK_INSTRUCAOCOBBANCO, FK_BANCOS, CODIGO) VALUES (1, '237', '02')",
                  "INSERT INTO FININSTRUCAOCOBBANCO (PK_INSTRUCAOCOBBANCO, FK_BANCOS, CODIGO) VALUES (2, '237', '03')",
                  "UPDATE FINCREC SET FK_INSTRUCAOCOBBANCO1 = 1, FK_INSTRUCAOCOBBANCO2 = 2"});
    const struct {
        const char* caso;
        const char* sql;
        int de, ate;
        const char* esperado;
    } casos[] = {
        {"phone split into area code and number", nullptr, 156, 166, "1133334444 "},
        {"null phone leaves both empty", "UPDATE ALLCLIFOR SET FONE = NULL", 156, 166, "           "},
        {"company payer", nullptr, 167, 167, "2"},
        {"person payer", "UPDATE ALLCLIFOR SET TIPOPESSOA = 'F'", 167, 167, "1"},
        {"CEP with a dash", nullptr, 168, 182, "01234567       "},
        {"CEP with a dash, complete", nullptr, 125, 132, "01234567"},
        {"CEP without a dash", "UPDATE ALLENDCLIFOR SET CEP = '12345678'", 168, 182, "12345678       "},
        {"CEP without a dash, complete", "UPDATE ALLENDCLIFOR SET CEP = '12345678'", 125, 132, "12345678"},
        {"street cut at its comma before the number", nullptr, 85, 124, "RUA DAS FLORES, 120 - SALA 2            "},
        {"street whole without a number", "UPDATE ALLENDCLIFOR SET NUMERO = NULL", 85, 124,
         "RUA DAS FLORES, 99 - SALA 2             "},
        {"no complement", "UPDATE ALLENDCLIFOR SET COMPLEMENTO = ''", 85, 124,
         "RUA DAS FLORES, 120                     "},
        {"no protest: the title's own instructions", nullptr, 183, 186, "0203"},
        {"protest days: the profile's protest code and the days", "UPDATE FINCREC SET DIASPROTESTO = 5", 183, 186,
         "0605"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        kxsql::Exec(C(), QStringLiteral("DELETE FROM FINCRECOCORRENCIA"));
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCREC SET FK_SITUACAO = 2, DIASPROTESTO = 0 WHERE PK_CREC <> 4"));
        kxsql::Exec(C(), QStringLiteral("UPDATE ALLCLIFOR SET FONE = '1133334444', TIPOPESSOA = 'J'"));
        kxsql::Exec(C(), QStringLiteral("UPDATE ALLENDCLIFOR SET CEP = '01234-567', NUMERO = '120', "
                                        "COMPLEMENTO = 'SALA 2'"));
        if (c.sql)
            kxsql::Exec(C(), QString::fromLatin1(c.sql));
        auto dm = Prepara();
        dm->Simulacao = true;
        dm->GeraRemessa();
        const QList<QByteArray> l = Linhas(dm->CaminhoArquivo());
        ASSERT_GE(l.size(), 2);
        EXPECT_EQ(Pos(l[1], c.de, c.ate).toStdString(), std::string(c.esperado));
        QFile::remove(dm->CaminhoArquivo());
    }
}

// A batch bank writes each title's segments with one our number, and counts
// the batch's records and the file's lines as it writes them.
TEST_F(RemessaCnab, BatchBankWritesSegmentsWithOneOurNumberAndBatchCounters)
{
    GravaDefinicao(Definicao(kLayout240, 240));
    m_db.Execute({"UPDATE FINCNABDEF SET NROBANCO = 33", "UPDATE FINCREC SET NUMBANCARIO = '7777' WHERE PK_CREC = 2"});
    auto dm = Prepara();
    EXPECT_TRUE(dm->UsaLotes(dm->NroBanco()));
    dm->GerarBoletos = 1;
    dm->GeraRemessa();
    const QList<QByteArray> l = Linhas(dm->CaminhoArquivo(), 240);
    ASSERT_EQ(l.size(), 10);
    QByteArray tipos;
    for (int i = 0; i < l.size(); ++i) {
        tipos += l[i].at(0);
        EXPECT_EQ(Pos(l[i], 235, 240).toInt(), i + 1);
    }
    EXPECT_EQ(tipos, "01PQPQPQ59");
    EXPECT_EQ(Pos(l[1], 2, 7), "000001");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Pos(l[2 + i], 2, 7).toInt(), i + 1);
        EXPECT_EQ(Pos(l[2 + i], 8, 18).trimmed().toInt(), 501 + i / 2) << "segment " << i;
    }
    // No wallet in the record: the number's first digit stands in for it.
    EXPECT_EQ(QString::fromLatin1(Pos(l[2], 19, 19)),
              TdmCNABProcEnv::DigitoBradesco(QString(), QStringLiteral("00000000501")));
    EXPECT_EQ(Pos(l[2], 20, 29), "7777      ");
    EXPECT_EQ(Pos(l[8], 2, 7), "000008");
    EXPECT_EQ(Pos(l[9], 2, 7), "000003");
    EXPECT_EQ(Pos(l[9], 8, 20), "0000000036050");
}

// Caixa (104) numbers have ten digits with their own check digit, and the
// title's bank number loses its stored digit.
TEST_F(RemessaCnab, CaixaTitleWritesTenDigitNumberAndDropsStoredDigit)
{
    GravaDefinicao(Definicao(kLayout240, 240));
    m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('104', 'CAIXA') "
                  "MATCHING (PK_BANCOS)",
                  "UPDATE ALLAGENCIABANCARIA SET FK_BANCO = '104'", "UPDATE FINCNABDEF SET NROBANCO = 33",
                  "UPDATE FINCREC SET NUMBANCARIO = '77779' WHERE PK_CREC = 2"});
    auto dm = Prepara();
    dm->GerarBoletos = 1;
    dm->GeraRemessa();
    const QList<QByteArray> l = Linhas(dm->CaminhoArquivo(), 240);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(Pos(l[2], 8, 18), "0000000501 ");
    EXPECT_EQ(QString::fromLatin1(Pos(l[2], 19, 19)), TdmCNABProcEnv::DigitoCaixa(QStringLiteral("0000000501")));
    EXPECT_EQ(Pos(l[2], 20, 29), "7777      ");
}

// The collection kinds the titles name, and the preferences' default kind as text.
TEST_F(RemessaCnab, CollectionKindsAreTextKeysThePreferencesCanName)
{
    EXPECT_EQ(Coluna("SELECT LIST(PK_TIPOCOBRANCA || '=' || DESCRICAO, '|') FROM "
                     "(SELECT * FROM FINTIPOCOBRANCA ORDER BY PK_TIPOCOBRANCA)"),
              QStringLiteral("D=DESCONTO|R=RECEBIMENTO ELETRÔNICO|U=CAUÇÃO"));
    m_db.Execute({"UPDATE FINPREFERENCIA SET FK_TIPOCOBRANCA = 'R'"});
    EXPECT_EQ(Coluna("SELECT FIRST 1 FK_TIPOCOBRANCA FROM FINPREFERENCIA"), "R");
}

}  // namespace remessa_cnab_test

namespace remessa_cnab_test {

// The wizard's confirmation: ticked titles go to 2, the others listed back to
// 1, with the instructions typed for them, and titles not listed are left alone.
TEST_F(RemessaCnab, ConfirmationReleasesTickedTitlesReturnsOthersAndKeepsInstructions)
{
    m_db.Execute({"INSERT INTO FININSTRUCAOCOBBANCO (PK_INSTRUCAOCOBBANCO, FK_BANCOS, CODIGO, DESCRICAO) "
                  "VALUES (7, '237', '06', 'PROTESTAR')",
                  "INSERT INTO FININSTRUCAOCOBBANCO (PK_INSTRUCAOCOBBANCO, FK_BANCOS, CODIGO, DESCRICAO) "
                  "VALUES (8, '341', '09', 'OUTRO BANCO')"});
    auto dm = Prepara();
    EXPECT_EQ(dm->InstrucoesBanco(), (QList<QPair<qint64, QString>>{{7, QStringLiteral("PROTESTAR")}}));
    TdmCNABProcEnv::TInstrucaoTitulo i = dm->Instrucao(4);
    i.NumBancario = QStringLiteral("777");
    i.DiasProtesto = 5;
    i.ValorMoraApartir = fintestes::Dec("1.50");
    i.DtMoraApartir = QDate(2026, 4, 10);
    i.Instrucao1 = 7;
    dm->SetInstrucao(4, i);
    // A title that is not listed keeps nothing.
    dm->SetInstrucao(5, i);

    dm->GravaSelecao({2, 4});

    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "12122");
    EXPECT_EQ(Coluna("SELECT NUMBANCARIO || '/' || DIASPROTESTO || '/' || CAST(VALORMORAAPARTIR AS NUMERIC(18,2)) "
                     "|| '/' || DTMORAAPARTIR || '/' || FK_INSTRUCAOCOBBANCO1 || '/' || "
                     "COALESCE(FK_INSTRUCAOCOBBANCO2, 0) FROM FINCREC WHERE PK_CREC = 4"),
              "777/5/1.50/2026-04-10/7/0");
    EXPECT_EQ(Coluna("SELECT COALESCE(NUMBANCARIO, '-') FROM FINCREC WHERE PK_CREC = 5"), "-");
    // One occurrence per title whose situation moved, in the situation's words.
    EXPECT_EQ(Coluna("SELECT LIST(FK_CREC || ':' || DESCRICAO, '|') FROM (SELECT * FROM FINCRECOCORRENCIA "
                     "ORDER BY FK_CREC)"),
              QString::fromUtf8("1:TÍTULO RETORNADO COMO PENDENTE|3:TÍTULO RETORNADO COMO PENDENTE|"
                                "4:TÍTULO LIBERADO AO BANCO"));
    // The writing that follows takes only what was confirmed.
    dm->GeraRemessa();
    EXPECT_EQ(dm->QtdTitulos, 2);
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "14142");
}

// A title that cannot be saved rolls back the situations of all of them.
TEST_F(RemessaCnab, FailedConfirmationLeavesEveryTitleAsItWas)
{
    auto dm = Prepara();
    m_db.Execute({"CREATE EXCEPTION E_TESTE_CONFIRMA 'recusado'",
                  "CREATE TRIGGER TR_TESTE_CONFIRMA FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 4) THEN EXCEPTION E_TESTE_CONFIRMA; END"});
    // Listed in the order 2, 3, 1, 4: the last one fails after three changes.
    EXPECT_NE(MensagemDe([&] { dm->GravaSelecao({4}); }), QStringLiteral("<sem exceção>"));
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "22212");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA"), "0");
}

}  // namespace remessa_cnab_test
