// The freight bill's value spread over the goods it carried: one share per
// item, shares adding up to the freight to the cent, each posted as a
// freight cost of its unit share.
#include "notaentrada_fixture.h"

namespace {

using TParte = TNotaEntradaHandle::TParteFrete;

QString Partes(const QVector<TParte>& partes)
{
    QStringList texto;
    for (const TParte& parte : partes)
        texto << parte.Parte.Rescaled(2).ToString() + QLatin1Char('/') + parte.ParteUnitaria.Rescaled(4).ToString();
    return texto.join(QLatin1Char(' '));
}

TEST(RateioFrete, SharesAddUpToTheFreightToTheCent)
{
    struct TCaso {
        const char* nome;
        const char* valor;
        QVector<QPair<const char*, const char*>> itens;  // measure, quantity
        const char* esperado;                             // share/unit share per item
    };
    const TCaso casos[] = {
        {"thirds: the cent left over on the largest", "100", {{"1", "1"}, {"1", "1"}, {"1", "1"}},
         "33.34/33.3400 33.33/33.3300 33.33/33.3300"},
        {"by quantity, unit share over the quantity", "10", {{"3", "3"}, {"7", "7"}}, "3.00/1.0000 7.00/1.0000"},
        {"by weight, unit share still over the quantity", "90", {{"20", "4"}, {"10", "1"}}, "60.00/15.0000 30.00/30.0000"},
        {"cents rounded up too far come back off the largest", "0.05",
         {{"1", "1"}, {"1", "1"}, {"1", "1"}, {"1", "1"}, {"1", "1"}, {"1", "1"}},
         "0.00/0.0000 0.01/0.0100 0.01/0.0100 0.01/0.0100 0.01/0.0100 0.01/0.0100"},
        {"an item without measure takes nothing", "50", {{"0", "2"}, {"5", "2"}}, "0.00/0.0000 50.00/25.0000"},
        {"no measure at all: nothing spread", "50", {{"0", "2"}}, "0.00/0.0000"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QVector<TParte> partes;
        for (const auto& item : caso.itens) {
            TParte parte;
            parte.Medida = Dec(item.first);
            parte.Quantidade = Dec(item.second);
            partes << parte;
        }
        TNotaEntradaHandle::RateiaFrete(Dec(caso.valor), partes);
        EXPECT_EQ(Partes(partes), QString::fromLatin1(caso.esperado));
        TKxDecimal soma;
        for (const TParte& parte : partes)
            soma += parte.Parte;
        const bool algumaMedida = std::any_of(partes.begin(), partes.end(),
                                              [](const TParte& p) { return p.Medida.Sign() > 0; });
        EXPECT_EQ(soma, algumaMedida ? Dec(caso.valor) : TKxDecimal());
    }
}

// A freight bill of 100,00 over two notes: 3 P1 and 1 P2 in one, 3 P1 in the
// other. One freight cost per item, over one base for all the notes.
TEST_F(NotaEntradaTest, FreightBillPostsOneCostPerItemOfAllItsNotes)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, CONHECIMENTOTRANSPORTE) "
                  "VALUES (33, 'FRETE', '1', '1')",
                  "UPDATE FATPREFERENCIA SET TIPORATEIOCONHECIMENTOTRANSP = '1'"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    Compra(901, "30");
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 3 WHERE PK_ITEMPEDIDONOTA = 9011"});
    InsereItem(9012, 901, false, "P2", "1", "10", {{QStringLiteral("FK_OPERFISICA"), 13}});
    Compra(902, "30");
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 3 WHERE PK_ITEMPEDIDONOTA = 9021"});
    Compra(900, "100", {}, {{QStringLiteral("FK_OPERNOTA"), 33}});
    Insere(QStringLiteral("PEDIDONOTANATUREZAEXTRA"), {{QStringLiteral("PK_PEDIDONOTANATUREZAEXTRA"), 900},
                                                       {QStringLiteral("FK_PEDIDONOTA"), 900},
                                                       {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                                                       {QStringLiteral("FK_CFOP"), QStringLiteral("C1")},
                                                       {QStringLiteral("VLRCONTABIL"), D("100")}});

    // Without a note linked the receipt stops.
    auto conhecimento = Carrega(900);
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(conhecimento.get()); }),
              QString::fromUtf8("-Não é possivel continuar.\r\nNão foram informadas Notas referentes ao "
                                "Conhecimento de Transporte."));

    {
        TKxTransacao transacao;
        TNotaEntradaHandle::ApropriaFreteConhecimento(conhecimento.get(), {901, 902});
        transacao.Commit();
    }
    QStringList custos;
    for (const kxsql::TRow& linha :
         kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FK_PRODUTO, QTDE, PRECOUNIT, PRECOTOTAL FROM "
                                                         "FATPRECOMEDIO WHERE TIPO = 'CT' ORDER BY PK_PRECOMEDIO")))
        custos << linha[0].toString().trimmed() + QLatin1Char(':') + linha[1].value<TKxDecimal>().Rescaled(0).ToString() +
                      QLatin1Char('x') + linha[2].value<TKxDecimal>().Rescaled(4).ToString();
    EXPECT_EQ(custos.join(QLatin1Char(' ')), QStringLiteral("P1:3x14.2833 P2:1x14.2900 P1:3x14.2867"));
    EXPECT_EQ(Decimal(QStringLiteral("SELECT SUM(PRECOTOTAL) FROM FATPRECOMEDIO WHERE TIPO = 'CT'")).Rescaled(2),
              Dec("100.00"));
}

} // namespace
