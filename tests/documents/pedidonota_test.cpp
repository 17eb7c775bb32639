// The order/note header: its columns, a document with all its children saved,
// read back and saved again, a failed save that leaves the object ready to
// save again, and the header's refusals and client defaults.
#include "documentos_fixture.h"

#include "itemcentrocusto.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidonotavendedor.h"
#include "pedidonotavendedorparc.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "unitarioestado.h"
#include "vendedor.h"

#include <memory>

namespace {

// One column check: a factory for a fresh object of the class, the position constant, and the
// column name expected at that position.
struct TPosicao {
    std::function<TBusiness*()> Cria;
    int Posicao;
    const char* Coluna;
};

} // namespace

// Positions as the callers use them, against the documented column order.
TEST_F(DocumentosTest, PositionConstantsNameTheirColumns)
{
    // Factories are used instead of shared objects, so each check gets a new instance that a
    // unique_ptr owns and frees.
    auto pedido = [] { return new TPedidoNota; };
    auto item = [] { return new TItemPedidoNota; };
    auto imposto = [] { return new TPedidoNotaImposto; };
    const TPosicao casos[] = {
        {pedido, TPedidoNota::pk_pedidoNota, "pk_pedidoNota"},
        {pedido, TPedidoNota::fk_transpRedesp, "fk_transpRedesp"},
        {pedido, TPedidoNota::fk_PedidoNotaImposto, "fk_PedidoNotaImposto"},
        {pedido, TPedidoNota::percDesconto, "percDesconto"},
        {pedido, TPedidoNota::fk_endComercial, "fk_endComercial"},
        {pedido, TPedidoNota::DesdobramentoIPI, "DesdobramentoIPI"},
        {pedido, TPedidoNota::tipoDocumento, "tipoDocumento"},
        {pedido, TPedidoNota::DesdobramentoSubsTrib, "DesdobramentoSubsTrib"},
        {pedido, TPedidoNota::IndPresenca, "IndPresenca"},
        {pedido, TPedidoNota::ConsumidorFinal, "ConsumidorFinal"},
        {pedido, TPedidoNota::DtEvento, "DtEvento"},
        {imposto, TPedidoNotaImposto::baseSubst, "baseSubst"},
        {imposto, TPedidoNotaImposto::vlrRepasseICMS, "vlrRepasseICMS"},
        {imposto, TPedidoNotaImposto::vlrII, "vlrII"},
        {imposto, TPedidoNotaImposto::VlrIcmsDeson, "VlrIcmsDeson"},
        {imposto, TPedidoNotaImposto::VlrIcmsDest, "VlrIcmsDest"},
        {imposto, TPedidoNotaImposto::IndProdEscala, "IndProdEscala"},
        {imposto, TPedidoNotaImposto::VlrIcmsSubstituto, "VlrIcmsSubstituto"},
        {imposto, TPedidoNotaImposto::PercPartilha, "PercPartilha"},
        {item, TItemPedidoNota::Fk_OperFisica, "Fk_OperFisica"},
        {item, TItemPedidoNota::quantidade, "quantidade"},
        {item, TItemPedidoNota::vlrUnitario, "vlrUnitario"},
        {item, TItemPedidoNota::aliqIR, "aliqIR"},
        {item, TItemPedidoNota::aliqRedICMS, "aliqRedICMS"},
        {item, TItemPedidoNota::statusCalc, "statusCalc"},
        {item, TItemPedidoNota::Fk_CstPis, "Fk_CstPis"},
        {item, TItemPedidoNota::VlrFrete, "VlrFrete"},
        {item, TItemPedidoNota::AliqIpbtaxFed, "AliqIpbtaxFed"},
        {item, TItemPedidoNota::Altura, "Altura"},
        {item, TItemPedidoNota::AliqPartilhaIcms, "AliqPartilhaIcms"},
        {item, TItemPedidoNota::pST, "pST"},
        {[] { return new TPedidoNotaCondPagto; }, TPedidoNotaCondPagto::valor, "valor"},
        {[] { return new TPedidoNotaMensagem; }, TPedidoNotaMensagem::fk_menspadrao, "fk_menspadrao"},
        {[] { return new TPedidoNotaMensagem; }, TPedidoNotaMensagem::ordem, "ordem"},
        {[] { return new TPedidoNotaComissao; }, TPedidoNotaComissao::fk_vendedor, "fk_vendedor"},
        {[] { return new TPedidoNotaComissao; }, TPedidoNotaComissao::refactory, "refactory"},
        {[] { return new TItemCentroCusto; }, TItemCentroCusto::fk_itemPedidoNota, "fk_itemPedidoNota"},
        {[] { return new TItemCentroCusto; }, TItemCentroCusto::quantidade, "quantidade"},
        {[] { return new TUnitarioEstado; }, TUnitarioEstado::fk_uf, "fk_uf"},
        {[] { return new TUnitarioEstado; }, TUnitarioEstado::vlrunitario, "vlrunitario"},
        {[] { return new TPedidoNotaVendedor; }, TPedidoNotaVendedor::escopoComissao, "escopoComissao"},
        {[] { return new TPedidoNotaVendedor; }, TPedidoNotaVendedor::observacao, "observacao"},
        {[] { return new TItemPedidoNotaVendedor; }, TItemPedidoNotaVendedor::valoritem, "valoritem"},
        {[] { return new TPedidoNotaVendedorParc; }, TPedidoNotaVendedorParc::parcela, "parcela"},
        {[] { return new TItemPedidoNotaVendedorParc; }, TItemPedidoNotaVendedorParc::parcela, "parcela"},
    };
    for (const TPosicao& caso : casos) {
        std::unique_ptr<TBusiness> objeto(caso.Cria());
        // getFieldName maps the constant to the object's column name. The expected name is
        // streamed on failure to identify the case.
        EXPECT_EQ(objeto->getFieldName(caso.Posicao), QString::fromLatin1(caso.Coluna)) << caso.Coluna;
    }
    // Column counts per class. A column added or removed changes these counts even where the
    // sampled names still match.
    const struct {
        std::function<TBusiness*()> Cria;
        int Colunas;
    } contagens[] = {
        {pedido, 45},
        {imposto, 51},
        {item, 74},
        {[] { return new TPedidoNotaCondPagto; }, 5},
        {[] { return new TPedidoNotaMensagem; }, 7},
        {[] { return new TPedidoNotaComissao; }, 9},
        {[] { return new TItemCentroCusto; }, 4},
        {[] { return new TUnitarioEstado; }, 4},
        {[] { return new TPedidoNotaVendedor; }, 8},
        {[] { return new TItemPedidoNotaVendedor; }, 9},
    };
    for (const auto& contagem : contagens) {
        std::unique_ptr<TBusiness> objeto(contagem.Cria());
        EXPECT_EQ(objeto->ColumnCount(), contagem.Colunas) << objeto->ClassName().toStdString();
    }
}

namespace {

// Instalments, messages, a commission with an item row, and on each of two
// items a cost-centre split and a price per state.
void CompletaDocumento(TPedidoNota& pedido, DocumentosTest* teste, const QString& ultimaMensagem)
{
    // The test pointer is not used.
    Q_UNUSED(teste);
    // Cost centres, seller shares and state prices hang off the current item, so the cursor goes
    // to the first item before they are appended.
    TItemPedidoNota* items = pedido.GetItems();
    items->First();
    TItemCentroCusto* centros = items->GetCentroCustos();
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);
    // The first item has quantity 4. Centre 10 gets 1,5 and the next Append proposes the remaining
    // 2,5 for centre 11, so the read-back total is 4.
    centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec("1.5"));
    centros->Post();
    centros->Append();  // proposes the rest of the item quantity
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 11);
    centros->Post();
    TItemPedidoNotaVendedor* cotasItem = items->GetComissaoVendedor();
    cotasItem->Append();
    cotasItem->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_vendedor, 200);
    cotasItem->SetFieldAsString(TItemPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
    cotasItem->SetFieldDecimal(TItemPedidoNotaVendedor::percComissao, Dec("1.5"));
    cotasItem->SetFieldAsBoolean(TItemPedidoNotaVendedor::valoritem, true);
    cotasItem->Post();
    // The instalment rows belong to the item seller share just posted.
    TItemPedidoNotaVendedorParc* parcelasItem = cotasItem->GetParcelas();
    parcelasItem->Append();
    parcelasItem->SetFieldAsInteger(TItemPedidoNotaVendedorParc::parcela, 1);
    parcelasItem->Post();
    TUnitarioEstado* precos = items->GetUnitarioEstado();
    precos->Append();
    precos->SetFieldAsString(TUnitarioEstado::fk_uf, QStringLiteral("RJ"));
    // The price has ten decimal places and the read-back expects it exactly.
    precos->SetFieldDecimal(TUnitarioEstado::vlrunitario, Dec("10.1234567891"));
    precos->Post();
    // Last moves to the second item, which has quantity 2. Its single centre is given no quantity,
    // and the read-back expects the proposed 2.
    items->Last();
    centros->Append();
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);
    centros->Post();

    // Header instalments: one given as 40 % and one as a value of 60,00. They are kept on save
    // only under a customizable condition.
    TPedidoNotaCondPagto* parcelas = pedido.GetCondPagtoCustom();
    parcelas->Append();
    parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate(2027, 1, 10), QTime()));
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec("40"));
    parcelas->Post();
    parcelas->Append();
    parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate(2027, 2, 10), QTime()));
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec("60.00"));
    parcelas->Post();

    // Two messages with obs "0" and "1". On save they get ordem 1 and 2 and digitado set. The
    // second carries the caller's text so that a trigger can reject it.
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    mensagens->Append();
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("Entregar pela manhã"));
    mensagens->Post();
    mensagens->Append();
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, ultimaMensagem);
    mensagens->Post();

    TPedidoNotaVendedor* cotas = pedido.GetVendedores();
    cotas->Append();
    cotas->SetFieldAsInteger(TPedidoNotaVendedor::fk_vendedor, 200);
    cotas->SetFieldAsString(TPedidoNotaVendedor::escopoComissao, QStringLiteral("2"));
    cotas->SetFieldDecimal(TPedidoNotaVendedor::percComissao, Dec("3"));
    cotas->Post();
    // Both instalments attach to the seller row just posted, through its GetParcelas.
    for (int parcela : {1, 2}) {
        cotas->GetParcelas()->Append();
        cotas->GetParcelas()->SetFieldAsInteger(TPedidoNotaVendedorParc::parcela, parcela);
        cotas->GetParcelas()->Post();
    }

    // A commission row for the same seller with one item row. The read-back expects percBase 100
    // and refactory set, and neither is set here.
    TPedidoNotaComissao* comissoes = pedido.GetComissoes();
    comissoes->Append();
    comissoes->SetFieldAsInteger(TPedidoNotaComissao::fk_vendedor, 200);
    comissoes->SetFieldDecimal(TPedidoNotaComissao::percComissao, Dec("3"));
    comissoes->SetFieldDecimal(TPedidoNotaComissao::vlrComissao, Dec("3.00"));
    comissoes->Post();
    TPedidoNotaComissaoItem* comissaoItems = comissoes->GetItems();
    comissaoItems->Append();
    comissaoItems->SetFieldDecimal(TPedidoNotaComissaoItem::percComissao, Dec("3"));
    comissaoItems->SetFieldDecimal(TPedidoNotaComissaoItem::vlrcomissao, Dec("3.00"));
    comissaoItems->Post();
}

} // namespace

TEST_F(DocumentosTest, DocumentWithItsChildrenIsSavedReadBackAndSavedAgainUnchanged)
{
    TPedidoNota pedido;
    // Operation 1 and condition 5, so the custom instalments survive the save.
    NovoCabecalho(pedido, 1, 5);
    NovoItem(pedido, "P-1", "4", "12.5");
    // A unit price with ten decimals, expected back unchanged at the read-back.
    NovoItem(pedido, "P-2", "2", "0.3333333333");
    // The typed financial total is not what the instalment check uses. That check reads whatever
    // value the save left on the header.
    pedido.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("100.00"));
    CompletaDocumento(pedido, this, QStringLiteral("Obrigado"));
    Salva(pedido);
    // The key is kept so that a separate object can read the document back.
    const QVariant chave = pedido.PKValue();

    // Expected rows: tax rows are one for the header and one per item (1 + 2 = 3), and centre rows
    // are 2 + 1 across the two items.
    const struct {
        const char* Tabela;
        qint64 Linhas;
    } contagens[] = {
        {"PEDIDONOTA", 1}, {"ITEMPEDIDONOTA", 2}, {"PEDIDONOTAIMPOSTO", 3}, {"ITEMCENTROCUSTO", 3},
        {"ITEMUNITARIOESTADO", 1}, {"PEDIDONOTACONDPAGTO", 2}, {"PEDIDONOTAMENSAGEM", 2},
        {"PEDIDONOTACOMISSAO", 1}, {"PEDIDONOTACOMISSAOITEM", 1}, {"PEDIDONOTAVENDEDOR", 1},
        {"PEDIDONOTAVENDEDORPARC", 2}, {"ITEMPEDIDONOTAVENDEDOR", 1}, {"ITEMPEDIDONOTAVENDEDORPARC", 1},
    };
    for (const auto& contagem : contagens)
        EXPECT_EQ(Conta(QString::fromLatin1(contagem.Tabela)), contagem.Linhas) << contagem.Tabela;

    TPedidoNota lido;
    // A fresh object reads the document, so nothing checked comes from the first object's memory.
    ASSERT_TRUE(lido.LoadByPk(chave));
    EXPECT_EQ(lido.GetFieldAsInteger(TPedidoNota::fk_empresa), 1);
    // tipoFrete, the generation date and hour and ConsumidorFinal were never typed. Their values
    // come from defaults or from the save.
    EXPECT_EQ(lido.GetFieldAsString(TPedidoNota::tipoFrete), QStringLiteral("9"));
    EXPECT_FALSE(lido.IsFieldNull(TPedidoNota::dataGeracao));
    EXPECT_FALSE(lido.GetFieldAsString(TPedidoNota::horaGeracao).trimmed().isEmpty());
    EXPECT_EQ(lido.GetFieldAsString(TPedidoNota::ConsumidorFinal), QStringLiteral("0"));
    EXPECT_EQ(lido.GetImposto()->RecordCount(), 1);
    // The header's tax child is the row its fk_PedidoNotaImposto points at.
    EXPECT_EQ(lido.GetImposto()->PKValue().toLongLong(), lido.GetFieldAsLargeInt(TPedidoNota::fk_PedidoNotaImposto));

    TItemPedidoNota* items = lido.GetItems();
    ASSERT_EQ(items->RecordCount(), 2);
    items->First();
    // The item number, NumItemPed and statusCalc "C" were not typed, so the save filled them.
    EXPECT_EQ(items->GetFieldAsInteger(TItemPedidoNota::numeroItem), 1);
    EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::NumItemPed), QStringLiteral("1"));
    EXPECT_EQ(items->GetFieldAsString(TItemPedidoNota::statusCalc), QStringLiteral("C"));
    EXPECT_EQ(items->GetCentroCustos()->RecordCount(), 2);
    EXPECT_EQ(items->GetCentroCustos()->GetQuantidadeTotal(), Dec("4"));
    EXPECT_EQ(items->GetUnitarioEstado()->GetFieldAsDecimal(TUnitarioEstado::vlrunitario), Dec("10.1234567891"));
    EXPECT_EQ(items->GetComissaoVendedor()->RecordCount(), 1);
    EXPECT_TRUE(items->GetComissaoVendedor()->GetFieldAsBoolean(TItemPedidoNotaVendedor::valoritem));
    EXPECT_EQ(items->GetComissaoVendedor()->GetParcelas()->RecordCount(), 1);
    EXPECT_EQ(items->GetImposto()->RecordCount(), 2);  // the rows of both items
    // The current item's tax row is the one its own fk_pedidoNotaImposto points at, and this is
    // checked again on the second item.
    EXPECT_EQ(items->GetImposto()->PKValue().toLongLong(),
              items->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));
    EXPECT_EQ(items->GetImposto()->GetFieldAsString(TPedidoNotaImposto::IndProdEscala), QStringLiteral("S"));
    items->Next();
    EXPECT_EQ(items->GetFieldAsInteger(TItemPedidoNota::numeroItem), 2);
    EXPECT_EQ(items->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("0.3333333333"));
    EXPECT_EQ(items->GetCentroCustos()->RecordCount(), 1);
    EXPECT_EQ(items->GetCentroCustos()->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("2"));
    EXPECT_EQ(items->GetImposto()->PKValue().toLongLong(),
              items->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto));

    // 40 % of the financial total the save computed, plus 60,00 typed as a value.
    EXPECT_EQ(lido.GetCondPagtoCustom()->GetTotalParcelas(),
              lido.GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro) * Dec("0.4") + Dec("60"));
    TPedidoNotaMensagem* mensagens = lido.GetMensagens();
    ASSERT_EQ(mensagens->RecordCount(), 2);
    mensagens->First();
    // ordem follows the order in which the messages were appended.
    EXPECT_EQ(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem), 1);
    EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem), QStringLiteral("Entregar pela manhã"));
    EXPECT_TRUE(mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado));
    mensagens->Last();
    EXPECT_EQ(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem), 2);
    ASSERT_EQ(lido.GetVendedores()->RecordCount(), 1);
    EXPECT_EQ(lido.GetVendedores()->GetFieldAsString(TPedidoNotaVendedor::escopoComissao), QStringLiteral("2"));
    EXPECT_EQ(lido.GetVendedores()->GetParcelas()->RecordCount(), 2);
    TPedidoNotaComissao* comissoes = lido.GetComissoes();
    ASSERT_EQ(comissoes->RecordCount(), 1);
    EXPECT_EQ(comissoes->GetFieldAsDecimal(TPedidoNotaComissao::percBase), Dec("100"));
    EXPECT_TRUE(comissoes->GetFieldAsBoolean(TPedidoNotaComissao::refactory));
    EXPECT_EQ(comissoes->GetItems()->RecordCount(), 1);
    ASSERT_NE(comissoes->GetVendedor(), nullptr);
    EXPECT_EQ(comissoes->GetVendedor()->PKValue().toInt(), 20);

    // Saved again as read: every row stays as it was.
    const QVector<kxsql::TRow> antes = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT * FROM PEDIDONOTA P JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = "
                                          "P.PK_PEDIDONOTA ORDER BY I.PK_ITEMPEDIDONOTA"));
    // Saving the read object unchanged must alter no header or item column and add no child row.
    Salva(lido);
    const QVector<kxsql::TRow> depois = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT * FROM PEDIDONOTA P JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = "
                                          "P.PK_PEDIDONOTA ORDER BY I.PK_ITEMPEDIDONOTA"));
    EXPECT_EQ(antes, depois);
    for (const auto& contagem : contagens)
        EXPECT_EQ(Conta(QString::fromLatin1(contagem.Tabela)), contagem.Linhas) << contagem.Tabela;
}

// The last table written refuses a row: nothing of the document stays in the
// database, and once the row is corrected the same object saves whole.
TEST_F(DocumentosTest, RolledBackSaveWritesNothingAndTheObjectSavesAgain)
{
    // A database exception and a trigger that reject inserting any message whose text is FALHA.
    m_db.Execute({
        "CREATE EXCEPTION E_MENSAGEM_RECUSADA 'mensagem recusada'",
        "CREATE TRIGGER T_RECUSA_MENSAGEM FOR PEDIDONOTAMENSAGEM BEFORE INSERT AS BEGIN "
        "IF (NEW.MENSAGEM = 'FALHA') THEN EXCEPTION E_MENSAGEM_RECUSADA; END",
    });
    TPedidoNota pedido;
    NovoCabecalho(pedido, 1, 5);
    NovoItem(pedido, "P-1", "4", "12.5");
    NovoItem(pedido, "P-2", "2", "3");
    pedido.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("100.00"));
    // The second message is FALHA, so the trigger fires while the messages are written.
    CompletaDocumento(pedido, this, QStringLiteral("FALHA"));

    // The refused insert makes Salva raise EKxError.
    EXPECT_THROW(Salva(pedido), EKxError);
    // Every table of the document, header included, is empty afterwards. The rows written before
    // the messages were undone as well.
    for (const char* tabela : {"PEDIDONOTA", "ITEMPEDIDONOTA", "PEDIDONOTAIMPOSTO", "ITEMCENTROCUSTO",
                               "ITEMUNITARIOESTADO", "PEDIDONOTACONDPAGTO", "PEDIDONOTAMENSAGEM",
                               "PEDIDONOTACOMISSAO", "PEDIDONOTACOMISSAOITEM", "PEDIDONOTAVENDEDOR",
                               "PEDIDONOTAVENDEDORPARC", "ITEMPEDIDONOTAVENDEDOR", "ITEMPEDIDONOTAVENDEDORPARC"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 0) << tabela;

    // The object still holds the whole document in memory, including the refused message, so only
    // that row is edited.
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    ASSERT_TRUE(mensagens->Locate({TPedidoNotaMensagem::mensagem}, {QStringLiteral("FALHA")}));
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("Corrigida"));
    mensagens->Post();
    // The same object saves again. The counts below match a first-time save, so no child row is
    // doubled or lost on the retry.
    Salva(pedido);

    const struct {
        const char* Tabela;
        qint64 Linhas;
    } contagens[] = {
        {"PEDIDONOTA", 1}, {"ITEMPEDIDONOTA", 2}, {"PEDIDONOTAIMPOSTO", 3}, {"ITEMCENTROCUSTO", 3},
        {"ITEMUNITARIOESTADO", 1}, {"PEDIDONOTACONDPAGTO", 2}, {"PEDIDONOTAMENSAGEM", 2},
        {"PEDIDONOTACOMISSAO", 1}, {"PEDIDONOTACOMISSAOITEM", 1}, {"PEDIDONOTAVENDEDOR", 1},
        {"PEDIDONOTAVENDEDORPARC", 2}, {"ITEMPEDIDONOTAVENDEDOR", 1}, {"ITEMPEDIDONOTAVENDEDORPARC", 1},
    };
    for (const auto& contagem : contagens)
        EXPECT_EQ(Conta(QString::fromLatin1(contagem.Tabela)), contagem.Linhas) << contagem.Tabela;
    // The second message row now holds the corrected text.
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM "
                                                               "WHERE ORDEM = 2"))
                  .value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("Corrigida"));
}
