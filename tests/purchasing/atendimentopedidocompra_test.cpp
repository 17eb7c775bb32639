// Receiving purchase orders: the working set of orders, items and schedule
// rows, the spreading of a receipt over the schedule, the notes built from
// the received items, their saving with the purchasing chain and their
// cancel, and the supplier's NF-e XML read for the receipt.
#include "atendimentopedidocompraxml.h"
#include "compras.h"
#include "pedidocompraatendimentohandle.h"
#include "pedidocompraatendimentoparanotahandle.h"

#include "calculoimpostositem.h"
#include "config.h"
#include "faturamento.h"
#include "itempedidonotalink.h"
#include "empresa.h"
#include "itemnotaentrada.h"
#include "itemprogentreganotalink.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "nfeesquema.h"
#include "nfexml.h"
#include "notaentrada.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Lets gtest print a QString in a failed expectation as quoted text instead of its raw object
// bytes; it sits in the global namespace next to QString so argument lookup finds it.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Turns a decimal literal into a TKxDecimal. The result of TryParse is not checked; callers here
// pass plain literals such as "12", "0" or "25".
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the trimmed message of the first EKxError it throws, so a test can
// compare refusals as text. Other exception types pass through unchanged.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    // Reached only when the action returned normally, so an expected message compares against this
    // text and the failure shows that nothing was thrown.
    return QStringLiteral("<no exception>");
}

// Renders a decimal without trailing fractional zeros so expectations can be written as plain
// numbers: "72.0000" becomes "72", "1.50" becomes "1.5" and "-5.00" becomes "-5".
QString Num(const TKxDecimal& valor)
{
    QString texto = valor.ToString();
    // Zeros are stripped only when there is a decimal point, so an integer text such as "10" or
    // "100" keeps its zeros.
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto;
}


// A supplier's NF-e 4.00 in the official layout, issued by supplier 100 to
// `destino`; each item (nItemPed, xPed, qCom, uCom, vUnCom).
struct TItemFixture {
    // Each text is pasted into the XML exactly as written, so a value like "2,5" reaches the
    // reader unchanged.
    const char* NumeroItem;
    const char* Pedido;
    const char* Quantidade;
    const char* Unidade;
    const char* Valor;
};

// `antesDoIde` is inserted right after the opening infNFe tag and before ide, which lets a test
// place a comment or foreign text ahead of the data the reader must find.
QByteArray NotaFornecedor(const QString& destino, const QList<TItemFixture>& itens,
                          const QString& antesDoIde = QString())
{
    // `n` numbers the det elements from 1, independently of the order-item number each item
    // carries in nItemPed.
    QString det;
    int n = 0;
    for (const TItemFixture& item : itens) {
        ++n;
        // `.arg(n)` fills every %1 (nItem and cProd) first. The multi-argument call then fills the
        // remaining markers in order: Pedido→%2, Quantidade→%3, Unidade→%4, Valor→%5,
        // NumeroItem→%6. vProd and the totals stay at 10.00 whatever the items hold.
        det += QStringLiteral(
                   "<det nItem=\"%1\"><prod><cProd>F%1</cProd><cEAN>SEM GTIN</cEAN><xProd>PARAFUSO</xProd>"
                   "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>%4</uCom><qCom>%3</qCom><vUnCom>%5</vUnCom>"
                   "<vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>%4</uTrib><qTrib>%3</qTrib>"
                   "<vUnTrib>%5</vUnTrib><indTot>1</indTot><xPed>%2</xPed><nItemPed>%6</nItemPed></prod>"
                   "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
                   "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
                   "</imposto></det>")
                   .arg(n)
                   .arg(QString::fromLatin1(item.Pedido), QString::fromLatin1(item.Quantidade),
                        QString::fromLatin1(item.Unidade), QString::fromLatin1(item.Valor),
                        QString::fromLatin1(item.NumeroItem));
    }
    // The same key text is repeated in the expectations of the reader and saving tests, so both
    // must change together.
    const QString chave = QStringLiteral("35261211222333000181550010000012341000012340");
    // The four-argument arg replaces %1..%4 in a single pass, so markup substituted into det or
    // antesDoIde is not scanned again for markers. %1 appears three times: in the Id, the
    // signature Reference URI and chNFe.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe Id=\"NFe%1\" versao=\"4.00\">%4"
               "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
               "<nNF>1234</nNF><dhEmi>2026-12-10T09:15:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
               "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
               "<verProc>1.0</verProc></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro>"
               "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit>"
               "<IE>111222333444</IE><CRT>1</CRT></emit>"
               "<dest><CNPJ>%2</CNPJ><xNome>EMPRESA</xNome><indIEDest>9</indIEDest></dest>"
               "%3"
               "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
               "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
               "<vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
               "<vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
               "<vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot></total>"
               "<transp><modFrete>9</modFrete></transp>"
               "<pag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>"
               "</infNFe>"
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"#NFe%1\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
               "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
               "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
               "</X509Data></KeyInfo></Signature></NFe>"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>%1</chNFe>"
               "<dhRecbto>2026-12-10T09:20:00-03:00</dhRecbto><nProt>135260000012345</nProt>"
               "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
               "</infProt></protNFe></nfeProc>")
        .arg(chave, destino, det, antesDoIde)
        .toUtf8();
}

// The destination document for the company's NF-e, as plain digits. SetUp stores the company's
// CNPJ in punctuated form, and the "another company" case shows a different value is refused.
const QString kEmpresa = QStringLiteral("99888777000166");

// A tax calculation that does nothing. SetUp installs it so order items need no tax configuration.
class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 with a commercial address; product P1 bought in CX of 12 UN;
// condition 1 (plain), 2 (plain) and 5 (custom instalments, special kind 5).
// Orders are made by Pedido().
class AtendimentoPedidoCompraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The supplier's CPF column holds the emitter document used in the XML fixture, which is
        // how the reader resolves the supplier to 100. Units CX (factor 12) and UN (factor 1)
        // drive the quantity conversions checked below. UPDATE OR INSERT is used for rows the test
        // database may already contain.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO, DESDOBRAMENTOIPI, "
            "CPF) VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 1, '2', '11222333000181')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (2, 'OUTRA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (5, 'CUSTOM', 5)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, ESTOQUEMIN, CODIGOALTERNATIVO) "
            "VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', 'CX', 0, 'ALT-1')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1",
            "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1",
        });
        // The session is pointed at company 1 only after its rows are updated, so the loaded
        // company and its commercial preferences reflect the values written above.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // The tax factory is global state. The previous one is saved here so TearDown can put it
        // back and later tests do not inherit the no-tax calculation.
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        // Every test starts with receiving above the pending quantity disallowed; tests that need
        // it call Configura(true).
        Configura(false);
    }

    // Restores the tax factory saved in SetUp.
    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    // Sets whether an item may be received above its pending scheduled quantity.
    void Configura(bool permiteSuperior)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET PERMITERECEBSUPPROGRAMADO = '%1'")
                          .arg(permiteSuperior ? 1 : 0)});
        // The setting is reloaded so code reading GetConfigGeral() sees the value just written
        // rather than the one loaded before.
        GetConfigGeral()->Load();
    }

    // Flattens a query into one string per row, with column texts trimmed and joined by spaces, so
    // database state can be compared as text. For example, rows (1000, 6, '0') and (1100, 4, '0')
    // give "1000 6 0" and "1100 4 0".
    QStringList Textos(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }
    // Joins the rows with " | ". An empty result gives an empty string.
    QString Texto(const QString& sql) { return Textos(sql).join(QLatin1String(" | ")); }

    // Order `chave` (number 0000<chave>) of supplier 100 in the status and
    // condition, item chave*10+1 of 10 CX of P1 at 5,00, with schedule rows
    // (quantity, days from today, finished).
    struct TLinhaProgramacao {
        int Quantidade;
        int Dias;
        // Defaults to an open row.
        bool Finalizada = false;
    };
    // Keys are derived from `chave` so tests can name them: order 10 has item 101 and schedule
    // rows 1000, 1001, …; order 11 has item 111 and rows 1100, …. The number is zero-padded to six
    // digits, so 10 becomes "000010". TOTALGERAL stays 50 whatever `quantidade` is.
    void Pedido(int chave, int status, int condicao, const QList<TLinhaProgramacao>& programacao,
                int quantidade = 10)
    {
        // The tax row reuses the item key, and the item's FK_PEDIDONOTAIMPOSTO points back to it.
        const int item = chave * 10 + 1;
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, "
                           "NUMERO, TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, "
                           "FK_ENDCOMERCIAL) VALUES (%1, 1, 100, 1, %2, '%3', '1', CURRENT_DATE, 50, '1', '1', 1001)")
                .arg(chave)
                .arg(condicao)
                .arg(chave, 6, 10, QLatin1Char('0')),
            QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (%1, '1')").arg(chave),
            QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, "
                           "FK_COMPRADOR) VALUES (%1, %2, CURRENT_DATE + 10, 3)")
                .arg(chave)
                .arg(status),
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(item),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, "
                           "FK_MACRO, FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, "
                           "DESCRICAORED, FK_OPERFISICA, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
                           "VALUES (%1, %2, 'P1', 1, 'M1', 'CX', %3, 5, %4, 1, 'PARAFUSO', 'PARAF', 1, 'C', '0', %1)")
                .arg(item)
                .arg(chave)
                .arg(quantidade)
                .arg(quantidade * 5),
            QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(item),
            QStringLiteral("INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(item),
        });
        // Schedule rows are numbered consecutively in list order, so the first row of order 10 is
        // 1000. The request link in the chain test depends on this.
        int linha = chave * 100;
        for (const TLinhaProgramacao& prog : programacao)
            m_db.Execute({QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                         "QUANTENTREGUE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA, FINALIZADO) "
                                         "VALUES (%1, %2, 0, CURRENT_DATE + %3, %4, '%5')")
                              .arg(linha++)
                              .arg(prog.Quantidade)
                              .arg(prog.Dias)
                              .arg(item)
                              .arg(prog.Finalizada ? 1 : 0)});
    }

    // The handle set up as the wizard does, searched for supplier 100.
    std::unique_ptr<TPedidoCompraAtendimentoHandle> Pesquisa(const QDate& limite = QDate(), bool automatico = false)
    {
        // The handle is configured field by field before Pesquisar. The supplier must be added
        // before the search, otherwise it is refused (see ASearchWithoutSupplierIsRefused).
        auto handle = std::make_unique<TPedidoCompraAtendimentoHandle>();
        // "Today" comes from the database connection, not the client clock, so it lines up with
        // the CURRENT_DATE offsets used by Pedido.
        const QDate hoje = m_db.Connection()->DATE();
        handle->SetEmpresa(1);
        handle->SetUsaProgramacao(true);
        // Only schedule rows due on or before this date enter the working set. The default limit
        // is the database's today.
        handle->SetDataProgramacao(limite.isValid() ? limite : hoje);
        handle->SetAtendimentoAutomatico(automatico);
        handle->SetNumeroNota(QStringLiteral("1234"));
        handle->SetDataEmissao(QDateTime(hoje, QTime(10, 30)));
        handle->SetDataEntrada(QDateTime(hoje, QTime(11, 45)));
        handle->AdicionaFornecedor(100, true);
        handle->Pesquisar();
        return handle;
    }

    // Types the quantity on the item of the order as the wizard's exit does.
    void Atende(TPedidoCompraAtendimentoHandle& handle, qint64 pedido, const char* quantidade)
    {
        // ASSERT inside a void helper only returns from Atende; the calling test carries on after
        // the recorded failure.
        ASSERT_TRUE(handle.Pedidos()->Locate(QStringLiteral("pk_pedidoNota"), pedido));
        handle.Itens()->First();
        handle.Itens()->Edit();
        // Only the first item is edited; each order made by Pedido has exactly one item.
        handle.CampoItem(QStringLiteral("quantAtender"))->SetAsBCD(Dec(quantidade));
        // The check may reset the typed quantity (to 0 when the setting forbids more than
        // pending). For that reason the field is read back on the next line instead of reusing
        // `quantidade`.
        handle.ConfereQuantidadeAtender();
        handle.ConsomeProgramacao(handle.CampoItem(QStringLiteral("quantAtender"))->AsBCD());
        // Conversion to the stock unit comes last, after the schedule has taken the final
        // quantity.
        handle.ConverteQuantidadeItem();
    }

    // Lists each schedule row of the current item as "delivered/pending", in dataset order, joined
    // by spaces.
    QString Programacao(TPedidoCompraAtendimentoHandle& handle)
    {
        QStringList linhas;
        TKxDataSet* s = handle.Programacao();
        for (s->First(); !s->Eof(); s->Next())
            linhas << Num(s->FieldByName(QStringLiteral("quantidadeEntregue"))->AsBCD()) + QLatin1Char('/') +
                          Num(s->FieldByName(QStringLiteral("quantidadePendente"))->AsBCD());
        return linhas.join(QLatin1Char(' '));
    }

    TKxTestDatabase m_db;
    // Factory in force before SetUp, restored in TearDown.
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(AtendimentoPedidoCompraTest, TheWorkingSetHoldsOnlyOrdersAndItemsDueByTheLimit)
{
    struct Caso {
        const char* Nome;
        int Status;
        int Condicao;
        QList<TLinhaProgramacao> Linhas;
        QString Esperado;  // orders: number, mark; then the item's scheduled and pending quantities
    };
    // In "due today", the rows at -1 and 0 days are due (4 + 6 = 10) and the +3 row is excluded,
    // giving scheduled 10 and pending 10. In "due rows finished", the finished row at day 0 is
    // skipped and the +4 row is past the limit, so nothing remains. Condition 5 changes the mark
    // from A to N.
    const QList<Caso> casos = {
        {"due today", 3, 1, {{4, -1}, {6, 0}, {5, 3}}, "000010 A NÃO ATENDIDO | 10 10 ALT-1"},
        {"partly received", 5, 1, {{10, 0}}, "000010 A NÃO ATENDIDO | 10 10 ALT-1"},
        {"due only after the limit", 3, 1, {{10, 1}}, ""},
        {"due rows finished", 3, 1, {{10, 0, true}, {5, 4}}, ""},
        {"not released", 1, 1, {{10, 0}}, ""},
        {"custom instalments", 3, 5, {{10, 0}}, "000010 N NÃO ATENDIDO | 10 10 ALT-1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Tables are cleared from children to parents so each case starts from an empty order set
        // with its foreign keys satisfied.
        m_db.Execute({"DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA",
                      "DELETE FROM PEDIDO", "DELETE FROM PEDIDONOTA"});
        Pedido(10, caso.Status, caso.Condicao, caso.Linhas);
        auto handle = Pesquisa();
        QStringList linhas;
        TKxDataSet* p = handle->Pedidos();
        for (p->First(); !p->Eof(); p->Next()) {
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(p->FieldByName("numero")->AsString(), p->FieldByName("Agrupado")->AsString(),
                               p->FieldByName("SLOT")->AsString());
            TKxDataSet* i = handle->Itens();
            for (i->First(); !i->Eof(); i->Next())
                linhas << Num(i->FieldByName("quantProgramada")->AsBCD()) + QLatin1Char(' ') +
                              Num(i->FieldByName("quantPendente")->AsBCD()) + QLatin1Char(' ') +
                              i->FieldByName("CodigoAlternativo")->AsString();
        }
        EXPECT_EQ(linhas.join(QLatin1String(" | ")), caso.Esperado);
        // For an order that falls out of the set, the item and schedule datasets must also be
        // empty, not only the order list.
        if (caso.Esperado.isEmpty()) {
            EXPECT_EQ(handle->Itens()->RecordCount(), 0);
            EXPECT_EQ(handle->Programacao()->RecordCount(), 0);
        }
    }
}

TEST_F(AtendimentoPedidoCompraTest, ASearchWithoutSupplierIsRefused)
{
    TPedidoCompraAtendimentoHandle handle;
    handle.SetEmpresa(1);
    // A handle with no supplier added refuses to search. The message keeps its leading "-" after
    // trimming.
    EXPECT_EQ(MensagemDe([&] { handle.Pesquisar(); }), "-Cliente não Informado!");
}

TEST_F(AtendimentoPedidoCompraTest, MoreThanPendingIsKeptOnlyWhenTheSettingAllowsIt)
{
    Pedido(10, 3, 1, {{10, 0}});
    // A fresh handle is searched after each Configura so it reads the setting just written.
    for (const bool permite : {false, true}) {
        SCOPED_TRACE(permite);
        Configura(permite);
        auto handle = Pesquisa();
        Atende(*handle, 10, "12");
        // The order has 10 pending and 12 is typed. When the setting forbids it, the quantity
        // drops to 0 instead of being capped at 10.
        EXPECT_EQ(Num(handle->CampoItem("quantAtender")->AsBCD()), permite ? "12" : "0");
    }
}

TEST_F(AtendimentoPedidoCompraTest, AReceiptIsSpreadOverTheScheduleAndTheLastRowTakesTheRest)
{
    Configura(true);
    // A 30-unit order with two due rows of 10 (yesterday and today). Configura(true) keeps amounts
    // above the 20 pending.
    Pedido(10, 3, 1, {{10, -1}, {10, 0}}, 30);
    struct Caso {
        const char* Quantidade;
        QString Esperado;  // delivered/pending per row, by date
    };
    // Rows are filled earliest first and the last row absorbs any surplus. 15 gives 10/0 then 5/5;
    // 25 gives 10/0 then 15/-5, a negative pending; 0 leaves both rows untouched.
    for (const Caso& caso : {Caso{"15", "10/0 5/5"}, Caso{"25", "10/0 15/-5"}, Caso{"0", "0/10 0/10"}}) {
        SCOPED_TRACE(caso.Quantidade);
        auto handle = Pesquisa();
        Atende(*handle, 10, caso.Quantidade);
        EXPECT_EQ(Programacao(*handle), caso.Esperado);
    }
    // Typing again starts from what the database holds, not from the last view.
    auto handle = Pesquisa();
    // The same handle is typed twice. With 3 the first row shows 3/7 and the second 0/10, so
    // nothing of the earlier 25 carries over.
    Atende(*handle, 10, "25");
    Atende(*handle, 10, "3");
    EXPECT_EQ(Programacao(*handle), "3/7 0/10");
}

TEST_F(AtendimentoPedidoCompraTest, AutomaticReceiptTakesTheScheduledQuantityInTheStockUnit)
{
    // Rows of 4 (yesterday), 2 (today) and 4 (in five days). Only the first two fall within the
    // limit.
    Pedido(10, 3, 1, {{4, -1}, {2, 0}, {4, 5}});
    auto handle = Pesquisa();
    // Nothing has been typed yet, so no item counts as to be received.
    EXPECT_FALSE(handle->ExisteItemAtender());
    handle->AtendeAutomaticamente();
    // 4 + 2 = 6 boxes; the row due after the limit is not taken.
    EXPECT_EQ(Num(handle->CampoItem("quantAtender")->AsBCD()), "6");
    // 6 boxes of 12.
    EXPECT_EQ(Num(handle->CampoItem("quantConvertida")->AsBCD()), "72");
    EXPECT_EQ(Num(handle->CampoItem("quantConvertidaCalc")->AsBCD()), "72");
    EXPECT_TRUE(handle->ExisteItemAtender());
}

// Notes are grouped by the mark shown in the working set. All A orders share one note; each N
// order gets its own.
TEST_F(AtendimentoPedidoCompraTest, NotesGatherAItemsInOneNoteAndNItemsInAnother)
{
    struct Caso {
        const char* Nome;
        QList<std::pair<int, int>> Pedidos;  // (order, condition)
        QStringList Notas;                   // per note: condition and its orders' items
    };
    // In "two A orders", order 11 (condition 1) sorts before order 10 (condition 2), so the note
    // carries condition 1 and lists item 111 before 101. In "N and A", the N note comes first.
    const QList<Caso> casos = {
        // Sorted by condition first: order 11's condition heads the note.
        {"two A orders", {{10, 2}, {11, 1}}, {"1: 111 101"}},
        {"N and A", {{10, 1}, {11, 5}}, {"5: 111", "1: 101"}},
        {"only N", {{11, 5}}, {"5: 111"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA",
                      "DELETE FROM PEDIDO", "DELETE FROM PEDIDONOTA"});
        for (const auto& [pedido, condicao] : caso.Pedidos)
            Pedido(pedido, 3, condicao, {{10, 0}});
        auto handle = Pesquisa();
        for (const auto& pedido : caso.Pedidos)
            Atende(*handle, pedido.first, "4");
        // Builds the notes in memory for the given series without saving them; ParaNota() then
        // exposes them.
        handle->GerarNotas(QStringLiteral("1"));
        TPedidoCompraAtendimentoParaNotaHandle* paraNota = handle->ParaNota();
        QStringList notas;
        for (int i = 0; i < paraNota->QuantidadeNotas(); ++i) {
            TNotaEntrada* nota = paraNota->Nota(i);
            QStringList itens;
            TItemNotaEntrada* itensNota = nota->GetItems();
            for (itensNota->First(); !itensNota->Eof(); itensNota->Next())
                itens << QString::number(
                    itensNota->GetItemPedidoNotaLink()->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido));
            // Each note is rendered as its payment condition followed by the order items its lines
            // are linked to.
            notas << QString::number(nota->GetFieldAsInteger(TPedidoNota::fk_condPagto)) + QLatin1String(": ") +
                         itens.join(QLatin1Char(' '));
        }
        EXPECT_EQ(notas, caso.Notas);
        // The current note is the first built.
        EXPECT_EQ(paraNota->NotaAtual(), paraNota->Nota(0));
    }
}

TEST_F(AtendimentoPedidoCompraTest, TheNoteTakesNumberDatesWithoutTimeAndScheduleLinksByTheLimit)
{
    // Rows of 4 (yesterday) and 6 (today), both due, with 6 received.
    Pedido(10, 3, 1, {{4, -1}, {6, 0}});
    struct Caso {
        const char* Numero;
        bool UsaProgramacao;
        QString Esperado;  // number, own issue, status, emission and entry times, links
    };
    // The 6 received fill the first row's 4 and then 2 of the second, giving links "4+2". A number
    // made of "#" marks the note as own issue. Without schedule use no links are made, so the
    // field is empty.
    for (const Caso& caso : {Caso{"1234", true, "1234 0 1 00:00 00:00 4+2"},
                             Caso{"######", true, "###### 1 1 00:00 00:00 4+2"},
                             Caso{"1234", false, "1234 0 1 00:00 00:00 "}}) {
        SCOPED_TRACE(caso.Numero);
        auto handle = Pesquisa();
        handle->SetNumeroNota(QString::fromLatin1(caso.Numero));
        handle->SetUsaProgramacao(caso.UsaProgramacao);
        Atende(*handle, 10, "6");
        handle->GerarNotas(QStringLiteral("1"));
        TNotaEntrada* nota = handle->ParaNota()->NotaAtual();
        ASSERT_NE(nota, nullptr);
        QStringList links;
        TItemNotaEntrada* itens = nota->GetItems();
        itens->First();
        TItemProgEntregaNotaLink* link = itens->GetItemProgEntregaNotaLink();
        // The link dataset is read only when active; with UsaProgramacao off it yields no rows.
        if (link->Active())
            for (link->First(); !link->Eof(); link->Next())
                links << Num(link->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue));
        const QString numero = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
        // Numeric note numbers go through toInt to drop any zero padding, while "#" numbers are
        // compared as stored. Both times read 00:00 even though Pesquisa set 10:30 and 11:45, so
        // the note keeps only the dates.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(numero.contains(QLatin1Char('#')) ? numero : QString::number(numero.toInt()))
                      .arg(nota->GetFieldAsBoolean(TNotaEntrada::emissaoPropria) ? 1 : 0)
                      .arg(nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus))
                      .arg(nota->GetFieldAsDateTime(TNota::dataEmissao).time().toString(QStringLiteral("hh:mm")))
                      .arg(nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada).time().toString(QStringLiteral("hh:mm")))
                      .arg(links.join(QLatin1Char('+'))),
                  caso.Esperado);
        EXPECT_EQ(Num(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade)), "6");
        // No excess schedule remains, because 6 fits within the 10 due.
        EXPECT_TRUE(handle->ParaNota()->ProgramacoesExcedentes().isEmpty());
    }
}

TEST_F(AtendimentoPedidoCompraTest, CustomInstalmentsPreviewAsTyped)
{
    // Installs the billing setup needed to build the instalment preview.
    InstalaFaturamento();
    Pedido(10, 3, 5, {{10, 0}});
    // The 30% instalment (40 days) is inserted before the 70% one (10 days).
    m_db.Execute({"INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, PERCENTUAL, VALOR, "
                  "DATAPAGTO) VALUES (1, 10, 30, 0, CURRENT_DATE + 40)",
                  "INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, PERCENTUAL, VALOR, "
                  "DATAPAGTO) VALUES (2, 10, 70, 0, CURRENT_DATE + 10)"});
    auto handle = Pesquisa();
    Atende(*handle, 10, "10");
    handle->GerarNotas(QStringLiteral("1"));
    TNotaEntrada* nota = handle->ParaNota()->NotaAtual();
    ASSERT_NE(nota, nullptr);
    handle->ParaNota()->CarregaParcelas(*nota);
    const QDate hoje = m_db.Connection()->DATE();
    QStringList parcelas;
    TKxDataSet* previa = handle->ParaNota()->Parcelas();
    // Each preview row is shown as its percentage and its days from the database's today.
    for (previa->First(); !previa->Eof(); previa->Next())
        parcelas << QStringLiteral("%1% +%2")
                        .arg(Num(previa->FieldByName("Percentual")->AsBCD()))
                        .arg(hoje.daysTo(previa->FieldByName("Pagamento")->AsDateTime().date()));
    // The preview lists instalments by payment date, not by insertion order: 70% at +10 comes
    // before 30% at +40.
    EXPECT_EQ(parcelas.join(QLatin1String(", ")), "70% +10, 30% +40");
}

// Order 10 (condition 1, "A") serves request row 111, 10 in process; order 11
// pays by custom instalments ("N"). 6 arrive of the first, 4 of the second.
TEST_F(AtendimentoPedidoCompraTest, EveryNoteOfARunIsSavedWithItsChainAndItsCancelGivesItBack)
{
    // The two orders differ in mark (A and N), so the save yields two notes.
    Pedido(10, 3, 1, {{10, 0}});
    Pedido(11, 3, 5, {{10, 0}});
    // Request row 111 holds 10 in process and is linked to schedule row 1000, the first row of
    // order 10.
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (1, 1, 2, CURRENT_DATE)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) "
        "VALUES (11, 1, 'P1', 'CX', 10)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "DATAPREVENTREGA) VALUES (111, 11, 10, 10, CURRENT_DATE)",
        "INSERT INTO SCITEMPROGENTLINKITEMPEDIDO (PK_SCITEMPROGENTLINKITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
        "FK_SCITEMPROGENTREGA, QUANTIDADE) VALUES (1, 1000, 111, 10)",
    });
    auto handle = Pesquisa();
    Atende(*handle, 10, "6");
    Atende(*handle, 11, "4");
    // Builds and saves every note of the run in one call. No XML is given, so the notes are not
    // tied to a supplier file.
    handle->GravaNotas(QStringLiteral("1"), nullptr);
    // Keys of the saved notes, used below to cancel them.
    const QList<qint64> notas = handle->ParaNota()->ChavesNotas();
    ASSERT_EQ(notas.size(), 2);

    // Captures the three places the chain touches: the schedule rows (delivered and finished
    // flag), the request row (in process and delivered), and the status of each note.
    const auto estado = [&] {
        return Texto("SELECT PK_ITEMPROGRAMACAOENTREGA, CAST(QUANTENTREGUE AS INTEGER), COALESCE(FINALIZADO, '0') "
                     "FROM ITEMPROGRAMACAOENTREGA ORDER BY 1") +
               " / " +
               Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER), CAST(QUANTIDADEENTREGUE AS INTEGER) "
                     "FROM SCITEMPROGENTREGA") +
               " / " + Texto("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA ORDER BY PK_PEDIDONOTA");
    };
    // Row 1000 has 6 delivered and row 1100 has 4; neither is finished. The request row moves 6
    // from in process to delivered (10 → 4 / 6). Both notes have status 1.
    EXPECT_EQ(estado(), "1000 6 0 | 1100 4 0 / 4 6 / 1 | 1");
    // Each schedule link joins, through its note item, to the order item it served: row 1000 to
    // item 101, row 1100 to item 111.
    EXPECT_EQ(Texto("SELECT L.FK_ITEMPROGRAMACAOENTREGA, CAST(L.QUANTENTREGUE AS INTEGER), IPL.FK_ITEMPEDIDO "
                    "FROM ITEMPROGENTREGANOTALINK L "
                    "INNER JOIN ITEMPEDIDONOTALINK IPL ON (IPL.FK_ITEMNOTA = L.FK_ITEMNOTA) ORDER BY 1"),
              "1000 6 101 | 1100 4 111");

    // CancelaNota works from the note key alone, without the handle that saved it.
    for (const qint64 nota : notas)
        TPedidoCompraAtendimentoHandle::CancelaNota(nota);
    // Cancelling undoes the whole chain: deliveries return to 0, the request row returns to 10 in
    // process and 0 delivered, and both notes move to status 5.
    EXPECT_EQ(estado(), "1000 0 0 | 1100 0 0 / 10 0 / 5 | 5");
}

TEST_F(AtendimentoPedidoCompraTest, AFailedSaveKeepsNothing)
{
    Pedido(10, 3, 1, {{10, 0}});
    auto handle = Pesquisa();
    Atende(*handle, 10, "6");
    // The order is cancelled meanwhile: it can no longer be received.
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 7"});
    // The order status is rechecked at save time, not only during the search, so a change made
    // after Pesquisa is caught here.
    EXPECT_EQ(MensagemDe([&] { handle->GravaNotas(QStringLiteral("1"), nullptr); }),
              "-Status de Pedido inválido para Faturamento!");
    // The refused save leaves no note and no delivered quantity behind; nothing of the attempt is
    // partly written.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA") + " " +
                  Texto("SELECT CAST(QUANTENTREGUE AS INTEGER) FROM ITEMPROGRAMACAOENTREGA"),
              "0 0");
}

TEST_F(AtendimentoPedidoCompraTest, TheSupplierFixtureIsValidAgainstTheOfficialSchema)
{
    // Validating the generated document against the official schema keeps the reader tests working
    // on a file in the real layout.
    EXPECT_NO_THROW(TNfeEsquema::Valida(NotaFornecedor(kEmpresa, {{"1", "1234567", "2.0000", "CX", "60.00"}}),
                                        "procNFe_v4.00.xsd"));
}

TEST_F(AtendimentoPedidoCompraTest, TheSuppliersXmlIsReadByElement)
{
    struct Caso {
        const char* Nome;
        QByteArray Xml;
        QString Esperado;  // refusal, or key, number, date, supplier, order and items
    };
    // Must equal the key built into NotaFornecedor.
    const QString chave = QStringLiteral("35261211222333000181550010000012341000012340");
    // The order number "10" is zero-padded to "000010" to match the order, while "1234567", longer
    // than six digits, is kept as written. Quantities and prices are shown through Num, so
    // "2.0000" reads "2".
    const QList<Caso> casos = {
        {"two items", NotaFornecedor(kEmpresa, {{"1", "10", "2.0000", "CX", "60.00"}, {"7", "10", "1.5", "UN", "5"}}),
         chave + " 1234 10/12/2026 100 000010 [1 000010 2 CX 60] [7 000010 1.5 UN 5]"},
        {"a long order number kept whole", NotaFornecedor(kEmpresa, {{"1", "1234567", "3", "CX", "1.25"}}),
         chave + " 1234 10/12/2026 100 1234567 [1 1234567 3 CX 1.25]"},
        // A comment, a foreign element and an order text before the data do not mislead the reader.
        {"comments and other namespaces",
         NotaFornecedor(kEmpresa, {{"2", "10", "4", "CX", "1"}},
                        QStringLiteral("<!-- <nNF>999</nNF> <dest><CNPJ>1</CNPJ></dest> -->")),
         chave + " 1234 10/12/2026 100 000010 [2 000010 4 CX 1]"},
        {"another company", NotaFornecedor(QStringLiteral("11111111000191"), {{"1", "10", "2", "CX", "1"}}),
         "-XML não pertence a essa empresa, verifique."},
        {"malformed", NotaFornecedor(kEmpresa, {{"1", "10", "2", "CX", "1"}}).replace("</nfeProc>", ""),
         "-O arquivo não é um XML de NF-e válido."},
        {"not an NF-e", QByteArray("<?xml version=\"1.0\"?><pedido><nNF>1</nNF></pedido>"),
         "-O arquivo não é um XML de NF-e válido."},
        {"NF-e without its namespace",
         NotaFornecedor(kEmpresa, {{"1", "10", "2", "CX", "1"}})
             .replace(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"", ""),
         "-O arquivo não é um XML de NF-e válido."},
        {"quantity that is no number", NotaFornecedor(kEmpresa, {{"1", "10", "2,5", "CX", "1"}}),
         "-O arquivo não é um XML de NF-e válido."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TAtendimentoPedidoCompraXml xml;
        // Preset so a refusal can be shown to leave earlier values untouched.
        xml.NumeroNota = QStringLiteral("antes");
        QString lido;
        try {
            xml.CarregaConteudo(caso.Xml);
            // Multi-argument arg is used only for texts; the chained calls fill the remaining
            // markers in order.
            lido = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(xml.Chave, xml.NumeroNota, xml.DataEmissao.toString(QStringLiteral("dd/MM/yyyy")))
                       .arg(xml.Fornecedor)
                       .arg(xml.NumeroPedido);
            for (const TItemXml& item : xml.Itens)
                lido += QStringLiteral(" [%1 %2 %3 %4 %5]")
                            .arg(item.NumeroItem)
                            .arg(item.NumeroPedido, Num(item.Quantidade), item.Unidade, Num(item.ValorUnitario));
        } catch (const EKxError& erro) {
            // The message is compared untrimmed here, leading "-" included.
            lido = erro.Message();
            // Nothing of a refused file is kept.
            EXPECT_EQ(xml.NumeroNota, "antes");
            EXPECT_TRUE(xml.Itens.isEmpty());
        }
        EXPECT_EQ(lido, caso.Esperado);
    }
}

// Checks that an XML item is matched to its order item and received in the unit the supplier
// billed.
TEST_F(AtendimentoPedidoCompraTest, XmlItemsFillTheirOrderItemsInTheXmlsUnit)
{
    // Ordered in units; the supplier bills 2 boxes of 12.
    Pedido(10, 3, 1, {{30, 0}}, 30);
    // The order item is switched to units, so the XML's boxes must be converted.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET FK_UNIDADEFISICA = 'UN'"});
    TAtendimentoPedidoCompraXml xml;
    // The first XML item refers to order item 1 of order "10" in CX; the second carries item
    // number 9 in UN.
    xml.CarregaConteudo(NotaFornecedor(kEmpresa, {{"1", "10", "2.0000", "CX", "60.00"}, {"9", "10", "5", "UN", "1"}}));
    auto handle = Pesquisa();
    // Fills the searched working set from the file that was already read.
    handle->AplicaXml(xml);
    TKxDataSet* i = handle->Itens();
    // The order has a single item, so the dataset holds one row.
    ASSERT_EQ(i->RecordCount(), 1);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                  .arg(i->FieldByName("fk_unidadeFisica")->AsString(), Num(i->FieldByName("quantAtender")->AsBCD()),
                       Num(i->FieldByName("quantConvertida")->AsBCD()), Num(i->FieldByName("vlrUnitario")->AsBCD())),
              "CX 2 24 60");
    // The 30-unit schedule row shows 2 delivered and 28 pending.
    EXPECT_EQ(Programacao(*handle), "2/28");
}

// Checks that saving with a file keeps the NF-e key and the supplier's bytes unchanged.
TEST_F(AtendimentoPedidoCompraTest, ANoteReadFromXmlKeepsItsKeyAndTheFileAsReceived)
{
    Pedido(10, 3, 1, {{10, 0}});
    TAtendimentoPedidoCompraXml xml;
    // "ç" and "é" must reach the note as the supplier wrote them.
    QByteArray conteudo = NotaFornecedor(kEmpresa, {{"1", "10", "4", "CX", "5"}});
    // The accented product name is written as UTF-8 bytes, so the comparison below also checks the
    // encoding.
    conteudo.replace("<xProd>PARAFUSO</xProd>", QStringLiteral("<xProd>PARAFUSO AÇO Ré</xProd>").toUtf8());
    xml.CarregaConteudo(conteudo);
    auto handle = Pesquisa();
    handle->AplicaXml(xml);
    // Passing the XML to GravaNotas is what stores the key and the file with the note.
    handle->GravaNotas(QStringLiteral("1"), &xml);
    // ID_NFE receives the key from the file, and IMPORTXML is set to 1.
    EXPECT_EQ(Texto("SELECT N.ID_NFE, E.IMPORTXML FROM NOTA N JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = N.PK_PEDIDONOTA"),
              "35261211222333000181550010000012341000012340 1");
    const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT XMLNFE FROM NOTA"));
    ASSERT_EQ(linhas.size(), 1);
    // The stored text, encoded back to UTF-8, must match the loaded bytes exactly, accents
    // included.
    EXPECT_EQ(kxsql::Text(linhas[0][0]).toUtf8(), conteudo);
}

} // namespace
