// The supplier-payment layouts shipped with a new database, one pair per bank:
// a remittance of three titles (a credit in account and a TED, each in
// segments A and B, and a slip in segments J and J-52) written from the
// shipped layout and checked position by position against FEBRABAN CNAB 240
// (versão 10.11) and each bank's particularities, and the bank's return of
// the same titles read back. Expected values are worked from the manuals'
// positions, never from the program's output.
#include "dmpagforenv.h"
#include "layoutspadrao.h"
#include "pagforfixture.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace layouts_pagfor_test {

using namespace pagforteste;

// A field of the remittance: line (0-based), first and last position, text.
struct Campo {
    int linha;
    int de;
    int ate;
    const char* esperado;
};

struct Banco {
    int numero;
    const char* codigo;
    qint64 remessa;
    qint64 retorno;
    // Fields of the bank's own: versions, agreement, particular positions.
    std::vector<Campo> campos;
};

// The file, line by line (worked by hand from the FEBRABAN batches):
//  0 file header
//  1 batch 1 header (credit in account, modality 01)
//  2 A of title 21, 3 B of title 21, 4 batch 1 trailer
//  5 batch 2 header (slip of another bank, modality 31)
//  6 J of title 22, 7 J-52 of title 22, 8 batch 2 trailer
//  9 batch 3 header (TED, modality 41)
// 10 A of title 23, 11 B of title 23, 12 batch 3 trailer
// 13 file trailer: 3 batches, 14 records.
const std::vector<Campo> kComuns = {
    {0, 4, 8, "00000"},
    {0, 18, 32, "212345678000190"},
    {0, 73, 102, "KOVA TESTE LTDA               "},
    {0, 143, 143, "1"},
    // batch headers: operation C, service 20 (suppliers), the modality
    {1, 4, 13, "00011C2001"},
    {1, 18, 32, "212345678000190"},
    {1, 73, 102, "KOVA TESTE LTDA               "},
    {5, 4, 13, "00021C2031"},
    {9, 4, 13, "00031C2041"},
    // A: batch, record 3, number 1 in the batch, segment A, inclusion, the
    // clearing house (000 the bank's own account, 018 TED)
    {2, 4, 20, "0001300001A000000"},
    {2, 44, 73, "METALURGICA ALFA LTDA         "},
        {2, 94, 101, "10042026"},
    {2, 105, 134, "000000000000000000000000100000"},  // no currency quantity, 1.000,00
    {10, 4, 23, "0003300001A000018237"},
    {10, 94, 101, "16042026"},  // no payment date: the due date
    {10, 120, 134, "000000000025000"},
    // B: the supplier's registration, address, city, postal code and state
    {3, 4, 14, "0001300002B"},
    {3, 18, 62, "261573208000144RUA DAS INDUSTRIAS, 500       "},
    {3, 98, 127, "SAO PAULO           04538132SP"},
    {11, 4, 14, "0003300002B"},
    // trailers: records of the batch (header, details, trailer) and the amount paid
    {4, 4, 41, "00015         000004000000000000100000"},
    {8, 4, 41, "00025         000004000000000000014000"},
    {12, 4, 41, "00035         000004000000000000025000"},
    // J: the bar code 341 9 1 1000 0000015000 + free field, payee, due date,
    // value 150,00, discount 10,00, payment date and 140,00 paid, the key
    {6, 4, 14, "0002300001J"},
    {6, 18, 61, "34191100000000150001234567890123456789012345"},
    {6, 62, 91, "JOSE DA SILVA                 "},
    {6, 92, 129, "15042026000000000015000000000000001000"},
    {6, 145, 167, "14042026000000000014000"},
    {6, 183, 202, "00000000000000000022"},
    // J-52: its own number in the batch; payer (the company), beneficiary
    // (the supplier, CPF) and no drawer
    {7, 4, 19, "0002300002J00052"},
    {7, 20, 75, "2012345678000190KOVA TESTE LTDA                         "},
    {7, 76, 131, "1000039584127630JOSE DA SILVA                           "},
    {13, 4, 29, "99999         000003000014"},
};

// Banks, with what each manual adds or changes.
const Banco kBancos[] = {
    {1, "001", 9671, 9672,
     {{2, 74, 93, "00000000000000000021"},
      {0, 33, 52, "0001234560126       "}, {0, 53, 72, "0123450000000567890 "}, {0, 158, 171, "00004108500000"},
      {1, 14, 16, "044"}, {1, 33, 45, "0001234560126"}, {1, 223, 224, "01"}, {5, 14, 16, "040"},
      {5, 223, 224, "  "}, {2, 24, 43, "0123470000000567891 "}, {2, 102, 104, "BRL"}, {6, 223, 224, "09"},
      {13, 30, 35, "000000"}}},
    {33, "033", 9673, 9674,
     {{2, 74, 93, "00000000000000000021"},
      {0, 33, 52, "123456              "}, {0, 53, 72, "0123450000000567890 "}, {0, 158, 171, "00004106000000"},
      {1, 14, 16, "031"}, {5, 14, 16, "030"}, {9, 14, 16, "031"}, {1, 223, 224, "01"},
      {2, 24, 43, "0123470000000567891 "}, {2, 102, 104, "BRL"}, {6, 223, 224, "09"}}},
    {104, "104", 9675, 9676,
     // agreement of 6 digits, transmission parameter, environment P
     {{0, 33, 52, "12345601P    0000   "}, {0, 158, 171, "00004108001600"}, {1, 14, 16, "041"},
      {1, 33, 46, "12345601000101"}, {5, 14, 16, "041"}, {2, 74, 93, "000021              "},
      {2, 135, 154, "000000000   01N10000"}, {2, 102, 104, "BRL"},
      // segment B ends in FEBRABAN's blanks
      {3, 211, 240, "                              "}}},
    {237, "237", 9677, 9678,
     {{2, 74, 93, "00000000000000000021"},
      {0, 33, 52, "123456              "}, {0, 158, 171, "00004108906250"}, {1, 14, 16, "045"},
      {5, 14, 16, "040"}, {2, 24, 43, "0123470000000567891 "}, {2, 102, 104, "BRL"}}},
    {341, "341", 9679, 9680,
     // SISPAG: layout 080 in 15-17; no agreement; agency, account and DAC;
     // movement type in 15-17; the DAC of the supplier's account in 43
     {{2, 74, 93, "00000000000000000021"},
      {0, 9, 17, "      080"}, {0, 33, 52, "                    "}, {0, 53, 72, "01234 000000056789 0"},
      {0, 158, 171, "00000000000000"}, {1, 14, 16, "040"}, {5, 14, 16, "030"}, {1, 223, 224, "  "},
      {2, 24, 43, "01234 000000056789 1"}, {2, 102, 104, "REA"}, {2, 204, 217, "61573208000144"},
      {6, 223, 224, "  "}, {13, 30, 35, "      "}}},
};

void PrintTo(const Banco& b, std::ostream* os)
{
    *os << b.codigo;
}

const char* const kDefinicoes = "#EMPRESA_INSCRICAO_TIPO=J\r\n#EMPRESA_INSCRICAO=12.345.678/0001-90\r\n"
                                "#EMPRESA_NOME=KOVA TESTE LTDA\r\n#EMPRESA_COD_IDENT_NO_BANCO=123456\r\n"
                                "#EMPRESA_AGENCIA_NRO=1234\r\n#EMPRESA_AGENCIA_DIG=5\r\n#EMPRESA_CONTA_NRO=56789\r\n"
                                "#EMPRESA_CONTA_DIG=0\r\n#EMPRESA_COD_COMPROMISSO=0001\r\n"
                                "#EMPRESA_PARAM_TRANSMISSAO=01\r\n";

const char* const kCodigo341 = "34191100000000150001234567890123456789012345";

class LayoutsPagFor : public PagForBase, public ::testing::WithParamInterface<Banco> {
protected:
    void SetUp() override
    {
        PagForBase::SetUp();
        if (HasFatalFailure())
            return;
        m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('104', "
                      "'BANCO 104', 'BANCO 104') MATCHING (PK_BANCOS)"});
        const Banco& b = GetParam();
        // The profile a new company makes: its bank's shipped layouts.
        const auto par = TLayoutsPadrao::DoBanco(C(), b.numero, TLayoutsPadrao::Pagamento);
        ASSERT_TRUE(par.has_value());
        EXPECT_EQ(par->Envio, b.remessa);
        EXPECT_EQ(par->Retorno, b.retorno);
        kxsql::Exec(C(), QStringLiteral("INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, "
                                        "FK_EDILAYOUTENVIO, FK_EDILAYOUTRETORNO, ARQ_SEQUENCIA, DEFINICOES) VALUES "
                                        "(1, 1, 'PAGAMENTOS', :B, :E, :R, 40, :D)"),
                    {{"B", b.numero}, {"E", par->Envio}, {"R", par->Retorno}, {"D", QString::fromLatin1(kDefinicoes)}});
        kxsql::Exec(C(), QStringLiteral("INSERT INTO FINPAGFORDEFLINKCTACORR (PK_PAGFORDEFLINKCTACORR, "
                                        "FK_PAGFORDEF, FK_CONTACORRENTE) VALUES (1, 1, 1)"));
        Titulos({
            // credit in an account of the profile's bank, paid on its due date
            {21, 201, "1000.00", "0", "2026-04-10", 1, "1", "01", b.codigo, 1234, "56789", "2026-04-10", nullptr,
             nullptr},
            // a slip of bank 341 with a discount, paid the day before it is due
            {22, 202, "150.00", "10.00", "2026-04-15", 1, "1", "31", "341", 1234, "99999", "2026-04-14", kCodigo341,
             nullptr},
            // a TED to another bank, scheduled for its due date
            {23, 201, "250.00", "0", "2026-04-16", 1, "1", "41", "237", 3051, "72946", nullptr, nullptr, nullptr},
        });
    }

    QList<QByteArray> Remessa()
    {
        TdmPagForEnv dm;
        dm.DataInicial = QDate(2026, 4, 1);
        dm.DataFinal = QDate(2026, 4, 30);
        dm.Diretorio = m_pasta.path();
        dm.ContaBaixa = 1;
        dm.SelecionaPerfil(1);
        dm.CarregaLayoutEnvio();
        dm.SelecionaTitulos(QStringLiteral("21,22,23"));
        dm.GeraRemessa();
        EXPECT_EQ(dm.QtdTitulos, 3);
        EXPECT_EQ(fintestes::Txt(dm.ValorTotal), "1390.00");
        const QStringList arquivos = QDir(m_pasta.path()).entryList(QDir::Files);
        EXPECT_EQ(arquivos.size(), 1) << arquivos.join(u' ').toStdString();
        if (arquivos.isEmpty())
            return {};
        m_remessa = m_pasta.filePath(arquivos.first());
        return Linhas(Le(m_remessa), 240);
    }

    QString Grava(const char* nome, const QByteArray& bytes)
    {
        const QString caminho = m_pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }

    QString m_remessa;
};

TEST_P(LayoutsPagFor, RemittanceOfThreeTitlesStandsAtTheManualsPositions)
{
    const Banco& b = GetParam();
    const QList<QByteArray> l = Remessa();
    ASSERT_EQ(l.size(), 14);
    // Every record starts with the bank; details with their batch and type.
    const char tipos[] = "01335133513359";
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(Pos(l[i], 1, 3), QByteArray(b.codigo)) << "line " << i;
        EXPECT_EQ(l[i].at(7), tipos[i]) << "line " << i;
    }
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toLatin1();
    EXPECT_EQ(Pos(l[0], 144, 151), hoje);
    for (const auto* lista : {&kComuns, &b.campos})
        for (const Campo& c : *lista)
            EXPECT_EQ(Pos(l[c.linha], c.de, c.ate), QByteArray(c.esperado))
                << b.codigo << " line " << c.linha << " positions " << c.de << "-" << c.ate;
    // Every instruction written is sent.
    EXPECT_EQ(Coluna("SELECT LIST(FK_CPAG || ':' || SITUACAO, ' ') FROM (SELECT * FROM FINCPAGINSTRPAGTO "
                     "ORDER BY FK_CPAG)"),
              "21:2 22:2 23:2");
}

TEST_P(LayoutsPagFor, ReturnConfirmsRefusesAndPassesOverTheJ52)
{
    const Banco& b = GetParam();
    ASSERT_EQ(Remessa().size(), 14);
    // The bank's answer, laid out by hand at FEBRABAN's positions: title 21
    // scheduled (BD), the slip 22 scheduled with its J-52 echoed, title 23
    // refused for its account (AG), and a title the company never sent.
    const auto linha = [](std::initializer_list<std::pair<int, const char*>> campos) {
        QByteArray l(240, ' ');
        for (const auto& [pos, texto] : campos)
            l.replace(pos - 1, int(qstrlen(texto)), texto);
        return l + "\r\n";
    };
    const bool caixa = b.numero == 104;
    const char* doc21 = caixa ? "000021" : "00000000000000000021";
    const char* doc23 = caixa ? "000023" : "00000000000000000023";
    const char* doc99 = caixa ? "000099" : "00000000000000000099";
    QByteArray tudo = linha({{1, b.codigo}, {4, "00000"}, {18, "212345678000190"}, {53, "01234"},
                             {59, "000000056789"}, {71, "0"}, {143, "2"}, {144, "16042026"}, {152, "101500"}});
    tudo += linha({{1, b.codigo}, {4, "00011C2001"}});
    tudo += linha({{1, b.codigo}, {4, "0001300001A000000"}, {74, doc21}, {120, "000000000100000"},
                   {155, "00000000000000000000000"}, {231, "BD"}});
    tudo += linha({{1, b.codigo}, {4, "0001300002B"}, {18, "261573208000144"}});
    tudo += linha({{1, b.codigo}, {4, "00015"}});
    tudo += linha({{1, b.codigo}, {4, "0002300001J000"}, {18, kCodigo341}, {100, "000000000015000"},
                   {115, "000000000001000"}, {130, "000000000000000"}, {145, "14042026000000000014000"},
                   {183, "00000000000000000022"}, {231, "BD"}});
    tudo += linha({{1, b.codigo}, {4, "0002300002J000522012345678000190KOVA TESTE LTDA"}, {76, "1"},
                   {77, "000039584127630"}, {231, "BD"}});
    tudo += linha({{1, b.codigo}, {4, "00025"}});
    tudo += linha({{1, b.codigo}, {4, "0003300001A000018237"}, {74, doc23}, {120, "000000000025000"},
                   {155, "00000000000000000000000"}, {231, "AG"}});
    tudo += linha({{1, b.codigo}, {4, "0003300002A000018237"}, {74, doc99}, {120, "000000000001000"},
                   {155, "00000000000000000000000"}, {231, "BD"}});
    tudo += linha({{1, b.codigo}, {4, "00035"}});
    tudo += linha({{1, b.codigo}, {4, "99999"}});
    const QString caminho = Grava("RETORNO.RET", tudo);

    TdmPagForEnv dm;
    dm.SelecionaPerfil(1);
    dm.Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
    dm.Formato()->NomeArquivo = QFileInfo(caminho).fileName();
    dm.LeRetorno();
    // Four titles: the J-52 is part of the slip, not a payment of its own.
    ASSERT_EQ(dm.cdsTituloRetorno().size(), 4) << dm.GetLog().toStdString();
    EXPECT_EQ(dm.TitulosLidos(), QStringLiteral("21,22,23,99"));
    EXPECT_EQ(dm.cdsTituloRetorno()[1].Ocorrencia, QStringLiteral("1º Ocorrência: Pagamento Agendado\r\n"))
        << dm.cdsTituloRetorno()[1].Ocorrencia.toStdString();
    EXPECT_EQ(dm.cdsTituloRetorno()[2].Processo, QStringLiteral("@NAO_PERMITIDO"));
    dm.ProcessaRetorno();
    ASSERT_EQ(dm.Resumo().size(), 4);
    EXPECT_EQ(dm.Resumo()[0].TITULO_SITUACAO, QStringLiteral("Confirmado"));
    EXPECT_EQ(dm.Resumo()[1].TITULO_SITUACAO, QStringLiteral("Confirmado"));
    EXPECT_EQ(dm.Resumo()[2].TITULO_SITUACAO, QStringLiteral("Recusado"));
    EXPECT_EQ(dm.Resumo()[3].TITULO_SITUACAO, QStringLiteral("Não processado"));
    EXPECT_EQ(Coluna("SELECT LIST(C.PK_CPAG || ':' || C.FK_SITUACAO || '/' || I.SITUACAO, ' ') FROM (SELECT * FROM "
                     "FINCPAG ORDER BY PK_CPAG) C JOIN FINCPAGINSTRPAGTO I ON I.FK_CPAG = C.PK_CPAG"),
              "21:5/3 22:5/3 23:6/4");
    EXPECT_TRUE(Coluna("SELECT OCORRENCIA FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = 23")
                    .startsWith(QStringLiteral("1º Ocorrência: Agência/Conta Corrente/DV Inválido\r\n")));
}

TEST(LayoutsPagForBase, EveryShippedLayoutLoadsAndNamesItsManuals)
{
    TKxTestDatabase db;
    const auto linhas = kxsql::Select(db.Connection(),
                                      QStringLiteral("SELECT PK_EDILAYOUT, DESCRICAO, OBJETIVO, EDILAYOUT FROM "
                                                     "ALLEDILAYOUT WHERE PK_EDILAYOUT BETWEEN 9671 AND 9680 "
                                                     "ORDER BY PK_EDILAYOUT"));
    ASSERT_EQ(linhas.size(), 10);
    for (const auto& l : linhas) {
        SCOPED_TRACE(kxsql::Text(l[1]).toStdString());
        TKxFormatText e;
        e.SetDefinicao(kxsql::Text(l[3]));
        e.AplicaDefinicao();
        EXPECT_EQ(e.TamLinha, 240);
        EXPECT_EQ(e.FormatoData, QStringLiteral("DDMMAAAA"));
        EXPECT_TRUE(kxsql::Text(l[3]).contains(QStringLiteral("// FEBRABAN: Layout Padrão de Arquivos CNAB 240")));
        if (kxsql::Text(l[2]) == QLatin1String("E")) {
            // The batch style, with a record for every part the builder writes.
            EXPECT_TRUE(e.ExisteTabela(QStringLiteral("#PROC_STYLE_FEBRABAN")));
            for (const char* r : {"0", "1A", "1J", "3A", "3B", "3J", "3J52", "5A", "5J", "9"})
                EXPECT_GE(e.IndexOfRegistro(QString::fromLatin1(r)), 0) << r;
        } else {
            EXPECT_TRUE(e.ExisteTabela(QStringLiteral("#OCORRENCIA1")));
            EXPECT_GE(e.IndexOfRegistro(QStringLiteral("0")), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, LayoutsPagFor, ::testing::ValuesIn(kBancos),
                         [](const ::testing::TestParamInfo<Banco>& i) { return std::string("b") + i.param.codigo; });

}  // namespace layouts_pagfor_test
