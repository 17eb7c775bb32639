// A supplier's NF-e XML turned into an incoming note: header, items matched
// by the supplier's codes or by product key, taxes as stated, instalments,
// messages and the file itself, saved whole once; files of another company,
// malformed ones and a second import of the same NF-e are refused.
#include "importaxmlnotaentradahandle.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "faturamento.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "nfeesquema.h"
#include "itemnotaentrada.h"
#include "notaentrada.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

const QString kChave = QStringLiteral("35261211222333000181550010000012341000012340");

// Supplier 11.222.333/0001-81 bills company 99.888.777/0001-66: item 1 F1
// (4 CX, ICMS 18 %, IPI 5 %), item 2 F2 (10 UN under CSOSN 102); freight by
// `modFrete`; duplicates of 100 and 300; `infCpl` as given.
struct TFixture {
    QString Destino = QStringLiteral("99888777000166");
    QString ModFrete = QStringLiteral("0");
    QString Versao = QStringLiteral("4.00");
    QString Complemento = QString(400, QLatin1Char('x'));
    QString CodigoItem2 = QStringLiteral("F2");
};

QByteArray NotaFornecedor(const TFixture& f = {})
{
    const bool novo = f.Versao == QLatin1String("4.00");
    const QString data = novo ? QStringLiteral("<dhEmi>2026-12-10T09:15:00-03:00</dhEmi>")
                              : QStringLiteral("<dEmi>2010-05-04</dEmi>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%5\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe versao=\"%5\" Id=\"NFe%1\">"
               "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
               "<nNF>1234</nNF>%6<tpNF>1</tpNF><idDest>1</idDest>"
               "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
               "<verProc>1.0</verProc></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro>"
               "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP>"
               "</enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>%2</CNPJ><xNome>EMPRESA</xNome><indIEDest>9</indIEDest></dest>"
               "<det nItem=\"1\"><prod><cProd>F1</cProd><cEAN>SEM GTIN</cEAN><xProd>PARAFUSO AÇO INOX</xProd>"
               "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>4.0000</qCom><vUnCom>25.0000000000</vUnCom>"
               "<vProd>100.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>CX</uTrib><qTrib>4.0000</qTrib>"
               "<vUnTrib>25.0000000000</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
               "<pICMS>18.0000</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>"
               "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.0000</pIPI><vIPI>5.00</vIPI>"
               "</IPITrib></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>7.60</vCOFINS>"
               "</COFINSAliq></COFINS></imposto></det>"
               "<det nItem=\"2\"><prod><cProd>%7</cProd><cEAN>SEM GTIN</cEAN><xProd>ARRUELA</xProd>"
               "<NCM>73182200</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>10.0000</qCom><vUnCom>30.0000000000</vUnCom>"
               "<vProd>300.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>10.0000</qTrib>"
               "<vUnTrib>30.0000000000</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
               "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
               "</imposto></det>"
               "<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
               "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
               "<vProd>400.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
               "<vIPI>5.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>1.65</vPIS><vCOFINS>7.60</vCOFINS>"
               "<vOutro>0.00</vOutro><vNF>405.00</vNF></ICMSTot></total>"
               "<transp><modFrete>%3</modFrete><vol><qVol>3</qVol><esp>CAIXA</esp><pesoL>12.500</pesoL>"
               "<pesoB>13.000</pesoB></vol></transp>"
               "<cobr><dup><nDup>001</nDup><dVenc>2027-01-10</dVenc><vDup>100.00</vDup></dup>"
               "<dup><nDup>002</nDup><dVenc>2027-02-10</dVenc><vDup>300.00</vDup></dup></cobr>"
               "<pag><detPag><tPag>15</tPag><vPag>405.00</vPag></detPag></pag>"
               "<infAdic><infCpl>%4</infCpl></infAdic>"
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
               "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(kChave, f.Destino, f.ModFrete, f.Complemento, f.Versao, data, f.CodigoItem2)
        .toUtf8();
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Supplier 100 sells F1 as product P1; product F2 exists by its own key.
class ImportaXmlNotaEntradaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, CPF) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', '11.222.333/0001-81')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA A', 'SP')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            // The supplier's duplicates are the instalments: a customizable condition.
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (1, 'DUPLICATAS', 5)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (13, 'ENTRADA', 1)",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('E', 'ENTRADA', '1')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'CX')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('F2', 'ARRUELA', 'UN')",
            "INSERT INTO FATFORNECEDORPRODUTO (PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR, CODPRODFORNECEDOR) "
            "VALUES (1, 'P1', 100, 'f1')",
            "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaFaturamento();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1String(" | "));
    }

    // The whole import of the file, as the wizard runs it page by page.
    // The note complement chosen in the wizard.
    static void Complementa(TImportaXMLNotaEntradaHandle& handle)
    {
        handle.Complemento.fk_condPagto = 1;
        handle.Complemento.fk_serieNota = QStringLiteral("E");
        handle.Complemento.fk_operNota = 1;
        handle.Complemento.fk_macro = QStringLiteral("M1");
        handle.Complemento.fk_operFisica = 13;
    }

    static qint64 Importa(const QByteArray& xml)
    {
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(xml);
        handle.CarregaProdutos();
        handle.LocalizaProdutosPorCodigo();
        handle.CarregaItens();
        handle.CarregaTitulos();
        return handle.GravaNota();
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(ImportaXmlNotaEntradaTest, TheFixtureIsValidAgainstTheOfficialSchema)
{
    EXPECT_NO_THROW(TNfeEsquema::Valida(NotaFornecedor(), "procNFe_v4.00.xsd"));
}

TEST_F(ImportaXmlNotaEntradaTest, AFileBecomesANoteWithItemsTaxesInstalmentsAndMessages)
{
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    fixture.Complemento = QStringLiteral("Pedido nº 778 é do depósito São João; ") + QString(400 - 38, QLatin1Char('x'));
    ASSERT_EQ(fixture.Complemento.size(), 400);
    const QByteArray xml = NotaFornecedor(fixture);
    const qint64 chave = Importa(xml);
    ASSERT_GT(chave, 0);
    EXPECT_EQ(Texto("SELECT P.NUMERO, P.FK_CLIFOR, P.TIPOFRETE, P.TOTALGERAL, N.ID_NFE, N.DATAEMISSAO, "
                    "N.CARACVOLUMES, N.CARACESPECIE, E.IMPORTXML, E.FK_NOTAENTRADASTATUS FROM PEDIDONOTA P "
                    "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                    "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA"),
              "001234 100 1 405.00 " + kChave + " 2026-12-10 3.00 CAIXA 1 1");
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, I.FK_UNIDADEFISICA, CAST(I.QUANTIDADE AS INTEGER), I.SITTRIBUTARIA, "
                    "I.ALIQICMS, I.ALIQIPI, I.FK_CSTIPI, I.FK_CSTPIS, T.VLRICMS, T.VLRIPI, T.VLRPIS, T.VLRCOFINS "
                    "FROM ITEMPEDIDONOTA I JOIN PEDIDONOTAIMPOSTO T ON T.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO "
                    "WHERE I.FK_PEDIDONOTA = " + QString::number(chave) + " ORDER BY I.FK_PRODUTO DESC"),
              "P1 CX 4 000 18.0000 5.0000 50 01 18.00 5.00 1.65 7.60 | F2 UN 10 0 0.0000 0.0000  07 0.00 0.00 0.00 0.00");
    EXPECT_EQ(Texto("SELECT PERCENTUAL, VALOR, DATAPAGTO FROM PEDIDONOTACONDPAGTO ORDER BY DATAPAGTO"),
              "25.0000 100.00 2027-01-10 | 75.0000 300.00 2027-02-10");
    EXPECT_EQ(Texto("SELECT ORDEM, CHAR_LENGTH(MENSAGEM) FROM PEDIDONOTAMENSAGEM ORDER BY ORDEM"),
              "1 190 | 2 190 | 3 20");
    // Every letter arrives as the supplier wrote it.
    EXPECT_TRUE(Texto("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE ORDEM = 1")
                    .startsWith(QStringLiteral("Pedido nº 778 é do depósito São João;")));
    EXPECT_EQ(Texto("SELECT DESCRICAO FROM ITEMPEDIDONOTA WHERE FK_PRODUTO = 'P1'"), "PARAFUSO AÇO INOX");
    const QVector<kxsql::TRow> arquivo = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT XMLNFE FROM NOTA"));
    ASSERT_EQ(arquivo.size(), 1);
    EXPECT_EQ(kxsql::Text(arquivo[0][0]).toUtf8(), xml);
}

TEST_F(ImportaXmlNotaEntradaTest, ForeignMalformedOrRepeatedFilesAreRefusedWithNothingSaved)
{
    TKxScriptedMessageSink caixas;
    TFixture outra;
    outra.Destino = QStringLiteral("11111111000191");
    QByteArray malformado = NotaFornecedor();
    malformado.chop(12);
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor(outra)); }), "-Este XML não pertence a empresa logada.");
    EXPECT_EQ(MensagemDe([&] { Importa(malformado); }), "-O arquivo não é um XML de NF-e válido.");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "0");
    Importa(NotaFornecedor());
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor()); }), "-Esta NF-e já foi importada na nota de entrada 001234.");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "1");
    // A cancelled note no longer holds the key.
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 5"});
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor()); }), "<no exception>");
}

TEST_F(ImportaXmlNotaEntradaTest, FreightKindAndEmissionDateFollowTheLayout)
{
    struct Caso {
        const char* ModFrete;
        const char* Versao;
        QString Esperado;  // freight kind, emission date
    };
    for (const Caso& caso : {Caso{"0", "4.00", "1 2026-12-10"}, Caso{"1", "4.00", "2 2026-12-10"},
                             Caso{"9", "4.00", "9 2026-12-10"}, Caso{"9", "2.00", "9 2010-05-04"}}) {
        SCOPED_TRACE(std::string(caso.ModFrete) + "/" + caso.Versao);
        TKxScriptedMessageSink caixas;
        TFixture fixture;
        fixture.ModFrete = QString::fromLatin1(caso.ModFrete);
        fixture.Versao = QString::fromLatin1(caso.Versao);
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor(fixture));
        TNotaEntrada* nota = handle.GetNota();
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::tipoFrete).trimmed() + QLatin1Char(' ') +
                      nota->GetFieldAsDateTime(TNota::dataEmissao).date().toString(Qt::ISODate),
                  caso.Esperado);
    }
}

TEST_F(ImportaXmlNotaEntradaTest, RepeatedSupplierCodesAreMatchedByItemNumber)
{
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    fixture.CodigoItem2 = QStringLiteral("F1");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    EXPECT_TRUE(handle.CodigosRepetidos());
    EXPECT_TRUE(caixas.Texts().contains(TImportaXMLNotaEntradaHandle::MsgCodigosRepetidos));
    handle.CarregaItens();
    TItemNotaEntrada* itens = handle.GetNota()->GetItems();
    ASSERT_EQ(itens->RecordCount(), 2);
    QStringList linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char(' ') +
                      itens->GetFieldAsString(TItemPedidoNota::descricao);
    EXPECT_EQ(linhas.join(QLatin1String(" | ")), "P1 PARAFUSO AÇO INOX | P1 ARRUELA");
}

TEST_F(ImportaXmlNotaEntradaTest, AnItemWithoutProductStopsTheItems)
{
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    fixture.CodigoItem2 = QStringLiteral("NOVO");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    EXPECT_EQ(MensagemDe([&] { handle.CarregaItens(); }), "-O item 2 (NOVO) não tem produto do sistema.");
}

} // namespace
