// The CNAB 400 layouts a new database brings: for each of the five banks a
// profile that points at the shipped remittance and return layouts writes a
// remittance of three titles, checked position by position against the bank's
// manual, and reads back a return of the same bank (settled, rejected,
// confirmed and unknown titles). Expected values are worked from the manuals'
// rules by hand, never taken from the program's output.
#include "dmcnabprocenv.h"

#include "fintestes.h"
#include "kxconnection.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace layouts_cnab400_test {

// A position range of a line and the text the manual puts there.
struct Campo {
    int de;
    int ate;
    const char* texto;
};

struct Banco {
    int numero;
    const char* codigo;  // three digits
    int envio;           // shipped layout keys
    int retorno;
    const char* definicoes;
    std::vector<Campo> cabecalho;
    std::vector<Campo> detalheFixo;  // the same in every detail
    int identDe;                     // "uso da empresa": the title's key
    int identAte;
    int nossoDe;  // our number with its check digit, where the bank has one
    int nossoAte;
    const char* nossos[3];
    std::vector<Campo> trailer;
    // Return: the record of a title, the header's company identification,
    // where the credit date and the tariff stand, the bank's occurrence codes.
    char registroRetorno;
    Campo identificacaoRetorno;
    int dataCreditoDe;
    int tarifaDe;
    const char* liquida;
    const char* rejeita;
    const char* confirma;
    // A reason of the rejection where the return brings it, and its text in
    // the bank's manual.
    Campo motivo;
    const char* motivoTexto;
};

const char* const kEmpresa =
    "#EMPRESA_NOME=KOVA INDUSTRIA LTDA\r\n#EMPRESA_INSCRICAO_TIPO=J\r\n#EMPRESA_INSCRICAO=12.345.678/0001-90\r\n";

// Our numbers 501, 502 and 503 from the profile's sequence, in the order of
// the documents NF-001, NF-002, NF-003.
const Banco kBancos[] = {
    // Bradesco, Manual de Procedimentos 4008.524.0121 v08. Check digit: modulus
    // 11, base 7, over wallet (2) and our number (11), weights 2,7,6,5,4,3,2,...:
    // 0*2+9*7 = 63; +5*4 = 83; +1*2 = 85 -> 85 mod 11 = 8 -> 11-8 = 3;
    // 63+20+2*2 = 87 -> 10 -> 1; 63+20+3*2 = 89 -> 1 -> "P".
    {237, "237", 9607, 9608,
     "#EMPRESA_COD_IDENT_NO_BANCO=1234567\r\n#CARTEIRA=09\r\n#EMPRESA_AGENCIA=1234\r\n"
     "#EMPRESA_CTA_CORRENTE=5678\r\n#EMPRESA_CONTA_DIG=9\r\n",
     {{1, 26, "01REMESSA01COBRANCA       "},
      {27, 46, "00000000000001234567"},
      {47, 76, "KOVA INDUSTRIA LTDA           "},
      {77, 94, "237BRADESCO       "},
      {101, 110, "        MX"},
      {111, 117, "0000011"}},
     {{1, 1, "1"}, {2, 20, "00000 000000000000 "}, {21, 37, "00090123400056789"}, {63, 70, "00000000"},
      {93, 94, "2N"}, {148, 150, "01N"}},
     38, 62, 71, 82, {"000000005013", "000000005021", "00000000503P"},
     {{1, 1, "9"}},
     '1', {27, 46, "00000000000001234567"}, 296, 176, "06", "03", "02", {319, 320, "07"},
     "Agência/conta/Digito - Inválido"},
    // Itaú, Layout de Arquivos CNAB 400, fevereiro 2016: our number of 8
    // positions without its DAC in the remittance.
    {341, "341", 9609, 9610,
     "#EMPRESA_AGENCIA=1234\r\n#EMPRESA_COD_IDENT_NO_BANCO=56789\r\n#EMPRESA_CONTA_DIG=3\r\n#CARTEIRA=109\r\n",
     {{1, 26, "01REMESSA01COBRANCA       "},
      {27, 38, "123400567893"},
      {47, 76, "KOVA INDUSTRIA LTDA           "},
      {77, 94, "341BANCO ITAU SA  "}},
     {{1, 29, "10212345678000190123400567893"}, {84, 86, "109"}, {108, 108, "I"}, {140, 142, "341"},
      {148, 150, "01N"}},
     38, 62, 63, 70, {"00000501", "00000502", "00000503"},
     {{1, 1, "9"}},
     '1', {33, 37, "56789"}, 296, 176, "06", "03", "02", {378, 379, "03"},
     "AG. COBRADORA - não foi possível atribuir a agência pelo CEP ou CEP inválido"},
    // Santander, CNAB 400 posições versão 2.0: our number of 7 positions and its
    // digit, modulus 11 with weights 2 to 9 from the right (remainder 0 or 1
    // gives 0): 1*2+0*3+5*4 = 22 -> 0 -> 0; 2*2+20 = 24 -> 2 -> 9; 3*2+20 = 26 -> 4 -> 7.
    {33, "033", 9603, 9604,
     "#EMPRESA_COD_TRANSMISSAO=12340000567890123456\r\n#EMPRESA_AGENCIA=1234\r\n"
     "#EMPRESA_CTA_CORRENTE=13000123\r\n#EMPRESA_COD_IDENT_NO_BANCO=1300456\r\n#CARTEIRA=1\r\n"
     "#EMPRESA_CONTA_COMPLEMENTO=45\r\n",
     {{1, 26, "01REMESSA01COBRANCA       "},
      {27, 46, "12340000567890123456"},
      {47, 76, "KOVA INDUSTRIA LTDA           "},
      {77, 94, "033SANTANDER      "}},
     {{1, 37, "1021234567800019012341300012301300456"}, {108, 108, "1"}, {140, 142, "033"},
      // 382 blank, the complement's identifier "I" and the account's complement
      {148, 150, "01N"}, {382, 385, " I45"}},
     38, 62, 63, 70, {"00005010", "00005029", "00005037"},
     // The lines of the file and the titles' total.
     {{1, 20, "90000050000000036050"}},
     '1', {39, 46, "01300456"}, 296, 176, "06", "03", "02", {137, 139, "004"}, "Conta cobrança não numérica"},
    // Caixa, leiaute CNAB 400 SIGCB: our number of 17 positions, modality 14
    // (registered, issued by the beneficiary) followed by 15 digits.
    {104, "104", 9605, 9606, "#EMPRESA_AGENCIA=1234\r\n#EMPRESA_COD_IDENT_NO_BANCO=654321\r\n",
     {{1, 26, "01REMESSA01COBRANCA       "},
      {27, 36, "1234654321"},
      {47, 76, "KOVA INDUSTRIA LTDA           "},
      {77, 94, "104C ECON FEDERAL "},
      {390, 394, "00011"}},
     {{1, 31, "1021234567800019012346543212000"}, {107, 108, "01"}, {140, 142, "104"}, {148, 150, "01N"},
      {394, 394, "1"}},
     32, 56, 57, 73, {"14000000000000501", "14000000000000502", "14000000000000503"},
     {{1, 1, "9"}},
     // The reason in three positions, the manual's code of two (NE032).
     '1', {31, 36, "654321"}, 294, 176, "21", "99", "01", {80, 82, "001"},
     "Movimento sem Beneficiário Correspondente"},
    // Banco do Brasil, CBR641 (agreement of 7 positions): the our number is the
    // agreement followed by a sequence of 10, with no check digit.
    {1, "001", 9601, 9602,
     "#EMPRESA_AGENCIA=1234\r\n#EMPRESA_AGENCIA_DIG=5\r\n#EMPRESA_CTA_CORRENTE=12345\r\n#EMPRESA_CONTA_DIG=6\r\n"
     "#EMPRESA_COD_IDENT_NO_BANCO=1234567\r\n#EMPRESA_CONVENIO=1234567\r\n#CARTEIRA_VARIACAO=19\r\n"
     "#CARTEIRA=17\r\n",
     {{1, 19, "01REMESSA01COBRANCA"},
      {27, 46, "12345000123456000000"},
      {47, 76, "KOVA INDUSTRIA LTDA           "},
      {77, 94, "001BANCODOBRASIL  "},
      {101, 107, "0000011"},
      {130, 136, "1234567"}},
     {{1, 38, "70212345678000190123450001234561234567"}, {92, 94, "019"}, {107, 108, "17"}, {140, 142, "001"},
      {148, 150, "01N"}},
     39, 63, 64, 80, {"12345670000000501", "12345670000000502", "12345670000000503"},
     {{1, 1, "9"}},
     '7', {130, 136, "1234567"}, 176, 182, "06", "03", "02", {0, 0, ""}, ""},
};

QByteArray Pos(const QByteArray& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

// A line of a return file: spaces with texts at 1-based positions.
struct Linha {
    QByteArray bytes = QByteArray(400, ' ');
    Linha& Em(int pos, const QByteArray& texto)
    {
        bytes.replace(pos - 1, texto.size(), texto);
        return *this;
    }
};

QByteArray Zeros(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

class LayoutsCnab400 : public ::testing::TestWithParam<Banco> {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        ASSERT_TRUE(m_pasta.isValid());
        const Banco& b = GetParam();
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'SAO PAULO', 'SP') "
            "MATCHING (Pk_Municipio)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'MERCADO SÃO JOSÉ LTDA', '1', "
            "'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COBRANCA, ENDERECO, NUMERO, BAIRRO, CEP, "
            "FK_MUNICIPIO, FK_UF, CNPJ_CPF) VALUES (1, 100, '1', '0', 'RUA DAS FLORES', '120', 'CENTRO', "
            "'01234-567', 1, 'SP', '61.573.208/0001-44')",
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
        });
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES (:B, 'BANCO') "
                                        "MATCHING (PK_BANCOS)"),
                    {{"B", QString::fromLatin1(b.codigo)}});
        kxsql::Exec(C(), QStringLiteral("INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) "
                                        "VALUES (1, :B, '1234')"),
                    {{"B", QString::fromLatin1(b.codigo)}});
        m_db.Execute({"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, "
                      "DESCRICAO) VALUES (1, 1, 1, '5678', 'COBRANCA')"});
        // The profile a company sets up: its bank, the shipped layouts, its own values.
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, "
                                   "FK_EDILAYOUTENVIO, FK_EDILAYOUTRETORNO, ARQ_SEQUENCIA, NOSSONUMERO_SEQUENCIA, "
                                   "DEFINICOES) VALUES (1, 1, 'COBRANCA', :B, :E, :R, 10, 500, :D)"),
                    {{"B", b.numero},
                     {"E", b.envio},
                     {"R", b.retorno},
                     {"D", QString::fromLatin1(kEmpresa) + QString::fromLatin1(b.definicoes)}});
        m_db.Execute({"INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) "
                      "VALUES (1, 1, 1)"});
        const struct {
            int chave;
            const char* numero;
            const char* valor;
        } titulos[] = {{1, "NF-001", "100.00"}, {2, "NF-002", "250.50"}, {3, "NF-003", "10.00"}};
        for (const auto& t : titulos)
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, "
                                       "DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE, "
                                       "FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :N, 'TITULO', 'R$', '1', 100, 2, 1000, "
                                       "'2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)), 1, 'R')"),
                        {{"K", t.chave}, {"N", t.numero}, {"V", t.valor}});
    }

    // The remittance of the three released titles, as lines of 400 bytes.
    QList<QByteArray> Remessa()
    {
        TdmCNABProcEnv dm;
        dm.DataInicial = QDate(2026, 4, 1);
        dm.DataFinal = QDate(2026, 4, 30);
        dm.Diretorio = m_pasta.path();
        dm.GerarBoletos = 1;
        dm.SelecionaPerfil(1);
        dm.SelecionaTitulos(QStringLiteral("R"));
        dm.GeraRemessa();
        QFile f(dm.CaminhoArquivo());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << dm.CaminhoArquivo().toStdString();
        const QByteArray tudo = f.readAll();
        EXPECT_TRUE(tudo.endsWith("\r\n"));
        QList<QByteArray> linhas = tudo.split('\n');
        linhas.removeLast();
        for (QByteArray& l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
            EXPECT_EQ(l.size(), 400);
        }
        return linhas;
    }

    std::unique_ptr<TdmCNABProcEnv> LeRetorno(const QList<QByteArray>& linhas)
    {
        QFile f(m_pasta.filePath(QStringLiteral("RETORNO.RET")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        f.close();
        auto dm = std::make_unique<TdmCNABProcEnv>();
        dm->SelecionaPerfil(1);
        dm->Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
        dm->Formato()->NomeArquivo = QStringLiteral("RETORNO.RET");
        dm->LeRetorno();
        dm->ArquivoRetorno = QStringLiteral("RETORNO.RET");
        return dm;
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql, {}); }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

TEST_P(LayoutsCnab400, RemittanceOfThreeTitlesFollowsTheManual)
{
    const Banco& b = GetParam();
    const QList<QByteArray> l = Remessa();
    ASSERT_EQ(l.size(), 5);
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(Pos(l[i], 395, 400), Zeros(i + 1, 6)) << "sequence of line " << i + 1;

    const QByteArray hoje = C()->DATE().toString(QStringLiteral("ddMMyy")).toLatin1();
    EXPECT_EQ(Pos(l[0], 95, 100), hoje);
    for (const Campo& c : b.cabecalho)
        EXPECT_EQ(Pos(l[0], c.de, c.ate), QByteArray(c.texto)) << "header " << c.de << "-" << c.ate;

    const struct {
        qint64 chave;
        const char* documento;
        const char* valor;
    } esperados[] = {{1, "NF-001    ", "0000000010000"}, {2, "NF-002    ", "0000000025050"},
                     {3, "NF-003    ", "0000000001000"}};
    for (int i = 0; i < 3; ++i) {
        const QByteArray& d = l[i + 1];
        SCOPED_TRACE(i + 1);
        for (const Campo& c : b.detalheFixo)
            EXPECT_EQ(Pos(d, c.de, c.ate), QByteArray(c.texto)) << "detail " << c.de << "-" << c.ate;
        EXPECT_EQ(Pos(d, b.identDe, b.identAte), Zeros(esperados[i].chave, b.identAte - b.identDe + 1));
        EXPECT_EQ(Pos(d, b.nossoDe, b.nossoAte), QByteArray(b.nossos[i]));
        // The positions every bank shares from the entry occurrence on.
        EXPECT_EQ(Pos(d, 109, 110), "01");
        EXPECT_EQ(Pos(d, 111, 120), esperados[i].documento);
        EXPECT_EQ(Pos(d, 121, 126), "020426");
        EXPECT_EQ(Pos(d, 127, 139), esperados[i].valor);
        EXPECT_EQ(Pos(d, 151, 156), "020326");
        EXPECT_EQ(Pos(d, 180, 218), QByteArray(39, '0'));
        EXPECT_EQ(Pos(d, 219, 234), "0261573208000144");
        EXPECT_TRUE(Pos(d, 235, 264).startsWith("MERCADO SAO JOSE LTDA"));
        EXPECT_TRUE(Pos(d, 275, 314).startsWith("RUA DAS FLORES, 120"));
        EXPECT_EQ(Pos(d, 327, 334), "01234567");
    }
    for (const Campo& c : b.trailer)
        EXPECT_EQ(Pos(l[4], c.de, c.ate), QByteArray(c.texto)) << "trailer " << c.de << "-" << c.ate;
    EXPECT_EQ(Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"),
              "1:4 2:4 3:4");
}

TEST_P(LayoutsCnab400, ReturnSettlesRejectsConfirmsAndLeavesTheUnknownTitle)
{
    const Banco& b = GetParam();
    Remessa();
    // Title 1 was confirmed by an earlier return.
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 5 WHERE PK_CREC = 1"});
    const int identLargura = b.identAte - b.identDe + 1;
    const auto detalhe = [&](qint64 chave, const char* ocorrencia, const char* valor, const char* pago) {
        return Linha()
            .Em(1, QByteArray(1, b.registroRetorno))
            .Em(b.identDe, Zeros(chave, identLargura))
            .Em(109, ocorrencia)
            .Em(111, "100426")
            .Em(147, "020426")
            .Em(153, valor)
            .Em(b.tarifaDe, b.tarifaDe == 182 ? "0000250" : "0000000000250")
            .Em(254, pago)
            .Em(b.dataCreditoDe, "110426")
            .bytes;
    };
    const auto rejeitado = [&] {
        Linha l;
        l.bytes = detalhe(2, b.rejeita, "0000000025050", "0000000000000");
        if (b.motivo.de > 0)
            l.Em(b.motivo.de, b.motivo.texto);
        return l.bytes;
    };
    const QList<QByteArray> arquivo = {
        Linha()
            .Em(1, "02RETORNO01COBRANCA")
            .Em(b.identificacaoRetorno.de, b.identificacaoRetorno.texto)
            .Em(77, b.codigo)
            .Em(95, "120426")
            .Em(395, "000001")
            .bytes,
        detalhe(1, b.liquida, "0000000010000", "0000000009750"),
        rejeitado(),
        detalhe(3, b.confirma, "0000000001000", "0000000000000"),
        detalhe(999999, b.confirma, "0000000005000", "0000000000000"),
        Linha().Em(1, "9").Em(395, "000006").bytes,
    };
    auto dm = LeRetorno(arquivo);
    const auto& t = dm->cdsTituloRetorno();
    ASSERT_EQ(t.size(), 4) << dm->GetLog().toStdString();
    EXPECT_EQ(t[0].pk_crec, 1);
    EXPECT_EQ(t[0].Processo, QStringLiteral("@RECEBIMENTO"));
    EXPECT_EQ(t[0].TITULO_VALOR_PAGTO, fintestes::Dec("97.50"));
    EXPECT_EQ(t[0].TITULO_TARIFA, fintestes::Dec("2.50"));
    EXPECT_EQ(t[0].TITULO_DATA_CREDITO, QDate(2026, 4, 11));
    EXPECT_EQ(t[1].pk_crec, 2);
    EXPECT_EQ(t[1].Processo, QStringLiteral("@NAO_PERMITIDO"));
    EXPECT_TRUE(t[1].Ocorrencia.startsWith(QStringLiteral("Ocorrencia: ") + QString::fromLatin1(b.rejeita)
                                           + QStringLiteral(" - ")))
        << t[1].Ocorrencia.toStdString();
    EXPECT_FALSE(t[1].Ocorrencia.startsWith(QStringLiteral("Ocorrencia: ") + QString::fromLatin1(b.rejeita)
                                            + QStringLiteral(" -  |")))
        << "the occurrence has its description";
    // The bank's reason, with its text, on the title's line.
    if (b.motivo.de > 0)
        EXPECT_TRUE(t[1].Ocorrencia.contains(QString::fromLatin1(b.motivo.texto) + QLatin1Char(' ')
                                             + QString::fromUtf8(b.motivoTexto)))
            << t[1].Ocorrencia.toStdString();
    EXPECT_EQ(t[2].pk_crec, 3);
    EXPECT_EQ(t[2].Processo, QStringLiteral("@CONFIRMACAO"));
    EXPECT_EQ(t[3].pk_crec, -1);

    dm->ProcessaRetorno({1, 2, 3});
    EXPECT_EQ(Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"),
              "1:10 2:6 3:5");
    EXPECT_EQ(Coluna("SELECT LIST(L.FK_CREC || ':' || CAST(B.VALORDOCTOREC AS NUMERIC(18,2)) || ':' || "
                     "CAST(B.VALOROUTRASDEDUC AS NUMERIC(18,2)), ' ') FROM FINCRECDOCBAIXA B INNER JOIN "
                     "FINCRECDOCBAIXALINK L ON (L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA)"),
              "1:100.00:2.50");
}

TEST_P(LayoutsCnab400, ReturnOfAnotherCompanyIsRefused)
{
    const Banco& b = GetParam();
    const QByteArray outra = QByteArray(b.identificacaoRetorno.ate - b.identificacaoRetorno.de + 1, '7');
    auto dm = LeRetorno({Linha().Em(1, "02RETORNO01COBRANCA").Em(b.identificacaoRetorno.de, outra).Em(77, b.codigo).bytes,
                         Linha().Em(1, "9").bytes});
    EXPECT_TRUE(dm->cdsTituloRetorno().isEmpty());
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("ARQUIVO NÃO SERÁ PROCESSADO"))) << dm->GetLog().toStdString();
}

std::string NomeDoBanco(const ::testing::TestParamInfo<Banco>& info)
{
    return std::string("Banco") + info.param.codigo;
}

INSTANTIATE_TEST_SUITE_P(CincoBancos, LayoutsCnab400, ::testing::ValuesIn(kBancos), NomeDoBanco);

TEST(LayoutsCnab400Base, EveryShippedLayoutLoadsAndNamesItsManual)
{
    TKxTestDatabase db;
    const auto linhas = kxsql::Select(db.Connection(),
                                      QStringLiteral("SELECT PK_EDILAYOUT, DESCRICAO, IDFORCLIINFO, OBJETIVO, EDILAYOUT "
                                                     "FROM ALLEDILAYOUT WHERE PK_EDILAYOUT BETWEEN 9601 AND 9610 "
                                                     "ORDER BY PK_EDILAYOUT"));
    ASSERT_EQ(linhas.size(), 10);
    for (const auto& l : linhas) {
        SCOPED_TRACE(kxsql::Text(l[1]).toStdString());
        TKxFormatText e;
        e.SetDefinicao(kxsql::Text(l[4]));
        e.AplicaDefinicao();
        EXPECT_EQ(e.TamLinha, 400);
        EXPECT_EQ(e.FormatoData, QStringLiteral("DDMMAA"));
        // The manual is named in the code tables.
        EXPECT_TRUE(e.Tabelas().NomesTabelas().contains(QStringLiteral("#TITULO_OCORRENCIA")));
        EXPECT_TRUE(kxsql::Text(l[4]).contains(QStringLiteral("// ")));
        EXPECT_GE(e.IndexOfRegistro(QStringLiteral("0")), 0);
        EXPECT_GE(e.IndexOfRegistro(QStringLiteral("9")), 0);
    }
}

}  // namespace layouts_cnab400_test
