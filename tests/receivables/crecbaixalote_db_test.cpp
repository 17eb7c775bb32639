// Batch settlement of receivables: the checks in the screen's order, each
// title settled for its listed balance in a transaction of its own, and a
// title received elsewhere after the list was loaded stopping the run there.
#include "crec_fixture.h"
#include "crecbaixalotehandle.h"

namespace {

using namespace crectest;

TLoteBaixaCRec LoteValido(const char* valor = "400.00")
{
    TLoteBaixaCRec lote;
    lote.DtRecebimento = QDate(2026, 3, 10);
    lote.TipoDoc = 100;
    lote.NumDoctoRec = QStringLiteral("DEP-77");
    lote.DtEmissaoDocto = QDate(2026, 3, 10);
    lote.ContaCorrente = 1;
    lote.ValorLote = Dec(valor);
    return lote;
}

TEST(CRecBaixaLoteChecks, RefusesInTheScreensOrder)
{
    struct Caso {
        const char* nome;
        int selecionados;
        std::function<void(TLoteBaixaCRec&)> altera;
        TCampoLoteCRec campo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"one title", 1, [](TLoteBaixaCRec&) {}, TCampoLoteCRec::Grade,
         "É obrigatório selecionar, no mínimo, dois títulos para efetuar Baixa em Lote!"},
        {"no receipt date", 2, [](TLoteBaixaCRec& l) { l.DtRecebimento = QDate(); }, TCampoLoteCRec::DtRecebimento,
         "Obrigatório informar a \"Data de Recebimento\" !"},
        {"no form", 2, [](TLoteBaixaCRec& l) { l.TipoDoc = 0; l.NumDoctoRec.clear(); }, TCampoLoteCRec::TipoDoc,
         "Obrigatório informar a \"Forma de Recebimento\" "},
        {"no number", 2, [](TLoteBaixaCRec& l) { l.NumDoctoRec = QStringLiteral("  "); }, TCampoLoteCRec::NumDocto,
         "Obrigatório informar o \"Número Documento.\""},
        {"no document date", 2, [](TLoteBaixaCRec& l) { l.DtEmissaoDocto = QDate(); }, TCampoLoteCRec::DtEmissao,
         "Obrigatório informar a \"Data de Emissão\" do Documento!"},
        {"batch value one cent short", 2, [](TLoteBaixaCRec& l) { l.ValorLote = Dec("399.99"); },
         TCampoLoteCRec::ValorLote,
         "O \"Valor do Lote\" não está coincidindo com o valor dos \"Títulos Selecionados\"!"},
        {"no account", 2, [](TLoteBaixaCRec& l) { l.ContaCorrente = 0; }, TCampoLoteCRec::ContaCorrente,
         "Obrigatório informar a \"Conta Corrente\" "},
        {"form 20 asks neither number nor date", 2,
         [](TLoteBaixaCRec& l) {
             l.TipoDoc = 20;
             l.NumDoctoRec.clear();
             l.DtEmissaoDocto = QDate();
         },
         TCampoLoteCRec::Nenhum, ""},
        {"batch value beyond the mask's decimals", 2, [](TLoteBaixaCRec& l) { l.ValorLote = Dec("400.001"); },
         TCampoLoteCRec::Nenhum, ""},
    };
    const TKxDecimal marcado = Dec("100.00") + Dec("250.50") + Dec("49.50");
    for (const Caso& c : casos) {
        TLoteBaixaCRec lote = LoteValido();
        c.altera(lote);
        const TFalhaLoteCRec falha = TCRecBaixaLoteHandle::ValidaLote(c.selecionados, lote, marcado);
        EXPECT_EQ(falha.Mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(falha.Campo, c.campo) << c.nome;
    }
}

class CRecBaixaLoteTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        NovoTitulo({.chave = 1, .valor = "100.00", .numero = QStringLiteral("L-1")});
        NovoTitulo({.chave = 2, .valor = "250.50", .numero = QStringLiteral("L-2")});
        NovoTitulo({.chave = 3, .valor = "49.50", .numero = QStringLiteral("L-3")});
    }

    QVector<TTituloLoteCRec> Listados() const
    {
        return {{1, Dec("100.00")}, {2, Dec("250.50")}, {3, Dec("49.50")}};
    }

    QString Estado(qint64 titulo) const
    {
        return Coluna("SELECT CAST(COALESCE(VALORBRUTORECEBIDO, 0) AS NUMERIC(18,2)) || '/' || FK_SITUACAO || '/' || "
                      "(SELECT COUNT(*) FROM FINCRECDOCBAIXALINK L WHERE L.FK_CREC = C.PK_CREC) FROM FINCREC C "
                      "WHERE PK_CREC = :K",
                      {{"K", titulo}});
    }
};

TEST_F(CRecBaixaLoteTest, EachTitleIsSettledForItsListedBalanceWithTheBatchData)
{
    int baixados = -1;
    TCRecBaixaLoteHandle::Baixa(LoteValido(), Listados(), &baixados);
    EXPECT_EQ(baixados, 3);
    EXPECT_EQ(Estado(1), "100.00/10/1");
    EXPECT_EQ(Estado(2), "250.50/10/1");
    EXPECT_EQ(Estado(3), "49.50/10/1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '/' || MIN(NUMDOCTOREC) || '/' || MIN(FK_TIPODOC) || '/' || "
                     "MIN(FK_CONTACORRENTE) || '/' || MIN(DTRECEBIMENTO) FROM FINCRECDOCBAIXA"),
              "3/DEP-77/100/1/2026-03-10");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(CRecBaixaLoteTest, ATitleReceivedElsewhereAfterListingStopsTheBatchThere)
{
    const QVector<TTituloLoteCRec> listados = Listados();
    // Another workstation receives part of the second title after the list was loaded.
    TKxConnection* principal = C();
    TKxConnection outra;
    outra.SetDataBase(m_db.Path());
    outra.SetUserName(principal->UserName());
    outra.SetPassword(principal->Password());
    outra.Open();
    kxsql::Exec(&outra, "UPDATE FINCREC SET VALORBRUTORECEBIDO = 50, VALORRECEBIDO = 50, FK_SITUACAO = 9 "
                        "WHERE PK_CREC = 2");
    outra.Close();

    int baixados = -1;
    const QString erro = MensagemDe([&] { TCRecBaixaLoteHandle::Baixa(LoteValido(), listados, &baixados); });
    EXPECT_EQ(erro, "-O título L-2 foi alterado por outro usuário! Liste os títulos novamente.");
    EXPECT_EQ(baixados, 1);
    EXPECT_EQ(Estado(1), "100.00/10/1");
    EXPECT_EQ(Estado(2), "50.00/9/0");
    EXPECT_EQ(Estado(3), "0.00/1/0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA WHERE FK_CREC <> 1"), "0");
    EXPECT_FALSE(C()->InTransaction());
}

} // namespace
