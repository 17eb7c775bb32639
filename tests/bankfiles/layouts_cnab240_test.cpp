// The CNAB 240 collection layouts shipped with a new database, one per bank:
// a remittance of three titles written from the shipped layout and checked
// position by position against the bank's manual (FEBRABAN CNAB 240 and each
// bank's particularities), and a return of the same bank read and processed.
// Expected values are worked from the manuals' rules, never from the program.
#include "dmcnabprocenv.h"

#include "fintestes.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace layouts_cnab240_test {

using fintestes::MensagemDe;

// A field of the remittance: line (0-based), first and last position, text.
struct Campo {
    int linha;
    int de;
    int ate;
    const char* esperado;
};

// Where a bank's return puts the title's fields in segment T.
struct PosicoesT {
    int nossoNumero = 38;
    int vencimento = 74;
    int valor = 82;
    int identificador = 106;
    int tarifa = 199;
    int motivos = 214;
};

struct Banco {
    int numero;
    const char* codigo;
    qint64 remessa;
    qint64 retorno;
    // The profile's own values besides the company's common ones.
    const char* definicoes;
    // Where the title's document number goes in segment P.
    int docDe;
    int docAte;
    // Fields of the bank's own: header, batch header and the our number of
    // each title (501, 502 and 503 from the profile, in document order).
    std::vector<Campo> campos;
    // The company's code at the bank as the return's header brings it.
    int identDe;
    const char* ident;
    PosicoesT t;
};

// The company's values every bank's profile has.
const char* const kDefinicoesComuns = "#EMPRESA_INSCRICAO_TIPO=J\r\n#EMPRESA_INSCRICAO=12.345.678/0001-90\r\n"
                                      "#EMPRESA_NOME=KOVA TESTE LTDA\r\n#EMPRESA_AGENCIA=1234\r\n"
                                      "#EMPRESA_AGENCIA_DIG=5\r\n#EMPRESA_CTA_CORRENTE=56789\r\n"
                                      "#EMPRESA_CONTA_DIG=0\r\n";

// Our numbers worked by hand:
// - Santander, modulus 11 with weights 2 to 9 from the right over 12 digits
//   (remainder 0 or 1 gives 0): 501 -> 5*4 + 0*3 + 1*2 = 22, r 0 -> "0";
//   502 -> 24, r 2 -> "9"; 503 -> 26, r 4 -> "7".
// - Bradesco, modulus 11 base 7 over wallet "09" and 11 digits (weights
//   2,7,6,5,4,3,2,7,6,5,4,3,2; r 1 gives "P"): 501 -> 9*7 + 5*4 + 1*2 = 85,
//   r 8 -> "3"; 502 -> 87, r 10 -> "1"; 503 -> 89, r 1 -> "P".
// - Itaú, modulus 10 with weights 2,1 from the right over agency 1234,
//   account 56789, wallet 109 and 8 digits "12345678910900000501": products
//   1,4,3,8,5,3(12),7,7(16),9,2,0,9(18),0,...,1(10),0,2 -> 61 -> "9";
//   502 -> 63 -> "7"; 503 -> 65 -> "5".
const Banco kBancos[] = {
    {1, "001", 9651, 9652,
     "#EMPRESA_COD_IDENT_NO_BANCO=001234567\r\n#CARTEIRA=17\r\n#CARTEIRA_VARIACAO=019\r\n"
     "#EMPRESA_CONVENIO=1234567\r\n",
     63, 77,
     {{0, 33, 52, "001234567001417019  "}, {0, 53, 72, "0123450000000567890 "},
      {0, 103, 132, "BANCO DO BRASIL S.A.          "}, {0, 164, 171, "08300000"},
      {1, 9, 17, "R01  042 "}, {1, 34, 53, "001234567001417019  "},
      // convênio of 7 digits and a sequence of 10, left in 20 positions
      {2, 38, 58, "12345670000000501   7"}, {4, 38, 57, "12345670000000502   "},
      {6, 38, 57, "12345670000000503   "}},
     33, "001234567", {}},
    {33, "033", 9653, 9654,
     "#EMPRESA_COD_TRANSMISSAO=123400000567890\r\n#EMPRESA_COD_IDENT_NO_BANCO=005678901\r\n"
     "#EMPRESA_CONTA_COBRANCA=56789\r\n#EMPRESA_CONTA_COBRANCA_DIG=0\r\n",
     63, 77,
     {{0, 17, 47, "2012345678000190123400000567890"}, {0, 103, 132, "BANCO SANTANDER               "},
      {0, 164, 166, "040"}, {1, 9, 16, "R01  030"}, {1, 54, 68, "123400000567890"},
      {2, 18, 42, "1234500005678900000567890"},
      {2, 45, 58, "00000000050105"}, {4, 45, 57, "0000000005029"}, {6, 45, 57, "0000000005037"}},
     53, "005678901", {41, 70, 78, 101, 194, 209}},
    {104, "104", 9655, 9656, "#EMPRESA_COD_IDENT_NO_BANCO=123456\r\n#EMPRESA_CONVENIO=123456\r\n", 63, 73,
     {{0, 53, 72, "01234512345600000000"}, {0, 103, 132, "CAIXA ECONOMICA FEDERAL       "},
      {0, 164, 166, "050"}, {0, 192, 211, "REMESSA-PRODUCAO    "}, {1, 9, 16, "R0100030"},
      {1, 34, 39, "123456"}, {1, 60, 65, "123456"},
      // modality 14 and 15 digits; the check digit is the bank's
      {2, 18, 62, "012345123456000000000001400000000000050111220"}, {4, 41, 57, "14000000000000502"},
      {6, 41, 57, "14000000000000503"}},
     59, "123456", {40}},
    {237, "237", 9657, 9658, "#EMPRESA_COD_IDENT_NO_BANCO=00000000000001234567\r\n#CARTEIRA=09\r\n", 63, 77,
     {{0, 33, 52, "00000000000001234567"}, {0, 103, 132, "BRADESCO                      "},
      {0, 164, 171, "08406250"}, {1, 9, 16, "R01  042"}, {1, 34, 53, "00000000000001234567"},
      {2, 38, 58, "009000000000000050131"}, {4, 38, 57, "00900000000000005021"},
      {6, 38, 57, "0090000000000000503P"}},
     33, "00000000000001234567", {}},
    {341, "341", 9659, 9660, "#EMPRESA_COD_IDENT_NO_BANCO=56789\r\n#CARTEIRA=109\r\n", 63, 72,
     {{0, 53, 72, "01234 000000056789 0"}, {0, 103, 132, "BANCO ITAU SA                 "},
      {0, 164, 166, "040"}, {1, 9, 16, "R0100030"}, {1, 54, 73, "01234 000000056789 0"},
      {2, 18, 49, "01234 000000056789 0109000005019"}, {4, 38, 49, "109000005027"},
      {6, 38, 49, "109000005035"}},
     66, "56789", {38}},
};

void PrintTo(const Banco& b, std::ostream* os)
{
    *os << b.codigo;
}

struct TituloFixo {
    int chave;
    const char* numero;
    const char* valor;
};

// Written in document order: NF-001 (key 2), NF-002 (key 3), NF-003 (key 1).
const TituloFixo kTitulos[] = {{1, "NF-003", "100.00"}, {2, "NF-001", "250.50"}, {3, "NF-002", "10.00"}};

class LayoutsNovos : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        ASSERT_TRUE(m_pasta.isValid());
    }

    // Profile 1 of the bank on account 1, with the shipped layouts, and the
    // three titles released to the bank.
    void Prepara(const Banco& b)
    {
        const QString banco = QString::fromLatin1(b.codigo);
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES (:B, 'BANCO') "
                                        "MATCHING (PK_BANCOS)"),
                    {{"B", banco}});
        kxsql::Exec(C(), QStringLiteral("INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) "
                                        "VALUES (1, :B, '1234')"),
                    {{"B", banco}});
        m_db.Execute({
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (1, 1, 1, '56789', 'COBRANCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, FONE) VALUES (100, 'CLIENTE JOÃO', '1', "
            "'J', '1133334444')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COBRANCA, ENDERECO, NUMERO, BAIRRO, CEP, "
            "FK_UF, CNPJ_CPF) VALUES (1, 100, '1', '0', 'RUA DAS FLORES', '120', 'CENTRO', '01234-567', 'SP', "
            "'12.345.678/0001-90')",
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
        });
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, ARQ_SEQUENCIA, "
                                   "NOSSONUMERO_SEQUENCIA, FK_EDILAYOUTENVIO, FK_EDILAYOUTRETORNO, DEFINICOES) VALUES "
                                   "(1, 1, 'COBRANCA', :N, 10, 500, :E, :R, :D)"),
                    {{"N", b.numero},
                     {"E", b.remessa},
                     {"R", b.retorno},
                     {"D", QString::fromLatin1(kDefinicoesComuns) + QString::fromLatin1(b.definicoes)}});
        m_db.Execute({"INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) "
                      "VALUES (1, 1, 1)"});
        for (const TituloFixo& t : kTitulos)
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, "
                                       "DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE, "
                                       "FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :N, 'TITULO', 'R$', '1', 100, 2, 1000, "
                                       "'2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)), 1, 'R')"),
                        {{"K", t.chave}, {"N", t.numero}, {"V", t.valor}});
    }

    std::unique_ptr<TdmCNABProcEnv> Modulo()
    {
        auto dm = std::make_unique<TdmCNABProcEnv>();
        dm->DataInicial = QDate(2026, 4, 1);
        dm->DataFinal = QDate(2026, 4, 30);
        dm->Diretorio = m_pasta.path();
        dm->SelecionaPerfil(1);
        return dm;
    }

    // The file's lines, each checked to be 240 bytes ending in CR LF.
    static QList<QByteArray> Linhas(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QByteArray tudo = f.readAll();
        EXPECT_TRUE(tudo.endsWith("\r\n"));
        QList<QByteArray> linhas = tudo.split('\n');
        linhas.removeLast();
        for (QByteArray& l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
            EXPECT_EQ(l.size(), 240);
        }
        return linhas;
    }

    static QByteArray Pos(const QByteArray& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

    // A line of spaces with texts at 1-based positions.
    static QByteArray Linha(std::initializer_list<std::pair<int, QByteArray>> campos)
    {
        QByteArray l(240, ' ');
        for (const auto& [pos, texto] : campos)
            l.replace(pos - 1, texto.size(), texto);
        return l;
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql, {}); }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

class LayoutsCnab240 : public LayoutsNovos, public ::testing::WithParamInterface<Banco> {};

TEST_F(LayoutsNovos, EveryBankHasItsRemittanceAndReturnLayoutOnANewDatabase)
{
    for (const Banco& b : kBancos) {
        SCOPED_TRACE(b.codigo);
        EXPECT_EQ(Coluna(QStringLiteral("SELECT OBJETIVO || IDFORCLIINFO || '/' || FK_EDITIPO FROM ALLEDILAYOUT "
                                        "WHERE PK_EDILAYOUT = %1")
                             .arg(b.remessa)),
                  QStringLiteral("E%1/4").arg(b.numero));
        EXPECT_EQ(Coluna(QStringLiteral("SELECT OBJETIVO || IDFORCLIINFO FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = %1")
                             .arg(b.retorno)),
                  QStringLiteral("R%1").arg(b.numero));
    }
    // The company's own values are typed in the profile: the macros are offered.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM ALLEDIMACRO WHERE FK_EDITIPO = 4 AND TAG = 'I' AND MACRO IN "
                     "('#EMPRESA_NOME', '#EMPRESA_AGENCIA_DIG', '#CARTEIRA_VARIACAO', '#EMPRESA_CONVENIO', "
                     "'#EMPRESA_COD_TRANSMISSAO', '#EMPRESA_CONTA_COBRANCA', '#EMPRESA_CONTA_COBRANCA_DIG')"),
              "7");
}

// Each bank's remittance of three titles: one batch of a header, P and Q of
// each title and a trailer, between the file's header and trailer.
TEST_P(LayoutsCnab240, RemittanceFollowsTheBanksManual)
{
    {
        const Banco& b = GetParam();
        Prepara(b);
        auto dm = Modulo();
        ASSERT_EQ(dm->SelecionaTitulos(QStringLiteral("R")), 3);
        EXPECT_TRUE(dm->UsaLotes(b.numero));
        dm->GerarBoletos = 1;
        dm->GeraRemessa();
        const QList<QByteArray> l = Linhas(dm->CaminhoArquivo());
        ASSERT_EQ(l.size(), 10);
        const QByteArray hoje = C()->DATE().toString(QStringLiteral("ddMMyyyy")).toLatin1();

        // Control fields of every record (FEBRABAN 240, positions 1-17).
        const char* const tipos = "0133333359";
        for (int i = 0; i < l.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Pos(l[i], 1, 3), QByteArray(b.codigo));
            EXPECT_EQ(l[i].at(7), tipos[i]);
            EXPECT_EQ(Pos(l[i], 4, 7), i == 0 ? "0000" : i == 9 ? "9999" : "0001");
            if (i >= 2 && i <= 7) {
                EXPECT_EQ(Pos(l[i], 9, 13).toInt(), i - 1);
                EXPECT_EQ(Pos(l[i], 14, 14), i % 2 == 0 ? "P" : "Q");
                EXPECT_EQ(Pos(l[i], 16, 17), "01");
            }
        }
        // Header of the file: remittance, date and the profile's next file number.
        EXPECT_EQ(Pos(l[0], 143, 151), "1" + hoje);
        EXPECT_EQ(Pos(l[0], 158, 163), "000011");
        EXPECT_EQ(Pos(l[0], 73, 102).trimmed(), "KOVA TESTE LTDA");
        // Header of the batch: the file number and the date of writing.
        EXPECT_EQ(Pos(l[1], 184, 199), "00000011" + hoje);
        EXPECT_EQ(Pos(l[1], 74, 103).trimmed(), "KOVA TESTE LTDA");
        // Segment P of each title, in document order.
        const struct {
            const char* doc;
            const char* valor;
            const char* chave;
        } p[] = {{"NF-001", "000000000025050", "0000000000000000000000002"},
                 {"NF-002", "000000000001000", "0000000000000000000000003"},
                 {"NF-003", "000000000010000", "0000000000000000000000001"}};
        for (int i = 0; i < 3; ++i) {
            const QByteArray& r = l[2 + 2 * i];
            EXPECT_EQ(Pos(r, b.docDe, b.docAte).trimmed(), QByteArray(p[i].doc));
            EXPECT_EQ(Pos(r, 78, 85), "02042026");
            EXPECT_EQ(Pos(r, 86, 100), QByteArray(p[i].valor));
            EXPECT_EQ(Pos(r, 110, 117), "02032026");
            EXPECT_EQ(Pos(r, 196, 220), QByteArray(p[i].chave));
            // Segment Q: the payer, CNPJ without its punctuation.
            const QByteArray& q = l[3 + 2 * i];
            EXPECT_EQ(Pos(q, 18, 33), "2012345678000190");
            EXPECT_EQ(Pos(q, 34, 73).trimmed(), "CLIENTE JOAO");
            EXPECT_EQ(Pos(q, 74, 113).trimmed(), "RUA DAS FLORES, 120");
            EXPECT_EQ(Pos(q, 114, 128).trimmed(), "CENTRO");
            EXPECT_EQ(Pos(q, 129, 136), "01234567");
            EXPECT_EQ(Pos(q, 152, 153), "SP");
        }
        // Trailer of the batch: its 8 records, 3 titles worth 360.50.
        EXPECT_EQ(Pos(l[8], 18, 46), "00000800000300000000000036050");
        // Trailer of the file: 1 batch, 10 records.
        EXPECT_EQ(Pos(l[9], 18, 29), "000001000010");
        for (const Campo& c : b.campos)
            EXPECT_EQ(Pos(l[c.linha], c.de, c.ate).toStdString(), std::string(c.esperado))
                << "line " << c.linha + 1 << " at " << c.de;
        EXPECT_EQ(dm->QtdTitulos, 3);
        EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"), "444");
        QFile::remove(dm->CaminhoArquivo());
    }
}

// Each bank's return: a title paid, one rejected with the bank's reason, one
// the system does not know and one received before; each outcome is named.
TEST_P(LayoutsCnab240, ReturnNamesEachOutcome)
{
    {
        const Banco& b = GetParam();
        Prepara(b);
        // NF-003 (1) was received before, NF-001 (2) confirmed, NF-002 (3) sent.
        m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 10 WHERE PK_CREC = 1",
                      "UPDATE FINCREC SET FK_SITUACAO = 5 WHERE PK_CREC = 2",
                      "UPDATE FINCREC SET FK_SITUACAO = 4 WHERE PK_CREC = 3"});
        const QByteArray banco(b.codigo);
        const PosicoesT& t = b.t;
        const auto T = [&](int seq, const char* ocorrencia, const char* chave, const char* valor, const char* motivo) {
            return Linha({{1, banco + "00013"},
                          {9, QByteArray::number(seq).rightJustified(5, '0') + "T"},
                          {16, ocorrencia},
                          {t.nossoNumero, "0000000501"},
                          {t.vencimento, "02042026"},
                          {t.valor, valor},
                          {t.identificador, QByteArray(chave).rightJustified(25, '0')},
                          {t.tarifa, "000000000000150"},
                          {t.motivos, motivo}});
        };
        const auto U = [&](int seq, const char* pago) {
            return Linha({{1, banco + "00013"},
                          {9, QByteArray::number(seq).rightJustified(5, '0') + "U"},
                          {16, "06"},
                          {78, pago},
                          {138, "1004202611042026"}});
        };
        const QList<QByteArray> linhas = {
            Linha({{1, banco + "00000"}, {b.identDe, b.ident}, {143, "210042026"}}),
            Linha({{1, banco + "00011"}}),
            T(1, "06", "2", "000000000025050", "00"),
            U(2, "000000000025050"),
            T(3, "03", "3", "000000000001000", "17"),
            U(4, "000000000000000"),
            T(5, "06", "999", "000000000005000", "00"),
            U(6, "000000000005000"),
            T(7, "06", "1", "000000000010000", "00"),
            U(8, "000000000010000"),
            Linha({{1, banco + "00015"}, {18, "000010"}}),
            Linha({{1, banco + "99999"}, {18, "000001000012"}}),
        };
        QFile f(m_pasta.filePath(QStringLiteral("RET0001.RET")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        f.close();
        auto dm = Modulo();
        dm->Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
        dm->Formato()->NomeArquivo = QStringLiteral("RET0001.RET");
        dm->LeRetorno();

        const auto& r = dm->cdsTituloRetorno();
        ASSERT_EQ(r.size(), 4) << dm->GetLog().toStdString();
        EXPECT_EQ(r[0].pk_crec, 2);
        EXPECT_EQ(r[0].Processo, QStringLiteral("@RECEBIMENTO"));
        EXPECT_EQ(r[0].TITULO_VALOR_PAGTO, fintestes::Dec("250.50"));
        EXPECT_EQ(r[0].TITULO_TARIFA, fintestes::Dec("1.50"));
        EXPECT_EQ(r[0].TITULO_DATA_CREDITO, QDate(2026, 4, 11));
        EXPECT_EQ(r[0].TITULO_VENCIMENTO, QDate(2026, 4, 2));
        EXPECT_EQ(r[1].pk_crec, 3);
        EXPECT_EQ(r[1].Processo, QStringLiteral("@NAO_PERMITIDO"));
        EXPECT_EQ(r[1].Motivos.toStdString(), "17 Data de Vencimento Anterior a Data de Emissão");
        EXPECT_EQ(r[2].pk_crec, -1);
        EXPECT_TRUE(r[2].Ocorrencia.endsWith(QString::fromUtf8(" | -Título não encontrado")))
            << r[2].Ocorrencia.toStdString();
        EXPECT_EQ(r[3].pk_crec, 1);
        EXPECT_TRUE(r[3].Ocorrencia.endsWith(QString::fromUtf8(" | -Título já baixado")))
            << r[3].Ocorrencia.toStdString();

        dm->ArquivoRetorno = QStringLiteral("RET0001.RET");
        dm->ProcessaRetorno({1, 2, 3});
        EXPECT_EQ(Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCREC ORDER BY "
                         "PK_CREC)"),
                  "1:10 2:10 3:6");
        EXPECT_EQ(dm->QtdRecebidos(), 1);
        EXPECT_EQ(dm->QtdRejeitados(), 1);
        EXPECT_EQ(Coluna("SELECT LIST(DESCRICAO, '|') FROM FINCRECOCORRENCIA WHERE FK_CREC = 3"),
                  QString::fromUtf8("TÍTULO REJEITADO PELO BANCO: 17 Data de Vencimento Anterior a Data de Emissão"));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA WHERE FK_CREC = 3 AND DESCRICAO LIKE '%BAIXA%'"),
                  "0");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK WHERE FK_CREC = 2"), "1");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK WHERE FK_CREC = 1"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, LayoutsCnab240, ::testing::ValuesIn(kBancos),
                         [](const ::testing::TestParamInfo<Banco>& i) { return std::string("Banco") + i.param.codigo; });

// A return whose header is another company's code is refused whole.
TEST_F(LayoutsNovos, ReturnOfAnotherCompanyIsRefused)
{
    const Banco& b = kBancos[3];
    Prepara(b);
    QFile f(m_pasta.filePath(QStringLiteral("RET0002.RET")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Linha({{1, "23700000"}, {33, "00000000000007654321"}, {143, "210042026"}}) + "\r\n");
    f.close();
    auto dm = Modulo();
    dm->Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
    dm->Formato()->NomeArquivo = QStringLiteral("RET0002.RET");
    dm->LeRetorno();
    EXPECT_TRUE(dm->cdsTituloRetorno().isEmpty());
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("ARQUIVO NÃO SERÁ PROCESSADO")));
}

}  // namespace layouts_cnab240_test
