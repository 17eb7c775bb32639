// How the tax engine finds an item's context: the CFOP it chooses, the free
// zone mark, the ISS rate per municipality on both sides, the items it
// leaves alone, the document discount it puts back, and the registers it
// reads once per document.
#include "calcimpostos_fixture.h"

#include "impostos.h"
#include "itemnotasaida.h"

#include <iterator>
#include <vector>

namespace {

using I = TItemPedidoNota;
using R = TPedidoNotaImposto;

} // namespace

TEST_F(CalcImpostosTest, ChoosesTheCfopAndStatesOfTheRoute)
{
    const struct {
        const char* Nome;
        std::vector<const char*> Sql;
        TTipoDocumento Documento;
        int Operacao;
        int IndPresenca;
        const char* Cfop;
        const char* Origem;
        const char* Destino;
        const char* AliqIcms;
        const char* AliqPis;
    } casos[] = {
        {"in the state", {"UPDATE ALLENDCLIFOR SET FK_UF = 'SP', FK_MUNICIPIO = 1"}, TTipoDocumento::NotaSaida, 1, 0,
         "5102", "SP", "SP", "18", "1.65"},
        {"out of the state", {}, TTipoDocumento::NotaSaida, 1, 0, "6102", "SP", "MG", "12", "1.65"},
        // A buyer at the counter is taxed as in the company's own state.
        {"buyer present", {}, TTipoDocumento::NotaSaida, 1, 1, "5102", "SP", "MG", "18", "1.65"},
        {"foreign party", {"UPDATE ALLCLIFOR SET TIPOPESSOA = 'E' WHERE PK_CLIFOR = 100"}, TTipoDocumento::NotaSaida,
         1, 0, "7102", "SP", "MG", "12", "0"},
        {"import", {}, TTipoDocumento::NotaEntrada, 2, 0, "7102", "MG", "SP", "18", "1.65"},
        // A purchase takes the rate row of the supplier's state: the
        // interstate 12 % that MG charges, not SP's internal 18 %.
        {"purchase", {}, TTipoDocumento::NotaEntrada, 1, 0, "6102", "MG", "SP", "12", "1.65"},
        {"purchase return", {}, TTipoDocumento::NotaEntrada, 3, 0, "6102", "SP", "MG", "12", "1.65"},
        {"sales order", {}, TTipoDocumento::PedidoSaida, 1, 0, "6102", "SP", "MG", "12", "1.65"},
        {"purchase order", {}, TTipoDocumento::PedidoEntrada, 1, 0, "6102", "MG", "SP", "12", "1.65"},
    };
    m_db.Execute({"UPDATE FATMACRO SET PIS = 1.65 WHERE PK_MACRO = 'F'"});
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"UPDATE ALLENDCLIFOR SET FK_UF = 'MG', FK_MUNICIPIO = 2",
                      "UPDATE ALLCLIFOR SET TIPOPESSOA = 'J' WHERE PK_CLIFOR = 100"});
        QStringList sql;
        for (const char* comando : caso.Sql)
            sql << QString::fromLatin1(comando);
        m_db.Execute(sql);
        IniciaSessao();
        std::unique_ptr<TPedidoNota> documento = NovoDocumento(caso.Documento);
        Cabecalho(*documento, caso.Operacao);
        documento->SetFieldAsInteger(TPedidoNota::IndPresenca, caso.IndPresenca);
        TItemPedidoNota* item = Item(*documento, "P", "F", "1", "1000");
        TCalcImpostosFaturamento calculo(item, TKxDecimal());
        calculo.Calcula();
        EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QString::fromLatin1(caso.Cfop));
        EXPECT_EQ(calculo.GetUFOrigem(), QString::fromLatin1(caso.Origem));
        EXPECT_EQ(calculo.GetUFDestino(), QString::fromLatin1(caso.Destino));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqICMS), Dec(caso.AliqIcms));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqPIS), Dec(caso.AliqPis));
    }
}

TEST_F(CalcImpostosTest, MarksFreeZoneDiscountOnlyForItsCfops)
{
    m_db.Execute({
        "UPDATE ALLCLIFOR SET ZFM = '1' WHERE PK_CLIFOR = 100",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF, "
        "CODIGOSUFRAMA) VALUES (1002, 100, 5, '1', '0', 'RUA DA ZONA FRANCA', 'AM', '200112345')",
    });
    IniciaSessao();
    const struct {
        const char* Cfop;
        bool Zfm;
    } casos[] = {{"6109", true}, {"6102", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Cfop);
        m_db.Execute({QStringLiteral("UPDATE FATMACRO SET FK_CFOPFORA = '%1' WHERE PK_MACRO = 'F'")
                          .arg(QString::fromLatin1(caso.Cfop))});
        TPedidoSaida pedido;
        Cabecalho(pedido, 1);
        pedido.SetFieldAsInteger(TPedidoSaida::fk_endEntrega, 1002);
        TItemPedidoNota* item = Item(pedido, "P", "F", "1", "1000");
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QString::fromLatin1(caso.Cfop));
        EXPECT_EQ(item->GetFieldAsBoolean(I::descZfm), caso.Zfm);
    }
}

// Candidates in order: the municipality's rate for the service, the
// service's own rate, the municipality's general rate. Outgoing documents
// look in the delivery municipality (3), incoming ones in the commercial
// address's (2), both by their real key.
TEST_F(CalcImpostosTest, TakesTheIssRateOfTheMunicipalityOfEachSide)
{
    m_db.Execute({
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1002, 100, 3, '1', '0', 'RUA DA ENTREGA', 'BA')",
        "UPDATE FATMACRO SET ISSRETIDO = '1', ALIQISS = 0 WHERE PK_MACRO = 'F'",
    });
    const struct {
        const char* Nome;
        std::vector<const char*> Sql;
        TTipoDocumento Documento;
        const char* Aliquota;
    } casos[] = {
        {"service of the delivery municipality",
         {"INSERT INTO ALLMUNICIPIOPRODUTO (PK_MUNICIPIOPRODUTO, FK_MUNICIPIO, FK_PRODUTO, ALIQUOTAISS) "
          "VALUES (1, 3, 'S', 5)",
          "INSERT INTO ALLMUNICIPIOPRODUTO (PK_MUNICIPIOPRODUTO, FK_MUNICIPIO, FK_PRODUTO, ALIQUOTAISS) "
          "VALUES (2, 2, 'S', 4)",
          "UPDATE FATPRODUTO SET ALIQISS = 3 WHERE PK_PRODUTO = 'S'",
          "UPDATE ALLMUNICIPIO SET ALIQISS = 2"},
         TTipoDocumento::NotaSaida, "5"},
        {"service of the commercial municipality", {}, TTipoDocumento::NotaEntrada, "4"},
        {"purchase order", {}, TTipoDocumento::PedidoEntrada, "4"},
        {"sales order", {}, TTipoDocumento::PedidoSaida, "5"},
        {"the service's own rate", {"DELETE FROM ALLMUNICIPIOPRODUTO"}, TTipoDocumento::NotaSaida, "3"},
        {"the service's own rate on entry", {}, TTipoDocumento::NotaEntrada, "3"},
        {"the municipality's rate", {"UPDATE FATPRODUTO SET ALIQISS = 0 WHERE PK_PRODUTO = 'S'",
                                     "UPDATE ALLMUNICIPIO SET ALIQISS = 2.5 WHERE PK_MUNICIPIO = 3"},
         TTipoDocumento::NotaSaida, "2.5"},
        {"the municipality's rate on entry", {}, TTipoDocumento::NotaEntrada, "2"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QStringList sql;
        for (const char* comando : caso.Sql)
            sql << QString::fromLatin1(comando);
        m_db.Execute(sql);
        IniciaSessao();
        std::unique_ptr<TPedidoNota> documento = NovoDocumento(caso.Documento);
        Cabecalho(*documento, 1);
        if (auto* nota = qobject_cast<TNotaSaida*>(documento.get()))
            nota->SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1002);
        if (auto* pedido = qobject_cast<TPedidoSaida*>(documento.get()))
            pedido->SetFieldAsInteger(TPedidoSaida::fk_endEntrega, 1002);
        TItemPedidoNota* item = Item(*documento, "S", "F", "1", "1000");
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqISS), Dec(caso.Aliquota));
        // Withheld by the taker: the value goes to the withheld column.
        EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrIssRetido),
                  RoundByMask(QStringLiteral("0.00"), Dec(caso.Aliquota) * Dec("10")));
        EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrISS), TKxDecimal());
    }
}

TEST_F(CalcImpostosTest, LeavesItemsTypedByHandAsTheyAre)
{
    IniciaSessao();
    for (const char* status : {"D", "R"}) {
        SCOPED_TRACE(status);
        TNotaSaida nota;
        Cabecalho(nota, 1);
        TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
        item->SetFieldAsString(I::statusCalc, QString::fromLatin1(status));
        item->SetFieldAsString(I::fk_cfop, QStringLiteral("5949"));
        item->SetFieldDecimal(I::aliqICMS, Dec("7"));
        item->GetImposto()->SetFieldDecimal(R::baseICMS, Dec("900"));
        item->GetImposto()->SetFieldDecimal(R::vlrICMS, Dec("63"));
        nota.SetFieldDecimal(TPedidoNota::percDesconto, Dec("5"));
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QStringLiteral("5949"));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqICMS), Dec("7"));
        EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseICMS), Dec("900"));
        EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrICMS), Dec("63"));
        EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::percDesconto), Dec("5"));
    }
}

// A formula that does not compute taxes still routes the item: its CFOP and
// the municipality's ISS rate are found, its typed rates and values stay.
TEST_F(CalcImpostosTest, FormulaWithoutTaxesOnlyRoutesTheItem)
{
    m_db.Execute({"UPDATE FATMACRO SET CALCULAIMPOSTO = '0' WHERE PK_MACRO = 'F'",
                  "UPDATE ALLMUNICIPIO SET ALIQISS = 2 WHERE PK_MUNICIPIO = 2"});
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    TItemPedidoNota* item = Item(nota, "S", "F", "1", "1000");
    item->SetFieldAsString(I::fk_cfop, QStringLiteral("5949"));
    item->SetFieldDecimal(I::aliqICMS, Dec("7"));
    item->SetFieldDecimal(I::aliqISS, Dec("3"));
    item->GetImposto()->SetFieldDecimal(R::baseICMS, Dec("900"));
    item->GetImposto()->SetFieldDecimal(R::vlrISS, Dec("30"));
    TCalcImpostosFaturamento calculo(item, TKxDecimal());
    calculo.Calcula();
    EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QStringLiteral("6102"));
    EXPECT_EQ(calculo.GetAliquotaIss(), Dec("2"));
    EXPECT_EQ(item->GetFieldAsDecimal(I::aliqICMS), Dec("7"));
    EXPECT_EQ(item->GetFieldAsDecimal(I::aliqISS), Dec("3"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseICMS), Dec("900"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrISS), Dec("30"));
}

// Only the item's own discount enters its bases; the document's percentage
// is back afterwards, also when the engine refuses the item.
TEST_F(CalcImpostosTest, PutsTheDocumentDiscountBackOnEveryPath)
{
    IniciaSessao();
    {
        TNotaSaida nota;
        Cabecalho(nota, 1);
        nota.SetFieldDecimal(TPedidoNota::percDesconto, Dec("10"));
        TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseICMS), Dec("1000"));
        EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::percDesconto), Dec("10"));
    }
    m_db.Execute({"UPDATE FATMACRO SET FK_CFOPFORA = 'X' WHERE PK_MACRO = 'F'"});
    TNotaSaida nota;
    Cabecalho(nota, 1);
    nota.SetFieldDecimal(TPedidoNota::percDesconto, Dec("10"));
    TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
    EXPECT_EQ(MensagemDe([&] { item->CalculaImpostos(TKxDecimal()); }), QStringLiteral("-CFOP não informada."));
    EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::percDesconto), Dec("10"));
}

TEST_F(CalcImpostosTest, ItemDiscountLeavesTheBases)
{
    m_db.Execute({"UPDATE FATMACRO SET DESCONTOBASEICMS = '1', PIS = 1.65 WHERE PK_MACRO = 'F'"});
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    TItemPedidoNota* item = Item(nota, "P", "F", "4", "250");
    item->SetFieldDecimal(I::percDesconto, Dec("10"));
    item->CalculaImpostos(TKxDecimal());
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseICMS), Dec("900.00"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrICMS), Dec("108.00"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::basePIS), Dec("900.00"));
}

// Items of one document with different formulas and classifications each get
// their own, though the registers are read once for the document.
TEST_F(CalcImpostosTest, EachItemTakesItsOwnRegistersFromTheDocumentCache)
{
    m_db.Execute({
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (2, 'REDUZIDA')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (21, 2, 'MG', 7, '00')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, "
        "FK_CFOPEXT, FK_SITTRIBUTARIA, PIS, CALCULAIMPOSTO) VALUES ('G', 'OUTRA', '1', '1', 2, '5101', '6101', "
        "'7101', '000', 0.65, '1')",
        "UPDATE FATMACRO SET PIS = 1.65 WHERE PK_MACRO = 'F'",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO, "
        "IPISAIDA) VALUES (2, '2', '8471.50.10', 'OUTRA', 0, 10)",
    });
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    // The items are posted only to move on to the next one.
    nota.GetItems()->DisableValidation();
    const struct {
        const char* Formula;
        int Classificacao;
        const char* Cfop;
        const char* AliqIcms;
        const char* AliqPis;
        const char* AliqIpi;
    } casos[] = {{"F", 1, "6102", "12", "1.65", "0"},
                 {"G", 2, "6101", "7", "0.65", "10"},
                 {"F", 2, "6102", "12", "1.65", "10"},
                 {"G", 1, "6101", "7", "0.65", "0"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Formula + std::to_string(caso.Classificacao));
        TItemPedidoNota* item = Item(nota, "P", caso.Formula, "1", "1000");
        item->SetFieldAsInteger(I::fk_clasFiscal, caso.Classificacao);
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QString::fromLatin1(caso.Cfop));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqICMS), Dec(caso.AliqIcms));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqPIS), Dec(caso.AliqPis));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqIPI), Dec(caso.AliqIpi));
        item->SetFieldAsInteger(I::Fk_OperFisica, 1);
        item->Post();
    }
}

// The first item taxed reads the products and classifications of every row at
// once: each row must still get the facts of its own, and a product key with
// trailing blanks the row of the key the database takes for it.
TEST_F(CalcImpostosTest, RegistersReadTogetherStayWithTheirOwnItems)
{
    m_db.Execute({"UPDATE FATPRODUTO SET ALIQISS = 3 WHERE PK_PRODUTO = 'S'", "UPDATE ALLMUNICIPIO SET ALIQISS = 0",
                  "UPDATE FATMACRO SET ISSRETIDO = '1', ALIQISS = 0 WHERE PK_MACRO = 'F'",
                  "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, "
                  "DESMEMBRAMENTO, IPISAIDA) VALUES (2, '2', '8471.50.10', 'OUTRA', 0, 10)"});
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    nota.GetItems()->DisableValidation();
    const struct {
        const char* Produto;
        int Classificacao;
        const char* AliqIss;
        const char* AliqIpi;
    } casos[] = {{"P", 1, "0", "0"}, {"S", 1, "3", "0"}, {"S ", 1, "3", "0"},
                 {"P", 2, "0", "10"}, {"S", 1, "3", "0"}, {"P", 1, "0", "0"}};
    for (const auto& caso : casos) {
        TItemPedidoNota* item = Item(nota, caso.Produto, "F", "1", "1000");
        item->SetFieldAsInteger(I::fk_clasFiscal, caso.Classificacao);
        item->SetFieldAsInteger(I::Fk_OperFisica, 1);
        item->Post();
    }
    TItemPedidoNota* item = nota.GetItems();
    item->First();
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string("product '") + caso.Produto + "', classification " +
                     std::to_string(caso.Classificacao));
        ASSERT_FALSE(item->Eof());
        item->CalculaImpostos(TKxDecimal());
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqISS), Dec(caso.AliqIss));
        EXPECT_EQ(item->GetFieldAsDecimal(I::aliqIPI), Dec(caso.AliqIpi));
        if (item->IsEditing())
            item->Post();
        item->Next();
    }
}

// The items of one document are computed on one tax list, reset between
// them: each item must come out exactly as it does alone in a document of
// its own, whatever the items before it left (a base reduction, a deferral,
// a withheld ISS, a substitution, IPI).
TEST_F(CalcImpostosTest, ItemsOfOneDocumentComeOutAsEachAlone)
{
    m_db.Execute({
        "UPDATE ALLCLIFOR SET SUBTRIBUTARIA = '1' WHERE PK_CLIFOR = 100",
        "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, ALIQSUBSTITUICAO, "
        "SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')",
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (2, 'REDUZIDA E DIFERIDA')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO, ALIQREDUCAO, "
        "ALIQDIF) VALUES (21, 2, 'MG', 12, '20', 20, 50)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, "
        "FK_CFOPEXT, FK_SITTRIBUTARIA, FK_SITTRIBUTARIASUBST, PIS, COFINS, CALCULAIMPOSTO) VALUES ('H', 'REDUZIDA', "
        "'1', '1', 2, '5101', '6101', '7101', '000', '010', 1.65, 7.6, '1')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, "
        "FK_CFOPEXT, FK_SITTRIBUTARIA, ISSRETIDO, ALIQISS, ALIQIRRF, CALCULAIMPOSTO) VALUES ('G', 'SERVICO', '1', "
        "'1', 1, '5933', '6933', '7933', '000', '1', 5, 1.5, '1')",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO, "
        "IPISAIDA) VALUES (2, '2', '8471.50.10', 'COM IPI', 0, 10)",
    });
    IniciaSessao();
    const struct {
        const char* Produto;
        const char* Formula;
        int Classificacao;
        const char* Unitario;
    } itens[] = {{"P", "H", 2, "1000"}, {"S", "G", 1, "800"}, {"P", "F", 1, "1000"},
                 {"P", "F", 2, "350.10"}, {"P", "H", 1, "999.99"}, {"S", "G", 1, "800"}};
    // Every column but the keys and the numbering, as text.
    const auto valores = [](TBusiness& linha) {
        QStringList texto;
        for (const QString& coluna : linha.Columns()) {
            if (coluna.startsWith(QLatin1String("pk_"), Qt::CaseInsensitive) ||
                coluna.startsWith(QLatin1String("fk_pedidoNota"), Qt::CaseInsensitive) ||
                coluna.compare(QLatin1String("numeroItem"), Qt::CaseInsensitive) == 0 ||
                coluna.compare(QLatin1String("NumItemPed"), Qt::CaseInsensitive) == 0)
                continue;
            texto << coluna + QLatin1Char('=') + linha.FieldByName(coluna)->AsString();
        }
        return texto;
    };
    const auto calcula = [&itens](TPedidoNota& nota, int n) {
        TItemPedidoNota* item = Item(nota, itens[n].Produto, itens[n].Formula, "2", itens[n].Unitario);
        item->SetFieldAsInteger(I::fk_clasFiscal, itens[n].Classificacao);
        item->SetFieldAsInteger(I::Fk_OperFisica, 1);
        item->CalculaImpostos(TKxDecimal());
        return item;
    };

    TNotaSaida juntos;
    Cabecalho(juntos, 1);
    juntos.GetItems()->DisableValidation();
    for (int n = 0; n < int(std::size(itens)); ++n) {
        SCOPED_TRACE("item " + std::to_string(n + 1));
        TItemPedidoNota* item = calcula(juntos, n);
        const QStringList itemJunto = valores(*item);
        const QStringList linhaJunta = valores(*item->GetImposto());
        item->Post();

        TNotaSaida so;
        Cabecalho(so, 1);
        TItemPedidoNota* sozinho = calcula(so, n);
        EXPECT_EQ(itemJunto, valores(*sozinho));
        EXPECT_EQ(linhaJunta, valores(*sozinho->GetImposto()));
    }
}

TEST_F(CalcImpostosTest, RefusesAnItemWithoutDocumentAndAnUnknownMovementKind)
{
    IniciaSessao();
    TItemPedidoNota solto;
    EXPECT_EQ(MensagemDe([&] { TCalcImpostosFaturamento calculo(&solto, TKxDecimal()); }),
              QStringLiteral("-Pedido não encontrado com \"pai\" do item."));

    TNotaSaida nota;
    Cabecalho(nota, 1);
    TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
    // Before the calculation the kind is not known yet.
    TCalcImpostosFaturamento calculo(item, TKxDecimal());
    EXPECT_EQ(MensagemDe([&] { calculo.GetEntradaSaida(Dec("1"), Dec("2")); }),
              QStringLiteral("-Tipo de Movimento Inválido TCalcImpostosFaturamento.GetEntradaSaida"));
}

TEST_F(CalcImpostosTest, ContributorFlagIsReadWithTheKeyBound)
{
    m_db.Execute({"INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (100, '1')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'OUTRO', '1')",
                  "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (101, '0')"});
    EXPECT_TRUE(TCalcImpostosFaturamento::IsContribuinte(100));
    EXPECT_FALSE(TCalcImpostosFaturamento::IsContribuinte(101));
    EXPECT_FALSE(TCalcImpostosFaturamento::IsContribuinte(102));
}

// The document's totals run the engine on every item and add the item rows
// into the header's row.
TEST_F(CalcImpostosTest, DocumentTotalsAddTheTaxesTheEngineWrote)
{
    m_db.Execute({"UPDATE FATMACRO SET PIS = 1.65 WHERE PK_MACRO = 'F'"});
    IniciaSessao();
    TNotaEntrada nota;
    Cabecalho(nota, 1);
    for (const char* unitario : {"1000", "500"}) {
        TItemPedidoNota* item = Item(nota, "P", "F", "1", unitario);
        item->SetFieldAsInteger(I::Fk_OperFisica, 1);
        item->Post();
    }
    nota.CalculaTotais();
    TPedidoNotaImposto* cabecalho = nota.GetImposto();
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(R::baseICMS), Dec("1500.00"));
    // 12 % of MG, the supplier's state.
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(R::vlrICMS), Dec("180.00"));
    EXPECT_EQ(cabecalho->GetFieldAsDecimal(R::vlrPIS), Dec("24.75"));
    TItemPedidoNota* items = nota.TPedidoNota::GetItems();
    items->Last();
    EXPECT_EQ(items->GetFieldAsString(I::fk_cfop).trimmed(), QStringLiteral("6102"));
    EXPECT_EQ(items->GetImposto()->GetFieldAsDecimal(R::vlrICMS), Dec("60.00"));
}

// A recalculation that finds the same taxes writes nothing, so the item is
// not put back into edit state; one whose quantity changed gets its new taxes.
TEST_F(CalcImpostosTest, RecalculationWritesOnlyWhatChanged)
{
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    nota.GetItems()->DisableValidation();
    TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
    item->SetFieldAsInteger(I::Fk_OperFisica, 1);
    item->CalculaImpostos(TKxDecimal());
    item->Post();
    ASSERT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrICMS), Dec("120.00"));

    item->CalculaImpostos(TKxDecimal());
    EXPECT_FALSE(item->IsEditing());
    EXPECT_FALSE(item->GetImposto()->IsEditing());
    EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QStringLiteral("6102"));
    EXPECT_EQ(item->GetFieldAsDecimal(I::aliqICMS), Dec("12"));

    item->SetFieldDecimal(I::quantidade, Dec("2"));
    item->SetFieldDecimal(I::totalBruto, Dec("2000"));
    item->CalculaImpostos(TKxDecimal());
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseICMS), Dec("2000.00"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrICMS), Dec("240.00"));
}

// The party, company and operation are read once per document, and again
// when the document's header points to another one.
TEST_F(CalcImpostosTest, HeaderRegistersFollowTheDocument)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, PERCENCARGO, SUBTRIBUTARIA) "
        "VALUES (101, 'ATACADO', '1', 'J', 0, '1')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, "
        "ENDERECO, FK_UF, IE) VALUES (1011, 101, 2, '1', '1', '1', 'RUA DO ATACADO', 'MG', '0620000000001')",
        "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, ALIQSUBSTITUICAO, "
        "SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')",
    });
    IniciaSessao();
    TNotaSaida nota;
    Cabecalho(nota, 1);
    TItemPedidoNota* item = Item(nota, "P", "F", "1", "1000");
    item->CalculaImpostos(TKxDecimal());
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrSubst), Dec("0"));

    nota.SetFieldAsInteger(TPedidoNota::fk_clifor, 101);
    nota.SetFieldAsInteger(TPedidoNota::fk_endComercial, 1011);
    nota.SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1011);
    item->CalculaImpostos(TKxDecimal());
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::baseSubst), Dec("1400.00"));
    EXPECT_EQ(item->GetImposto()->GetFieldAsDecimal(R::vlrSubst), Dec("132.00"));
    EXPECT_EQ(item->GetFieldAsString(I::fk_cfop).trimmed(), QStringLiteral("6403"));
}
