// The export of register and note changes to the outside order system: the
// kinds a database lists and their switching in one transaction, the
// documents' bytes, what an inactive or unconfigured kind does, the
// "NotaVenda" client reference, the raw-material documents of a product tree,
// and the move of the kinds to their keyed form.
#include "contratoexportacaohandle.h"

#include "zizirar_fixture.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxschema.h"
#include "kxsql.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// The fixture for the export tests: Estados reads the stored kind states back, and Ativa switches
// a single kind on before an export.
class ContratoExportacaoTest : public ::testing::Test {
protected:
    // Returns "key=status" for every CONTRATOEXPORTACAO row, in key order and joined by spaces.
    // The status is trimmed because it is stored as padded text.
    QString Estados()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT PK_CONTRATOEXPORTACAO, STATUS FROM CONTRATOEXPORTACAO "
                                                   "ORDER BY PK_CONTRATOEXPORTACAO")))
            linhas << kxsql::Text(linha[0]) + QLatin1Char('=') + kxsql::Text(linha[1]).trimmed();
        return linhas.join(QLatin1Char(' '));
    }

    // Writes the state of this one kind only, through the same call the tests use to switch many
    // kinds at once.
    void Ativa(int tipo) { TContratoExportacaoHandle::GravaContratos({{tipo, true}}); }

    TKxTestDatabase m_db;
};

TEST_F(ContratoExportacaoTest, NewDatabaseListsTheSixKindsInactive)
{
    // The dataset is walked with First, Eof and Next, and each row becomes "key description
    // status".
    auto lista = TContratoExportacaoHandle::GetExportacoes();
    QStringList linhas;
    for (lista->First(); !lista->Eof(); lista->Next())
        linhas << lista->FieldByName(QStringLiteral("PK_CONTRATOEXPORTACAO"))->AsString() + QLatin1Char(' ') +
                      lista->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed() + QLatin1Char(' ') +
                      lista->FieldByName(QStringLiteral("STATUS"))->AsString();
    // A new database holds exactly six kinds, keyed 20 to 70 in steps of ten, and every one has
    // status 0.
    EXPECT_EQ(linhas.join(QLatin1Char('|')),
              QStringLiteral("20 NotaVenda 0|30 Clientes 0|40 MateriaPrima 0|50 Produto 0|60 Empresa 0|"
                             "70 TipoMateriaPrima 0"));
    EXPECT_FALSE(TContratoExportacaoHandle::TipoAtivo(30));
}

TEST_F(ContratoExportacaoTest, EveryKindIsSwitchedTogether)
{
    using E = TContratoExportacaoHandle::TEstado;
    // The list mixes on and off states, so the stored result shows that each kind gets its own
    // value and not one shared value.
    TContratoExportacaoHandle::GravaContratos({E{20, true}, E{30, true}, E{40, false}, E{50, true}, E{60, false},
                                               E{70, true}});
    EXPECT_EQ(Estados(), QStringLiteral("20=1 30=1 40=0 50=1 60=0 70=1"));
    EXPECT_TRUE(TContratoExportacaoHandle::TipoAtivo(30));

    // All unticked at Finish: all inactive.
    QVector<E> nenhum;
    // Every kind is sent with false, as the form does when nothing is ticked, and none is left
    // out.
    for (int tipo : {20, 30, 40, 50, 60, 70})
        nenhum << E{tipo, false};
    TContratoExportacaoHandle::GravaContratos(nenhum);
    EXPECT_EQ(Estados(), QStringLiteral("20=0 30=0 40=0 50=0 60=0 70=0"));
}

// The rows were written one statement each, so a failure half-way left some
// kinds switched and the others not.
TEST_F(ContratoExportacaoTest, FailureOnTheThirdUpdateLeavesEveryKindAsBefore)
{
    // Kinds 20 and 50 start active. The trigger raises an exception only when row 40 is updated,
    // and 40 is the third entry in the list below. Updates to 20 and 30 may therefore already have
    // run when it fails.
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '1' WHERE PK_CONTRATOEXPORTACAO IN (20, 50)",
                  "CREATE EXCEPTION E_TESTE_EXPORTACAO 'falha forjada'",
                  "CREATE TRIGGER T_TESTE_EXPORTACAO FOR CONTRATOEXPORTACAO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CONTRATOEXPORTACAO = 40) THEN EXCEPTION E_TESTE_EXPORTACAO; END"});
    // A snapshot of the states before the failing call, compared afterwards.
    const QString antes = Estados();
    using E = TContratoExportacaoHandle::TEstado;
    EXPECT_ANY_THROW(TContratoExportacaoHandle::GravaContratos(
        {E{20, false}, E{30, true}, E{40, true}, E{50, false}, E{60, true}, E{70, true}}));
    // None of the updates that came before the failing one remains in the table.
    EXPECT_EQ(Estados(), antes);
    // The failure must not leave the default connection inside an open transaction.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

// Written by hand from the document rule: declaration with standalone "no",
// the root, one empty child per value with its "value" attribute, two
// spaces of indentation, UTF-8 bytes for accents and escaped markup.
TEST_F(ContratoExportacaoTest, DocumentBytesFollowTheRule)
{
    // The null QString passed for NomeReduzido still produces its element, with an empty value
    // attribute, rather than being left out.
    const QByteArray esperado = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                                  "<Clientes>\n"
                                                  "  <Codigo value=\"15\"/>\n"
                                                  "  <Nome value=\"A\xC3\x87O &amp; FERRO &lt;SP&gt; &quot;X&quot;\"/>\n"
                                                  "  <NomeReduzido value=\"\"/>\n"
                                                  "  <Ativo value=\"1\"/>\n"
                                                  "</Clientes>\n");
    EXPECT_EQ(TContratoExportacaoHandle::MontaDocumento(
                  QStringLiteral("Clientes"),
                  {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("NomeReduzido"), QStringLiteral("Ativo")},
                  {QStringLiteral("15"), QString::fromUtf8("AÇO & FERRO <SP> \"X\""), QString(), QStringLiteral("1")}),
              esperado);
    // Passing one name with no value is a mismatch, and it throws instead of producing a document.
    EXPECT_ANY_THROW(TContratoExportacaoHandle::MontaDocumento(QStringLiteral("Empresa"), {QStringLiteral("Codigo")}, {}));
}

TEST_F(ContratoExportacaoTest, InactiveKindOpensNoConnectionAndActiveOnePostsItsDocument)
{
    // Named, but no file there: any attempt to connect would fail.
    TNotaSaidaIntegDAO::Source = [](const QString& chave) {
        return chave == TNotaSaidaIntegDAO::ChaveBanco ? TKxTestDatabase::WorkDir() + QStringLiteral("/nao-existe.fdb")
                                                       : QString();
    };
    EXPECT_NO_THROW(TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Empresa"),
                                                               {QStringLiteral("Codigo"), QStringLiteral("Empresa")},
                                                               {QStringLiteral("1"), QStringLiteral("MATRIZ")}, 60));
    // The hook is reset so later code is not pointed at the missing file.
    TNotaSaidaIntegDAO::Source = nullptr;

    // Active without a staging database: refused, as nothing went out.
    Ativa(60);
    // Only EKxError is caught here. If the call returns normally, ADD_FAILURE marks the test
    // failed, and any other exception type escapes and also fails it.
    try {
        TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Empresa"), {QStringLiteral("Codigo")},
                                                   {QStringLiteral("1")}, 60);
        ADD_FAILURE() << "an active kind passed with no staging database";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TContratoExportacaoHandle::MsgIndisponivel);
    }

    // TZizirarTeste provides a staging database for the export to write to, and Linhas reads back
    // the rows it received.
    TZizirarTeste staging;
    TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Empresa"),
                                               {QStringLiteral("Codigo"), QStringLiteral("Empresa")},
                                               {QStringLiteral("1"), QStringLiteral("MATRIZ")}, 60);
    const auto linhas = staging.Linhas();
    ASSERT_EQ(linhas.size(), 1);
    // The row records origin 1, the kind's key as the contract, and is not yet marked as read.
    EXPECT_EQ(linhas[0].Origem, 1);
    EXPECT_EQ(linhas[0].Contrato, 60);
    EXPECT_FALSE(linhas[0].Lida);
    EXPECT_EQ(linhas[0].Xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                            "<Empresa>\n  <Codigo value=\"1\"/>\n  <Empresa value=\"MATRIZ\"/>\n"
                                            "</Empresa>\n"));
}

// Every value used to be tried as a party key, so an order or note number
// equal to some party's key went out as that party's reference.
TEST_F(ContratoExportacaoTest, NotaVendaTranslatesOnlyTheClient)
{
    // Party 7 has a reference, party 500 has one too, and party 8 has none. Parties 500 and 7 also
    // match the order and note numbers used below.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, REFERENCIA) VALUES (7, 'CLIENTE', 'REF-7')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, REFERENCIA) VALUES (500, 'OUTRO', 'REF-500')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (8, 'SEM REFERENCIA')"});
    const QStringList nomes{QStringLiteral("codcli"), QStringLiteral("ordemVenda"), QStringLiteral("numeroNota")};
    const struct {
        const char* Cliente;
        const char* Esperado;
    } casos[] = {{"7", "REF-7"}, {"8", ""}, {"999", "999"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Cliente);
        // Only the first value, codcli, is translated. The 500 and 7 in the other positions stay
        // as they are, even though parties with those keys have references.
        EXPECT_EQ(TContratoExportacaoHandle::TraduzNotaVenda(
                      nomes, {QString::fromLatin1(caso.Cliente), QStringLiteral("500"), QStringLiteral("7")}),
                  (QStringList{QString::fromLatin1(caso.Esperado), QStringLiteral("500"), QStringLiteral("7")}));
    }

    TZizirarTeste staging;
    Ativa(20);
    // The same translation also happens inside an export, once kind 20 has been switched on.
    TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("NotaVenda"), nomes,
                                               {QStringLiteral("7"), QStringLiteral("500"), QStringLiteral("7")}, 20);
    const auto linhas = staging.Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].Contrato, 20);
    EXPECT_EQ(linhas[0].Xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                            "<NotaVenda>\n  <codcli value=\"REF-7\"/>\n  <ordemVenda value=\"500\"/>\n"
                                            "  <numeroNota value=\"7\"/>\n</NotaVenda>\n"));
}

TEST_F(ContratoExportacaoTest, OneMateriaPrimaDocumentPerTreeRow)
{
    // Product MESA has two children in its tree: TAMPO, quantity 1 and order 1, and PE, quantity 4
    // and order 2. Both children carry net and gross weights.
    m_db.Execute({
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
        "MATCHING (PK_UNIDADEFISICA)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) VALUES ('MESA', 'MESA', "
        "'MESA', 'UN')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PESOLIQUIDO, PESOBRUTO, FK_UNIDADEESTOQUE) "
        "VALUES ('TAMPO', 'TAMPO DE MADEIRA', 'TAMPO', 12.5, 13, 'UN')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PESOLIQUIDO, PESOBRUTO, FK_UNIDADEESTOQUE) "
        "VALUES ('PE', 'PE DE METAL', 'PE', 0.75, 0.8, 'UN')",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (1, 'MESA', 'TAMPO', 1, 1)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (2, 'MESA', 'PE', 2, 4)",
    });
    TZizirarTeste staging;
    Ativa(40);
    auto arvore = TSqlComando{QStringLiteral("SELECT FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE FROM FATARVOREPROD "
                                             "ORDER BY ORDEM"),
                              {}}
                      .CriaQuery();
    arvore->Open();
    // The cursor is left on the last row before the call. Two documents still come out, so the
    // export walks the whole dataset and does not start from the cursor.
    arvore->Last();
    TContratoExportacaoHandle::ExportaMateriaPrima(arvore.get());
    // After the call the cursor is either past the end or back on the last row, PE.
    EXPECT_TRUE(arvore->Eof() || arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString() == QLatin1String("PE"));
    const auto linhas = staging.Linhas();
    ASSERT_EQ(linhas.size(), 2);
    QStringList documentos;
    for (const auto& linha : linhas) {
        EXPECT_EQ(linha.Contrato, 40);
        documentos << linha.Xml;
    }
    // The order in which the staging rows arrive is not relied on. Once sorted, the PE document
    // comes before the TAMPO one, because their first difference is at the codigo value.
    documentos.sort();
    // Each document joins the parent from the tree with the child's product data. Decimals are
    // written with a comma: 0.75 becomes "0,75" and 0.8 becomes "0,8". The quantity 4 shows no
    // decimals.
    EXPECT_EQ(documentos.at(0),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<MateriaPrima>\n"
                             "  <codigoProduto value=\"MESA\"/>\n  <codigo value=\"PE\"/>\n"
                             "  <descricao value=\"PE DE METAL\"/>\n  <descricaoReduzida value=\"PE\"/>\n"
                             "  <quantidade value=\"4\"/>\n  <pesoLiquido value=\"0,75\"/>\n"
                             "  <pesoBruto value=\"0,8\"/>\n</MateriaPrima>\n"));
    EXPECT_TRUE(documentos.at(1).contains(QStringLiteral("<codigo value=\"TAMPO\"/>")));
    EXPECT_TRUE(documentos.at(1).contains(QStringLiteral("<pesoLiquido value=\"12,5\"/>")));
}

TEST_F(ContratoExportacaoTest, ProductGoesWithItsPriceForClientZero)
{
    // Only P1 has a price, 12.5, and it belongs to client 0.
    m_db.Execute({"UPDATE OR INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (0, 'PADRAO') MATCHING (PK_CLIFOR)",
                  "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, VALOR) VALUES (1, 0, 'P1', 12.5)"});
    TZizirarTeste staging;
    Ativa(50);
    const QStringList nomes{QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("DescricaoReduzida"),
                            QStringLiteral("Valor")};
    // The Valor value is passed empty and is filled in from client 0's price. P1 gets "12,5", and
    // P2, which has no price row, gets "0".
    TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Produto"), nomes,
                                               {QStringLiteral("P1"), QStringLiteral("PARAFUSO"),
                                                QStringLiteral("PAR"), QString()},
                                               50);
    TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Produto"), nomes,
                                               {QStringLiteral("P2"), QStringLiteral("PORCA"), QStringLiteral("POR"),
                                                QString()},
                                               50);
    const auto linhas = staging.Linhas();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].Xml.contains(QStringLiteral("<Valor value=\"12,5\"/>"))) << linhas[0].Xml.toStdString();
    EXPECT_TRUE(linhas[1].Xml.contains(QStringLiteral("<Valor value=\"0\"/>"))) << linhas[1].Xml.toStdString();
}

TEST_F(ContratoExportacaoTest, ClientPriceOrZero)
{
    // The price row exists only for the pair client 9 and product P1.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (9, 'CLIENTE')",
                  "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, VALOR) VALUES (1, 9, 'P1', 12.345)"});
    // The price is found only for that exact pair; another client or another product gives 0.
    EXPECT_DOUBLE_EQ(TContratoExportacaoHandle::GetPrecoCliente(QStringLiteral("P1"), 9), 12.345);
    EXPECT_DOUBLE_EQ(TContratoExportacaoHandle::GetPrecoCliente(QStringLiteral("P1"), 0), 0);
    EXPECT_DOUBLE_EQ(TContratoExportacaoHandle::GetPrecoCliente(QStringLiteral("P2"), 9), 0);
}

// The kinds of an older database, keyed apart from their number and switched
// by ATIVO, move to one row per kind keyed by it, each keeping its state.
TEST_F(ContratoExportacaoTest, MigrationKeepsEachKindsState)
{
    // The table is rebuilt in its older layout, where the key is separate from the kind number
    // TIPOEXPORTACAO and ATIVO holds the state.
    m_db.Execute({"DROP TABLE CONTRATOEXPORTACAO"});
    m_db.Execute({"CREATE TABLE CONTRATOEXPORTACAO (PK_CONTRATOEXPORTACAO INTEGER NOT NULL PRIMARY KEY, "
                  "TIPOEXPORTACAO INTEGER NOT NULL, ATIVO CHAR(1) DEFAULT '0')"});
    // Kind 20 has two rows, one active at key 1 and one inactive at key 20, and it ends active.
    // Kind 50 sits at key 40 and kind 40 at key 50, so the state follows the kind number and not
    // the old key. ATIVO is NULL for kind 70, which ends inactive.
    m_db.Execute({"INSERT INTO CONTRATOEXPORTACAO VALUES (1, 20, '1')", "INSERT INTO CONTRATOEXPORTACAO VALUES (20, 20, '0')",
                  "INSERT INTO CONTRATOEXPORTACAO VALUES (30, 30, '1')", "INSERT INTO CONTRATOEXPORTACAO VALUES (40, 50, '1')",
                  "INSERT INTO CONTRATOEXPORTACAO VALUES (50, 40, '0')", "INSERT INTO CONTRATOEXPORTACAO VALUES (60, 60, '0')",
                  "INSERT INTO CONTRATOEXPORTACAO VALUES (70, 70, NULL)"});
    TKxSchema::TScript migracao;
    // The migration is picked from the schema's scripts by part of its name. If it is not found,
    // Text stays empty and the assertion below stops the test.
    for (const TKxSchema::TScript& script : TKxSchema::Scripts())
        if (script.Name.contains(QLatin1String("7980_export_kinds_status")))
            migracao = script;
    ASSERT_FALSE(migracao.Text.isEmpty());
    migracao.Name = QStringLiteral("teste_migracao_contratos.sql");
    // ApplyScripts returns how many scripts it applied, which is one here.
    EXPECT_EQ(TKxSchema::ApplyScripts(m_db.Connection()->Database(), {migracao}), 1);
    EXPECT_EQ(Estados(), QStringLiteral("20=1 30=1 40=0 50=1 60=0 70=0"));
    EXPECT_TRUE(TContratoExportacaoHandle::TipoAtivo(50));
    EXPECT_FALSE(TContratoExportacaoHandle::TipoAtivo(40));
    // The old columns ATIVO and TIPOEXPORTACAO must both be gone from the table's fields in the
    // system catalog.
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                                              "RDB$RELATION_NAME = 'CONTRATOEXPORTACAO' AND "
                                                              "RDB$FIELD_NAME IN ('ATIVO', 'TIPOEXPORTACAO')"))
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
}

} // namespace
