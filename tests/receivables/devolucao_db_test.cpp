// Reversal receipts: a note's titles reversed as a set, and the goods that
// came back taken off the sale note's open titles.
#include "crecconsultas_fixture.h"

#include "erpinfo.h"

#include "fincrec.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "pedidonota.h"

#include <memory>

namespace devolucao_test {

using crecconsultas_fixture::CRecTest;
using crecconsultas_fixture::D;
using crecconsultas_fixture::MensagemDe;

class EstornoTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        Executa(QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, NUMERO, DIGITO, "
                               "DESCRICAO) VALUES (1, 1, 'CAIXA', '1', '0', 'CAIXA')"));
        // Receipts are signed by the logged user.
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
    }
    void TearDown() override { RunTimeSession()->GetERPInfo()->IdCooperador = 0; }

    // Titles 1..n of sale note 500, with values and situations.
    void Titulos(const QVector<std::pair<const char*, int>>& titulos)
    {
        for (int i = 0; i < titulos.size(); ++i) {
            const bool liquidado = titulos[i].second == 10;
            Titulo({.chave = i + 1, .valor = titulos[i].first, .situacao = titulos[i].second,
                    .recebido = liquidado ? titulos[i].first : "0"});
        }
    }

    // What each title of the note has received, in key order.
    QStringList Recebidos() const
    {
        QStringList lista;
        for (const auto& linha : Linhas(QStringLiteral("SELECT VALORRECEBIDO FROM FINCREC WHERE FK_ORIGEMDOCID = 500 "
                                                       "ORDER BY PK_CREC")))
            lista << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
        return lista;
    }

    int Baixas() const { return Linhas(QStringLiteral("SELECT COUNT(*) FROM FINCRECDOCBAIXA"))[0][0].toInt(); }

    void Parametros(const char* baixa, const char* rateio)
    {
        Executa(QStringLiteral("UPDATE CONFIGGERAL SET RETDEVBAIXAFIN = :B, RATEIORETDEVBAIXAFIN = :R"),
                {{"B", QString::fromLatin1(baixa)}, {"R", QString::fromLatin1(rateio)}});
    }

    // Return note 900, number 123, of the total given; never saved.
    void NotaDevolucao(TPedidoNota& nota, const char* total)
    {
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TPedidoNota::pk_pedidoNota, 900);
        nota.SetFieldAsInteger(TPedidoNota::numero, 123);
        nota.SetFieldDecimal(TPedidoNota::totalGeral, D(total));
    }
};

TEST_F(EstornoTest, ReversingANotesTitlesSettlesEachOpenBalance)
{
    Titulos({{"100.00", 1}, {"250.00", 1}});
    TEntidadeCustom::Ptr<TfinCRec> crec = TEntidadeCustom::Create<TfinCRec>();
    crec->EstornaTitulosOrigem(500, 215, 140);
    EXPECT_EQ(Recebidos(), (QStringList{"100.00", "250.00"}));
    const auto linhas = Linhas(QStringLiteral("SELECT FK_TIPODOC, NUMDOCTOREC, VALORDOCTOREC FROM FINCRECDOCBAIXA "
                                              "ORDER BY PK_CRECDOCBAIXA"));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toInt(), 140);
    EXPECT_EQ(linhas[0][1].toString(), QStringLiteral("Estorno"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_SITUACAO FROM FINCREC WHERE PK_CREC = 2"))[0][0].toInt(), 10);
}

TEST_F(EstornoTest, APartlyReceivedTitleStopsTheReversalAndNothingStays)
{
    Titulos({{"100.00", 1}, {"100.00", 9}, {"100.00", 1}});
    Executa(QStringLiteral("UPDATE FINCREC SET VALORRECEBIDO = 40, VALORBRUTORECEBIDO = 40 WHERE PK_CREC = 2"));
    TEntidadeCustom::Ptr<TfinCRec> crec = TEntidadeCustom::Create<TfinCRec>();
    EXPECT_EQ(MensagemDe([&] { crec->EstornaTitulosOrigem(500, 215, 140); }),
              QString::fromUtf8("-Título já consta como recebido, não pode ser estonado!"));
    EXPECT_EQ(Recebidos(), (QStringList{"0.00", "40.00", "0.00"}));
    EXPECT_EQ(Baixas(), 0);
}

TEST_F(EstornoTest, AReversalThatFailsItsChecksPostsNothing)
{
    Titulos({{"100.00", 1}});
    TEntidadeCustom::Ptr<TfinCRec> crec = TEntidadeCustom::Create<TfinCRec>();
    ASSERT_TRUE(crec->Load(1));
    const QString mensagem = MensagemDe([&] { crec->BaixaEstorno(140, nullptr, TKxDecimal()); });
    EXPECT_TRUE(mensagem.startsWith(QLatin1Char('-'))) << mensagem.toStdString();
    EXPECT_EQ(Recebidos(), QStringList{"0.00"});
    EXPECT_EQ(Baixas(), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FINCRECOCORRENCIA"))[0][0].toInt(), 0);
}

struct TCasoDevolucao {
    const char* nome;
    const char* baixa;   // RetDevBaixaFin
    const char* rateio;  // RateioRetDevBaixaFin
    QVector<std::pair<const char*, int>> titulos;
    const char* devolvido;
    QStringList recebidos;
    int naoBaixados;  // lines with the "NÃO pode" prefix
};

TEST_F(EstornoTest, AReturnNoteTakesItsTotalOffTheOpenTitles)
{
    const QVector<std::pair<const char*, int>> tres200{{"200.00", 1}, {"200.00", 1}, {"200.00", 1}};
    const std::vector<TCasoDevolucao> casos = {
        {"consumindo do último", "1", "0", tres200, "300.00", {"0.00", "100.00", "200.00"}, 1},
        {"rateado", "1", "1", tres200, "300.00", {"100.00", "100.00", "100.00"}, 0},
        {"rateio com arredondamento", "1", "1", {{"50.00", 1}, {"50.00", 1}, {"50.00", 1}}, "100.00",
         {"33.33", "33.33", "33.34"}, 0},
        {"acima do aberto, sem rateio", "1", "0", tres200, "700.00", {"0.00", "0.00", "0.00"}, 3},
        {"acima do aberto, rateado", "1", "1", tres200, "700.00", {"200.00", "200.00", "200.00"}, 0},
        // A title already settled takes no share: the two open ones split it.
        {"rateio só entre os abertos", "1", "1", {{"50.00", 1}, {"50.00", 10}, {"50.00", 1}}, "100.00",
         {"50.00", "50.00", "50.00"}, 1},
        {"parâmetro desligado", "0", "1", tres200, "300.00", {"0.00", "0.00", "0.00"}, 0},
    };
    for (const TCasoDevolucao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"FINCRECDOCBAIXALINK", "FINCRECDOCBAIXA", "FINCRECOCORRENCIA", "FINCREC"})
            Executa(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        Titulos(caso.titulos);
        Parametros(caso.baixa, caso.rateio);
        TPedidoNota nota;
        NotaDevolucao(nota, caso.devolvido);
        QString mensagem;
        TfinCRec::BaixaPorDevolucao(500, 215, mensagem, &nota, 140);
        EXPECT_EQ(Recebidos(), caso.recebidos);
        if (*caso.baixa == '0') {
            EXPECT_EQ(mensagem, QString::fromUtf8("Ocorreu devolução da Nota 500, por meio da Nota de Devolução 900 "
                                                  "\r\nSe faz necessário verificar a questão financeira dos títulos."));
            continue;
        }
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("Ocorreu devolução da Nota 500, por meio da Nota de "
                                                          "Devolução 900 \r\nSe faz necessário verificar a questão "
                                                          "financeira dos seguinte títulos: \r\n")));
        EXPECT_EQ(mensagem.count(QString::fromUtf8("NÃO pode ser Baixado pela devolução: ")), caso.naoBaixados);
        EXPECT_EQ(mensagem.count(QStringLiteral("\r\n")), 2 + caso.titulos.size());
    }
}

TEST_F(EstornoTest, TheReturnTextListsEachTitleFromTheLast)
{
    Titulos({{"200.00", 1}, {"200.00", 1}, {"200.00", 1}});
    Parametros("1", "0");
    TPedidoNota nota;
    NotaDevolucao(nota, "300.00");
    QString mensagem;
    TfinCRec::BaixaPorDevolucao(500, 215, mensagem, &nota, 140);
    EXPECT_EQ(mensagem,
              QString::fromUtf8(
                  "Ocorreu devolução da Nota 500, por meio da Nota de Devolução 900 \r\nSe faz necessário verificar a "
                  "questão financeira dos seguinte títulos: \r\n"
                  "Baixado por devolução: Empresa 1, Título: DOC-3, Valor: 200,00 Valor Recebido: 200,00, "
                  "Dt.Prev.Pag: 10/01/2026, Situação: ABERTO\r\n"
                  "Baixado por devolução: Empresa 1, Título: DOC-2, Valor: 200,00 Valor Recebido: 100,00, "
                  "Dt.Prev.Pag: 10/01/2026, Situação: ABERTO\r\n"
                  "NÃO pode ser Baixado pela devolução: Empresa 1, Título: DOC-1, Valor: 200,00 Valor Recebido: 0,00, "
                  "Dt.Prev.Pag: 10/01/2026, Situação: ABERTO\r\n"));
    const auto ocorrencias =
        Linhas(QStringLiteral("SELECT DESCRICAO FROM FINCRECOCORRENCIA WHERE FK_CREC = 2 ORDER BY PK_CRECOCORRENCIA"));
    ASSERT_EQ(ocorrencias.size(), 1);
    EXPECT_EQ(ocorrencias[0][0].toString(), QStringLiteral("ESTORNO REALIZADO PELA NF. 123"));
}

}  // namespace devolucao_test
