// Fixed revenues: the titles a template makes, the refusals that write
// nothing, two workstations on one template, and the template's deletion.
#include "crec_fixture.h"

#include "fincrecauto.h"
#include "titulosreceitadespesafixa.h"

#include "kxconnection.h"
#include "kxmessagesink.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace crectest;

// Template data that NovoModelo writes. The defaults give one instalment of 1,000.00 numbered from
// ALUGUEL, due on day 10 from 03/2027; the batch case changes lote to "1".
struct Modelo {
    qint64 chave = 42;
    QString numDocto = QStringLiteral("ALUGUEL");
    int dia = 10;
    int parcelas = 1;
    QString mesAno = QStringLiteral("03/2027");
    const char* valor = "1000.00";
    QString lote = QStringLiteral("0");
};

// Adds clients 101 and 102, so a batch run has three clients together with 100.
class FinCRecAutoTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'CLIENTE B', '1')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (102, 'CLIENTE C', '1')"});
    }

    // Writes template m as a FINCRECAUTO row of client 100: origin 1000, situation 1, periodicity
    // 'M', index R$, document type 100 and account 1. It also writes one apportionment row to 5
    // and cost centre 7 for the full value, so the template apportions 100 %.
    void NovoModelo(const Modelo& m)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCRECAUTO (PK_CRECAUTO, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_SITUACAO, "
                                   "TIPOMOVTO, LOTE, DESCRICAO, NUMDOCTO, DIAVENCTO, QTDEPARCELAS, MESANOINICIAL, "
                                   "PERIODICIDADE, FK_INDICE, FK_TIPODOC, FK_CONTACORRENTE, VALORPARCELA) VALUES "
                                   "(:K, 1, 100, 1000, 1, 'R', :LOTE, 'ALUGUEL SALA', :NUM, :DIA, :QTDE, :MESANO, 'M', "
                                   "'R$', 100, 1, CAST(:V AS NUMERIC(18,4)))"),
                    {{"K", m.chave},
                     {"LOTE", m.lote},
                     {"NUM", m.numDocto},
                     {"DIA", m.dia},
                     {"QTDE", m.parcelas},
                     {"MESANO", m.mesAno},
                     {"V", QString::fromLatin1(m.valor)}});
        // The apportionment key comes from the generator, so templates written again get new keys.
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCRECAUTOAPROPRATEIO (PK_CRECAUTOAPROPRATEIO, FK_CRECAUTO, FK_APROPFINAN, "
                                   "FK_CENTROCUSTO, VALORRATEIO) VALUES (GEN_ID(FINCRECAUTOAPROPRATEIO, 1), :K, 5, 7, "
                                   "CAST(:V AS NUMERIC(18,4)))"),
                    {{"K", m.chave}, {"V", QString::fromLatin1(m.valor)}});
    }

    // "number=due" of the template's titles, in the order they were made.
    QStringList Titulos(qint64 modelo = 42) const
    {
        // A title belongs to a template by origin 40 and an FK_ORIGEMDOCID equal to the template's
        // key; numbers are trimmed before they are joined.
        QStringList r;
        for (const auto& l : kxsql::Select(C(),
                                           "SELECT NUMDOCTO, DTVENCIMENTO FROM FINCREC WHERE FK_ORIGEMDOC = 40 "
                                           "AND FK_ORIGEMDOCID = :K ORDER BY PK_CREC",
                                           {{"K", modelo}}))
            r << l[0].toString().trimmed() + "=" + l[1].toDate().toString("dd/MM/yyyy");
        return r;
    }
};

// primeira is the first instalment number, and clientes turn on batch mode. diasCredito gives
// client 100 an instruction with that many credit days. quantos, primeiro and ultimo are the
// expected count and the first and last "number=due".
struct CasoGeracao {
    const char* nome;
    Modelo modelo;
    int primeira;
    QVector<qint64> clientes;  // batch run when not empty
    int diasCredito;
    int quantos;
    QString primeiro;
    QString ultimo;
};

TEST_F(FinCRecAutoTest, GenerationMakesTheTitlesOfEachCase)
{
    Modelo dia31;
    dia31.dia = 31;
    dia31.parcelas = 3;
    dia31.mesAno = "01/2028";
    Modelo treze;
    treze.parcelas = 12;
    treze.dia = 5;
    treze.mesAno = "01/2027";
    Modelo cento;
    cento.parcelas = 150;
    cento.dia = 4;
    cento.mesAno = "02/2027";
    Modelo lote;
    lote.parcelas = 2;
    lote.lote = "1";
    lote.mesAno = "05/2027";
    // From instalment 13 of 01/2027, instalment 13 falls 12 months on, 05/01/2028, and 24 on
    // 05/12/2028. 150 instalments from 02/2027 end 149 months later, 04/07/2039, numbered in three
    // digits. Day 31 comes back to 31/03 after February. Two credit days move 10/03 to 12/03.
    // Three clients times two instalments make six titles.
    const CasoGeracao casos[] = {
        {"one instalment", Modelo{}, 1, {}, 0, 1, "ALUGUEL/01=10/03/2027", "ALUGUEL/01=10/03/2027"},
        {"from instalment 13", treze, 13, {}, 0, 12, "ALUGUEL/13=05/01/2028", "ALUGUEL/24=05/12/2028"},
        {"three digits", cento, 1, {}, 0, 150, "ALUGUEL/001=04/02/2027", "ALUGUEL/150=04/07/2039"},
        {"day 31 through February", dia31, 1, {}, 0, 3, "ALUGUEL/01=31/01/2028", "ALUGUEL/03=31/03/2028"},
        {"credit days", Modelo{}, 1, {}, 2, 1, "ALUGUEL/01=12/03/2027", "ALUGUEL/01=12/03/2027"},
        {"three clients", lote, 1, {100, 101, 102}, 0, 6, "000042/01/100=10/05/2027", "000042/02/102=10/06/2027"},
    };
    for (const CasoGeracao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Every case starts from empty tables and with no instruction on any client, so rows from
        // earlier cases do not add to the counts.
        m_db.Execute({"DELETE FROM FINCRECAPROPRATEIO", "DELETE FROM FINCREC", "DELETE FROM FINCRECAUTOAPROPRATEIO",
                      "DELETE FROM FINCRECAUTO", "DELETE FROM FININSTRUCAOCOBRANCA",
                      "UPDATE ALLCLIFOR SET FK_INSTRUCAOCOBRANCA = NULL"});
        // Instruction 3 is created and given to client 100 only in the credit-days case.
        if (caso.diasCredito > 0)
            kxsql::Exec(C(),
                        "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, DIASCREDITO) "
                        "VALUES (3, 'BOLETO', :D)",
                        {{"D", caso.diasCredito}});
        if (caso.diasCredito > 0)
            m_db.Execute({"UPDATE ALLCLIFOR SET FK_INSTRUCAOCOBRANCA = 3 WHERE PK_CLIFOR = 100"});
        NovoModelo(caso.modelo);

        TfinCRecAuto::TOpcoesGeracao opcoes;
        opcoes.EmissaoIgualVencimento = true;
        opcoes.ParcelaInicial = caso.primeira;
        opcoes.Clientes = caso.clientes;
        // Batch mode is on exactly when clients are listed.
        opcoes.Lote = !caso.clientes.isEmpty();
        // GeraReceitas returns how many titles it wrote, checked here against the rows read back.
        EXPECT_EQ(TfinCRecAuto::GeraReceitas(42, opcoes), caso.quantos);

        const QStringList titulos = Titulos();
        ASSERT_EQ(titulos.size(), caso.quantos);
        EXPECT_EQ(titulos.first(), caso.primeiro);
        EXPECT_EQ(titulos.last(), caso.ultimo);
        // Every title carries the template's terms and one apportionment row of its value.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC WHERE FK_SITUACAO = 1 AND FK_TIPODOC = 100 AND FK_EMPRESAS = 1 "
                         "AND DESCRICAO = 'ALUGUEL SALA' AND VALORPARCELA = 1000 AND FK_CONTACORRENTE = 1 "
                         "AND DTEMISSAO = DTVENCIMENTO"),
                  QString::number(caso.quantos));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO R JOIN FINCREC T ON T.PK_CREC = R.FK_CREC "
                         "WHERE R.FK_APROPFINAN = 5 AND R.FK_CENTROCUSTO = 7 AND R.VALORRATEIO = 1000"),
                  QString::number(caso.quantos));
    }
}

// The count is padded to the instalment width: 2 instalments give "06" and 150 give "006". The
// third argument picks between the two success wordings, and zero gives the no-title message.
TEST_F(FinCRecAutoTest, BatchRunReportsItsCountInTheInstalmentWidth)
{
    EXPECT_EQ(TfinCRecAuto::MensagemGeracao(6, 2, true), QString::fromUtf8("06 Receita(s) Gerada(s) com Sucesso!"));
    EXPECT_EQ(TfinCRecAuto::MensagemGeracao(6, 150, false),
              QString::fromUtf8("006 Receita(s) Gerada(s) c/ Sucesso !"));
    EXPECT_EQ(TfinCRecAuto::MensagemGeracao(0, 2, false), QString::fromUtf8("Nenhuma Receita Foi Gerada !"));
}

TEST_F(FinCRecAutoTest, InstalmentNumbersAreNeverCut)
{
    struct {
        int parcelas;
        int largura;
    } casos[] = {{1, 2}, {2, 2}, {100, 2}, {101, 3}, {150, 3}, {1001, 4}};
    // 1, 2 and 100 instalments give width 2, 101 and 150 give 3, and 1001 gives 4. The width is a
    // minimum: instalment 100 at width 2 still comes out whole below.
    for (const auto& c : casos)
        EXPECT_EQ(TfinCRecAuto::LarguraParcela(c.parcelas), c.largura) << c.parcelas;
    // Outside batch mode the name is trimmed and joined as name/instalment. In batch mode the name
    // is not used: the key is padded to six digits, the instalment to the width, and the client is
    // appended.
    EXPECT_EQ(TfinCRecAuto::NumeroDocumento(false, " ALUGUEL ", 42, 100, 2, 0), "ALUGUEL/100");
    EXPECT_EQ(TfinCRecAuto::NumeroDocumento(true, "", 42, 3, 2, 1187), "000042/03/1187");
}

// prepara adjusts the template and options before NovoModelo writes them; inicio is compared with
// the whole thrown message.
struct CasoRecusa {
    const char* nome;
    std::function<void(Modelo&, TfinCRecAuto::TOpcoesGeracao&)> prepara;
    QString inicio;
};

TEST_F(FinCRecAutoTest, RefusedRunsWriteNothing)
{
    // Thirteen characters plus "/01" make 16, one past the 15 allowed.
    const CasoRecusa casos[] = {
        {"13 + 3 characters",
         [](Modelo& m, TfinCRecAuto::TOpcoesGeracao&) {
             m.numDocto = "ABCDEFGHIJKLM";
             m.parcelas = 2;
         },
         QString::fromUtf8("-Número de Documento Inválido. O Tamanho ultrapassa a 15 posições !\r\n"
                           "Docto. Atual: ABCDEFGHIJKLM/01\r\nProcesso Cancelado !")},
        {"first instalment 0", [](Modelo&, TfinCRecAuto::TOpcoesGeracao& o) { o.ParcelaInicial = 0; },
         QString::fromUtf8("-Número da parcela inválida !")},
        {"first instalment below 0", [](Modelo&, TfinCRecAuto::TOpcoesGeracao& o) { o.ParcelaInicial = -2; },
         QString::fromUtf8("-Número da parcela inválida !")},
        {"31 of February", [](Modelo& m, TfinCRecAuto::TOpcoesGeracao&) {
             m.dia = 31;
             m.mesAno = "02/2024";
         },
         QString::fromUtf8("-Mes/Ano Inicial Inválido !")},
        {"batch without clients", [](Modelo&, TfinCRecAuto::TOpcoesGeracao& o) { o.Lote = true; },
         QString::fromUtf8("-É necessário Filtrar os clientes selecionados!")},
    };
    for (const CasoRecusa& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Templates are cleared in each case so NovoModelo can write key 42 again.
        m_db.Execute({"DELETE FROM FINCRECAUTOAPROPRATEIO", "DELETE FROM FINCRECAUTO"});
        Modelo modelo;
        TfinCRecAuto::TOpcoesGeracao opcoes;
        opcoes.EmissaoIgualVencimento = true;
        caso.prepara(modelo, opcoes);
        NovoModelo(modelo);
        EXPECT_EQ(MensagemDe([&] { TfinCRecAuto::GeraReceitas(42, opcoes); }), caso.inicio);
        // Each refusal comes before anything is written: no title and no apportionment row.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC"), "0");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO"), "0");
    }
}

TEST_F(FinCRecAutoTest, RangeMeetingAnOpenOrSettledTitleIsRefusedButCancelledDoesNot)
{
    Modelo m;
    m.parcelas = 3;
    NovoModelo(m);
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.EmissaoIgualVencimento = true;
    // Situations 1 and 10 block the range. Situation 3 does not, and then all three instalments
    // are written beside the stray title.
    for (const int situacao : {1, 10, 3}) {
        SCOPED_TRACE(situacao);
        m_db.Execute({"DELETE FROM FINCRECAPROPRATEIO", "DELETE FROM FINCREC"});
        Titulo existente;
        // Numbers compare as text: one inside the range blocks though no instalment bears it.
        existente.numero = "ALUGUEL/02A";
        // Origin 40, with origin id 42 set next, makes the stray title belong to template 42.
        existente.chave = 900;
        existente.origem = 40;
        existente.situacao = situacao;
        NovoTitulo(existente);
        // The UPDATE has no WHERE because after the delete above this title is the only row.
        kxsql::Exec(C(), "UPDATE FINCREC SET FK_ORIGEMDOCID = 42");
        if (situacao == 3) {
            EXPECT_EQ(TfinCRecAuto::GeraReceitas(42, opcoes), 3);
        } else {
            EXPECT_EQ(MensagemDe([&] { TfinCRecAuto::GeraReceitas(42, opcoes); }),
                      QString::fromUtf8("-Documento(s) já existente entre \"ALUGUEL/01\" e \"ALUGUEL/03\" !"));
            EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC"), "1");
        }
    }
}

TEST_F(FinCRecAutoTest, ApportionmentThatDoesNotMakeTheValueStopsTheRun)
{
    NovoModelo(Modelo{});
    // 900 of a 1,000.00 value is 90 %, so the run stops before writing any title.
    m_db.Execute({"UPDATE FINCRECAUTOAPROPRATEIO SET VALORRATEIO = 900"});
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.EmissaoIgualVencimento = true;
    EXPECT_TRUE(MensagemDe([&] { TfinCRecAuto::GeraReceitas(42, opcoes); })
                    .startsWith(QString::fromUtf8("-\"Rateio de Apropriação\" não totaliza 100% do valor do título !")));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC"), "0");
}

TEST_F(FinCRecAutoTest, TwoWorkstationsGeneratingOneTemplateWriteItOnce)
{
    Modelo m;
    m.parcelas = 2;
    NovoModelo(m);
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.EmissaoIgualVencimento = true;

    // Two connections act as two workstations. GeraReceitas is called with each one as the default
    // in turn, and the earlier default is restored at the end.
    TKxConnection* primeira = m_db.NewConnection();
    TKxConnection* segunda = m_db.NewConnection();
    TKxConnection* anterior = TKxConnection::GetDefault();
    TKxConnection::SetDefault(primeira);
    // The first run stays uncommitted, so what it holds on the template is still held when the
    // second run starts.
    primeira->StartTransaction();
    EXPECT_EQ(TfinCRecAuto::GeraReceitas(42, opcoes), 2);

    TKxConnection::SetDefault(segunda);
    std::atomic<bool> terminou{false};
    QString erro = QStringLiteral("<sem exceção>");
    // The second run goes on its own thread so the test can see it wait; its message is kept in
    // erro, which is read only after join.
    std::thread outra([&] {
        try {
            TfinCRecAuto::GeraReceitas(42, opcoes);
        } catch (const EKxError& e) {
            erro = e.Message();
        }
        terminou = true;
    });
    // After 400 ms the second run must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second run did not wait for the template row";
    // Once the first run commits, the second sees the two titles and refuses the whole range,
    // leaving two distinct numbers in the table.
    primeira->Commit();
    outra.join();
    TKxConnection::SetDefault(anterior);

    EXPECT_EQ(erro, QString::fromUtf8("-Documento(s) já existente entre \"ALUGUEL/01\" e \"ALUGUEL/02\" !"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '/' || COUNT(DISTINCT NUMDOCTO) FROM FINCREC"), "2/2");
}

TEST_F(FinCRecAutoTest, DeletingTemplates)
{
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.EmissaoIgualVencimento = true;

    // Never generated: it goes, with its apportionment.
    NovoModelo(Modelo{});
    TfinCRecAuto::ExcluiModelo(42);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECAUTO") + Coluna("SELECT COUNT(*) FROM FINCRECAUTOAPROPRATEIO"), "00");

    // Open titles go with it.
    Modelo doisTitulos;
    doisTitulos.parcelas = 2;
    NovoModelo(doisTitulos);
    ASSERT_EQ(TfinCRecAuto::GeraReceitas(42, opcoes), 2);
    // PodeExcluir is asked before deleting; with only open titles it allows the deletion.
    auto entidade = TEntidadeCustom::Create<TfinCRecAuto>();
    EXPECT_TRUE(entidade->PodeExcluir(42));
    TfinCRecAuto::ExcluiModelo(42);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC") + Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO") +
                  Coluna("SELECT COUNT(*) FROM FINCRECAUTO"),
              "000");

    // A settled title keeps the template and every title.
    NovoModelo(doisTitulos);
    ASSERT_EQ(TfinCRecAuto::GeraReceitas(42, opcoes), 2);
    // One settled title, situation 10, is enough to refuse the deletion.
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 10 WHERE NUMDOCTO = 'ALUGUEL/02'"});
    EXPECT_FALSE(entidade->PodeExcluir(42));
    EXPECT_TRUE(MensagemDe([] { TfinCRecAuto::ExcluiModelo(42); })
                    .startsWith(QString::fromUtf8("-Processo não permitido! Existe(m) Título(s)")));
    // "221" is two titles, two apportionment rows and the template, all kept.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC") + Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO") +
                  Coluna("SELECT COUNT(*) FROM FINCRECAUTO"),
              "221");
}

} // namespace

namespace {

using namespace crectest;

class TitulosFixosTest : public CRecTest {
protected:
    // Three titles of template 42: two open and one settled; and one cancelled.
    void SetUp() override
    {
        CRecTest::SetUp();
        const struct {
            qint64 chave;
            const char* numero;
            int situacao;
        } titulos[] = {{901, "ALUGUEL/01", 1}, {902, "ALUGUEL/02", 1}, {903, "ALUGUEL/03", 10}, {904, "ALUGUEL/04", 3}};
        for (const auto& t : titulos) {
            Titulo titulo;
            titulo.chave = t.chave;
            titulo.numero = QString::fromLatin1(t.numero);
            titulo.situacao = t.situacao;
            titulo.origem = 40;
            NovoTitulo(titulo);
        }
        // All four titles are bound to template 42. Only 901 gets an apportionment row, so its
        // removal shows in the count.
        m_db.Execute({"UPDATE FINCREC SET FK_ORIGEMDOCID = 42",
                      "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                      "VALUES (1, 901, 5, 100)"});
    }

    // Returns the callback that Exclui calls for each marked title; it deletes one title through a
    // new TfinCRec entity.
    static std::function<void(qint64)> ExcluiCRec()
    {
        return [](qint64 chave) { TEntidadeCustom::Create<TfinCRec>()->ExcluiTitulo(chave); };
    }
};

TEST_F(TitulosFixosTest, ListShowsTheTemplatesTitlesButCancelledOnes)
{
    // Template 42 has four titles but the list shows three: the situation-3 title is left out. The
    // current row's SITUAÇÃO reads ABERTO.
    auto lista = TTitulosReceitaDespesaFixa::Lista("FinCRec", "PK_CRec", 42);
    EXPECT_EQ(lista->RecordCount(), 3);
    EXPECT_EQ(lista->FieldByName(QString::fromUtf8("SITUAÇÃO"))->AsString().trimmed(), "ABERTO");
    // A template with no titles gives an empty list, not an error.
    EXPECT_EQ(TTitulosReceitaDespesaFixa::Lista("FinCRec", "PK_CRec", 43)->RecordCount(), 0);
}

TEST_F(TitulosFixosTest, OnlyTheKnownTablesAndKeysAreListed)
{
    const struct {
        const char* tabela;
        const char* chave;
        bool aceito;
    } casos[] = {{"FinCRec", "PK_CRec", true},
                 {"FinCPag", "PK_CPag", true},
                 {"FinCRec", "PK_CPag", false},
                 {"ALLCLIFOR", "PK_CLIFOR", false},
                 {"FinCRec tit; DELETE FROM FINCREC --", "PK_CRec", false},
                 {"", "", false}};
    // Only FinCRec/PK_CRec and FinCPag/PK_CPag are accepted. A known table with the other key, a
    // different table, text carrying a statement and empty strings are all refused.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        EXPECT_EQ(TTitulosReceitaDespesaFixa::ParValido(c.tabela, c.chave), c.aceito);
        if (!c.aceito) {
            // A refused pair also makes Lista throw, with a message starting with "-".
            EXPECT_TRUE(MensagemDe([&] { TTitulosReceitaDespesaFixa::Lista(c.tabela, c.chave, 42); }).startsWith("-"));
        }
    }
    // Four titles remain, so the text carrying a DELETE removed nothing.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC"), "4");
}

TEST_F(TitulosFixosTest, DeletingASelectionHoldingASettledTitleRollsBackAll)
{
    // Each marked entry carries key, number and situation; 903 is settled (10).
    const QVector<TTitulosReceitaDespesaFixa::TMarcado> marcados = {
        {901, "ALUGUEL/01", 1}, {902, "ALUGUEL/02", 1}, {903, "ALUGUEL/03", 10}};
    // One settled title refuses the run, and the message names its number.
    EXPECT_EQ(MensagemDe([&] { TTitulosReceitaDespesaFixa::Exclui(marcados, ExcluiCRec()); }),
              QString::fromUtf8("-Título \"ALUGUEL/03\" em situação não autorizada para ser excluído !"));
    // The whole selection is rolled back: four titles and the one apportionment row remain, read
    // as "41".
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC") + Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO"), "41");
}

TEST_F(TitulosFixosTest, OpenTitlesGoInOneTransaction)
{
    // 903 is reopened so every marked title can be deleted.
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 1 WHERE PK_CREC = 903"});
    const QVector<TTitulosReceitaDespesaFixa::TMarcado> marcados = {
        {901, "ALUGUEL/01", 1}, {902, "ALUGUEL/02", 1}, {903, "ALUGUEL/03", 1}};
    TTitulosReceitaDespesaFixa::Exclui(marcados, ExcluiCRec());
    // Only the unmarked 904 remains, and 901's apportionment row went with its title.
    EXPECT_EQ(Coluna("SELECT LIST(NUMDOCTO) FROM FINCREC"), "ALUGUEL/04");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECAPROPRATEIO"), "0");
    // Situations 1 and 23 can be deleted; 2, 3, 9 and 10 cannot.
    for (const int situacao : {1, 23})
        EXPECT_TRUE(TTitulosReceitaDespesaFixa::SituacaoExcluivel(situacao));
    for (const int situacao : {2, 3, 9, 10})
        EXPECT_FALSE(TTitulosReceitaDespesaFixa::SituacaoExcluivel(situacao));
}

// The template's own checks, as the screens run them on a row being typed.
class ModeloRegrasTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        NovoModelo();
    }

    // Builds a new template entity in insert mode with every required field filled: client 100,
    // day 10, two instalments from 03/2027, 1,000.00, index R$, document type 100 and account 1.
    // It replaces the previous entity.
    void NovoModelo()
    {
        m_modelo = TEntidadeCustom::Create<TfinCRecAuto>();
        m_modelo->Insert();
        TKxDataSet* ds = m_modelo->DataSet();
        ds->FieldByName("FK_CLIFOR")->SetAsInteger(100);
        ds->FieldByName("DIAVENCTO")->SetAsInteger(10);
        ds->FieldByName("QTDEPARCELAS")->SetAsInteger(2);
        ds->FieldByName("MESANOINICIAL")->SetAsString("03/2027");
        ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec("1000.00"));
        ds->FieldByName("FK_INDICE")->SetAsString("R$");
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    }

    // The entity under test, replaced by each NovoModelo call.
    TEntidadeCustom::Ptr<TfinCRecAuto> m_modelo;
};

TEST_F(ModeloRegrasTest, EachRuleRecordsItsMessage)
{
    struct Caso {
        const char* campo;
        std::function<void(TKxDataSet*)> muda;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"DIAVENCTO", [](TKxDataSet* d) { d->FieldByName("DIAVENCTO")->SetAsInteger(0); }, "Informe o dia de vencimento !"},
        {"DIAVENCTO", [](TKxDataSet* d) { d->FieldByName("DIAVENCTO")->SetAsInteger(32); }, "Dia de Vencimento Inválido !"},
        {"QTDEPARCELAS", [](TKxDataSet* d) { d->FieldByName("QTDEPARCELAS")->SetAsInteger(0); },
         "Obrigatório informar o Campo \"Qtde. de Parcelas\" !"},
        {"MESANOINICIAL", [](TKxDataSet* d) { d->FieldByName("MESANOINICIAL")->SetAsString(""); },
         "Obrigatório informar o campo \"Mes/Ano Inicial\" !"},
        {"MESANOINICIAL", [](TKxDataSet* d) { d->FieldByName("MESANOINICIAL")->SetAsString("13/2027"); },
         "Mes/Ano Inicial Inválido !"},
        {"VALORPARCELA", [](TKxDataSet* d) { d->FieldByName("VALORPARCELA")->SetAsBCD(Dec("0")); },
         "Obrigatório informar o campo \"Valor da Parcela\" !"},
        {"TIPOJUROSAPARTIR",
         [](TKxDataSet* d) {
             d->FieldByName("TIPOJUROSAPARTIR")->SetAsString("X");
             d->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("2"));
         },
         "Opção informada está inválida !"},
        {"PERCJUROSAPARTIR",
         [](TKxDataSet* d) {
             d->FieldByName("TIPOJUROSAPARTIR")->SetAsString("M");
             // 100.6 exceeds the 100 % limit for kind M.
             d->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("100.6"));
         },
         "Percentual de juros não pode ultrapassar a 100% !"},
        {"VALORMULTAAPARTIR",
         [](TKxDataSet* d) {
             d->FieldByName("VALORMULTAAPARTIR")->SetAsBCD(Dec("20"));
             // A fine of 20 with zero days counts as having no days.
             d->FieldByName("QTDEDIASMULTAAPARTIR")->SetAsInteger(0);
         },
         "Obrigatório informar o \"Qtde. Dias Multa a partir\" !"},
        {"QTDEDIASMORAAPARTIR", [](TKxDataSet* d) { d->FieldByName("QTDEDIASMORAAPARTIR")->SetAsInteger(3); },
         "Obrigatório informar o \"Valor da Mora Diária\" !"},
    };
    // The base row has to pass first, so in each case the single change is what makes its rule
    // fail.
    EXPECT_TRUE(m_modelo->ValidateRecord()) << m_modelo->ErrorText().toStdString();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        NovoModelo();
        caso.muda(m_modelo->DataSet());
        // Errors left from validation are cleared so ErrorText starts with this rule's message.
        m_modelo->ClearErrors();
        // CheckField runs only the named field's rule and returns true when that rule records an
        // error.
        EXPECT_TRUE(m_modelo->CheckField(QString::fromLatin1(caso.campo)));
        EXPECT_TRUE(m_modelo->ErrorText().startsWith(QString::fromUtf8(caso.mensagem))) << m_modelo->ErrorText().toStdString();
    }
}

TEST_F(ModeloRegrasTest, NoInterestClearsItsKindAndDays)
{
    TKxDataSet* ds = m_modelo->DataSet();
    ds->FieldByName("TIPOJUROSAPARTIR")->SetAsString("M");
    ds->FieldByName("QTDEDIASJUROSAPARTIR")->SetAsInteger(5);
    // With no rate, checking the rate records no error and returns false; it also empties the kind
    // and sets the days to NULL.
    EXPECT_FALSE(m_modelo->CheckField("PERCJUROSAPARTIR"));
    EXPECT_EQ(ds->FieldByName("TIPOJUROSAPARTIR")->AsString(), "");
    EXPECT_TRUE(ds->FieldByName("QTDEDIASJUROSAPARTIR")->IsNull());
}

TEST_F(ModeloRegrasTest, InstalmentDatesAndStart)
{
    // Day 10 and "03/2027" give 10/03/2027.
    EXPECT_EQ(m_modelo->DataInicial("03/2027"), QDate(2027, 3, 10));
    EXPECT_FALSE(m_modelo->MesAnoValido(""));
    // With day 31, February 2024 has only 29 days, so that month is invalid.
    m_modelo->DataSet()->FieldByName("DIAVENCTO")->SetAsInteger(31);
    EXPECT_FALSE(m_modelo->MesAnoValido("02/2024"));
    const QDate inicio(2028, 1, 31);
    // DataParcela(n, periodicity, start) keeps the start's day where the month allows it. Monthly
    // instalment 2 is clamped to 29/02/2028 and instalment 3 is back on 31/03/2028. "S" steps 7
    // days (31/01 + 14 = 14/02), "Q" steps 15 days (31/01 + 30 = 01/03), and "T" steps three
    // months, clamped to 30/04.
    EXPECT_EQ(TfinCRecAuto::DataParcela(2, "M", inicio), QDate(2028, 2, 29));
    EXPECT_EQ(TfinCRecAuto::DataParcela(3, "M", inicio), QDate(2028, 3, 31));
    EXPECT_EQ(TfinCRecAuto::DataParcela(3, "S", inicio), QDate(2028, 2, 14));
    EXPECT_EQ(TfinCRecAuto::DataParcela(3, "Q", inicio), QDate(2028, 3, 1));
    EXPECT_EQ(TfinCRecAuto::DataParcela(2, "T", inicio), QDate(2028, 4, 30));
}

TEST_F(ModeloRegrasTest, CollectionInstructionFillsOnlyWhatIsUnset)
{
    // Instruction 3 for client 100: interest 2 % kind M from 1 day, late charge 1 % from 2 days,
    // fine 2 % from 3 days, protest after 5 days and charge type R.
    m_db.Execute({"INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, JUROSPERCCOB, JUROSTIPOCOB, "
                  "JUROSDIASCOB, MORADIARIAPERCCOB, MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB, DIASENVIOPROTESTO, "
                  "FK_TIPOCOBRANCA) VALUES (3, 'BOLETO', 2, 'M', 1, 1, 2, 2, 3, 5, 'R')",
                  "UPDATE ALLCLIFOR SET FK_INSTRUCAOCOBRANCA = 3 WHERE PK_CLIFOR = 100"});
    TKxDataSet* ds = m_modelo->DataSet();
    // Zero fine days, a late-charge value of 7 and empty late-charge days show which fields count
    // as unset.
    ds->FieldByName("QTDEDIASMULTAAPARTIR")->SetAsInteger(0);
    ds->FieldByName("VALORMORAAPARTIR")->SetAsBCD(Dec("7"));
    ds->FieldByName("QTDEDIASMORAAPARTIR")->Clear();
    // Zero fine days become 3 and the fine value becomes 2 % of 1,000.00 = 20. The late-charge
    // value 7 is kept, and its NULL days are not filled.
    m_modelo->AplicaInstrucaoCobranca();
    EXPECT_EQ(ds->FieldByName("PERCJUROSAPARTIR")->AsBCD(), Dec("2"));
    EXPECT_EQ(ds->FieldByName("TIPOJUROSAPARTIR")->AsString(), "M");
    EXPECT_EQ(ds->FieldByName("VALORMULTAAPARTIR")->AsBCD(), Dec("20"));
    EXPECT_EQ(ds->FieldByName("QTDEDIASMULTAAPARTIR")->AsInteger(), 3);
    EXPECT_EQ(ds->FieldByName("VALORMORAAPARTIR")->AsBCD(), Dec("7"));  // already set
    EXPECT_TRUE(ds->FieldByName("QTDEDIASMORAAPARTIR")->IsNull());      // empty stays empty
    EXPECT_EQ(ds->FieldByName("DIASPROTESTO")->AsInteger(), 5);
    EXPECT_EQ(ds->FieldByName("FK_TIPOCOBRANCA")->AsString().trimmed(), "R");
}

} // namespace

namespace {

using namespace crectest;

// Clients with their default address: 200 and 201 in category 7 with billing
// addresses, 202 in category 7 without one, 203 in category 5.
class SelecaoClientesTest : public CRecTest {
protected:
    // Each client's category is written to a different filter column. Each client gets one default
    // address, keyed like the client, with its billing flag and postal code.
    void SetUp() override
    {
        CRecTest::SetUp();
        const struct {
            qint64 chave;
            const char* nome;
            const char* coluna;
            int categoria;
            const char* cobranca;
            const char* cep;
        } clientes[] = {{200, "ALFA", "FK_FILTRO3", 7, "1", "01310100"},
                        {201, "D'ÁVILA", "FK_FILTRO10", 7, "1", "20040002"},
                        {202, "SEM COBRANCA", "FK_FILTRO1", 7, "0", "01310150"},
                        {203, "GAMA", "FK_FILTRO1", 5, "1", "01310200"}};
        for (const auto& c : clientes) {
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, %1) VALUES (:K, :N, '1', :CAT)")
                            .arg(QString::fromLatin1(c.coluna)),
                        {{"K", c.chave}, {"N", QString::fromUtf8(c.nome)}, {"CAT", c.categoria}});
            kxsql::Exec(C(),
                        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COBRANCA, CEP) "
                        "VALUES (:K, :K, '1', :COB, :CEP)",
                        {{"K", c.chave}, {"COB", QString::fromLatin1(c.cobranca)}, {"CEP", QString::fromLatin1(c.cep)}});
        }
    }

    // Renders clients as "key=name" joined by commas, in the order returned.
    static QString Lista(const QVector<TfinCRecAuto::TCliente>& clientes)
    {
        QStringList r;
        for (const auto& c : clientes)
            r << QString::number(c.chave) + "=" + c.nome;
        return r.join(",");
    }
};

TEST_F(SelecaoClientesTest, EachSelectionListsTheClientsOfItsDefaultBillingAddress)
{
    // Category 7 finds 200 and 201 although their categories sit in different columns, and 202 is
    // left out for having no billing address. The name with an apostrophe comes back intact.
    EXPECT_EQ(Lista(TfinCRecAuto::ClientesPorCategoria(7)), QString::fromUtf8("200=ALFA,201=D'ÁVILA"));
    // The hyphenated bounds still take 01310100 and 01310200. 201's code is outside the range, and
    // 202 has no billing address.
    EXPECT_EQ(Lista(TfinCRecAuto::ClientesPorCep("01310-000", "01399-999")), "200=ALFA,203=GAMA");
    // Codes 201 to 203 leave out 202 because it has no billing address.
    EXPECT_EQ(Lista(TfinCRecAuto::ClientesPorCodigo(201, 203)), QString::fromUtf8("201=D'ÁVILA,203=GAMA"));
}

TEST_F(SelecaoClientesTest, InvertedRangesAreRefused)
{
    // Inverted code and postal-code ranges are refused with their own messages.
    EXPECT_EQ(MensagemDe([] { TfinCRecAuto::ClientesPorCodigo(203, 200); }),
              QString::fromUtf8("-O Cliente Final não pode ser MENOR que o Cliente Inicial"));
    EXPECT_EQ(MensagemDe([] { TfinCRecAuto::ClientesPorCep("20000000", "01000000"); }),
              QString::fromUtf8("-O CEP Final não pode ser MENOR que o CEP Inicial"));
    // Typed text that is no postal code never reaches the statement.
    EXPECT_EQ(MensagemDe([] { TfinCRecAuto::ClientesPorCep("0' OR '1'='1", "99999999"); }),
              QString::fromUtf8("-Informe um CEP válido (até 8 dígitos) !"));
}

} // namespace
