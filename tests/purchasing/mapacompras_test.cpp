// The purchasing map: each kind by its key over one requisition's trail,
// the rows each kind leaves out (items without schedule, quotations without
// requests, orders traced only through a quotation, other companies), and
// the typed key as a whole number.
#include "mapacomprasdao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1: requisition 1 with item 11 (P1, schedule 111) and item 12 (P2,
// no schedule); request 5 item 51 from item 11, with schedule 511;
// quotation 7 item 71 from item 51; order 20 item 201 from item 71 (through
// the quotation only) received on note 30 item 301; order 21 item 211 from
// item 51 (through the request). Quotation 8 item 81 has no request behind.
class MapaComprasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (901, 'CONSUMO')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, DATA, SOLICITANTE, FK_RMSTATUS, FK_RMFINALIDADE) "
            "VALUES (1, 1, '2026-03-01', 'ANA', 2, 901)",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE) VALUES (11, 1, 'P1', 'UN', 10)",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE) VALUES (12, 1, 'P2', 'UN', 5)",
            "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, DATAPREVENTREGUE) "
            "VALUES (111, 11, 10, '2026-03-20')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, DATA, FK_SCSTATUS) VALUES (5, 1, '2026-03-02', 2)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) VALUES (51, 5, 'P1', 'UN', 10)",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, DATAPREVENTREGA) "
            "VALUES (511, 51, 10, '2026-03-20')",
            "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_RMITEM, FK_SCITEM) VALUES (1, 11, 51)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, NUMERO, FK_COTACAOSTATUS) VALUES (7, 1, '2026-03-03', '0007', 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO) VALUES (71, 7, 'P1')",
            "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (1, 51, 71)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, NUMERO, FK_COTACAOSTATUS) VALUES (8, 1, '2026-03-03', '0008', 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO) VALUES (81, 8, 'P2')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) VALUES (20, 1, 100, '20', '2026-03-04')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (20, 3)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (201, 20, 'P1', 'PARAFUSO')",
            "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) VALUES (1, 71, 201)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) VALUES (21, 1, 100, '21', '2026-03-04')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (21, 3)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (211, 21, 'P1', 'PARAFUSO')",
            "INSERT INTO SCITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_SCITEM, FK_ITEMPEDIDONOTA) VALUES (1, 51, 211)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) VALUES (30, 1, 100, '000123', '2026-03-10')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO) VALUES (301, 30, 'P1', 'PARAFUSO NF')",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 301, 201)",
        });
    }

    static std::unique_ptr<TKxDataSet> Abre(const char* tipo, int empresa, qint64 chave)
    {
        auto dados = TMapaComprasFacade::SqlMapa(QLatin1String(tipo), empresa, chave).CriaQuery();
        dados->Open();
        return dados;
    }

    TKxTestDatabase m_db;
};

TEST_F(MapaComprasTest, EachKindByItsKey)
{
    // Columns: requisition item, request, quotation, order and note reached.
    const struct {
        const char* Tipo;
        int Empresa;
        qint64 Chave;
        QStringList Linhas;
    } casos[] = {
        {"RM", 1, 1, {"11|5|7|21|"}},          // the request's order wins; item 12 has no schedule
        {"SC", 1, 5, {"11|5|7|21|"}},
        {"CO", 1, 7, {"11|5|7|21|"}},
        {"CO", 1, 8, {}},                      // no request behind the quotation
        {"PE", 1, 21, {"11|5||21|"}},
        {"PE", 1, 20, {}},                     // traced only through the quotation
        {"NF", 1, 30, {"11|5|7|20|30"}},
        {"RM", 2, 1, {}},                      // another company's session
        {"RM", 1, 99, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 company %3").arg(QLatin1String(caso.Tipo)).arg(caso.Chave).arg(caso.Empresa)
                         .toStdString());
        auto dados = Abre(caso.Tipo, caso.Empresa, caso.Chave);
        const auto texto = [&](const char* campo) {
            const TKxField* f = dados->FindField(QString::fromLatin1(campo));
            return f ? f->AsString().trimmed() : QStringLiteral("?");
        };
        QStringList linhas;
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << QStringList{texto("PK_RMITEM"), texto("PK_SC"),
                                  QLatin1String(caso.Tipo) == QLatin1String("CO") ? texto("NUMERO_COTACAO").right(1)
                                                                                  : texto("PK_COTACAO"),
                                  texto("PK_PEDIDO"), texto("PK_NOTA")}
                          .join(QLatin1Char('|'));
        EXPECT_EQ(linhas, caso.Linhas);
    }
}

TEST_F(MapaComprasTest, ColumnsOfEachKind)
{
    auto rm = Abre("RM", 1, 1);
    EXPECT_EQ(rm->FieldCount(), 45);
    EXPECT_EQ(rm->FieldByName(QStringLiteral("FINALIDADE_RM"))->AsString(), QStringLiteral("CONSUMO"));
    EXPECT_EQ(rm->FieldByName(QStringLiteral("DESCR_PRODUTO_PEDIDO"))->AsString(), QStringLiteral("PARAFUSO"));
    auto nota = Abre("NF", 1, 30);
    EXPECT_EQ(nota->FieldCount(), 44);
    EXPECT_EQ(nota->FindField(QStringLiteral("DATAAPROVACAO_RM")), nullptr);
    EXPECT_EQ(nota->FieldByName(QStringLiteral("DESCRICO_ITEMNOTA"))->AsString(), QStringLiteral("PARAFUSO NF"));
    auto cotacao = Abre("CO", 1, 7);
    EXPECT_EQ(cotacao->FieldCount(), TMapaComprasDAO::TitulosMapaCotacao().size());
    EXPECT_EQ(cotacao->Fields(26)->FieldName(), QStringLiteral("NUMERO_COTACAO"));
    EXPECT_EQ(TMapaComprasDAO::TitulosMapaCotacao().at(26), QStringLiteral("Cotação"));
}

TEST(MapaComprasChave, TypedKeyIsAWholeNumber)
{
    const struct {
        const char* Texto;
        bool Aceita;
        qint64 Valor;
    } casos[] = {{"12", true, 12},   {" 7 ", true, 7},          {"", false, 0},    {"1 OR 1=1", false, 0},
                 {"'1'", false, 0},  {"-1", false, 0},          {"1.5", false, 0}, {"99999999999999999999", false, 0}};
    for (const auto& c : casos) {
        qint64 valor = 0;
        EXPECT_EQ(TMapaComprasFacade::Chave(QLatin1String(c.Texto), &valor), c.Aceita) << c.Texto;
        EXPECT_EQ(valor, c.Valor) << c.Texto;
    }
}

} // namespace
