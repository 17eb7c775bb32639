// The titles a document created, undone as a set: deleted, cancelled or
// reversed; a title copied for a new value; a sale's titles settled by the
// goods that came back.
#include "crecconsultas_fixture.h"

#include "fincrec.h"
#include "fincrecrateio.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "pedidonota.h"

#include <functional>
#include <memory>

namespace titulosorigem_test {

using crecconsultas_fixture::CRecTest;
using crecconsultas_fixture::D;
using crecconsultas_fixture::MensagemDe;
using crecconsultas_fixture::TTituloTeste;

class TitulosOrigemTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        Executa(QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, NUMERO, DIGITO, "
                               "DESCRICAO) VALUES (1, 1, 'CAIXA', '1', '0', 'CAIXA')"));
    }

    // Titles 1..n of note 500 (origin 215), each with an apportionment row,
    // a tax row and an occurrence; and title 9, of template 500 (origin 40),
    // and title 8, whose origin key is title 1's key, which no operation
    // on the note may touch.
    void TitulosDaNota(const QVector<int>& situacoes, const char* valor = "100.00")
    {
        for (int i = 0; i < situacoes.size(); ++i) {
            const qint64 chave = i + 1;
            const bool parcial = situacoes[i] == 9;
            Titulo({.chave = chave, .valor = valor, .situacao = situacoes[i], .recebido = parcial ? "40.00" : "0"});
            Dependentes(chave);
        }
        Titulo({.chave = 9, .origem = 40});
        Titulo({.chave = 8, .origem = 215, .origemId = 1});
        Dependentes(9);
    }

    void Dependentes(qint64 titulo)
    {
        Executa(QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (:T, 1, 100)"),
                {{"T", titulo}});
        Executa(QStringLiteral("INSERT INTO FINCRECIMPOSTO (FK_CREC, FK_IMPOSTO, VALOR) VALUES (:T, 1, 5)"),
                {{"T", titulo}});
        Executa(QStringLiteral("INSERT INTO FINCRECOCORRENCIA (FK_CREC, FK_SITUACAO, DESCRICAO) VALUES (:T, 1, 'X')"),
                {{"T", titulo}});
    }

    // "key:situation" of every title, in key order.
    QStringList Situacoes() const
    {
        QStringList lista;
        for (const auto& linha : Linhas(QStringLiteral("SELECT PK_CREC, FK_SITUACAO FROM FINCREC ORDER BY PK_CREC")))
            lista << QStringLiteral("%1:%2").arg(linha[0].toString(), linha[1].toString());
        return lista;
    }

    int Conta(const char* tabela, const char* condicao = "1 = 1") const
    {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                          .arg(QLatin1String(tabela), QLatin1String(condicao)))[0][0]
            .toInt();
    }

    QStringList Ocorrencias(qint64 titulo) const
    {
        QStringList lista;
        for (const auto& linha : Linhas(QStringLiteral("SELECT DESCRICAO FROM FINCRECOCORRENCIA WHERE FK_CREC = :T "
                                                       "AND DESCRICAO <> 'X' ORDER BY PK_CRECOCORRENCIA"),
                                        {{"T", titulo}}))
            lista << linha[0].toString();
        return lista;
    }

    TEntidadeCustom::Ptr<TfinCRec> m_crec = TEntidadeCustom::Create<TfinCRec>();
};

struct TCasoOrigem {
    const char* nome;
    QVector<int> situacoes;
    const char* numBancario2;  // bank number of title 2
    std::function<int(TfinCRec&)> operacao;
    int contagem;              // -1: refused
    const char* mensagem;      // the refusal
    QStringList depois;        // "key:situation" of every title afterwards
};

TEST_F(TitulosOrigemTest, OriginOperationsDeleteAndCancelOnlyWhatTheyMay)
{
    const auto pendentes = [](TfinCRec& t) { return t.ExcluiTitulosPendentesOrigem(500, 215); };
    const auto todos = [](TfinCRec& t) { return t.ExcluiTitulosOrigem(500, 215); };
    const auto cancela = [](TfinCRec& t) { return t.CancelaTitulosOrigem(500, 215, 0); };
    const QStringList intactos{"8:1", "9:1"};
    const std::vector<TCasoOrigem> casos = {
        {"pendentes, todos abertos", {1, 1, 1}, "", pendentes, 3, "", intactos},
        {"pendentes, um parcial", {1, 9, 1}, "", pendentes, -1, "Processo não permitido!",
         {"1:1", "2:9", "3:1", "8:1", "9:1"}},
        {"pendentes, um cancelado", {1, 3, 1}, "", pendentes, 2, "", {"2:3", "8:1", "9:1"}},
        {"pendentes, só cancelados", {3, 3}, "", pendentes, -1, "Não existem informações a serem canceladas!",
         {"1:3", "2:3", "8:1", "9:1"}},
        {"todos, abertos", {1, 1}, "", todos, 2, "", intactos},
        {"todos, nosso número", {1, 1, 1}, "00012345", todos, -1,
         "-Exclusão não permitida! \r\nTítulo [DOC-2] Já tem Nosso Número informado.",
         {"1:1", "2:1", "3:1", "8:1", "9:1"}},
        {"todos, um parcial", {1, 1, 9}, "", todos, -1,
         "-Exclusão não permitida! \r\nTítulo [DOC-3] encontra-se na Situação de: \"BAIXA PARCIAL\"",
         {"1:1", "2:1", "3:9", "8:1", "9:1"}},
        {"todos, nenhum título", {}, "", todos, 0, "", intactos},
        {"cancela, abertos", {1, 1}, "", cancela, 2, "", {"1:3", "2:3", "8:1", "9:1"}},
        {"cancela, um parcial", {1, 9}, "", cancela, -1,
         "-Processo não permitido! Existe(m) título(s) que não estão pendentes/em aberto!", {"1:1", "2:9", "8:1", "9:1"}},
        {"cancela, um já cancelado", {3, 1}, "", cancela, -1,
         "-Processo não permitido! Existe(m) título(s) que não estão pendentes/em aberto!", {"1:3", "2:1", "8:1", "9:1"}},
    };
    for (const TCasoOrigem& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Executa(QStringLiteral("DELETE FROM FINCRECAPROPRATEIO"));
        Executa(QStringLiteral("DELETE FROM FINCRECIMPOSTO"));
        Executa(QStringLiteral("DELETE FROM FINCRECOCORRENCIA"));
        Executa(QStringLiteral("DELETE FROM FINCREC"));
        TitulosDaNota(caso.situacoes);
        if (*caso.numBancario2)
            Executa(QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :N WHERE PK_CREC = 2"),
                    {{"N", QString::fromLatin1(caso.numBancario2)}});
        int contagem = -1;
        const QString mensagem = MensagemDe([&] { contagem = caso.operacao(*m_crec); });
        if (caso.contagem < 0) {
            EXPECT_EQ(mensagem, QString::fromUtf8(caso.mensagem));
        } else {
            EXPECT_EQ(mensagem, QStringLiteral("<sem exceção>"));
            EXPECT_EQ(contagem, caso.contagem);
        }
        EXPECT_EQ(Situacoes(), caso.depois);
        // A deleted title leaves nothing hanging on it.
        for (const char* tabela : {"FINCRECAPROPRATEIO", "FINCRECIMPOSTO", "FINCRECOCORRENCIA"})
            EXPECT_EQ(Conta(tabela, "FK_CREC NOT IN (SELECT PK_CREC FROM FINCREC)"), 0) << tabela;
    }
}

TEST_F(TitulosOrigemTest, RefusalsKeepTheirKind)
{
    TitulosDaNota({9});
    EXPECT_THROW(m_crec->ExcluiTitulosPendentesOrigem(500, 215), EfinCRecNaoPermitido);
    EXPECT_THROW(m_crec->ExcluiTitulosPendentesOrigem(777, 215), EfinCRecNaoEncontrado);
}

TEST_F(TitulosOrigemTest, CancellingForAReturnJoinsTheReasonToTheOccurrence)
{
    TitulosDaNota({1, 1});
    EXPECT_EQ(m_crec->CancelaTitulosOrigem(500, 215, 1), 2);
    for (qint64 titulo : {1, 2})
        EXPECT_EQ(Ocorrencias(titulo), QStringList{QString::fromUtf8("TÍTULO CANCELADO. MOTIVO: DEVOLUÇÃO")});
    EXPECT_TRUE(Ocorrencias(8).isEmpty());
    const auto data = Linhas(QStringLiteral("SELECT DTOCORRENCIA FROM FINCREC WHERE PK_CREC = 1"));
    EXPECT_EQ(data[0][0].toDate(), Db()->DATE());
}

TEST_F(TitulosOrigemTest, ARenegotiatedTitleDoesNotStopTheCancelling)
{
    TitulosDaNota({1, 26, 1});
    Recebimento(60, 2, "100.00", QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 26);
    Executa(QStringLiteral("UPDATE FINCRECDOCBAIXA SET FK_TIPODOC = 160 WHERE PK_CRECDOCBAIXA = 60"));
    EXPECT_EQ(m_crec->CancelaTitulosOrigem(500, 215, 0), 2);
    EXPECT_EQ(Situacoes(), (QStringList{"1:3", "2:26", "3:3", "8:1", "9:1"}));
    EXPECT_EQ(Ocorrencias(1), QStringList{QString::fromUtf8("TÍTULO CANCELADO.")});
}

TEST_F(TitulosOrigemTest, DeletingOneTitleTouchesOnlyThatOpenTitle)
{
    TitulosDaNota({1, 9});
    EXPECT_EQ(m_crec->ExcluiTitulo(2), 0);
    EXPECT_EQ(Conta("FINCRECAPROPRATEIO", "FK_CREC = 2"), 1);
    // Title 8's origin key equals title 1's key: it belongs to another
    // document and stays.
    EXPECT_EQ(m_crec->ExcluiTitulo(1), 1);
    EXPECT_EQ(Situacoes(), (QStringList{"2:9", "8:1", "9:1"}));
    for (const char* tabela : {"FINCRECAPROPRATEIO", "FINCRECIMPOSTO", "FINCRECOCORRENCIA"})
        EXPECT_EQ(Conta(tabela, "FK_CREC = 1"), 0) << tabela;
}

TEST_F(TitulosOrigemTest, ABankNumberIsWrittenWithOrWithoutItsAccount)
{
    TitulosDaNota({1});
    m_crec->AtribuiNumeroBancario(1, QStringLiteral("000'123"));
    m_crec->AtribuiNumeroBancarioConta(8, QStringLiteral("456"), 77);
    const auto linhas = Linhas(QStringLiteral("SELECT NUMBANCARIO, FK_CONTACORRENTE FROM FINCREC "
                                              "WHERE PK_CREC IN (1, 8) ORDER BY PK_CREC"));
    EXPECT_EQ(linhas[0][0].toString(), QStringLiteral("000'123"));
    EXPECT_EQ(linhas[0][1].toInt(), 1);
    EXPECT_EQ(linhas[1][0].toString(), QStringLiteral("456"));
    EXPECT_EQ(linhas[1][1].toInt(), 77);
}

// --- copy

TEST_F(TitulosOrigemTest, ACopyTakesApportionmentAndTaxesInProportion)
{
    struct TCaso {
        const char* valor;
        QStringList rateios;
        const char* imposto;
        const char* novoValor;
        QStringList esperados;
        const char* impostoEsperado;
    };
    const std::vector<TCaso> casos = {
        {"300.00", {"200.00", "100.00"}, "30.00", "150.00", {"150.00", "100.00", "50.00"}, "15.00"},
        // Thirds: the rounding is carried, so the rows still make the value.
        {"300.00", {"100.00", "100.00", "100.00"}, "10.00", "100.00", {"100.00", "33.33", "33.33", "33.34"}, "3.33"},
    };
    qint64 chave = 100;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.novoValor);
        ++chave;
        Titulo({.chave = chave, .valor = caso.valor, .situacao = 9, .recebido = "50.00", .numBancario = "999"});
        for (const QString& rateio : caso.rateios)
            Executa(QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, "
                                   "VALORRATEIO) VALUES (:T, 7, 3, :V)"),
                    {{"T", chave}, {"V", QVariant::fromValue(D(rateio.toLatin1().constData()))}});
        Executa(QStringLiteral("INSERT INTO FINCRECIMPOSTO (FK_CREC, FK_IMPOSTO, VALOR) VALUES (:T, 4, :V)"),
                {{"T", chave}, {"V", QVariant::fromValue(D(caso.imposto))}});

        TEntidadeCustom::Ptr<TfinCRec> origem = TEntidadeCustom::Create<TfinCRec>();
        ASSERT_TRUE(origem->Load(chave));
        TEntidadeCustom::Ptr<TfinCRec> copia = TfinCRec::CopiaTitulo(origem.get(), D(caso.novoValor));
        TKxDataSet* ds = copia->DataSet();
        const qint64 nova = ds->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
        EXPECT_GT(nova, 0);
        EXPECT_NE(nova, chave);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 10);
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("VALORRECEBIDO"))->AsBCD().IsZero());
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("VALORBRUTORECEBIDO"))->AsBCD().IsZero());
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("NUMBANCARIO"))->AsString().isEmpty());
        // Nothing is written until the caller saves it.
        EXPECT_TRUE(Linhas(QStringLiteral("SELECT 1 FROM FINCREC WHERE PK_CREC = :K"), {{"K", nova}}).isEmpty());

        ds->Edit();
        ds->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(D(caso.novoValor));
        ds->Post();
        copia->Commit();
        QStringList gravados{Linhas(QStringLiteral("SELECT VALORPARCELA FROM FINCREC WHERE PK_CREC = :K"),
                                    {{"K", nova}})[0][0]
                                 .value<TKxDecimal>()
                                 .Rescaled(2)
                                 .ToString()};
        for (const auto& linha : Linhas(QStringLiteral("SELECT VALORRATEIO, FK_APROPFINAN, FK_CENTROCUSTO "
                                                       "FROM FINCRECAPROPRATEIO WHERE FK_CREC = :K "
                                                       "ORDER BY PK_CRECAPROPRATEIO"),
                                        {{"K", nova}})) {
            gravados << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
            EXPECT_EQ(linha[1].toInt(), 7);
            EXPECT_EQ(linha[2].toInt(), 3);
        }
        EXPECT_EQ(gravados, caso.esperados);
        const auto imposto =
            Linhas(QStringLiteral("SELECT VALOR, FK_IMPOSTO FROM FINCRECIMPOSTO WHERE FK_CREC = :K"), {{"K", nova}});
        ASSERT_EQ(imposto.size(), 1);
        EXPECT_EQ(imposto[0][0].value<TKxDecimal>(), D(caso.impostoEsperado));
        EXPECT_EQ(imposto[0][1].toInt(), 4);
        // The source keeps its rows.
        EXPECT_EQ(Conta("FINCRECAPROPRATEIO", QStringLiteral("FK_CREC = %1").arg(chave).toLatin1().constData()),
                  caso.rateios.size());
    }
}

}  // namespace titulosorigem_test
