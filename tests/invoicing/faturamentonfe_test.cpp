// What the NF-e sending run asks of invoicing: titles made again only when
// they no longer add up to the note, no billing without a finance preference,
// incoming notes let through only once received, a denied note cancelled.
#include "titulos_fixture.h"

#include "faturamentonfeimpl.h"

#include "faturamento.h"

namespace {

// The titles' keys and how many there are.
const QString kChavesTitulos = QStringLiteral(
    "SELECT COUNT(*) || ':' || MIN(PK_CREC) || ':' || MAX(PK_CREC) FROM FINCREC WHERE FK_ORIGEMDOCID = 1");

class FaturamentoNfeTest : public TitulosTest {
protected:
    TFaturamentoNfe& Faturamento() { return TFaturamentoNfe::Instalado(); }
};

TEST_F(FaturamentoNfeTest, InstaladoPeloFaturamento)
{
    EXPECT_EQ(&Faturamento(), &TFaturamentoNfeImpl::Instancia());
}

// A billed note whose titles went missing or were changed gets them again
// from the note; titles that add up stay as they are.
TEST_F(FaturamentoNfeTest, TitulosRefeitosQuandoASomaDifere)
{
    Nota({});
    EXPECT_EQ(Faturamento().FaturaNota(1), "000001");
    EXPECT_EQ(Titulos(1), "500.00|500.00");
    const QString chaves = Coluna(kChavesTitulos);

    EXPECT_EQ(Faturamento().FaturaNota(1), "000001");
    EXPECT_EQ(Coluna(kChavesTitulos), chaves);

    m_db.Execute({"UPDATE FINCREC SET VALORPARCELA = 450 WHERE FK_ORIGEMDOCID = 1 AND NUMDOCTO LIKE '%/01'"});
    Faturamento().FaturaNota(1);
    EXPECT_EQ(Titulos(1), "500.00|500.00");
    EXPECT_EQ(TFaturamentoNfeImpl::TotalTitulos(1), fintestes::Dec("1000"));
}

TEST_F(FaturamentoNfeTest, SemPreferenciaFinanceiraNaoFatura)
{
    const struct {
        const char* nome;
        QStringList sql;
        const char* mensagem;
    } casos[] = {
        {"preferência sem conta corrente",
         {"UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = NULL, FK_CONTACORRENTE_CPAG = NULL"},
         "-Obrigatório informar conta corrente na preferência financeira"},
        {"empresa sem preferência",
         {"UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = NULL"},
         "-Não há preferência financeira informada no cadastro de empresa"},
    };
    TNotaTeste nota;
    nota.status = 1;
    Nota(nota);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute(caso.sql);
        EXPECT_EQ(fintestes::MensagemDe([&] { Faturamento().FaturaNota(1); }), caso.mensagem);
        EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1")), "1");
        EXPECT_EQ(Titulos(1), "");
    }
}

TEST_F(FaturamentoNfeTest, NotaDeEntradaSoDepoisDoRecebimento)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, NOTAIMPORTACAO) VALUES (12, 'IMPORTACAO', '1')"});
    const struct {
        int operacao;
        int status;
        const char* resposta;
        const char* registro;
    } casos[] = {
        {1, 4, "000077", nullptr},
        {1, 3, "false", "Nota de entrada numero:000077 não pode ser enviada, pois não foi efetuado o Recebimento ."},
        {12, 3, "000077", nullptr},
        {12, 4, "false",
         "Nota de entrada numero:000077 não pode ser enviada, pois não foi efetuado o Recebimento Fiscal."},
    };
    int chave = 70;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.operacao * 100 + caso.status);
        ++chave;
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, "
                                     "FK_CONDPAGTO, NUMERO, TIPODOCUMENTO) VALUES (%1, 1, 100, %2, 4, '000077', '3')")
                          .arg(chave)
                          .arg(caso.operacao),
                      QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (%1)").arg(chave),
                      QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (%1, %2)")
                          .arg(chave)
                          .arg(caso.status)});
        QStringList registros;
        EXPECT_EQ(Faturamento().ValidaNotaEntrada(chave, [&](const QString& linha) { registros << linha; }),
                  caso.resposta);
        EXPECT_EQ(registros, caso.registro ? QStringList{QString::fromUtf8(caso.registro)} : QStringList{});
    }
}

TEST_F(FaturamentoNfeTest, NotaDenegadaCancelada)
{
    TNotaTeste nota;
    nota.status = 1;
    // What the note requires to be saved again.
    nota.extras = {
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, ENDERECO, "
        "FK_UF) VALUES (1001, 100, 1, '1', '1', '1', 'RUA', 'RJ')",
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '55')",
        "UPDATE PEDIDONOTA SET DESDOBRAMENTOIPI = '1', DESDOBRAMENTOSUBSTRIB = '1', FK_ENDCOMERCIAL = 1001",
        "UPDATE NOTA SET FK_SERIENOTA = '1'",
        "UPDATE NOTASAIDA SET FK_ENDENTREGA = 1001",
    };
    Nota(nota);
    Faturamento().CancelaNotaDenegada(1, QStringLiteral("Uso Denegado: irregularidade fiscal do destinatário"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1")), "10");
    EXPECT_EQ(Coluna(QStringLiteral("SELECT MOTIVOCANCELAMENTO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 1")),
              "Uso Denegado: irregularidade fiscal do destinatário");
    // Once cancelled, a repeated answer changes nothing.
    EXPECT_EQ(fintestes::MensagemDe([&] { Faturamento().CancelaNotaDenegada(1, QStringLiteral("outra")); }),
              "<sem exceção>");
}

} // namespace

// An authorised note generates its own commissions only when the company's
// commercial preference asks for it.
TEST_F(FaturamentoNfeTest, NotaAutorizadaGeraComissoesSoComGeraComissaoAuto)
{
    Nota({});
    EXPECT_EQ(Faturamento().FaturaNota(1), "000001");
    m_db.Execute({
        "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '1'",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 5, '2')",
        "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, PERCCOMISSAO) "
        "VALUES (20, 1, 200, 5)",
    });
    const QString comissoes = QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(SUM(VALORCOMISSAO), 0) FROM COMISSAO");
    for (const char* gera : {"0", "1"}) {
        SCOPED_TRACE(gera);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET GERACOMISSAOAUTO = '%1'").arg(QLatin1String(gera))});
        Faturamento().GeraComissoesNota(1);
        EXPECT_EQ(Coluna(comissoes), QByteArray(gera) == "1" ? "2:50.0000" : "0:0.0000");
    }
    // A second authorisation of the same note adds nothing.
    Faturamento().GeraComissoesNota(1);
    EXPECT_EQ(Coluna(comissoes), "2:50.0000");
}
