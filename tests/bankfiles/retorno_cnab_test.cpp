// The collection return: a bank's file read through the profile's return
// layout into one row per title record, the header refusals, the tariff
// inclusion, the situation rules, and the processing that confirms, rejects
// or settles each title in a transaction of its own.
#include "dmcnabprocenv.h"

#include "fintestes.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace retorno_cnab_test {

using fintestes::Dec;
using fintestes::MensagemDe;
using fintestes::Txt;

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

// A 400-column return (bank 237): header, one record per title, trailer.
const Col kLayout400[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 2, "C", "#PROC_COD_ORIGEM", 0},
    {"0", 27, 46, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0},
    {"0", 380, 385, "D", "#TITULO_DATA_BAIXA", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0},
    {"1", 71, 82, "C", "#TITULO_NUMERO_NO_BANCO", 0},
    {"1", 109, 110, "C", "#TITULO_OCORRENCIA", 0},
    {"1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0},
    {"1", 147, 152, "D", "#TITULO_VENCIMENTO", 0},
    {"1", 153, 165, "N", "#TITULO_VALOR", 2},
    {"1", 176, 188, "N", "#TITULO_TARIFA_COBRANCA", 2},
    {"1", 228, 240, "N", "#TITULO_ABATIMENTO", 2},
    {"1", 241, 253, "N", "#TITULO_DESCONTO", 2},
    {"1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2},
    {"1", 267, 279, "N", "#TITULO_JUROS_MORA", 2},
    {"1", 280, 292, "N", "#TITULO_OUTROS_CREDITOS", 2},
    {"1", 296, 301, "D", "#TITULO_DATA_CREDITO", 0},
    {"1", 319, 320, "C", "#TITULO_MOTIVO_REJEICAO_1", 0},
    {"1", 321, 322, "C", "#TITULO_MOTIVO_REJEICAO_2", 0},
    {"7", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"7", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0},
    {"7", 109, 110, "C", "#TITULO_OCORRENCIA", 0},
    {"7", 153, 165, "N", "#TITULO_VALOR", 2},
    {"9", 1, 1, "C", "#ARQ_CODE_LINE", 0},
};

// A 240-column return of a batch bank (033): segment T then U per title.
const Col kLayout240[] = {
    {"0", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"0", 143, 143, "C", "#PROC_COD_ORIGEM", 0},
    {"0", 53, 72, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 144, 151, "D", "#ARQ_GRAVACAO_DATA", 0},
    {"T", 14, 14, "C", "#ARQ_CODE_LINE", 0},
    {"T", 16, 17, "C", "#TITULO_OCORRENCIA", 0},
    {"T", 41, 53, "C", "#TITULO_NUMERO_NO_BANCO", 0},
    {"T", 74, 78, "C", "#TITULO_IDENTIFICADOR", 0},
    {"T", 82, 94, "N", "#TITULO_VALOR", 2},
    {"T", 199, 213, "N", "#TITULO_TARIFA_COBRANCA", 2},
    {"U", 14, 14, "C", "#ARQ_CODE_LINE", 0},
    {"U", 18, 32, "N", "#TITULO_JUROS_MORA", 2},
    {"U", 78, 92, "N", "#TITULO_VALOR_PAGO", 2},
    {"U", 138, 145, "D", "#TITULO_DATA_BAIXA", 0},
    {"U", 146, 153, "D", "#TITULO_DATA_CREDITO", 0},
    {"U", 199, 213, "N", "#TITULO_TARIFA_COBRANCA", 2},
};

const char* const kTabelas =
    "#PROC_COD_ORIGEM\r\n"
    "2 = Retorno\r\n"
    "#TITULO_OCORRENCIA\r\n"
    "02 = Entrada Confirmada @CONFIRMACAO\r\n"
    "03 = Entrada Rejeitada @NAO_PERMITIDO\r\n"
    "06 = Liquidação @RECEBIMENTO\r\n"
    "09 = Baixado @CANCELAMENTO\r\n"
    "#TITULO_MOTIVO_REJEICAO\r\n"
    "21 = Espécie inválida\r\n"
    "35 = Desconto inválido\r\n";

template <size_t N>
QString Definicao(const Col (&layout)[N], int tamLinha, const char* formatoData)
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("RETORNO"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(tamLinha);
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QString::fromLatin1(formatoData));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(QString::fromUtf8(kTabelas));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : layout) {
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

// A line of the file: spaces with texts at 1-based positions.
struct Linha {
    explicit Linha(int largura) : bytes(largura, ' ') {}
    Linha& Em(int pos, const char* texto)
    {
        const QByteArray t(texto);
        bytes.replace(pos - 1, t.size(), t);
        return *this;
    }
    QByteArray bytes;
};

// One title record of the 400 return.
struct Registro {
    const char* identificador;
    const char* ocorrencia;
    const char* valor = "0000000010000";
    const char* pago = "0000000000000";
    const char* tarifa = "0000000000000";
    const char* juros = "0000000000000";
    const char* noBanco = "";
    const char* motivo1 = "00";
    const char* motivo2 = "00";
    const char* tipo = "1";
    const char* baixa = "100426";
};

QByteArray Detalhe(const Registro& r)
{
    return Linha(400)
        .Em(1, r.tipo)
        .Em(38, r.identificador)
        .Em(71, r.noBanco)
        .Em(109, r.ocorrencia)
        .Em(111, r.baixa)
        .Em(147, "020426")
        .Em(153, r.valor)
        .Em(176, r.tarifa)
        .Em(254, r.pago)
        .Em(267, r.juros)
        .Em(296, "110426")
        .Em(319, r.motivo1)
        .Em(321, r.motivo2)
        .bytes;
}

QByteArray Cabecalho(const char* origem = "2", const char* empresa = "00000000000001234567", const char* baixa = "")
{
    return Linha(400).Em(1, "0").Em(2, origem).Em(27, empresa).Em(95, "120426").Em(380, baixa).bytes;
}

// Profile 1 (bank 237) on account 1 of company 1; account 2 belongs to
// another bank and is not the profile's. Titles are added per test.
class RetornoCnab : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO TESTE') "
            "MATCHING (PK_BANCOS)",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('341', 'OUTRO') MATCHING (PK_BANCOS)",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1234')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (2, '341', '4321')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (1, 1, 1, '5678', 'COBRANCA')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (2, 1, 2, '8765', 'OUTRA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, DEFINICOES) VALUES (1, 1, "
            "'BRADESCO', 237, '#EMPRESA_COD_IDENT_NO_BANCO=00000000000001234567')",
            "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) VALUES (1, 1, 1)",
        });
        GravaLayout(Definicao(kLayout400, 400, "DDMMAA"));
    }

    void GravaLayout(const QString& definicao, const char* versao = "")
    {
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, VERSAO, EDILAYOUT) "
                                        "VALUES (2, 'RETORNO', :V, :D) MATCHING (PK_EDILAYOUT)"),
                    {{"D", definicao}, {"V", QString::fromLatin1(versao)}});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCNABDEF SET FK_EDILAYOUTRETORNO = 2 WHERE PK_CNABDEF = 1"));
    }

    void Titulo(int chave, const char* numero, int situacao, const char* valor = "100.00", int conta = 1)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                   "FK_INDICE, DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, "
                                   "DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 100, "
                                   ":N, 'TITULO', 'R$', '1', 100, :S, 1000, '2026-03-02', '2026-04-02', "
                                   "'2026-04-02', CAST(:V AS NUMERIC(18,4)), :C)"),
                    {{"K", chave}, {"N", numero}, {"S", situacao}, {"V", valor}, {"C", conta}});
    }

    // The file written and read by a new data module on profile 1.
    std::unique_ptr<TdmCNABProcEnv> Le(const QList<QByteArray>& linhas, const char* nome = "RET0001.RET")
    {
        QFile f(m_pasta.filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        f.close();
        auto dm = std::make_unique<TdmCNABProcEnv>();
        dm->SelecionaPerfil(1);
        dm->Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
        dm->Formato()->NomeArquivo = QString::fromLatin1(nome);
        dm->LeRetorno();
        return dm;
    }

    static QStringList Linhas(const TdmCNABProcEnv& dm)
    {
        QStringList s;
        for (const auto& t : dm.cdsTituloRetorno())
            s << QStringLiteral("%1 %2 pago %3 tarifa %4").arg(t.pk_crec).arg(t.Processo, Txt(t.TITULO_VALOR_PAGTO),
                                                              Txt(t.TITULO_TARIFA));
        return s;
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql, {}); }
    QString Situacoes() const
    {
        return Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)");
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

TEST_F(RetornoCnab, ReadsEachRecordWithItsTitleProcessAndValues)
{
    Titulo(1, "000000101", 4);
    Titulo(2, "000000102", 5);
    Titulo(3, "000000103", 4);
    // The remittance writes the key; a document number finds titles sent by other means.
    Registro confirma{"0000000001", "02"};
    confirma.noBanco = "00000000501";
    Registro paga{"000000102", "06"};
    paga.pago = "0000000010150";
    paga.juros = "0000000000150";
    paga.tarifa = "0000000000200";
    Registro rejeita{"3", "03"};
    rejeita.motivo1 = "21";
    rejeita.motivo2 = "35";
    const Registro desconhecido{"ABC999", "06"};
    auto dm = Le({Cabecalho(), Detalhe(confirma), Detalhe(paga), Detalhe(rejeita), Detalhe(desconhecido),
                  Linha(400).Em(1, "9").bytes});

    EXPECT_EQ(Linhas(*dm), QStringList({"1 @CONFIRMACAO pago 0.00 tarifa 0.00",
                                        "2 @RECEBIMENTO pago 101.50 tarifa 2.00",
                                        "3 @NAO_PERMITIDO pago 0.00 tarifa 0.00",
                                        "-1 @RECEBIMENTO pago 0.00 tarifa 0.00"}));
    const auto& t = dm->cdsTituloRetorno();
    EXPECT_EQ(t[0].TITULO_NUMERO_NO_BANCO, QStringLiteral("00000000501"));
    EXPECT_EQ(t[1].TITULO_VALOR, Dec("100.00"));
    EXPECT_EQ(t[1].Total_Acrescimos, Dec("1.50"));
    EXPECT_EQ(t[1].TITULO_DATA_BAIXA, QDate(2026, 4, 10));
    EXPECT_EQ(t[1].TITULO_DATA_CREDITO, QDate(2026, 4, 11));
    EXPECT_EQ(t[1].TITULO_VENCIMENTO, QDate(2026, 4, 2));
    EXPECT_EQ(t[2].Ocorrencia.toStdString(), QString::fromUtf8("Ocorrencia: 03 - Entrada Rejeitada | 1º Motivo Rejeição: 21 Espécie "
                                                 "inválida\r\n2º Motivo Rejeição: 35 Desconto inválido\r\n").toStdString());
    EXPECT_EQ(t[0].Ocorrencia, QStringLiteral("Ocorrencia: 02 - Entrada Confirmada | "));
    EXPECT_EQ(TdmCNABProcEnv::DescricaoProcesso(t[1].Processo), QStringLiteral("Pagamento Efetuado"));
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Identificação do Arquivo: \\b0 \\tab 2 - Retorno")));
    EXPECT_EQ(dm->ContaCorrente, 1);
}

TEST_F(RetornoCnab, HeaderNotOfTheProfileIsRefusedWithNoRow)
{
    const struct {
        const char* caso;
        QByteArray cabecalho;
        const char* erro;
    } casos[] = {
        {"another layout", Linha(400).Em(1, "X").bytes, "Formato do Arquivo inválido para o layout"},
        {"origin without description", Cabecalho("5"), "Código de Origem inválido \\b (5)\\b0"},
        {"another company", Cabecalho("2", "00000000000007654321"),
         "Identificação da Empresa informado no Perfil \\b(00000000000001234567)\\b0  é diferente"},
    };
    Titulo(1, "000000101", 4);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto dm = Le({c.cabecalho, Detalhe({"1", "02"})});
        EXPECT_TRUE(dm->cdsTituloRetorno().isEmpty());
        EXPECT_TRUE(dm->GetLog().contains(QString::fromUtf8(c.erro))) << dm->GetLog().toStdString();
        EXPECT_TRUE(dm->GetLog().contains(QString::fromUtf8("\\cfRED \\b \\qc - ARQUIVO NÃO SERÁ PROCESSADO -")));
        dm->ProcessaRetorno({1});
        EXPECT_EQ(Situacoes(), "1:4");
    }
}

// 98,50 paid with a tariff of 1,50 on a title of 100,00.
TEST_F(RetornoCnab, TariffIsAddedBackOnlyUnderThePreference)
{
    Titulo(1, "000000101", 5);
    Registro paga{"1", "06"};
    paga.pago = "0000000009850";
    paga.tarifa = "0000000000150";
    for (const auto& [preferencia, esperado] :
         {std::pair{"0", "1 @RECEBIMENTO pago 98.50 tarifa 1.50"}, std::pair{"1", "1 @RECEBIMENTO pago 100.00 tarifa 0.00"}}) {
        SCOPED_TRACE(preferencia);
        kxsql::Exec(C(), QStringLiteral("UPDATE FINPREFERENCIA SET SOMATARIFARETCNAB = :P"),
                    {{"P", QString::fromLatin1(preferencia)}});
        auto dm = Le({Cabecalho(), Detalhe(paga)});
        EXPECT_EQ(Linhas(*dm), QStringList({QString::fromLatin1(esperado)}));
    }
}

TEST_F(RetornoCnab, SituationRules)
{
    const struct {
        const char* processo;
        int situacao;
        int nova;
        const char* critica;
    } casos[] = {
        {"@CONFIRMACAO", 4, 5, ""},
        {"@CONFIRMACAO", 5, 0, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@RECEBIMENTO", 1, 10, ""},
        {"@RECEBIMENTO", 5, 10, ""},
        {"@RECEBIMENTO", 7, 10, ""},
        {"@RECEBIMENTO", 4, 0, "Crítica: O título não está em situação de Confirmado pelo Banco ou Pendente."},
        {"@CANCELAMENTO", 4, 1, ""},
        {"@CANCELAMENTO", 1, 0, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@NAO_PERMITIDO", 4, 6, ""},
        {"@NAO_PERMITIDO", 5, 6, ""},
        {"@NAO_PERMITIDO", 10, 0, "Crítica: O título não está em situação de Enviado ou Confirmado pelo Banco."},
        {"@ALERTA", 4, 0, ""},
        {"17", 4, 0, ""},
    };
    for (const auto& c : casos) {
        QString critica;
        EXPECT_EQ(TdmCNABProcEnv::ValidaOcorrencia(QString::fromLatin1(c.processo), c.situacao, &critica), c.nova)
            << c.processo << " " << c.situacao;
        EXPECT_EQ(critica, QString::fromUtf8(c.critica)) << c.processo << " " << c.situacao;
    }
    EXPECT_EQ(TdmCNABProcEnv::DescricaoProcesso(QString()), QStringLiteral("Registro Inconsistente"));
    EXPECT_EQ(TdmCNABProcEnv::DescricaoProcesso(QStringLiteral("@CANCELAMENTO")), QString());
}

TEST_F(RetornoCnab, ProcessingConfirmsRejectsAndSettlesEachTitle)
{
    Titulo(1, "000000101", 4);
    Titulo(2, "000000102", 5);
    Titulo(3, "000000103", 4);
    Titulo(4, "000000104", 10);
    Titulo(5, "000000105", 4);
    Registro confirma{"1", "02"};
    confirma.noBanco = "501";
    Registro paga{"2", "06"};
    paga.pago = "0000000010150";
    paga.juros = "0000000000150";
    paga.tarifa = "0000000000200";
    paga.noBanco = "502";
    Registro jaRecebido{"4", "06"};
    jaRecebido.pago = "0000000010000";
    // Paid before the bank confirmed it: the rule refuses, nothing is settled.
    Registro antes{"5", "06"};
    antes.pago = "0000000010000";
    auto dm = Le({Cabecalho(), Detalhe(confirma), Detalhe(paga), Detalhe({"3", "03"}), Detalhe(jaRecebido),
                  Detalhe(antes)});
    EXPECT_TRUE(dm->cdsTituloRetorno()[4].Ocorrencia.endsWith(
        QString::fromUtf8(" | Crítica: O título não está em situação de Confirmado pelo Banco ou Pendente.")));
    dm->ArquivoRetorno = QStringLiteral("RET0001.RET");
    dm->ProcessaRetorno({1, 2, 3, 4, 5});

    EXPECT_EQ(Situacoes(), "1:5 2:10 3:6 4:10 5:4");
    EXPECT_EQ(Coluna("SELECT LIST(PK_CREC || '=' || COALESCE(NUMBANCARIO, ''), ' ') FROM "
                     "(SELECT * FROM FINCREC ORDER BY PK_CREC)"),
              "1=501 2=502 3= 4= 5=");
    // One settlement, of the title paid, with the file's values.
    EXPECT_EQ(Coluna("SELECT LIST(L.FK_CREC || ':' || CAST(VALORDOCTOREC AS NUMERIC(18,2)) || ':' || "
                     "CAST(VALORJUROSREC AS NUMERIC(18,2)) || ':' || CAST(VALOROUTRASDEDUC AS NUMERIC(18,2)) || ':' "
                     "|| B.FK_TIPODOC || ':' || NUMDOCTOREC || ':' || B.FK_CONTACORRENTE || ':' || DTRECEBIMENTO, ' ') "
                     "FROM FINCRECDOCBAIXA B INNER JOIN FINCRECDOCBAIXALINK L ON (L.FK_CRECDOCBAIXA = "
                     "B.PK_CRECDOCBAIXA)"),
              "2:100.00:1.50:2.00:132:RET0001.RET:1:2026-04-11");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"), "1");
    EXPECT_EQ(Coluna("SELECT LIST(FK_CREC, ' ') FROM FINCRECOCORRENCIA WHERE DESCRICAO = "
                     "'Retorno CNAB processado mas Título não baixado.'"),
              "4");
    EXPECT_EQ(dm->QtdRecebidos(), 1);
    EXPECT_EQ(dm->QtdConfirmados(), 1);
    EXPECT_EQ(dm->QtdRejeitados(), 1);
    ASSERT_EQ(dm->Resumo().size(), 3);
    EXPECT_EQ(dm->Resumo()[1].TITULO_SITUACAO, QStringLiteral("Recebido"));
    EXPECT_EQ(dm->Resumo()[1].TITULO_NUMERO, QStringLiteral("000000102"));
    EXPECT_EQ(dm->Resumo()[1].TITULO_VALOR, Dec("100.00"));
    EXPECT_EQ(dm->Resumo()[1].TITULO_Pago, Dec("101.50"));
    EXPECT_TRUE(dm->GetLog().startsWith(QStringLiteral("\\cfBLUE\\b Qtd. de Titulos Recebidos: \\b0 \\tab\\tab\\tab 1")));
}

}  // namespace retorno_cnab_test

namespace retorno_cnab_test {

// A batch bank's "U" record completes the row of its "T" record.
TEST_F(RetornoCnab, BatchBankJoinsSegmentsTAndUAndKeepsTheTariffOfT)
{
    GravaLayout(Definicao(kLayout240, 240, "DDMMAAAA"));
    m_db.Execute({"UPDATE FINCNABDEF SET NROBANCO = 33"});
    Titulo(1, "000000101", 5);
    const QByteArray cabecalho =
        Linha(240).Em(8, "0").Em(53, "00000000000001234567").Em(143, "2").Em(144, "12042026").bytes;
    const QByteArray t = Linha(240)
                             .Em(14, "T")
                             .Em(16, "06")
                             .Em(41, "0000000000501")
                             .Em(74, "00001")
                             .Em(82, "0000000010000")
                             .Em(199, "000000000000200")
                             .bytes;
    const QByteArray u = Linha(240)
                             .Em(14, "U")
                             .Em(18, "000000000000150")
                             .Em(78, "000000000010150")
                             .Em(138, "10042026")
                             .Em(146, "11042026")
                             .Em(199, "000000000000300")
                             .bytes;
    auto dm = Le({cabecalho, t, u});
    EXPECT_EQ(Linhas(*dm), QStringList({"1 @RECEBIMENTO pago 101.50 tarifa 2.00"}));
    const auto& r = dm->cdsTituloRetorno()[0];
    EXPECT_EQ(r.TITULO_VALOR, Dec("100.00"));
    EXPECT_EQ(r.TITULO_JUROS_MORA, Dec("1.50"));
    EXPECT_EQ(r.TITULO_DATA_BAIXA, QDate(2026, 4, 10));
    EXPECT_EQ(r.TITULO_DATA_CREDITO, QDate(2026, 4, 11));
    EXPECT_EQ(r.TITULO_NUMERO_NO_BANCO, QStringLiteral("0000000000501"));
}

TEST_F(RetornoCnab, BankOneReadsRecordsSevenOnlyUnderCBR643)
{
    m_db.Execute({"UPDATE FINCNABDEF SET NROBANCO = 1"});
    Titulo(1, "000000101", 4);
    for (const auto& [versao, linhas] : {std::pair{"CBR643", 1}, std::pair{"CBR641", 0}}) {
        SCOPED_TRACE(versao);
        GravaLayout(Definicao(kLayout400, 400, "DDMMAA"), versao);
        Registro sete{"1", "02"};
        sete.tipo = "7";
        auto dm = Le({Cabecalho(), Detalhe(sete)});
        EXPECT_EQ(dm->VersaoLayout, QString::fromLatin1(versao));
        EXPECT_EQ(dm->cdsTituloRetorno().size(), linhas);
    }
}

TEST_F(RetornoCnab, HeaderSettlementDateRulesEveryTitle)
{
    Titulo(1, "000000101", 5);
    Titulo(2, "000000102", 5);
    auto dm = Le({Cabecalho("2", "00000000000001234567", "150426"), Detalhe({"1", "06"}), Detalhe({"2", "06"})});
    ASSERT_EQ(dm->cdsTituloRetorno().size(), 2);
    for (const auto& t : dm->cdsTituloRetorno()) {
        EXPECT_EQ(t.TITULO_DATA_BAIXA, QDate(2026, 4, 15));
        EXPECT_EQ(t.TITULO_DATA_CREDITO, QDate(2026, 4, 15));
    }
}

// A numeric identifier counts as the key only for a title of the profile's
// accounts; otherwise it is a document number.
TEST_F(RetornoCnab, NumericIdentifierOutsideTheProfileFallsBackToTheDocumentNumber)
{
    Titulo(7, "OUTRO", 4, "100.00", 2);
    Titulo(8, "000000007", 4);
    Titulo(9, "000000009", 4, "100.00", 2);
    auto dm = Le({Cabecalho(), Detalhe({"7", "02"}), Detalhe({"9", "02"})});
    QList<qint64> chaves;
    for (const auto& t : dm->cdsTituloRetorno())
        chaves << t.pk_crec;
    // Title 9 is found by neither: its account is another bank's.
    EXPECT_EQ(chaves, QList<qint64>({8, -1}));
    dm->ProcessaRetorno({7, 8, 9});
    EXPECT_EQ(Situacoes(), "7:4 8:5 9:4");
}

TEST_F(RetornoCnab, AllZeroDocumentLooksUpTheBankNumberWhenTheProfileSaysSo)
{
    Titulo(1, "123456/78", 4);
    Registro r{"000000000", "02"};
    r.noBanco = "12345678";
    for (const auto& [ligado, chave] : {std::pair{"0", qint64(-1)}, std::pair{"1", qint64(1)}}) {
        SCOPED_TRACE(ligado);
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCNABDEF SET NUMBANCARIOCOMODOCTO = :L"),
                    {{"L", QString::fromLatin1(ligado)}});
        auto dm = Le({Cabecalho(), Detalhe(r)});
        ASSERT_EQ(dm->cdsTituloRetorno().size(), 1);
        EXPECT_EQ(dm->cdsTituloRetorno()[0].pk_crec, chave);
    }
}

// More keys than the server takes in one IN list.
TEST_F(RetornoCnab, MoreThanOneGroupOfKeysIsChecked)
{
    m_db.Execute({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1600) DO BEGIN "
                  "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_TIPODOC, FK_SITUACAO, "
                  "FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, VALORPARCELA, FK_CONTACORRENTE) VALUES (:I, 1, 100, :I, "
                  "100, 5, 1000, '2026-03-02', '2026-04-02', 100, 1); I = I + 1; END END"});
    QList<QByteArray> linhas{Cabecalho()};
    for (int i = 1; i <= 1600; ++i)
        linhas << Detalhe({QByteArray::number(i).constData(), "02"});
    auto dm = Le(linhas);
    ASSERT_EQ(dm->cdsTituloRetorno().size(), 1600);
    // Every title was read back: each confirmation meets a title already confirmed.
    int criticados = 0;
    for (const auto& t : dm->cdsTituloRetorno())
        criticados += t.Ocorrencia.contains(QStringLiteral("Crítica:")) ? 1 : 0;
    EXPECT_EQ(criticados, 1600);
}

// Each title is its own transaction: a failure keeps those before it.
TEST_F(RetornoCnab, FailureAtTheThirdTitleKeepsTheFirstTwoAndNothingOfTheThird)
{
    for (int i = 1; i <= 4; ++i)
        Titulo(i, QByteArray("00000010" + QByteArray::number(i)).constData(), 5);
    m_db.Execute({"CREATE EXCEPTION E_TESTE_RETORNO 'recusado'",
                  "CREATE TRIGGER TR_TESTE_RETORNO FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 3) THEN EXCEPTION E_TESTE_RETORNO; END"});
    QList<QByteArray> linhas{Cabecalho()};
    for (const char* id : {"1", "2", "3", "4"}) {
        Registro r{id, "06"};
        r.pago = "0000000010000";
        linhas << Detalhe(r);
    }
    auto dm = Le(linhas);
    EXPECT_NE(MensagemDe([&] { dm->ProcessaRetorno({1, 2, 3, 4}); }), QStringLiteral("<sem exceção>"));
    EXPECT_EQ(Situacoes(), "1:10 2:10 3:5 4:5");
    EXPECT_EQ(Coluna("SELECT LIST(FK_CREC, ' ') FROM (SELECT * FROM FINCRECDOCBAIXALINK ORDER BY FK_CREC)"), "1 2");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"), "2");
}

TEST_F(RetornoCnab, SettlementMovementIsReconciledWhenThePreferenceSays)
{
    for (const auto& [conciliar, esperado] : {std::pair{"0", "<null>"}, std::pair{"1", "1"}}) {
        SCOPED_TRACE(conciliar);
        m_db.Execute({"DELETE FROM FINMOVCTACORR", "DELETE FROM FINCRECDOCBAIXALINK", "DELETE FROM FINCRECDOCBAIXA",
                      "DELETE FROM FINCRECOCORRENCIA", "DELETE FROM FINCREC"});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINPREFERENCIA SET CONCILIARRETORNOCNAB = :C"),
                    {{"C", QString::fromLatin1(conciliar)}});
        Titulo(1, "000000101", 5);
        Registro r{"1", "06"};
        r.pago = "0000000010000";
        auto dm = Le({Cabecalho(), Detalhe(r)});
        dm->ProcessaRetorno({1});
        EXPECT_EQ(Coluna("SELECT MAX(NULLIF(CONCILIADO, '0')) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"),
                  QString::fromLatin1(esperado));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"), "1");
    }
}

}  // namespace retorno_cnab_test

namespace retorno_cnab_test {

// A liquidation of title 1, worth 100,00 and confirmed: the settlement and
// the account movement come from what the bank paid against the title's
// stored open balance, never from the value the file gives the title; a
// payment that does not match, a sign, letters or a date that is none refuse
// the line, which is listed with its number and changes nothing.
TEST_F(RetornoCnab, SettlementIsWhatTheBankPaidAgainstTheStoredBalanceOrTheLineIsRefused)
{
    struct Caso {
        const char* nome;
        const char* valor;  // the title's value as the file gives it
        const char* pago;
        const char* juros;
        const char* tarifa;
        const char* baixa;
        const char* liquidacao;  // value|interest|deductions of the settlement, "" when none
        const char* movimento;   // "" when none
        const char* recusa;      // a fragment of the refusal, "" when settled
    };
    const Caso casos[] = {
        {"paid in full", "0000000010000", "0000000010000", "0000000000000", "0000000000000", "100426",
         "100.00|0.00|0.00", "100.00", ""},
        {"with the interest it declares", "0000000010000", "0000000010150", "0000000000150", "0000000000000",
         "100426", "100.00|1.50|0.00", "101.50", ""},
        {"net of the bank's tariff", "0000000010000", "0000000009850", "0000000000000", "0000000000150", "100426",
         "100.00|0.00|1.50", "98.50", ""},
        {"a file that says the title is worth 1.000,00", "0000000100000", "0000000010000", "0000000000000",
         "0000000000000", "100426", "100.00|0.00|0.00", "100.00", ""},
        {"one cent", "0000000010000", "0000000000001", "0000000000000", "0000000000000", "100426", "", "",
         "-O banco pagou 0,01 pelo título 000000101, que cobre 0,01 do saldo em aberto de 100,00"},
        {"half", "0000000010000", "0000000005000", "0000000000000", "0000000000000", "100426", "", "",
         "-O banco pagou 50,00 pelo título 000000101, que cobre 50,00 do saldo em aberto de 100,00"},
        {"nothing", "0000000010000", "0000000000000", "0000000000000", "0000000000000", "100426", "", "",
         "-O banco informa pagamento de 0,00 para o título 000000101: nada a baixar."},
        {"more than the balance, as the file's value says", "0000000100000", "0000000100000", "0000000000000",
         "0000000000000", "100426", "", "",
         "-O banco pagou 1.000,00 pelo título 000000101, que cobre 1.000,00, mais que o saldo em aberto de 100,00"},
        {"negative", "0000000010000", "-000000010000", "0000000000000", "0000000000000", "100426", "", "",
         "-O campo #TITULO_VALOR_PAGO traz um valor negativo (-100,00)."},
        {"letters", "0000000010000", "00000ABC10000", "0000000000000", "0000000000000", "100426", "", "",
         "-O campo #TITULO_VALOR_PAGO traz \"00000ABC10000\", que não é um número."},
        {"no such date", "0000000010000", "0000000010000", "0000000000000", "0000000000000", "321326", "", "",
         "-O campo #TITULO_DATA_BAIXA traz \"321326\", que não é uma data válida."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_db.Execute({"DELETE FROM FINMOVCTACORR", "DELETE FROM FINCRECDOCBAIXALINK", "DELETE FROM FINCRECDOCBAIXA",
                      "DELETE FROM FINCRECOCORRENCIA", "DELETE FROM FINCREC"});
        Titulo(1, "000000101", 5);
        Registro r{"1", "06"};
        r.valor = c.valor;
        r.pago = c.pago;
        r.juros = c.juros;
        r.tarifa = c.tarifa;
        r.baixa = c.baixa;
        auto dm = Le({Cabecalho(), Detalhe(r)});
        dm->ArquivoRetorno = QStringLiteral("RET0001.RET");
        dm->ProcessaRetorno({1});

        const bool recusada = *c.recusa != 0;
        EXPECT_EQ(Situacoes(), recusada ? "1:5" : "1:10");
        EXPECT_EQ(Coluna("SELECT LIST(CAST(VALORDOCTOREC AS NUMERIC(18,2)) || '|' || "
                         "CAST(COALESCE(VALORJUROSREC, 0) AS NUMERIC(18,2)) || '|' || "
                         "CAST(COALESCE(VALOROUTRASDEDUC, 0) AS NUMERIC(18,2)), ' ') FROM FINCRECDOCBAIXA"),
                  recusada ? QStringLiteral("<null>") : QString::fromLatin1(c.liquidacao));
        EXPECT_EQ(Coluna("SELECT CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"),
                  recusada ? QStringLiteral("<null>") : QString::fromLatin1(c.movimento));
        EXPECT_EQ(dm->QtdRecebidos(), recusada ? 0 : 1);
        ASSERT_EQ(dm->Resumo().size(), 1);
        EXPECT_EQ(dm->Resumo()[0].TITULO_SITUACAO, recusada ? QStringLiteral("Recusado pelo sistema")
                                                            : QStringLiteral("Recebido"));
        if (!recusada) {
            EXPECT_TRUE(dm->Recusas().isEmpty()) << dm->Recusas()[0].Motivo.toStdString();
            continue;
        }
        ASSERT_EQ(dm->Recusas().size(), 1);
        EXPECT_EQ(dm->Recusas()[0].Linha, 2);
        EXPECT_EQ(dm->Recusas()[0].Chave, 1);
        EXPECT_TRUE(dm->Recusas()[0].Motivo.startsWith(QString::fromUtf8(c.recusa)))
            << dm->Recusas()[0].Motivo.toStdString();
        EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Linha 2 recusada: \\b0 ") + QString::fromUtf8(c.recusa)))
            << dm->GetLog().toStdString();
        // Nothing is written of a refused line, not even an occurrence.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA"), "0");
    }
}

// A header whose settlement date is none refuses the file: it would have
// become every title's date.
TEST_F(RetornoCnab, HeaderSettlementDateThatIsNoneRefusesTheFile)
{
    Titulo(1, "000000101", 5);
    Registro r{"1", "06"};
    r.pago = "0000000010000";
    auto dm = Le({Cabecalho("2", "00000000000001234567", "310226"), Detalhe(r)});
    EXPECT_TRUE(dm->cdsTituloRetorno().isEmpty());
    EXPECT_TRUE(dm->GetLog().contains(
        QString::fromUtf8("Linha 1: -O campo #TITULO_DATA_BAIXA traz \"310226\", que não é uma data válida.")))
        << dm->GetLog().toStdString();
    EXPECT_TRUE(dm->GetLog().contains(QString::fromUtf8("ARQUIVO NÃO SERÁ PROCESSADO")));
}

}  // namespace retorno_cnab_test
