/*
 * Builds a test database holding company 1, supplier 100, the purchase operation, payment
 * condition, series, units and products that an import of the supplier's XML refers to, and runs
 * that import from start to end. SetUp inserts the rows, points the runtime session at company 1,
 * replaces the item tax calculator factory with one whose calculation does nothing, and installs
 * invoicing. TearDown puts back the factory that SetUp saved. Importa drives one handle through
 * the same sequence of steps on every call and returns whatever the save returns. Texto flattens a
 * query's rows into one string, so a test can check a table with a single equality.
 */
#pragma once

// The test company, supplier 100 and its products, ready for the import of
// the supplier's XML (nfefornecedor_fixture.h), and the import run whole.
#include "importaxmlnotaentradahandle.h"
#include "nfefornecedor_fixture.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "faturamento.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// gtest prints failing QString values through this overload. The quotes make an empty string or
// trailing blanks visible in the failure output.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace importaxmlteste {

using namespace nfefornecedor;

// The item tax calculation used in these tests computes nothing, so saving an item runs no tax
// rules.
class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Returns the trimmed message of an EKxError thrown by the action, or the marker "<no exception>"
// when the action returns normally. Other exception types pass through to the test. Callers
// compare the whole text, including the leading "-" of refusals.
inline QString MensagemDe(const std::function<void()>& acao)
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
    // UPDATE OR INSERT matches on the unit key, so the two units are right whether or not the base
    // database already has them. The supplier product row takes its key from the generator.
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
            "VALUES (GEN_ID(FATFORNECEDORPRODUTO, 1), 'P1', 100, 'f1')",
            "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1",
        });
        // This comes after the inserts because LoadByPk(1) reads company 1 only after its CNPJ was
        // set above, so the loaded company carries that CNPJ.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        // The factory in place before the test is saved, so TearDown can restore it; without the
        // restore, later tests in the same program would keep the calculator that computes
        // nothing.
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaFaturamento();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    // Each row becomes its trimmed column texts joined by spaces, and rows are joined by " | ".
    // For example, rows (1, K1) and (2, K2) give "1 K1 | 2 K2", and no rows gives an empty string.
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
        // Each key here names a row that SetUp inserted: condition 1, series E, operation 1, macro
        // M1 and physical operation 13.
        handle.Complemento.fk_condPagto = 1;
        handle.Complemento.fk_serieNota = QStringLiteral("E");
        handle.Complemento.fk_operNota = 1;
        handle.Complemento.fk_macro = QStringLiteral("M1");
        handle.Complemento.fk_operFisica = 13;
    }

    // The handle is local, so an exception from any step ends the import and reaches the caller
    // with nothing kept. Tests compare the returned value with the saved note's FK_PEDIDONOTA.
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

    // A fresh database for each test; SetUp's rows go into it, and Texto reads from it.
    TKxTestDatabase m_db;
    // The factory that was installed before SetUp, restored by TearDown.
    TCalculoImpostosItem::TFabrica m_fabrica;
};

} // namespace importaxmlteste
