// A supplier's NF-e XML turned into an incoming note: header, items matched
// by the supplier's codes or by product key, taxes as stated, instalments,
// messages and the file itself, saved whole once; files of another company,
// malformed ones and a second import of the same NF-e are refused.
#include "importaxmlnotaentrada_fixture.h"

#include "calculoimpostositem.h"
#include "compras.h"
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
#include "pedidonotacondpagto.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace importaxmlteste;

TEST_F(ImportaXmlNotaEntradaTest, TheFixtureIsValidAgainstTheOfficialSchema)
{
    EXPECT_NO_THROW(TNfeEsquema::Valida(NotaFornecedor(), "procNFe_v4.00.xsd"));
}

TEST_F(ImportaXmlNotaEntradaTest, AFileBecomesANoteWithItemsTaxesInstalmentsAndMessages)
{
    // Each test opens a scripted message sink; tests queue answers on it in the order the import
    // asks its questions, and read back the texts it showed.
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    // The 38 characters of accented prefix plus 362 filler letters make exactly 400, and each
    // accented letter such as "é" or "ã" counts as one QChar.
    fixture.Complemento = QStringLiteral("Pedido nº 778 é do depósito São João; ") + QString(400 - 38, QLatin1Char('x'));
    // The message split checked below depends on this exact length, because 400 characters become
    // messages of 190, 190 and 20.
    ASSERT_EQ(fixture.Complemento.size(), 400);
    const QByteArray xml = NotaFornecedor(fixture);
    // Importa runs the whole import and returns the new note's key, so a positive key means the
    // note was written.
    const qint64 chave = Importa(xml);
    ASSERT_GT(chave, 0);
    // The header carries number 001234, supplier 100, freight kind 1 and total 405.00. That total
    // is P1's 100.00 plus F2's 300.00 plus P1's 5.00 of IPI. IMPORTXML and the status both read 1
    // for a fresh import.
    EXPECT_EQ(Texto("SELECT P.NUMERO, P.FK_CLIFOR, P.TIPOFRETE, P.TOTALGERAL, N.ID_NFE, N.DATAEMISSAO, "
                    "N.CARACVOLUMES, N.CARACESPECIE, E.IMPORTXML, E.FK_NOTAENTRADASTATUS FROM PEDIDONOTA P "
                    "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                    "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA"),
              "001234 100 1 405.00 " + kChave + " 2026-12-10 3.00 CAIXA 1 1");
    // Taxes are kept as the file states them. P1's base of 100.00 (4 at 25.00) gives 18.00 of ICMS
    // at 18% and 5.00 of IPI at 5%, with PIS 1.65 and COFINS 7.60. F2 has zero rates, an empty IPI
    // CST and PIS CST 07. Ordering by product descending puts P1 first.
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, I.FK_UNIDADEFISICA, CAST(I.QUANTIDADE AS INTEGER), I.SITTRIBUTARIA, "
                    "I.ALIQICMS, I.ALIQIPI, I.FK_CSTIPI, I.FK_CSTPIS, T.VLRICMS, T.VLRIPI, T.VLRPIS, T.VLRCOFINS "
                    "FROM ITEMPEDIDONOTA I JOIN PEDIDONOTAIMPOSTO T ON T.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO "
                    "WHERE I.FK_PEDIDONOTA = " + QString::number(chave) + " ORDER BY I.FK_PRODUTO DESC"),
              "P1 CX 4 000 18.0000 5.0000 50 01 18.00 5.00 1.65 7.60 | F2 UN 10 0 0.0000 0.0000  07 0.00 0.00 0.00 0.00");
    // Percentages are taken on the sum of the instalments, not on the note total: 100.00 of 400.00
    // is 25% and 300.00 is 75%. Against 405.00 neither would be a round figure.
    EXPECT_EQ(Texto("SELECT PERCENTUAL, VALOR, DATAPAGTO FROM PEDIDONOTACONDPAGTO ORDER BY DATAPAGTO"),
              "25.0000 100.00 2027-01-10 | 75.0000 300.00 2027-02-10");
    // The 400-character complement is cut into ordered messages of at most 190 characters, so 190
    // + 190 + 20 = 400.
    EXPECT_EQ(Texto("SELECT ORDEM, CHAR_LENGTH(MENSAGEM) FROM PEDIDONOTAMENSAGEM ORDER BY ORDEM"),
              "1 190 | 2 190 | 3 20");
    // Every letter arrives as the supplier wrote it.
    EXPECT_TRUE(Texto("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE ORDEM = 1")
                    .startsWith(QStringLiteral("Pedido nº 778 é do depósito São João;")));
    EXPECT_EQ(Texto("SELECT DESCRICAO FROM ITEMPEDIDONOTA WHERE FK_PRODUTO = 'P1'"), "PARAFUSO AÇO INOX");
    // The file itself is stored on the note, and comparing its UTF-8 bytes with the imported array
    // shows nothing was re-encoded or reformatted.
    const QVector<kxsql::TRow> arquivo = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT XMLNFE FROM NOTA"));
    ASSERT_EQ(arquivo.size(), 1);
    EXPECT_EQ(kxsql::Text(arquivo[0][0]).toUtf8(), xml);
}

TEST_F(ImportaXmlNotaEntradaTest, ForeignMalformedOrRepeatedFilesAreRefusedWithNothingSaved)
{
    TKxScriptedMessageSink caixas;
    // Only the recipient's CNPJ changes, so the refusal comes from the file naming a company other
    // than the logged-in one.
    TFixture outra;
    outra.Destino = QStringLiteral("11111111000191");
    QByteArray malformado = NotaFornecedor();
    // Dropping the last 12 bytes leaves the closing tags unbalanced, so the file no longer reads
    // as an NF-e.
    malformado.chop(12);
    // As used here, MensagemDe yields the text of the exception thrown by the lambda, with its
    // leading "-", or "<no exception>" when nothing is thrown.
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor(outra)); }), "-Este XML não pertence a empresa logada.");
    EXPECT_EQ(MensagemDe([&] { Importa(malformado); }), "-O arquivo não é um XML de NF-e válido.");
    // Neither refused file left a note behind.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "0");
    Importa(NotaFornecedor());
    // The second import of the same key names the note that already holds it, 001234 from the
    // import just above.
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor()); }), "-Esta NF-e já foi importada na nota de entrada 001234.");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "1");
    // A cancelled note no longer holds the key.
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 5"});
    // With the first note set to status 5, the key is free again and the import completes without
    // an exception.
    EXPECT_EQ(MensagemDe([&] { Importa(NotaFornecedor()); }), "<no exception>");
}

TEST_F(ImportaXmlNotaEntradaTest, FreightKindAndEmissionDateFollowTheLayout)
{
    // Each case pairs the file's modFrete and layout version with the expected freight kind and
    // emission date, joined by a space.
    struct Caso {
        const char* ModFrete;
        const char* Versao;
        QString Esperado;  // freight kind, emission date
    };
    // modFrete of the NF-e manual (MOC 7.0, NT 2016.002): 0 sender, 1 recipient,
    // 2 third parties, 3 and 4 own transport of sender and recipient, 9 none.
    for (const Caso& caso : {Caso{"0", "4.00", "1 2026-12-10"}, Caso{"1", "4.00", "2 2026-12-10"},
                             Caso{"2", "4.00", "3 2026-12-10"}, Caso{"3", "4.00", "4 2026-12-10"},
                             Caso{"4", "4.00", "5 2026-12-10"},
                             Caso{"9", "4.00", "9 2026-12-10"}, Caso{"9", "2.00", "9 2010-05-04"}}) {
        // SCOPED_TRACE labels a failure with modFrete/version. The cases show modFrete 0 to 4
        // becoming freight kinds 1 to 5, with 9 kept as 9. The 2.00 case yields another emission
        // date from the same fixture, so the date is read according to the version.
        SCOPED_TRACE(std::string(caso.ModFrete) + "/" + caso.Versao);
        TKxScriptedMessageSink caixas;
        TFixture fixture;
        fixture.ModFrete = QString::fromLatin1(caso.ModFrete);
        fixture.Versao = QString::fromLatin1(caso.Versao);
        // The header is checked in memory through GetNota after CarregaNota, without GravaNota.
        TImportaXMLNotaEntradaHandle handle;
        // Complementa fills the handle's complement before loading, and every test that drives the
        // handle step by step calls it before CarregaNota.
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor(fixture));
        TNotaEntrada* nota = handle.GetNota();
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::tipoFrete).trimmed() + QLatin1Char(' ') +
                      nota->GetFieldAsDateTime(TNota::dataEmissao).date().toString(Qt::ISODate),
                  caso.Esperado);
    }
}

// A carrier is asked for only where the recipient or a third party hires the freight.
TEST(ImportaXmlNotaEntradaTransporte, OnlyFreightHiredByTheRecipientOrAThirdPartyNeedsACarrier)
{
    // Freight kinds "2" and "3" need a carrier; the previous test shows they come from modFrete 1
    // and 2. Kinds 1, 4, 5 and 9 and an empty kind do not.
    const struct {
        const char* tipoFrete;
        bool exige;
    } casos[] = {{"1", false}, {"2", true}, {"3", true}, {"4", false}, {"5", false}, {"9", false}, {"", false}};
    // Streaming the kind after the expectation names the failing case.
    for (const auto& caso : casos)
        EXPECT_EQ(TImportaXMLNotaEntradaHandle::ExigeTransportadora(QString::fromLatin1(caso.tipoFrete)), caso.exige)
            << caso.tipoFrete;
}

TEST_F(ImportaXmlNotaEntradaTest, RepeatedSupplierCodesAreMatchedByItemNumber)
{
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    // Item 2 is given the same supplier code as item 1, so the code repeats within one file.
    fixture.CodigoItem2 = QStringLiteral("F1");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    // CarregaProdutos both reports the repetition and shows MsgCodigosRepetidos through the sink.
    EXPECT_TRUE(handle.CodigosRepetidos());
    EXPECT_TRUE(caixas.Texts().contains(TImportaXMLNotaEntradaHandle::MsgCodigosRepetidos));
    // Even with repeated codes, both rows resolve to P1, the product related to code F1. Each
    // keeps its own description from the file, in item order.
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
    // Item 2 gets a supplier code that has neither a relation nor a product of that key.
    fixture.CodigoItem2 = QStringLiteral("NOVO");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    // CarregaItens refuses the item load and names the item number and the supplier's code.
    EXPECT_EQ(MensagemDe([&] { handle.CarregaItens(); }), "-O item 2 (NOVO) não tem produto do sistema.");
}

TEST_F(ImportaXmlNotaEntradaTest, AMissingSupplierOrPriceTableIsRegisteredWhenTheUserAgrees)
{
    struct Caso {
        const char* Nome;
        bool SemFornecedor;
        int Resposta;
        QString Esperado;  // supplier of the note, then the party and its price table
    };
    // On Yes, an unknown supplier is registered with the file's unpunctuated CNPJ, flagged as
    // supplier, with status A and a new price table named after it. On No, the note's supplier
    // stays 0. An existing supplier is found although its stored CPF is punctuated and the file's
    // is not.
    const QList<Caso> casos = {
        {"new supplier, Yes", true, IDYES, "new: FORNECEDOR 11222333000181 1 A Tab. Preço FORNECEDOR"},
        {"new supplier, No", true, IDNO, "0: "},
        {"supplier without price table, Yes", false, IDYES, "100: FORNECEDOR 11.222.333/0001-81 1 A Tab. Preço FORNECEDOR"},
        {"supplier without price table, No", false, IDNO, "100: FORNECEDOR 11.222.333/0001-81 1 A "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts from party 100 alone, with no price table and a punctuated CPF matching
        // the file's CNPJ, so rows left by an earlier case cannot satisfy the lookup.
        m_db.Execute({"UPDATE ALLCLIFOR SET FK_TABPRECO = NULL", "DELETE FROM FATTABPRECO",
                      "DELETE FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR <> 100",
                      "DELETE FROM ALLENDCLIFOR WHERE FK_CLIFOR <> 100", "DELETE FROM ALLCLIFOR WHERE PK_CLIFOR <> 100",
                      "UPDATE ALLCLIFOR SET CPF = '11.222.333/0001-81' WHERE PK_CLIFOR = 100"});
        // Giving party 100 another number makes the file's supplier unknown.
        if (caso.SemFornecedor)
            m_db.Execute({"UPDATE ALLCLIFOR SET CPF = '00.000.000/0000-00' WHERE PK_CLIFOR = 100"});
        TKxScriptedMessageSink caixas;
        // The one queued answer replies to the only question each case is expected to raise.
        caixas.Answer(caso.Resposta);
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor());
        // A new supplier's key is not known beforehand, so it is read from the note and reported
        // below as "new", "100" or "0".
        const qint64 fornecedor = handle.GetNota()->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
        const QString parte = Texto(QStringLiteral("SELECT C.NOME, C.CPF, C.FORNECEDOR, C.SITUACAO, T.DESCRICAO "
                                                   "FROM ALLCLIFOR C LEFT JOIN FATTABPRECO T ON T.PK_TABPRECO = "
                                                   "C.FK_TABPRECO WHERE C.PK_CLIFOR = %1")
                                        .arg(fornecedor));
        const QString chave = fornecedor == 100 ? QStringLiteral("100") : fornecedor > 0 ? QStringLiteral("new")
                                                                                          : QStringLiteral("0");
        EXPECT_EQ(chave + QLatin1String(": ") + parte, caso.Esperado);
        // A supplier registered from the file also gets a default contact named PADRÃO, flagged 1,
        // with phone 1133334444.
        if (caso.SemFornecedor && fornecedor > 0) {
            EXPECT_EQ(Texto(QStringLiteral("SELECT NOME, FONE, PADRAO FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = %1")
                                .arg(fornecedor)),
                      QStringLiteral("PADRÃO 1133334444 1"));
        }
    }
}

TEST_F(ImportaXmlNotaEntradaTest, AMissingCarrierIsRegisteredWhenTheUserAgrees)
{
    struct Caso {
        const char* Nome;
        int Resposta;
        QString Esperado;  // the note's carrier, then the party and its address
    };
    const QList<Caso> casos = {
        {"Yes", IDYES, "new: TRANSPORTES ÉPOCA 22333444000155 1 J 55566677 | RUA DAS AÇUCENAS 3509502 SP 1058"},
        {"No", IDNO, "0: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Removes the carrier a Yes case registered, so the next case again finds no carrier.
        m_db.Execute({"DELETE FROM ALLENDCLIFOR WHERE FK_CLIFOR <> 100", "DELETE FROM ALLCLIFOR WHERE PK_CLIFOR <> 100"});
        TKxScriptedMessageSink caixas;
        // The questions come in a fixed order, the supplier's price table first and then the
        // carrier, so this first answer declines the table.
        caixas.Answer(IDNO);  // the supplier's price table
        caixas.Answer(caso.Resposta);
        TFixture fixture;
        // The expected party keeps the CNPJ unpunctuated, marks TRANSPORTADORA 1 and TIPOPESSOA J,
        // and stores the IE in RG. Its address row holds the street, a municipality key, SP and a
        // country key.
        fixture.Transporta = QStringLiteral("<transporta><CNPJ>22333444000155</CNPJ><xNome>TRANSPORTES ÉPOCA</xNome>"
                                            "<IE>55566677</IE><xEnder>RUA DAS AÇUCENAS</xEnder>"
                                            "<xMun>CAMPINAS</xMun><UF>SP</UF></transporta>");
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor(fixture));
        // On No, the note's carrier stays 0 and no party is read.
        const qint64 transportadora = handle.GetNota()->GetFieldAsLargeInt(TNota::fk_transpNota);
        const QString parte =
            transportadora > 0
                ? Texto(QStringLiteral("SELECT NOME, CPF, TRANSPORTADORA, TIPOPESSOA, RG FROM ALLCLIFOR WHERE PK_CLIFOR = %1")
                            .arg(transportadora)) +
                      QLatin1String(" | ") +
                      Texto(QStringLiteral("SELECT ENDERECO, FK_MUNICIPIO, FK_UF, FK_PAIS FROM ALLENDCLIFOR "
                                           "WHERE FK_CLIFOR = %1")
                                .arg(transportadora))
                : QString();
        EXPECT_EQ((transportadora > 0 ? QStringLiteral("new") : QString::number(transportadora)) + QLatin1String(": ") +
                      parte,
                  caso.Esperado);
    }
}

TEST_F(ImportaXmlNotaEntradaTest, AnUnknownItemIsRegisteredAsAProductWithItsUnitClassificationAndGroup)
{
    // Group 1 DIVERSOS and group 2 "ARRUELAS E PORCAS" are seeded. EQ9 is the equivalent to link,
    // and F1 already exists with its own description and unit.
    m_db.Execute({"DELETE FROM FATGRUPOPROD", "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'DIVERSOS')",
                  "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (2, 'ARRUELAS E PORCAS')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('EQ9', 'EQUIVALENTE', 'UN')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('F1', 'JÁ CADASTRADO', 'CX')"});
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    fixture.CodigoItem2 = QStringLiteral("NOVO");
    // A mixed-case unit that no unit row holds yet.
    fixture.UnidadeItem2 = QStringLiteral("Pç");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    // The equivalent is passed in lower case and stored upper case, as the link row read below
    // shows.
    handle.CadastraProduto(QStringLiteral("NOVO"), QStringLiteral("eq9"));
    // A code already registered is left as it stands.
    handle.CadastraProduto(QStringLiteral("F1"), QString());
    handle.LocalizaProdutosPorCodigo();
    handle.CarregaItens();
    // The new product takes the file's description, puts the upper-cased unit in its sale,
    // purchase and stock units, and is active. It lands in group 1 although "ARRUELAS E PORCAS"
    // exists. It gets a new fiscal classification whose reduced code equals its key.
    EXPECT_EQ(Texto("SELECT P.DESCRICAO, P.FK_UNIDADEVENDA, P.FK_UNIDADECOMPRA, P.FK_UNIDADEESTOQUE, P.PRODATIVO, "
                    "P.FK_GRUPOPROD, C.CLASSIFICACAO, C.CODIGOREDUZIDO = C.PK_CLASFISCAL FROM FATPRODUTO P "
                    "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL WHERE P.PK_PRODUTO = 'NOVO'"),
              "ARRUELA PÇ PÇ PÇ 1 1 73182200 true");
    // The unit row is created with the file's spelling, used as both key and description.
    EXPECT_EQ(Texto("SELECT PK_UNIDADEFISICA, DESCRICAO FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'Pç'"), "Pç Pç");
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, FK_PRODUTOEQUIVALENTE FROM PRODUTOLINKEQUIVALENTE"), "NOVO EQ9");
    EXPECT_EQ(Texto("SELECT DESCRICAO, FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = 'F1'"), "JÁ CADASTRADO CX");
    // With NOVO registered, both rows load.
    EXPECT_EQ(handle.GetNota()->GetItems()->RecordCount(), 2);
}

TEST_F(ImportaXmlNotaEntradaTest, AProductGroupIsChosenByTheFirstWordOfTheDescription)
{
    // Only PARAFUSOS can match a first word here, so every other description falls to group 1.
    m_db.Execute({"DELETE FROM FATGRUPOPROD", "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'DIVERSOS')",
                  "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (2, 'PARAFUSOS')"});
    struct Caso {
        const char* Descricao;
        const char* Grupo;
    };
    // PARAFUSO SEXTAVADO picks group 2 and ARRUELA LISA finds no group, so it gets 1. PARAFUSO
    // alone also gets 1, so a one-word description is not matched to a group.
    for (const Caso& caso : {Caso{"PARAFUSO SEXTAVADO", "2"}, Caso{"ARRUELA LISA", "1"}, Caso{"PARAFUSO", "1"}}) {
        SCOPED_TRACE(caso.Descricao);
        // The product from the previous case is removed so that CadastraProduto registers it anew.
        m_db.Execute({"DELETE FROM FATPRODUTO WHERE PK_PRODUTO = 'NOVO'"});
        TKxScriptedMessageSink caixas;
        TFixture fixture;
        fixture.CodigoItem2 = QStringLiteral("NOVO");
        // The description is changed on the unsigned file and Assina is applied afterwards, as in
        // every test here that edits the file.
        QByteArray xml = NotaNaoAssinada(fixture);
        xml.replace("<xProd>ARRUELA</xProd>", "<xProd>" + QByteArray(caso.Descricao) + "</xProd>");
        xml = Assina(xml);
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(xml);
        // CadastraProduto runs right after CarregaNota, without CarregaProdutos, and still
        // registers the product with a group.
        handle.CadastraProduto(QStringLiteral("NOVO"), QString());
        EXPECT_EQ(Texto("SELECT FK_GRUPOPROD FROM FATPRODUTO WHERE PK_PRODUTO = 'NOVO'"), caso.Grupo);
    }
}

TEST_F(ImportaXmlNotaEntradaTest, SupplierCodesUnitsAndPricesAreWrittenForEveryRow)
{
    // Supplier 100 gets price table 7 with 22.5 for P1, and its existing product relations get
    // unit CX.
    m_db.Execute({"INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (7, 'TAB FORNECEDOR')",
                  "UPDATE ALLCLIFOR SET FK_TABPRECO = 7 WHERE PK_CLIFOR = 100",
                  "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (GEN_ID(FATPRECOVENDA, 1), 7, 'P1', 22.5)",
                  "UPDATE FATFORNECEDORPRODUTO SET FK_UNIDMED = 'CX'"});
    TKxScriptedMessageSink caixas;
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor());
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    // PrecoFornecedor reads the supplier's table: 22.5 for P1 and "0" for F2, which has no price
    // there.
    EXPECT_EQ(TImportaXMLNotaEntradaHandle::PrecoFornecedor(100, QStringLiteral("P1")).ToString(), "22.5000");
    EXPECT_EQ(TImportaXMLNotaEntradaHandle::PrecoFornecedor(100, QStringLiteral("F2")).ToString(), "0");
    TKxDataSet* linhas = handle.Itens();
    ASSERT_TRUE(linhas->Locate(QStringLiteral("nItem"), 1));
    // Item 1's row, related to P1, arrives with that table price already filled.
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("PrecoVenda"))->AsBCD().ToString(), "22.5000");
    ASSERT_TRUE(linhas->Locate(QStringLiteral("nItem"), 2));
    linhas->Edit();
    // Item 2's price is set by hand to 31, for GravaPrecos to write.
    linhas->FieldByName(QStringLiteral("PrecoVenda"))->SetAsBCD(TKxDecimal::FromInt(31));
    linhas->Post();
    handle.GravaFornecedorProduto(100);
    handle.GravaPrecos();
    // F2's relation is new, with the file's code and no unit. P1's relation keeps unit CX and
    // holds the file's code F1.
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, CODPRODFORNECEDOR, COALESCE(FK_UNIDMED, '-') FROM FATFORNECEDORPRODUTO "
                    "WHERE FK_CLIFOR = 100 ORDER BY FK_PRODUTO"),
              "F2 F2 - | P1 F1 CX");
    // F2 gets a new price row of 31, while P1's 22.5 stays as it was.
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 7 ORDER BY FK_PRODUTO"),
              "F2 31.0000 | P1 22.5000");
}

TEST_F(ImportaXmlNotaEntradaTest, RepeatedSupplierCodesWriteNoSupplierRelation)
{
    TKxScriptedMessageSink caixas;
    TFixture fixture;
    fixture.CodigoItem2 = QStringLiteral("F1");
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor(fixture));
    handle.CarregaProdutos();
    handle.GravaFornecedorProduto(100);
    // With repeated codes, GravaFornecedorProduto writes nothing. The seeded relation keeps its
    // lower-case "f1", whereas a write stores the file's "F1", as the previous test shows.
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, CODPRODFORNECEDOR FROM FATFORNECEDORPRODUTO"), "P1 f1");
}

TEST_F(ImportaXmlNotaEntradaTest, TheCfopComesFromTheFormulaByTheSuppliersState)
{
    // Macro M1 gets a distinct CFOP for the same state, another state and abroad.
    m_db.Execute({"UPDATE FATMACRO SET FK_CFOPEST = '1102', FK_CFOPFORA = '2102', FK_CFOPEXT = '3102' "
                  "WHERE PK_MACRO = 'M1'"});
    struct Caso {
        const char* UfFornecedor;
        const char* UfEmpresa;
        const char* Cfop;
    };
    // Same state takes FK_CFOPEST, another state takes FK_CFOPFORA, and supplier state EX takes
    // FK_CFOPEXT.
    for (const Caso& caso : {Caso{"SP", "SP", "1102"}, Caso{"SP", "RJ", "2102"}, Caso{"EX", "SP", "3102"}}) {
        SCOPED_TRACE(std::string(caso.UfFornecedor) + "/" + caso.UfEmpresa);
        m_db.Execute({QStringLiteral("UPDATE ALLENDCLIFOR SET FK_UF = '%1' WHERE FK_CLIFOR = 100").arg(caso.UfFornecedor),
                      QStringLiteral("UPDATE ALLEMPRESAS SET FK_UF = '%1' WHERE PK_EMPRESAS = 1").arg(caso.UfEmpresa)});
        // Reloading the company makes the session see the state just written; otherwise the
        // comparison would use the state loaded earlier.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        TKxScriptedMessageSink caixas;
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor());
        handle.CarregaProdutos();
        handle.LocalizaProdutosPorCodigo();
        handle.CarregaItens();
        TItemNotaEntrada* itens = handle.GetNota()->GetItems();
        QStringList cfops;
        for (itens->First(); !itens->Eof(); itens->Next())
            cfops << itens->GetFieldAsString(TItemPedidoNota::fk_cfop).trimmed();
        // Both items follow the same macro, so the one CFOP is expected twice.
        EXPECT_EQ(cfops.join(QLatin1Char(' ')), QString::fromLatin1(caso.Cfop) + QLatin1Char(' ') + caso.Cfop);
    }
}

TEST_F(ImportaXmlNotaEntradaTest, AnImportDeclarationIsKeptOnItsItemOnly)
{
    TKxScriptedMessageSink caixas;
    QByteArray xml = NotaNaoAssinada();
    // A DI block with one addition, meant for item 1 only.
    const QByteArray di =
        "<DI><nDI>2612345678</nDI><dDI>2026-11-20</dDI><xLocDesemb>PORTO DE SANTOS</xLocDesemb>"
        "<UFDesemb>SP</UFDesemb><dDesemb>2026-11-25</dDesemb><tpViaTransp>1</tpViaTransp><vAFRMM>12.50</vAFRMM>"
        "<tpIntermedio>1</tpIntermedio><cExportador>EXP-77</cExportador>"
        "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB</cFabricante></adi></DI>";
    // indexOf finds the first "</prod>", so the DI goes into item 1's product block.
    const qsizetype fim = xml.indexOf("</prod>");
    ASSERT_GT(fim, 0);
    xml.insert(fim, di);
    const qint64 chave = Importa(Assina(xml));
    // Item 1 keeps every DI field. F2's row has empty texts with 0, 0.00 and 0, so nothing spills
    // over to it.
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, E.NUMDI, E.DATADI, E.LOCALDESEMB, E.UFDESEMB, E.DATADESEMB, E.CODEXPORTADOR, "
                    "E.VIATRANSPORTE, E.VLRADICIONALMARINHA, E.FORMAIMPORT FROM ITEMPEDIDONOTA I "
                    "JOIN ITEMNOTAENTRADA E ON E.PK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA WHERE I.FK_PEDIDONOTA = " +
                    QString::number(chave) + " ORDER BY I.FK_PRODUTO DESC"),
              "P1 2612345678 2026-11-20 PORTO DE SANTOS SP 2026-11-25 EXP-77 1 12.50 1 | F2       0 0.00 0");
}

TEST_F(ImportaXmlNotaEntradaTest, AQuotedDescriptionFindsItsProductWhenThePreferenceAsks)
{
    // The stored short description writes the inch mark as two backticks, where the file has a
    // quotation mark.
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
                  "VALUES ('Q1', 'TUBO PVC', 'TUBO 1/2`` PVC', 'UN')"});
    TFixture fixture;
    fixture.CodigoItem2 = QStringLiteral("NOVO");
    QByteArray xml = NotaNaoAssinada(fixture);
    // The file carries the quote escaped as &quot;, inside item 2, whose code NOVO has no
    // relation.
    xml.replace("<xProd>ARRUELA</xProd>", "<xProd>TUBO 1/2&quot; PVC</xProd>");
    xml = Assina(xml);
    for (const char* preferencia : {"1", "0"}) {
        SCOPED_TRACE(preferencia);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PESQDESCRICAOIMPORTXML = '%1'").arg(preferencia)});
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        ASSERT_NE(preferencias, nullptr);
        // The preference is changed in the database, then reloaded into the session's object so
        // the handle sees the new value.
        preferencias->LoadByPk(preferencias->PKValue());
        TKxScriptedMessageSink caixas;
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(xml);
        handle.CarregaProdutos();
        ASSERT_TRUE(handle.Itens()->Locate(QStringLiteral("nItem"), 2));
        // With preference 1, item 2 is found by its description as Q1; with 0 it stays without a
        // product.
        EXPECT_EQ(handle.Itens()->FieldByName(QStringLiteral("Fk_Produto"))->AsString(),
                  QLatin1String(preferencia) == QLatin1String("1") ? "Q1" : "");
    }
}

TEST(ImportaXmlFatorConversao, PiecesOverQuantityWeightUnderItOtherUnitsZero)
{
    struct Caso {
        const char* Unidade;
        double Quantidade;
        const char* Informado;
        double Fator;
    };
    // PC divides the informed value by the quantity in either letter case, so 25 / 10 = 2.5. KG
    // divides the quantity by it: 10 / 4 = 2.5, and 10 / 2.5 = 4 with a comma decimal. UN gives 0.
    // For "abc" over 4 the expected 0.25 equals 1 / 4. A zero quantity or zero weight gives 0.
    const Caso casos[] = {
        {"PC", 10, "25", 2.5}, {"pc", 10, "25", 2.5}, {"KG", 10, "4", 2.5}, {"KG", 10, "2,5", 4},
        {"UN", 10, "25", 0},   {"PC", 4, "abc", 0.25}, {"PC", 0, "25", 0},  {"KG", 10, "0", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Unidade) + " " + caso.Informado);
        EXPECT_DOUBLE_EQ(TImportaXMLNotaEntradaHandle::FatorConversao(QString::fromLatin1(caso.Unidade), caso.Quantidade,
                                                                      QString::fromLatin1(caso.Informado)),
                         caso.Fator);
    }
}

TEST_F(ImportaXmlNotaEntradaTest, TheSuppliersLineDiscountBecomesTheItemsDiscountPercent)
{
    TKxScriptedMessageSink caixas;
    QByteArray xml = NotaNaoAssinada();
    // The first "<indTot>1</indTot>" belongs to item 1, so the discount lands on P1 only.
    const qsizetype fim = xml.indexOf("<indTot>1</indTot>");
    ASSERT_GT(fim, 0);
    xml.insert(fim, "<vDesc>10.00</vDesc>");
    // The note's totals and instalments follow the discount, as the supplier's program writes them.
    xml.replace("<vDesc>0.00</vDesc>", "<vDesc>10.00</vDesc>");
    xml.replace("<vNF>405.00</vNF>", "<vNF>395.00</vNF>");
    xml.replace("<vDup>300.00</vDup>", "<vDup>290.00</vDup>");
    const qint64 chave = Importa(Assina(xml));
    // P1's 10.00 of discount on its 100.00 is 10%, leaving 90.00, while F2 keeps 0% and 300.00.
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, PERCDESCONTO, TOTALLIQUIDO FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = " +
                    QString::number(chave) + " ORDER BY FK_PRODUTO DESC"),
              "P1 10.000000 90.00 | F2 0.000000 300.00");
}

TEST_F(ImportaXmlNotaEntradaTest, TheRowsFactorAndLayerReachTheProductAndEmptyOnesKeepIt)
{
    // Both products start with layer ZINCO and factor 3.
    m_db.Execute({"UPDATE FATPRODUTO SET CAMADA = 'ZINCO', FATORCONVBENEF = 3 WHERE PK_PRODUTO IN ('P1', 'F2')"});
    TKxScriptedMessageSink caixas;
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(NotaFornecedor());
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    TKxDataSet* linhas = handle.Itens();
    ASSERT_TRUE(linhas->Locate(QStringLiteral("nItem"), 1));
    // The relation brought the product's own layer and factor.
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("Camada"))->AsString(), "ZINCO");
    linhas->Edit();
    // Only row 1 is edited. CarregaItens then writes its factor 2.5 and layer CROMO back to P1,
    // while F2, whose row was not changed, keeps ZINCO and 3.
    linhas->FieldByName(QStringLiteral("Fator"))->SetAsFloat(2.5);
    linhas->FieldByName(QStringLiteral("Camada"))->SetAsString(QStringLiteral("CROMO"));
    linhas->Post();
    handle.CarregaItens();
    EXPECT_EQ(Texto("SELECT PK_PRODUTO, CAMADA, FATORCONVBENEF FROM FATPRODUTO WHERE PK_PRODUTO IN ('P1', 'F2') "
                    "ORDER BY PK_PRODUTO DESC"),
              "P1 CROMO 2.5000 | F2 ZINCO 3.0000");
}

TEST_F(ImportaXmlNotaEntradaTest, AFileWithoutDuplicatesStartsFromTheConditionsInstalments)
{
    // Condition 2 has two instalments of 50% each, at 30 and 60 days.
    m_db.Execute({"INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (2, '30/60', '1')",
                  "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (21, 2, 30, 50)",
                  "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (22, 2, 60, 50)"});
    TKxScriptedMessageSink caixas;
    QByteArray xml = NotaNaoAssinada();
    const qsizetype inicio = xml.indexOf("<cobr>");
    // 7 is the length of "</cobr>", so the whole billing block, duplicates included, is removed.
    xml.remove(inicio, xml.indexOf("</cobr>") + 7 - inicio);
    xml = Assina(xml);
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    // The condition is set on the complement before CarregaNota.
    handle.Complemento.fk_condPagto = 2;
    handle.CarregaNota(xml);
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    handle.CarregaItens();
    handle.CarregaTitulos();
    TPedidoNotaCondPagto* parcelas = handle.GetNota()->GetCondPagtoCustom();
    // With no duplicates in the file, CarregaTitulos loads no instalment.
    EXPECT_EQ(parcelas->RecordCount(), 0);
    // PreparaParcelas splits the note total by the condition, so 50% of 405.00 gives 202.50 twice.
    handle.PreparaParcelas();
    QStringList linhas;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        linhas << parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor).ToString();
    EXPECT_EQ(linhas.join(QLatin1Char(' ')), "202.50 202.50");
    // Instalments already there are left as they are.
    handle.PreparaParcelas();
    EXPECT_EQ(parcelas->RecordCount(), 2);
}

} // namespace

namespace {

// Order 10 of the company, the supplier's "PC-77", buys 4 of P1 (item 101),
// all due in one schedule row; its price for the company's state is given.
class ImportaXmlPedidoCentralizadoTest : public ImportaXmlNotaEntradaTest {
protected:
    void SetUp() override
    {
        ImportaXmlNotaEntradaTest::SetUp();
        // Turns on centralized purchase orders and puts the company in SP. Seeds order 10 for
        // supplier 100 with item 101: 4 CX of P1 at 25.00, physical operation 13, and schedule row
        // 1000 of 4 with nothing delivered.
        m_db.Execute({
            "UPDATE CONFIGGERAL SET PEDIDOCOMPRACENTRALIZADO = '1'",
            "UPDATE ALLEMPRESAS SET FK_UF = 'SP' WHERE PK_EMPRESAS = 1",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
            "TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL) "
            "VALUES (10, 1, 100, 1, 1, '000010', '1', CURRENT_DATE, 100, '1', '1', 1001)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE, SEUPEDIDO) VALUES (10, '1', 'PC-77')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, FK_COMPRADOR) "
            "VALUES (10, 3, CURRENT_DATE + 10, 3)",
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (101)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, NUMEROITEM, DESCRICAO, DESCRICAORED, "
            "FK_OPERFISICA, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
            "VALUES (101, 10, 'P1', 1, 'M1', 'CX', 4, 25, 100, 100, 1, 'PARAFUSO', 'PARAF', 13, 'C', '0', 101)",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (101, 0)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (101)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, "
            "DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (1000, 4, 0, CURRENT_DATE, 101)",
        });
        // Reloading the company lets the session see SP before InstalaCompras runs.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InstalaCompras();
    }

    // Item 1 (F1, product P1) names the order.
    static QByteArray ComPedido()
    {
        QByteArray xml = NotaNaoAssinada();
        // strlen("<indTot>1</indTot>") is 18, so the insertion point falls after item 1's indTot
        // and before its "</prod>", inside item 1's product block.
        const qsizetype fim = xml.indexOf("<indTot>1</indTot></prod>") + int(strlen("<indTot>1</indTot>"));
        xml.insert(fim, "<xPed>PC-77</xPed>");
        return Assina(xml);
    }
};

TEST_F(ImportaXmlPedidoCentralizadoTest, AnItemPricedApartFromItsOrderIsKeptOnlyWhenTheUserAgrees)
{
    struct Caso {
        const char* Nome;
        const char* PrecoEstado;  // empty: the order has no price for the state
        int Resposta;
        bool Perguntou;
        QString Itens;  // product and NumItemPed of each note item: the order's key, else its number
    };
    // The note's 25,00 plus 1,25 of IPI per unit is the order's 26,25.
    const QList<Caso> casos = {
        {"same price", "26.25", 0, false, "P1 10 | F2 2"},
        {"other price, Yes", "27", IDYES, true, "P1 10 | F2 2"},
        {"other price, No", "27", IDNO, true, "F2 1"},
        {"no price for the state", "", 0, false, "P1 1 | F2 2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts without a state price; a case with one inserts it for SP, the company's
        // state.
        m_db.Execute({"DELETE FROM ITEMUNITARIOESTADO"});
        if (*caso.PrecoEstado)
            m_db.Execute({QStringLiteral("INSERT INTO ITEMUNITARIOESTADO (PK_UNITARIOESTADO, FK_ITEMPEDIDONOTA, FK_UF, "
                                         "VLRUNITARIO) VALUES (1, 101, 'SP', %1)")
                              .arg(caso.PrecoEstado)});
        TKxScriptedMessageSink caixas;
        // The queue holds, in order: the declined price table, the acknowledged missing-carrier
        // notice, and then the answer to the price question when a case expects one.
        caixas.Answer(IDNO);  // no price table for the supplier
        caixas.Answer(IDOK);  // no carrier in the file
        if (caso.Resposta)
            caixas.Answer(caso.Resposta);
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(ComPedido());
        handle.CarregaProdutos();
        handle.LocalizaProdutosPorCodigo();
        handle.CarregaItens();
        // The price question is asked only when the order has a state price and it differs from
        // 26.25.
        EXPECT_EQ(caixas.Texts().contains(TImportaXMLNotaEntradaHandle::MsgValorDifereDoPedido), caso.Perguntou);
        TItemNotaEntrada* itens = handle.GetNota()->GetItems();
        QStringList linhas;
        for (itens->First(); !itens->Eof(); itens->Next())
            linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() + QLatin1Char(' ') +
                          itens->GetFieldAsString(TItemPedidoNota::NumItemPed).trimmed();
        // With the same price, P1 is tied to order key 10, and on Yes it stays tied. On No, P1 is
        // dropped and F2 becomes item 1. With no state price, P1 keeps item number 1 untied.
        EXPECT_EQ(linhas.join(QLatin1String(" | ")), caso.Itens);
    }
}

TEST_F(ImportaXmlPedidoCentralizadoTest, ThePhysicalReceiptTiesTheItemToItsOrderAndDeliversTheSchedule)
{
    // The state price 26.25 matches the note, so no price question is asked. Stock location 1 and
    // an entry adjustment for physical operation 13, the order item's, are seeded.
    m_db.Execute({"INSERT INTO ITEMUNITARIOESTADO (PK_UNITARIOESTADO, FK_ITEMPEDIDONOTA, FK_UF, VLRUNITARIO) "
                  "VALUES (1, 101, 'SP', 26.25)",
                  "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (131, 13, 1, 'E', 'N')"});
    TKxScriptedMessageSink caixas;
    TImportaXMLNotaEntradaHandle handle;
    Complementa(handle);
    handle.CarregaNota(ComPedido());
    handle.CarregaProdutos();
    handle.LocalizaProdutosPorCodigo();
    handle.CarregaItens();
    handle.CarregaTitulos();
    // GravaNota returns the saved note's key, and the sink is cleared so that only the two receipt
    // answers are queued next.
    const qint64 chave = handle.GravaNota();
    caixas.Clear();
    caixas.Answer(IDYES);  // physical receipt
    caixas.Answer(IDNO);   // no fiscal receipt
    handle.ProcessaRecebimentos();
    const QString nota = QString::number(chave);
    // The physical receipt links note item P1 to order item 101.
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, L.FK_ITEMPEDIDO FROM ITEMPEDIDONOTALINK L "
                    "JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = " + nota),
              "P1 101");
    // All 4 units are delivered against schedule row 1000, both on the link and on the row itself.
    EXPECT_EQ(Texto("SELECT L.FK_ITEMPROGRAMACAOENTREGA, L.QUANTENTREGUE FROM ITEMPROGENTREGANOTALINK L "
                    "JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = " + nota),
              "1000 4.0000");
    EXPECT_EQ(Texto("SELECT QUANTENTREGUE FROM ITEMPROGRAMACAOENTREGA WHERE PK_ITEMPROGRAMACAOENTREGA = 1000"),
              "4.0000");
    // After the physical receipt alone, the note's status is 2.
    EXPECT_EQ(Texto("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA WHERE PK_PEDIDONOTA = " + nota), "2");
}

TEST_F(ImportaXmlNotaEntradaTest, AChosenProductWithABathBringsItsBathLayerAndSupplierPrice)
{
    // P9 has bath B1 and layer 8 MICRA; P8 has a layer but no bath. Both have prices in the
    // supplier's table.
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('B1', 'BANHO ZINCO', 'UN')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_BANHO, CAMADA) "
                  "VALUES ('P9', 'PARAFUSO ZINCADO', 'CX', 'B1', '8 MICRA')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, CAMADA) "
                  "VALUES ('P8', 'PARAFUSO CRU', 'CX', '3 MICRA')",
                  "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (7, 'TAB FORNECEDOR')",
                  "UPDATE ALLCLIFOR SET FK_TABPRECO = 7 WHERE PK_CLIFOR = 100",
                  "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) "
                  "VALUES (GEN_ID(FATPRECOVENDA, 1), 7, 'P9', 41.5)",
                  "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) "
                  "VALUES (GEN_ID(FATPRECOVENDA, 1), 7, 'P8', 12)"});
    struct Caso {
        const char* Produto;
        QString Esperado;  // product, bath, layer, price of the row
    };
    // A product without bath leaves the row's price and layer as they were.
    for (const Caso& caso : {Caso{"P9", "P9 B1 8 MICRA 41.5000"}, Caso{"P8", "P8  ANTES 1.0000"}}) {
        SCOPED_TRACE(caso.Produto);
        TKxScriptedMessageSink caixas;
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor());
        handle.CarregaProdutos();
        TKxDataSet* linhas = handle.Itens();
        // Row 2 is seeded with a marker layer and a price of 1, to show whether EscolheProduto
        // overwrites them.
        ASSERT_TRUE(linhas->Locate(QStringLiteral("nItem"), 2));
        linhas->Edit();
        linhas->FieldByName(QStringLiteral("Camada"))->SetAsString(QStringLiteral("ANTES"));
        linhas->FieldByName(QStringLiteral("PrecoVenda"))->SetAsBCD(TKxDecimal::FromInt(1));
        linhas->Post();
        // Choosing P9 fills bath B1, its layer and its supplier price 41.5. Choosing P8 sets only
        // the product and leaves ANTES and 1, although P8 has a layer and a price of 12.
        handle.EscolheProduto(QString::fromLatin1(caso.Produto));
        QStringList valores;
        for (const char* campo : {"Fk_Produto", "Fk_Banho", "Camada"})
            valores << linhas->FieldByName(QString::fromLatin1(campo))->AsString();
        // Rescaled(4) makes 41.5 and 1 compare as 41.5000 and 1.0000.
        valores << linhas->FieldByName(QStringLiteral("PrecoVenda"))->AsBCD().Rescaled(4).ToString();
        EXPECT_EQ(valores.join(QLatin1Char(' ')), caso.Esperado);
    }
}

} // namespace
